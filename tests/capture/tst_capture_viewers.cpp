/*
 * Checks the two full views reached from the main window: Form2, which shows the captured picture,
 * and Form4, which shows the text file. Pictures and texts travel from the clipboard through
 * CaptureTick() into the view opened afterwards. The window w and the fixture fx come from the
 * base class. Several tests hide w first, so that its return can be told from its never having
 * left.
 */
#include "capture_fixture.h"
#include "platform/screen_units.h"
#include "toolkit/image_box.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"
#include "viewers.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QtTest>
#include <memory>

using namespace snaprill;

class TestCaptureViewers : public CaptureTestCase {
    Q_OBJECT
private slots:

    // BitmapViewOpen is 1 while the view was opened by command; the double click clears it and
    // brings the main window back.
    void viewBitmapBeforeAnyCapture()
    {
        w->OpenBitmapViewer();
        Form2& f = w->form2();
        QVERIFY(f.isVisible());
        QCOMPARE(f.windowStateCode(), toolkit::windowstate::Maximised);
        QCOMPARE(f.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        QCOMPARE(f.geometry(), w->screen()->geometry());
        QVERIFY(f.Picture1->picture().isNull());
        QCOMPARE(captureState().BitmapViewOpen, 1);
        w->hide();
        QTest::mouseDClick(f.client(), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(captureState().BitmapViewOpen, 0);
    }

    void capturedPictureIsCentred()
    {
        putImageOnClipboard(solidImage(100, 60, Qt::red));
        w->CaptureTick();
        w->OpenBitmapViewer();
        Form2& f = w->form2();
        // At 15 twips to the pixel, 100 by 60 pixels become 1500 by 900 twips, and half of the
        // remaining space goes to each side.
        const toolkit::TwipsRect box = toolkit::twipsGeometry(f.Picture1);
        QCOMPARE(box.width, 1500.0f);
        QCOMPARE(box.left, (platform::pixelsToTwips(f.width()) - 1500.0f) / 2);
        QCOMPARE(box.top, (platform::pixelsToTwips(f.height()) - 900.0f) / 2);
        QCOMPARE(f.Picture1->geometry().center(), f.rect().center());
        QTest::mouseDClick(f.Picture1, Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }

    // Shown by printing (not by View Bitmap): a double click only hides it.
    void doubleClickOnPrintingSurfaceOnlyHides()
    {
        // form2() creates the surface without OpenBitmapViewer(), so it does not count as a view
        // to return from.
        Form2& f = w->form2();
        f.showCovering();
        w->hide();
        QTest::mouseDClick(f.client(), Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QVERIFY(!w->isVisible());
    }

    void guardTimerResumesCapture()
    {
        Form2& f = w->form2();
        QCOMPARE(f.Timer1->interval(), 10000L);
        QVERIFY(!f.Timer1->isEnabled());
        // Stopped as during printing. The guard's tick, emitted by hand instead of after ten
        // seconds, must start it again.
        w->Timer1->setEnabled(false);
        f.showCovering();
        emit f.Timer1->tick();
        QVERIFY(w->Timer1->isEnabled());
        QVERIFY(!f.isVisible());
    }

    void closingAViewerBringsTheMainWindowBack()
    {
        w->OpenBitmapViewer();
        w->hide();
        w->form2().close();
        QVERIFY(w->isVisible());
        QVERIFY(!w->form2IfExists());
        // The next use creates it anew.
        QVERIFY(w->form2().Picture1->picture().isNull());
    }

    void viewTextShowsTheCapturedTexts()
    {
        putTextOnClipboard("one\r\ntwo");
        w->CaptureTick();
        w->OpenTextViewer();
        Form4& f = w->form4();
        QVERIFY(f.isVisible());
        QCOMPARE(f.windowTitle(), QStringLiteral("SNAPRILL W95 and NT"));
        QCOMPARE(f.Text1->toPlainText(), QStringLiteral("one\ntwo\n"));
        QCOMPARE(f.Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!f.Text1->isReadOnly());
        // An edit in the box is not kept: opening again reloads the file, with both captures, into
        // the same Form4 object.
        f.Text1->setPlainText("edited");
        putTextOnClipboard("three");
        w->CaptureTick();
        w->OpenTextViewer();
        QCOMPARE(&w->form4(), &f);
        QCOMPARE(f.Text1->toPlainText(), QStringLiteral("one\ntwo\nthree\n"));
    }

    void textBoxTakesTheOuterSize()
    {
        w->OpenTextViewer();
        Form4& f = w->form4();
        f.resize(500, 300);
        QTest::qWait(0);
        // The box follows the frame's outer size, borders included, not the smaller client area.
        QCOMPARE(toolkit::twipsGeometry(f.Text1).width,
                 platform::pixelsToTwips(f.frameGeometry().width()));
        QCOMPARE(toolkit::twipsGeometry(f.Text1).height,
                 platform::pixelsToTwips(f.frameGeometry().height()));
    }

    void doubleClickOnTextReturns()
    {
        w->OpenTextViewer();
        w->hide();
        QTest::mouseDClick(w->form4().Text1->viewport(), Qt::LeftButton);
        QVERIFY(!w->form4().isVisible());
        QVERIFY(w->isVisible());
        // The double click only hid the viewer; closing is what destroys it.
        w->form4().close();
        QVERIFY(!w->form4IfExists());
    }
};

QTEST_MAIN(TestCaptureViewers)
#include "tst_capture_viewers.moc"
