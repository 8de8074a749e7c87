#include "toolkit/form.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace {
// A window that counts the keys it previews; its handler may take the focus away, as
// a dialog opened from a key does.
class CountingForm : public toolkit::Form {
public:
    CountingForm()
    {
        box = new QLineEdit(client());
        box->setReadOnly(true);
        box->installEventFilter(this); // as windows watch their controls' focus
        setKeyPreview(true);
    }
    QLineEdit* box;
    int pressed = 0;
    bool dropFocus = false;

protected:
    void previewKeyPress(QKeyEvent* event) override
    {
        pressed += event->key() == Qt::Key_F7 ? 1 : 0;
        if (dropFocus && QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
    }
};
} // namespace

// Every key the window's controls get is previewed exactly once, however it travels.
class TestKeyPreview : public QObject {
    Q_OBJECT
private slots:
    void eachKeyPreviewedOnce_data()
    {
        QTest::addColumn<bool>("dropFocus");
        QTest::newRow("focus stays") << false;
        QTest::newRow("handler takes the focus away") << true;
    }
    void eachKeyPreviewedOnce()
    {
        CountingForm form;
        QFETCH(bool, dropFocus);
        form.dropFocus = dropFocus;
        form.show();
        QApplication::setActiveWindow(&form);
        form.box->setFocus();
        // F7 is no key of a line edit: it travels on to the window.
        QTest::keyClick(form.box, Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(form.pressed, 1);
        form.box->setFocus();
        QTest::keyClick(form.box, Qt::Key_F7);
        QCOMPARE(form.pressed, 2);
    }
};

QTEST_MAIN(TestKeyPreview)
#include "tst_key_preview.moc"
