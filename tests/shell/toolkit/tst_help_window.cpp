#include "about_box.h"
#include "identity.h"
#include "test_folder.h"
#include "toolkit/help_window.h"

#include "fetched.h"

#include <QDesktopServices>
#include <QScrollBar>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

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

// Ends the run with a message when the guarded code has not returned in time: a help
// window that opened a FIFO would wait for ever, one that read /dev/zero would grow
// until the machine runs out of memory.
class Watchdog {
public:
    explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_one();
        thread_.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }))
            qFatal("%s has not returned after 10 s", what_);
    }

    const char* what_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

// Runs in the given folder until it goes away, so relative names resolve there.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path) : previous_(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// Everything the help files below could load from elsewhere is pure green, which the
// window shows nowhere unless it was loaded.
constexpr QRgb Green = 0xff00ff00;

int greenPixels(const HelpWindow* window)
{
    const QImage shown =
        window->text()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += shown.pixel(x, y) == Green;
    return count;
}

// Records every address handed to the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls()
    {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }

private:
    static constexpr const char* Schemes[] = {"file", "http", "https"};
};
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

    // Whatever the help file names, the window shows its text and reads nothing else: no
    // picture, style sheet or background, and no FIFO or endless device that would
    // hang the program or fill its memory. The file's own styles still apply.
    void loadsNothingButTheHelpFile_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("green");
        const QString picture = QStringLiteral("FOLDER/green.bmp");
        const auto styleSheet = [](const QString& href) {
            return QStringLiteral("<head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                                  "</head><body>")
                .arg(href);
        };
        QTest::newRow("picture by absolute path") << "<body><img src=\"" + picture + "\">" << false;
        QTest::newRow("picture by file URL")
            << "<body><img src=\"file://" + picture + "\">" << false;
        QTest::newRow("picture beside the help file") << "<body><img src=\"green.bmp\">" << false;
        QTest::newRow("style sheet") << styleSheet(QStringLiteral("FOLDER/green.css")) << false;
        QTest::newRow("style sheet beside the help file")
            << styleSheet(QStringLiteral("green.css")) << false;
        QTest::newRow("imported style sheet")
            << "<head><style>@import url(\"FOLDER/green.css\");</style></head><body>" << false;
        QTest::newRow("page background") << "<body background=\"" + picture + "\">" << false;
        QTest::newRow("table background")
            << "<body><table background=\"" + picture +
                   "\" width=\"100%\" height=\"100\"><tr><td>cell</td></tr></table>"
            << false;
        QTest::newRow("background picture in a style")
            << "<body><p style=\"background-image: url(" + picture + ")\">styled</p>" << false;
        QTest::newRow("FIFO as picture") << "<body><img src=\"FOLDER/fifo\">" << false;
        QTest::newRow("FIFO as style sheet") << styleSheet(QStringLiteral("FOLDER/fifo")) << false;
        QTest::newRow("/dev/zero as picture") << "<body><img src=\"/dev/zero\">" << false;
        QTest::newRow("/dev/zero as style sheet")
            << styleSheet(QStringLiteral("/dev/zero")) << false;
        QTest::newRow("the file's own style")
            << "<body><p style=\"background-color: #00ff00\">its own colour</p>" << true;
    }
    void loadsNothingButTheHelpFile()
    {
        TestFolder folder;
        writeBmp(folder.file("green.bmp"), 200, 100, Qt::green);
        folder.write("green.css", "body, p, td { background-color: #00ff00; color: #00ff00 }");
        QCOMPARE(::mkfifo(QFile::encodeName(folder.file("fifo")).constData(), 0600), 0);
        const QString start =
            QString(FETCHED(QString, start)).replace(QStringLiteral("FOLDER"), folder.path());
        folder.write("prog.hlp", (start + "<p>The help text.</p></body></html>").toUtf8());
        // Names without a folder would be looked up from the working folder.
        WorkingFolder inside(folder.path());

        HelpWindow* window = nullptr;
        // Twice, since the second time the open window reads the file into the same text.
        for (int time = 0; time < 2; ++time) {
            Watchdog watchdog("Showing the help window");
            window = showHelp(folder.file("prog.hlp"), "contents");
        }
        QVERIFY(window && window->isVisible());
        QVERIFY2(window->text()->toPlainText().contains(QStringLiteral("The help text.")),
                 qPrintable(window->text()->toPlainText()));
        const int green = greenPixels(window);
        QVERIFY2((green > 0) == FETCHED(bool, green), qPrintable(QString::number(green)));
    }

    // A click on a link moves within the file and opens nothing else, in the window or on
    // the desktop.
    void clickedLinkStaysInTheFile_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("topic");
        QTest::newRow("topic in the file") << "#Keys"
                                           << "keys";
        QTest::newRow("file URL") << "file:///etc/passwd"
                                  << "CONTENTS";
        QTest::newRow("web page") << "https://example.org/"
                                  << "CONTENTS";
        QTest::newRow("file beside the help file") << "other.hlp"
                                                   << "CONTENTS";
        QTest::newRow("FIFO") << "FOLDER/fifo"
                              << "CONTENTS";
    }
    void clickedLinkStaysInTheFile()
    {
        TestFolder folder;
        QCOMPARE(::mkfifo(QFile::encodeName(folder.file("fifo")).constData(), 0600), 0);
        folder.write("other.hlp", "<p>another file</p>");
        QByteArray html = helpText();
        html.replace("href=\"#Keys\"", "href=\"" +
                                           QString(FETCHED(QString, href))
                                               .replace(QStringLiteral("FOLDER"), folder.path())
                                               .toUtf8() +
                                           "\"");
        folder.write("prog.hlp", html);
        WorkingFolder inside(folder.path());
        HelpWindow* window = showHelp(folder.file("prog.hlp"), "contents");
        QVERIFY(window);
        const QString before = window->text()->toHtml();
        const QTextCursor link = window->text()->document()->find(QStringLiteral("Keys"));
        QVERIFY(!link.isNull());
        QTextCursor inLink(window->text()->document());
        inLink.setPosition(link.selectionStart() + 2);
        const QPoint at = window->text()->cursorRect(inLink).center();
        QVERIFY(!window->text()->anchorAt(at).isEmpty());

        OpenedUrls opened;
        {
            Watchdog watchdog("A click on a link");
            QTest::mouseClick(window->text()->viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
        const QString topic = FETCHED(QString, topic);
        QCOMPARE(window->currentTopic(), topic);
        QCOMPARE(scrolled(window) > FarDown, topic == "keys");
        QCOMPARE(window->text()->toHtml(), before);
        QVERIFY(window->text()->source().isEmpty());
        QCOMPARE(opened.urls, QList<QUrl>());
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
