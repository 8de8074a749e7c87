#include "capture_fixture.h"
#include "fetched.h"
#include "platform/clipboard.h"
#include "platform/system.h"
#include "toolkit/timer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <memory>

using namespace snaprill;

class TestTextCapture : public CaptureTestCase {
    Q_OBJECT
private:
    QByteArray textFile() const { return fx->folder.read("screen.TXT"); }
    void copy(const QString& text)
    {
        putTextOnClipboard(text);
        w->CaptureTick();
    }

private slots:

    void eachNewTextIsAppendedOnce()
    {
        copy("first");
        w->CaptureTick();
        copy("first");
        copy("second");
        copy("first");
        QCOMPARE(textFile(), QByteArray("first\r\nsecond\r\nfirst\r\n"));
        QCOMPARE(w->Text2, QStringLiteral("first\r\nsecond\r\nfirst\r\n"));
        QCOMPARE(w->Text3->toPlainText(), fx->folder.file("screen.TXT"));
        QVERIFY(w->Timer1->isEnabled());
        // The text stays on the clipboard.
        QCOMPARE(platform::clipboard().text(), QStringLiteral("first"));
    }

    void textIsWrittenExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lines keep their ends") << "a\r\nb\nc\r\n"
                                               << QByteArray("a\r\nb\nc\r\n\r\n");
        QTest::newRow("unicode as UTF-8")
            << "Grüße ✓" << QByteArray("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x9c\x93\r\n");
        QTest::newRow("blanks only") << "  " << QByteArray("  \r\n");
    }
    void textIsWrittenExactly()
    {
        copy(FETCHED(QString, text));
        QCOMPARE(textFile(), FETCHED(QByteArray, bytes));
    }

    // The hidden box starts holding "Text1": that word copied first is taken as already
    // captured, and written only once another text came between.
    void theWordText1IsNotCapturedFirst()
    {
        copy("Text1");
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
        QVERIFY(w->Text2.isEmpty());
        QVERIFY(w->Text3->toPlainText().isEmpty());
        copy("other");
        copy("Text1");
        QCOMPARE(textFile(), QByteArray("other\r\nText1\r\n"));
    }

    void textCopiedWhileUncheckedIsNeverWritten()
    {
        w->Check1->setChecked(false);
        copy("while off");
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
        QCOMPARE(w->Text1, QStringLiteral("Text1"));
        QTest::mouseClick(w->Check1, Qt::LeftButton, {}, QPoint(10, w->Check1->height() / 2));
        QVERIFY(w->Check1->isChecked());
        w->CaptureTick();
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
        copy("after");
        QCOMPARE(textFile(), QByteArray("after\r\n"));
    }

    // The viewer's buffer starts afresh past 31500 characters; the file keeps all.
    void bufferLimit()
    {
        const QString big(31000 - 2, QLatin1Char('a'));
        copy(big);
        QCOMPARE(w->Text2.size(), 31000);
        const QString next(600, QLatin1Char('b'));
        copy(next);
        QCOMPARE(w->Text2, next + "\r\n");
        QCOMPARE(textFile(), (big + "\r\n" + next + "\r\n").toUtf8());
        // Exactly at the limit the buffer keeps growing.
        const QString fill(31500 - w->Text2.size(), QLatin1Char('c'));
        copy(fill);
        QCOMPARE(w->Text2, next + "\r\n" + fill + "\r\n");
    }

    void missingFolderAsksToRetry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(toolkit::msgbox::Yes);
        QTest::newRow("no") << int(toolkit::msgbox::No);
    }
    void missingFolderAsksToRetry()
    {
        QFETCH(int, answer);
        captureSettings().TextFilePath = fx->folder.file("missing/notes.txt");
        w->setWindowStateCode(toolkit::windowstate::Minimised);
        auto* both = new QMimeData;
        both->setText("lost");
        both->setImageData(solidImage(4, 4, Qt::red));
        QGuiApplication::clipboard()->setMimeData(both);
        fx->dialogs.answerNextMessage(answer);
        if (answer == toolkit::msgbox::No) {
            QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
        } else {
            // Yes opens the Change .TXT dialog; cancelling it writes nothing more.
            fx->dialogs.cancelNextFileDialog();
            w->CaptureTick();
            QCOMPARE(fx->dialogs.fileDialogs.size(), 1);
            QVERIFY(w->Timer1->isEnabled());
            QCOMPARE(w->windowStateCode(), toolkit::windowstate::Normal);
            // The tick ended before the picture step; the failed text is not retried.
            QVERIFY(platform::clipboard().hasBitmap());
            QVERIFY(!QFile::exists(fx->folder.file("screen1.BMP")));
            QCOMPARE(w->Text1, QStringLiteral("lost"));
            captureSettings().TextFilePath = fx->folder.file("notes.txt");
            w->CaptureTick();
            QVERIFY(!QFile::exists(fx->folder.file("notes.txt")));
        }
        QCOMPARE(fx->dialogs.messages.size(), 1);
        QCOMPARE(fx->dialogs.messages.front().text,
                 QStringLiteral("Cannot find the path for .txt file or cannot open the text "
                                "file!  Do you want to retry?"));
        QCOMPARE(fx->dialogs.messages.front().style, 36 | toolkit::msgbox::LeaveFocus);
        QCOMPARE(fx->dialogs.messages.front().title, QStringLiteral("SNAPRILL W95 and NT"));
        QVERIFY(w->Text2.isEmpty());
    }

    // Yes and a new file: the text whose write failed goes there, once, and every later
    // text follows it. A chosen file that fails too asks again.
    void retryWritesThePendingTextToTheNewFile_data()
    {
        QTest::addColumn<QStringList>("choices"); // relative to the program folder
        QTest::newRow("a new file") << QStringList{"notes, new.txt"};
        QTest::newRow("a missing folder again, then a file")
            << QStringList{"gone/x.txt", "notes, new.txt"};
    }
    void retryWritesThePendingTextToTheNewFile()
    {
        QFETCH(QStringList, choices);
        const QString missing = fx->folder.file("missing/notes.txt");
        fx->folder.write("snaprill.INI",
                         fx->defaultSettings().replace(fx->folder.file("screen.TXT").toUtf8(),
                                                       missing.toUtf8()));
        captureSettings().TextFilePath = missing;
        for (const QString& choice : choices) {
            fx->dialogs.answerNextMessage(toolkit::msgbox::Yes);
            fx->dialogs.chooseNextFile(fx->folder.file(choice));
        }
        copy("pending");
        QCOMPARE(fx->dialogs.messages.size(), choices.size());
        QCOMPARE(fx->dialogs.fileDialogs.front().fileName, missing);
        copy("later");
        QCOMPARE(fx->folder.read(choices.back()), QByteArray("pending\r\nlater\r\n"));
        QCOMPARE(w->Text2, QStringLiteral("pending\r\nlater\r\n"));
        QCOMPARE(w->Text3->toPlainText(), fx->folder.file(choices.back()));
        QVERIFY(w->Timer1->isEnabled());
        QVERIFY(fx->dialogs.allAnswersUsed());
    }

    // Texts copied faster than the ticks come are all written, in order; the same text
    // twice in a row only once.
    void everyTextBetweenTicksIsWrittenInOrder()
    {
        for (const char* text : {"one", "two", "two", "three", "one"}) {
            putTextOnClipboard(QString::fromLatin1(text));
            QCoreApplication::processEvents();
        }
        w->CaptureTick();
        QCOMPARE(textFile(), QByteArray("one\r\ntwo\r\nthree\r\none\r\n"));
        w->CaptureTick();
        QCOMPARE(textFile(), QByteArray("one\r\ntwo\r\nthree\r\none\r\n"));
    }

    // Checking or unchecking the box drops the texts still waiting, not only the last.
    void check1DropsWaitingTexts()
    {
        w->Check1->setChecked(false);
        putTextOnClipboard("before 1");
        putTextOnClipboard("before 2");
        QTest::mouseClick(w->Check1, Qt::LeftButton, {}, QPoint(10, w->Check1->height() / 2));
        w->CaptureTick();
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
        copy("after");
        QCOMPARE(textFile(), QByteArray("after\r\n"));
    }

    // An application offering both formats: the text is written, then the picture is
    // handled in the same tick.
    void textBeforePictureInOneTick()
    {
        fx->folder.write("screen1.BMP", "old bytes");
        auto* both = new QMimeData;
        both->setText("caption");
        both->setImageData(solidImage(4, 4, Qt::red));
        QGuiApplication::clipboard()->setMimeData(both);
        QByteArray textWhenAsked;
        HookedDialogs hooked(fx->dialogs);
        hooked.whileOpen = [&] { textWhenAsked = textFile(); };
        fx->dialogs.answerNextMessage(toolkit::msgbox::Yes);
        w->CaptureTick();
        QCOMPARE(textWhenAsked, QByteArray("caption\r\n"));
        QVERIFY(fx->folder.read("screen1.BMP").startsWith("BM"));
        QVERIFY(!clipboardHoldsAnything());
    }
};

QTEST_MAIN(TestTextCapture)
#include "tst_text_capture.moc"
