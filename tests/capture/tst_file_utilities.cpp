/*
 * Tests the commands that change the default bitmap base and text file and those that delete
 * captured files. Each test queues dialog choices and message answers, calls one command on the
 * main window, then compares the settings in memory, the settings file, the files on disk and the
 * recorded dialogs. Queue order matters, because the answers are used up in the order in which the
 * command asks. The window and its fixture come from the base class and begin with the default
 * settings.
 */
#include "capture_fixture.h"
#include "fetched.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

using namespace snaprill;
using toolkit::msgbox::No;
using toolkit::msgbox::Ok;
using toolkit::msgbox::Yes;

namespace {
const QString Title = QStringLiteral("SNAPRILL W95 and NT");
// Heads the naming rule after a refused name, with an empty line between the two.
const QString RuleBroken =
    QStringLiteral("The bitmap file name is longer than 6 characters or ending with a number!!!");
} // namespace

class TestFileUtilities : public CaptureTestCase {
    Q_OBJECT
private:
    QString cap(const QString& name) const { return fx->folder.file("cap/" + name); }
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // comparisons below add '\r'. Index 0 is the bitmap base, 1 the text file and 2 the flags.
    QList<QByteArray> settingsLines() const { return fx->folder.read("snaprill.INI").split('\n'); }
    // Queues the answers for a run of ChangeBitmapBase(): one Ok and one file choice for each
    // round, where an empty string stands for Cancel. Only that command shows the rule, so the
    // text file command must not use this.
    void answerChoices(const QStringList& choices)
    {
        for (const QString& choice : choices) {
            fx->dialogs.answerNextMessage(Ok); // the naming rule comes before each dialog
            if (choice.isEmpty())
                fx->dialogs.cancelNextFileDialog();
            else
                fx->dialogs.chooseNextFile(choice);
        }
    }

private slots:

    // ".bmp" is removed in either case. The other rows guard the limits: ".JPEG" stays, a dot in a
    // folder's name is no extension, and "ab" is shorter than any extension, so looking for the
    // dot must not reach before its start.
    void stripPictureExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("bmp") << "/cap/SHOT.bmp"
                             << "/cap/SHOT";
        QTest::newRow("capitals") << "/cap/SHOT.BMP"
                                  << "/cap/SHOT";
        QTest::newRow("no extension") << "/cap/SHOT"
                                      << "/cap/SHOT";
        QTest::newRow("four letters") << "/cap/SHOT.JPEG"
                                      << "/cap/SHOT.JPEG";
        QTest::newRow("dot in the folder") << "/a.b/SHOT"
                                           << "/a.b/SHOT";
        QTest::newRow("short") << "ab"
                               << "ab";
        // Nothing is left over, and the result is an empty string rather than the name itself.
        QTest::newRow("only an extension") << ".bmp"
                                           << "";
    }
    void stripPictureExtension()
    {
        QCOMPARE(StripPictureExtension(FETCHED(QString, name)), FETCHED(QString, stripped));
    }

    // The names chosen one dialog after another ("" cancels), then the base, the counter
    // and the presets the dialogs opened with.
    void changeBitmapBase_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("base");    // relative to cap/; "" = unchanged
        QTest::addColumn<QString>("counter"); // before: "7"
        QTest::addColumn<QStringList>("presets");
        QTest::newRow("SHOT.bmp accepted") << QStringList{"SHOT.bmp"} << "SHOT"
                                           << "0" << QStringList{"<base>"};
        // A name ending in a digit comes back in the next dialog as typed, extension included. The
        // cancel that follows leaves base and counter alone.
        QTest::newRow("SHOT5.bmp rejected") << QStringList{"SHOT5.bmp", ""} << ""
                                            << "7" << QStringList{"<base>", "SHOT5.bmp"};
        // SCREENS has seven characters, one too many, and is offered again without its extension;
        // SCREEN has six and passes.
        QTest::newRow("SCREENS.bmp rejected, then SCREEN.bmp")
            << QStringList{"SCREENS.bmp", "SCREEN.bmp"} << "SCREEN"
            << "0" << QStringList{"<base>", "SCREENS"};
        // Both refusals in one run: the long name returns stripped and the one with a digit
        // returns whole, so the presets show which rule stopped it.
        QTest::newRow("a long name, then a digit, then good")
            << QStringList{"CAPTURES.bmp", "CAP1.bmp", "CAP.bmp"} << "CAP"
            << "0" << QStringList{"<base>", "CAPTURES", "CAP1.bmp"};
        QTest::newRow("six letters without extension") << QStringList{"ABCDEF"} << "ABCDEF"
                                                       << "0" << QStringList{"<base>"};
        // Five characters but seven bytes in UTF-8. The limit of six therefore has to count
        // characters.
        QTest::newRow("non-ASCII letters") << QStringList{"Größe.bmp"} << "Größe"
                                           << "0" << QStringList{"<base>"};
        // Choosing the base already in use is accepted, but the counter stays at 7, so the
        // numbering does not begin again over files already saved.
        QTest::newRow("the current base unchanged") << QStringList{"<base>"} << ""
                                                    << "7" << QStringList{"<base>"};
        QTest::newRow("cancel") << QStringList{""} << ""
                                << "7" << QStringList{"<base>"};
    }
    void changeBitmapBase()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, presets);
        const QString before = fx->folder.file("screen");
        // Turns a table name into a full path: "<base>" is the default base, an empty name stays
        // empty as the sign for Cancel, and others lie in the cap folder.
        const auto path = [&](const QString& name) {
            return name == "<base>" ? before : name.isEmpty() ? name : cap(name);
        };
        // A value other than "0", so that a reset can be told from a counter left alone.
        captureState().BitmapCounter = "7";
        for (QString& choice : choices)
            choice = path(choice);
        answerChoices(choices);
        // The command returns true exactly when the last round chose a file; refusals before it do
        // not count.
        const bool accepted = !choices.back().isEmpty();
        QCOMPARE(w->ChangeBitmapBase(), accepted);
        const QString base =
            FETCHED(QString, base).isEmpty() ? before : cap(FETCHED(QString, base));
        QCOMPARE(captureSettings().BitmapBase, base);
        QCOMPARE(captureState().BitmapCounter, FETCHED(QString, counter));
        QCOMPARE(settingsLines().front(), base.toUtf8() + '\r');
        // Each refused name costs one more dialog, so the number of presets is also the number of
        // rounds.
        QCOMPARE(fx->dialogs.fileDialogs.size(), presets.size());
        for (int i = 0; i < presets.size(); ++i) {
            const toolkit::FileDialogRequest& dialog = fx->dialogs.fileDialogs[i];
            QCOMPARE(dialog.fileName, path(presets[i]));
            QCOMPARE(dialog.title, QStringLiteral("Save As"));
            QCOMPARE(dialog.filter, QStringLiteral("Pictures(*.bmp)|*.bmp"));
            QVERIFY(dialog.cancelError);
            // The rule's box before each dialog, headed after a rejected name.
            const ShownBox& rule = fx->dialogs.messages[i];
            // Only the rounds after the first follow a refusal, so only their box begins with the
            // complaint.
            QCOMPARE(rule.text.startsWith(RuleBroken + "\n\n"), i > 0);
            QVERIFY(rule.text.endsWith(texts::BitmapRule));
            QCOMPARE(rule.style, toolkit::msgbox::OkOnly);
            QCOMPARE(rule.title, Title);
        }
    }

    void ruleTextLetterForLetter()
    {
        QCOMPARE(texts::BitmapRule,
                 QStringLiteral("Bitmap file name should have 6 characters maximum, ending with "
                                "an alpha character.  SNAPRILL W3.1, W95 and NT will "
                                "automatically append  1 to 99 to the file name as files are "
                                "saved."));
    }

    // Both Change commands, even when cancelled, put back the options saved in the file.
    void changeCommandsRestoreSavedOptions_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("text file, cancelled") << true << true;
        QTest::newRow("text file, chosen") << true << false;
        QTest::newRow("bitmap base, cancelled") << false << true;
        QTest::newRow("bitmap base, chosen") << false << false;
    }
    void changeCommandsRestoreSavedOptions()
    {
        QFETCH(bool, text);
        QFETCH(bool, cancel);
        // Option1 and the cleared box differ from the saved "0,1,0,0,1". If the command saved the
        // window's state or left it alone, the checks at the end would fail.
        w->Option1->setChecked(true);
        w->Check1->setChecked(false);
        // Only the bitmap command shows its rule first. An Ok queued for the text command would be
        // left over.
        if (!text)
            fx->dialogs.answerNextMessage(Ok);
        if (cancel)
            fx->dialogs.cancelNextFileDialog();
        else
            fx->dialogs.chooseNextFile(cap(text ? "notes.txt" : "SHOT.bmp"));
        QCOMPARE(text ? w->ChangeTextFile() : w->ChangeBitmapBase(), !cancel);
        QVERIFY(w->Option2->isChecked());
        QVERIFY(!w->Option1->isChecked());
        QVERIFY(w->Check1->isChecked());
        // Index 2 is the flag line. It must be the old one even where a new name was written above
        // it.
        QVERIFY(settingsLines().at(2).startsWith("0,1,0,0,1"));
    }

    void changeTextFileSendsLaterTextsThere()
    {
        // A comma and quotation marks in the folder's name show that the path is stored as it
        // stands, without quoting or splitting.
        const QString notes = fx->folder.makeFolder("log, \"x\"") + "/NOTES.TXT";
        fx->dialogs.chooseNextFile(notes);
        QVERIFY(w->ChangeTextFile());
        const toolkit::FileDialogRequest& dialog = fx->dialogs.fileDialogs.front();
        QCOMPARE(dialog.title, QStringLiteral("Save As"));
        QCOMPARE(dialog.fileName, fx->folder.file("screen.TXT"));
        QCOMPARE(dialog.filter, QStringLiteral("Text (*.txt)|*.txt"));
        QCOMPARE(settingsLines().at(1), notes.toUtf8() + '\r');
        putTextOnClipboard("next");
        // The capture has to use the new name at once, without a restart, and must not create the
        // old default file as well.
        w->CaptureTick();
        QFile file(notes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("next\r\n"));
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
    }

    // A preset no file can have here is refused as the dialog refuses an invalid name:
    // both names return to their defaults and the settings file is the default one.
    void invalidPresetRestoresDefaults_data()
    {
        QTest::addColumn<bool>("text");
        QTest::newRow("text file") << true;
        QTest::newRow("bitmap base") << false;
    }
    void invalidPresetRestoresDefaults()
    {
        QFETCH(bool, text);
        // 300 characters are over the 255 byte limit for a file name on common file systems, so
        // the name is invalid and not merely missing.
        const QString tooLong = fx->folder.file(QString(300, QLatin1Char('n')));
        const QByteArray stored = "/x/shot\r\n" + tooLong.toUtf8() + "\r\n1,0,0,0,0\r\n";
        // The bad name goes into the line that the tested command reads as its preset; the other
        // line holds a usable path, which must be reset too.
        fx->folder.write("snaprill.INI",
                         text ? stored : tooLong.toUtf8() + "\r\n/x/t.txt\r\n1,0,0,0,0\r\n");
        if (text) {
            fx->dialogs.answerNextMessage(Ok);
            // The result is true although no file dialog opened, because the settings did change.
            QVERIFY(w->ChangeTextFile());
            QCOMPARE(fx->dialogs.messages.size(), 1);
            QCOMPARE(fx->dialogs.messages.front().style, toolkit::msgbox::OkOnly);
            QCOMPARE(fx->dialogs.messages.front().title, QString());
            QVERIFY(!fx->dialogs.messages.front().text.isEmpty());
            QVERIFY(fx->dialogs.fileDialogs.isEmpty());
            // The names are the defaults; the flags are the ones read before.
            QCOMPARE(fx->folder.read("snaprill.INI"),
                     fx->defaultSettings().replace("0,1,0,0,1", "1,0,0,0,0"));
        } else {
            // The command starts over silently from the defaults.
            fx->dialogs.answerNextMessage(Ok);
            answerChoices({fx->folder.file("SHOT.bmp")});
            QVERIFY(w->ChangeBitmapBase());
            QCOMPARE(fx->dialogs.fileDialogs.size(), 1);
            QCOMPARE(fx->dialogs.fileDialogs.front().fileName, fx->folder.file("screen"));
            QCOMPARE(captureSettings().BitmapBase, fx->folder.file("SHOT"));
            QCOMPARE(captureSettings().TextFilePath, fx->folder.file("screen.TXT"));
            QVERIFY(fx->dialogs.allAnswersUsed());
        }
        QCOMPARE(captureSettings().TextFilePath, fx->folder.file("screen.TXT"));
    }

    // Title, preset, filter, then the answer to the question; the file goes only on Yes.
    void deleteSingleFile_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("answer");
        QTest::newRow("text, yes") << true << Yes;
        QTest::newRow("text, no") << true << No;
        QTest::newRow("bitmap, yes") << false << Yes;
        QTest::newRow("bitmap, no") << false << No;
    }
    void deleteSingleFile()
    {
        QFETCH(bool, text);
        QFETCH(int, answer);
        // The space and the comma check that the name passes whole from the dialog to the question
        // and to the deletion.
        const QString victim = fx->folder.file(text ? "old notes.txt" : "shot, 1.BMP");
        fx->folder.write(QFileInfo(victim).fileName(), "bytes");
        fx->dialogs.chooseNextFile(victim);
        fx->dialogs.answerNextMessage(answer);
        // The conditional is used only to pick the command; neither result is kept.
        text ? w->DeleteTextFile() : w->DeleteBitmapFile();
        QCOMPARE(QFile::exists(victim), answer == No);
        const toolkit::FileDialogRequest& dialog = fx->dialogs.fileDialogs.front();
        QCOMPARE(dialog.kind, toolkit::FileDialogRequest::Kind::Open);
        QCOMPARE(dialog.title, text ? QStringLiteral("Delete Single .txt File")
                                    : QStringLiteral("Delete Single Bitmap File"));
        // The dialog starts at the current setting, while the question and the deletion use the
        // file chosen in it.
        QCOMPARE(dialog.fileName,
                 text ? captureSettings().TextFilePath : captureSettings().BitmapBase);
        QCOMPARE(dialog.filter, text ? QStringLiteral("Text (*.txt)|*.txt")
                                     : QStringLiteral("Bitmap (*.bmp)|*.bmp"));
        QCOMPARE(fx->dialogs.messages.front().text,
                 "Are you sure you want to delete " + victim + " file?");
        QCOMPARE(fx->dialogs.messages.front().style, 36);
        QCOMPARE(fx->dialogs.messages.front().title, Title);
    }

    void cancelledDeleteAsksNothing()
    {
        fx->folder.write("screen.TXT", "kept");
        // One Cancel for each of the three commands below. A command that went on regardless would
        // ask its question and be caught by the empty message list.
        for (int i = 0; i < 3; ++i)
            fx->dialogs.cancelNextFileDialog();
        w->DeleteTextFile();
        w->DeleteBitmapFile();
        w->DeleteBitmapGroup();
        QVERIFY(fx->dialogs.messages.isEmpty());
        QCOMPARE(fx->folder.read("screen.TXT"), "kept");
    }

    // The group is every numbered file of the base whatever the case of its extension, as
    // a file system that ignores case would have it; the base and the number are matched
    // byte for byte, so a base that is not UTF-8 is found too.
    void deleteGroup_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("base");
        QTest::newRow("yes") << Yes << QByteArray("SHOT");
        QTest::newRow("no") << No << QByteArray("SHOT");
        // The byte 0xC9 followed by T is not valid UTF-8, so this base survives only if names are
        // handled as bytes.
        QTest::newRow("yes, a Latin-1 base") << Yes << QByteArray("SH\xc9T");
    }
    void deleteGroup()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, base);
        // Paths are joined as bytes and decoded last, so that the odd byte of the Latin-1 base
        // reaches the disk unchanged.
        const QByteArray folder = platform::encodeFileName(fx->folder.makeFolder("cap")) + '/';
        const auto path = [&](const QByteArray& name) {
            return platform::decodeFileName(folder + name);
        };
        // Numbers from both ends of 1 to 99 and between, with mixed case in the extension. 1
        // appears twice, since "1.BMP" and "1.bmp" are two files where case counts.
        const QList<QByteArray> group{base + "1.BMP",  base + "1.bmp",  base + "2.Bmp",
                                      base + "40.bMp", base + "99.bmP", base + "7.BMp"};
        // Near misses that must survive even a Yes: no number, 100, a leading zero, something
        // after the extension, a letter before the number, the base in small letters, and another
        // base.
        const QList<QByteArray> others{
            base + ".bmp",      base + "100.BMP",         base + "01.BMP",
            base + "1.bmp.txt", base + "1.BMPX",          base + "X1.bmp",
            base + "S1.BMP",    base.toLower() + "1.BMP", "screen1.BMP"};
        for (const QByteArray& name : group + others)
            platform::replaceFileContents(path(name), "bytes");
        // The chosen file only supplies the base. It has no number itself, so it is among those
        // that stay.
        fx->dialogs.chooseNextFile(path(base + ".bmp"));
        fx->dialogs.answerNextMessage(answer);
        w->DeleteBitmapGroup();
        const toolkit::FileDialogRequest& dialog = fx->dialogs.fileDialogs.front();
        QCOMPARE(dialog.title, QStringLiteral("Delete All Bitmap Files in The Group"));
        QCOMPARE(dialog.fileName, captureSettings().BitmapBase);
        QCOMPARE(dialog.filter, QStringLiteral("Pictures(*.bmp)|*.bmp"));
        // The question names the capitals' spelling only.
        QCOMPARE(fx->dialogs.messages.front().text,
                 "Are you sure you want to delete all the bitmap files from " +
                     path(base + "1.BMP") + " to " + path(base + "99.BMP") + " ? ? ?");
        QCOMPARE(fx->dialogs.messages.front().style, 36);
        // Asking for the length fails when the file is missing, and attempt() turns that into
        // false. The check thus uses the same file name handling as the code that created the
        // files.
        const auto exists = [&](const QByteArray& name) {
            return platform::attempt([&] { platform::fileLength(path(name)); });
        };
        for (const QByteArray& name : group)
            QVERIFY2(exists(name) == (answer == No), name.constData());
        for (const QByteArray& name : others)
            QVERIFY2(exists(name), name.constData());
        // Neither delete command changes the settings.
        QCOMPARE(fx->folder.read("snaprill.INI"), fx->defaultSettings());
    }
};

// Supplies main() and runs the slots in the order of their declaration.
QTEST_MAIN(TestFileUtilities)
#include "tst_file_utilities.moc"
