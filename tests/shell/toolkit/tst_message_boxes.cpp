#include "fetched.h"
#include "toolkit/dialogs.h"
#include "toolkit/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace toolkit;

namespace {
QMessageBox* visibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}
} // namespace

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
    // the keyboard, wherever the user is, and still waits for its answer while the
    // program's other windows take no input; a box of a user's command is shown as before.
    void leaveFocus_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("active"); // a window of the program is the active one
        QTest::addColumn<bool>("leaves");
        const int question = msgbox::YesNo | msgbox::Question;
        QTest::newRow("capture's question, user elsewhere")
            << (question | msgbox::LeaveFocus) << false << true;
        QTest::newRow("capture's question, user here")
            << (question | msgbox::LeaveFocus) << true << true;
        QTest::newRow("command's question") << question << true << false;
    }
    void leaveFocus()
    {
        const bool active = FETCHED(bool, active);
        const bool leaves = FETCHED(bool, leaves);
        // Another window of the program, shown and active, or not shown at all.
        QWidget other;
        auto* button = new QPushButton(QStringLiteral("Exit"), &other);
        int pressed = 0;
        connect(button, &QPushButton::clicked, [&] { ++pressed; });
        if (active) {
            other.show();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QCOMPARE(QApplication::activeWindow() != nullptr, active);
        QtDialogs dialogs;
        bool found = false;
        bool withoutActivating = false;
        bool onTop = false;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = visibleBox();
            if (!box)
                return;
            found = true;
            withoutActivating = box->testAttribute(Qt::WA_ShowWithoutActivating);
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            // Qt blocks the windows under a modal box where the window system's input
            // comes in; the box that leaves the focus blocks whatever reaches them.
            if (leaves) {
                QTest::mouseClick(button, Qt::LeftButton);
                QTest::keyClick(button, Qt::Key_Space);
            }
            box->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(dialogs.messageBox(QStringLiteral("Retry?"), FETCHED(int, style), {}),
                 msgbox::Yes);
        QVERIFY(found);
        QCOMPARE(withoutActivating, leaves);
        QCOMPARE(onTop, leaves);
        QCOMPARE(pressed, 0);
        // Answered, the box no longer holds the program.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }

    // A message shown without waiting: the call returns with the box open, nothing is
    // blocked by it, and OK closes and frees it.
    void showMessageReturnsAtOnce()
    {
        QtDialogs dialogs;
        dialogs.showMessage(QStringLiteral("Not printed"), msgbox::Exclamation | msgbox::LeaveFocus,
                            QStringLiteral("SNAPRILL W95 and NT"));
        QPointer<QMessageBox> box = visibleBox();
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
