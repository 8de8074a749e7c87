#include "about_box.h"
#include "identity.h"
#include "test_folder.h"
#include "toolkit/help_window.h"

#include "fetched.h"

#include <QScrollBar>
#include <QtTest>
#include <sys/stat.h>

using toolkit::HelpWindow;

namespace {
// A help file whose topics lie far apart, so going to one scrolls the window.
QByteArray helpText()
{
    QByteArray html = "<html><body><h1><a name=\"CONTENTS\"></a>Contents</h1>"
                      "<p><a href=\"#Keys\">Keys</a></p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>filler line</p>";
    html += "<h2><a name=\"keys\"></a>Keys</h2>";
    for (int i = 0; i < 200; ++i)
        html += "<p>more filler</p>";
    return html + "</body></html>";
}

HelpWindow* showHelp(const QString& file, const QString& keyword)
{
    toolkit::showHelp(file, keyword);
    HelpWindow* window = toolkit::helpWindowIfOpen();
    if (window)
        QCoreApplication::processEvents();
    return window;
}

// Further than a heading's margin: the window went to a topic down the file.
constexpr int FarDown = 100;

int scrolled(const HelpWindow* window)
{
    return window->text()->verticalScrollBar()->value();
}
} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        if (HelpWindow* window = toolkit::helpWindowIfOpen())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensAtTheKeywordIgnoringCase_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("scrolledDown");
        QTest::newRow("same case") << "CONTENTS"
                                   << "CONTENTS" << false;
        QTest::newRow("other case") << "contents"
                                    << "CONTENTS" << false;
        QTest::newRow("topic further down") << "KEYS"
                                            << "keys" << true;
        QTest::newRow("no such topic: the top") << "index"
                                                << "" << false;
    }
    void opensAtTheKeywordIgnoringCase()
    {
        TestFolder folder;
        folder.write("prog.hlp", helpText());
        // Start scrolled down, so going to the top is seen too.
        showHelp(folder.file("prog.hlp"), "keys");
        HelpWindow* window = showHelp(folder.file("prog.hlp"), FETCHED(QString, keyword));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->currentTopic(), FETCHED(QString, topic));
        QCOMPARE(scrolled(window) > FarDown, FETCHED(bool, scrolledDown));
    }

    void linkInsideTheFileGoesToItsTopic()
    {
        TestFolder folder;
        folder.write("prog.hlp", helpText());
        HelpWindow* window = showHelp(folder.file("prog.hlp"), "contents");
        QVERIFY(scrolled(window) < FarDown);
        emit window->text()->anchorClicked(QUrl(QStringLiteral("#Keys")));
        QCOMPARE(window->currentTopic(), QStringLiteral("keys"));
        QVERIFY(scrolled(window) > FarDown);
        // A link out of the file is not followed.
        emit window->text()->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(window->currentTopic(), QStringLiteral("keys"));
        QVERIFY(!window->text()->toPlainText().contains(QStringLiteral("root:")));
    }

    // Escape closes the help window and the about box, as their own buttons do.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("help window") << "help";
        QTest::newRow("about box") << "about";
    }
    void escapeCloses()
    {
        TestFolder folder;
        folder.write("prog.hlp", "<p>text</p>");
        QPointer<QWidget> window;
        if (FETCHED(QString, window) == "help") {
            window = showHelp(folder.file("prog.hlp"), "contents");
        } else {
            shell::ShowAboutBox();
            window = shell::aboutBoxIfOpen();
        }
        QVERIFY(window && window->isVisible());
        QApplication::setActiveWindow(window);
        QWidget* focus = window->focusWidget();
        QTest::keyClick(focus ? focus : window.data(), Qt::Key_Escape);
        QVERIFY(!window || !window->isVisible());
    }

    void oneWindowReusedWithTheFileReadAgain()
    {
        TestFolder folder;
        folder.write("prog.hlp", "<p>first</p>");
        HelpWindow* first = showHelp(folder.file("prog.hlp"), "contents");
        folder.write("prog.hlp", "<p>second</p>");
        HelpWindow* second = showHelp(folder.file("prog.hlp"), "contents");
        QCOMPARE(second, first);
        QCOMPARE(second->text()->toPlainText(), QStringLiteral("second"));
    }

    // Whatever stands in the help file's place, the window says so and nothing waits.
    void unusableFileIsSaidInTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "It is a folder";
        QTest::newRow("FIFO without a writer") << "fifo"
                                               << "It is not a regular file";
        QTest::newRow("too large") << "large"
                                   << "It is larger than";
    }
    void unusableFileIsSaidInTheWindow()
    {
        TestFolder folder;
        const QString path = folder.file("odd, \"name\" é.hlp");
        const QString kind = FETCHED(QString, kind);
        if (kind == "folder")
            folder.makeFolder("odd, \"name\" é.hlp");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "large") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(HelpWindow::MaxHelpFileBytes + 1));
        }
        QElapsedTimer clock;
        clock.start();
        HelpWindow* window = showHelp(path, "contents");
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(window && window->isVisible());
        const QString shown = window->text()->toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("The help file %1 cannot be shown: ").arg(path)),
                 qPrintable(shown));
        QVERIFY2(shown.contains(FETCHED(QString, reason)), qPrintable(shown));
        QCOMPARE(window->currentTopic(), QString());
    }

    // The help that ships with each program opens at its program's keyword.
    void shippedHelpFilesHaveTheirContents_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<QString>("file");
        QTest::newRow("browser") << shell::BrowserApplication << "vistaro.hlp";
        QTest::newRow("capture") << shell::CaptureApplication << "snaprill.hlp";
    }
    void shippedHelpFilesHaveTheirContents()
    {
        shell::SelectAppIdentity(FETCHED(int, identity));
        shell::appPaths().HelpFilePath = QStringLiteral(RESOURCES_DIR "/") + FETCHED(QString, file);
        shell::HelpContents();
        HelpWindow* window = toolkit::helpWindowIfOpen();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->currentTopic(), shell::appIdentity().HelpKeyword);
        QVERIFY(!window->text()->toPlainText().contains(QStringLiteral("cannot be shown")));
        QVERIFY(window->text()->toPlainText().contains(QStringLiteral("Reporting problems")));
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
