#include "fetched.h"
#include "toolkit/dialogs.h"
#include "toolkit/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace toolkit;

class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:

    // Escape, then the close button, then a click on the first button: a box without a
    // Cancel button survives the first two, the others take them as their cancelling
    // answer.
    void escapeAndCloseButton_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes/no question must be answered")
            << (msgbox::YesNo | msgbox::Question) << msgbox::Yes;
        QTest::newRow("yes/no without icon") << msgbox::YesNo << msgbox::Yes;
        QTest::newRow("yes/no/cancel: escape cancels")
            << (msgbox::YesNoCancel | msgbox::Question) << msgbox::Cancel;
        QTest::newRow("ok: escape is ok") << msgbox::OkOnly << msgbox::Ok;
        QTest::newRow("exclamation: escape is ok") << msgbox::Exclamation << msgbox::Ok;
    }
    void escapeAndCloseButton()
    {
        QtDialogs dialogs;
        bool acted = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible())
                box->close();
            if (box->isVisible())
                qobject_cast<QMessageBox*>(box)->buttons().front()->click();
            acted = true;
        });
        const int answer = dialogs.messageBox(QStringLiteral("Retry?"), FETCHED(int, style),
                                              QStringLiteral("SNAPRILL W95 and NT"));
        QVERIFY(acted);
        QCOMPARE(answer, FETCHED(int, answer));
    }

    void noAnswersNo()
    {
        QtDialogs dialogs;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(dialogs.messageBox(QStringLiteral("Retry?"), msgbox::YesNo | msgbox::Question, {}),
                 msgbox::No);
    }

    // A box the program raises by itself comes up above the other windows without taking
    // the keyboard, and still waits for its answer; a box of a user's command is shown
    // as before.
    void leaveFocus_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("capture's question")
            << (msgbox::YesNo | msgbox::Question | msgbox::LeaveFocus) << true;
        QTest::newRow("command's question") << (msgbox::YesNo | msgbox::Question) << false;
    }
    void leaveFocus()
    {
        const bool leaves = FETCHED(bool, leaves);
        QtDialogs dialogs;
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->testAttribute(Qt::WA_ShowWithoutActivating), leaves);
            QCOMPARE(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), leaves);
            QCOMPARE(box->icon(), QMessageBox::Question);
            box->button(QMessageBox::Yes)->click();
            checked = true;
        });
        QCOMPARE(dialogs.messageBox(QStringLiteral("Retry?"), FETCHED(int, style), {}),
                 msgbox::Yes);
        QVERIFY(checked);
    }

    // A message shown without waiting: the call returns with the box open, nothing is
    // blocked by it, and OK closes and frees it.
    void showMessageReturnsAtOnce()
    {
        QtDialogs dialogs;
        dialogs.showMessage(QStringLiteral("Not printed"), msgbox::Exclamation | msgbox::LeaveFocus,
                            QStringLiteral("SNAPRILL W95 and NT"));
        QPointer<QMessageBox> box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        QVERIFY(box);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(box->windowTitle(), QStringLiteral("SNAPRILL W95 and NT"));
        QCOMPARE(box->text(), QStringLiteral("Not printed"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!box->testAttribute(Qt::WA_QuitOnClose));
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_message_boxes.moc"
