/*
 * Tests the about box: where its controls stand, how its texts look and fit, how the window
 * behaves and when it is destroyed. Tests that need the window get it through openBox(), and the
 * shell keeps a single box for the whole process, so cleanup() closes it and delivers its pending
 * deletion before the next row starts. Tables name controls by object name, which control()
 * resolves in the open box. The identity that showsTheIdentity() selects is process state too and
 * is not put back, so tests after it run under its last row.
 */
#include "about_box.h"
#include "identity.h"
#include "platform/screen_units.h"
#include "toolkit/label.h"
#include "toolkit/twips.h"

#include "fetched.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

using shell::AboutBox;

namespace {
// The call that shows the box hands nothing back, so the window is asked for afterwards. With no
// box open the answer is null, which okClosesAndDestroysTheBox() uses to see that the box has
// gone.
AboutBox* openBox()
{
    shell::ShowAboutBox();
    return shell::aboutBoxIfOpen();
}

// Searches at any depth below the box, so a control inside the client area is found as well. A
// name that no child carries gives null.
QWidget* control(AboutBox* box, const QString& name)
{
    return box->findChild<QWidget*>(name);
}
} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row, also after one that failed half way. No event loop turns between rows,
    // so a deletion left to one would stay pending; sending the DeferredDelete events by hand
    // makes sure that no old box is counted or found by the next row.
    void cleanup()
    {
        shell::CloseAboutBox();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void placesControlsAtDesignTwips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<toolkit::TwipsRect>("place");
        // Left, top, width and height in twips, 1440 to the inch. At 96 dots per inch 15 twips
        // make a pixel, so this icon of 480 by 480 covers 32 by 32 pixels and starts 21 pixels
        // from the left and 25 from the top.
        QTest::newRow("icon") << "Pic_ApplicationIcon" << toolkit::TwipsRect{315, 375, 480, 480};
        QTest::newRow("OK") << "Cmd_OK" << toolkit::TwipsRect{240, 960, 615, 360};
        QTest::newRow("title") << "Lbl_IconWorks" << toolkit::TwipsRect{1140, 60, 5775, 1515};
        QTest::newRow("version") << "Lbl_Version" << toolkit::TwipsRect{5580, 1680, 1350, 315};
        QTest::newRow("maker") << "Lbl_Microsoft" << toolkit::TwipsRect{420, 2040, 6435, 915};
        QTest::newRow("address") << "Lbl_Info" << toolkit::TwipsRect{300, 3180, 2670, 1110};
        QTest::newRow("support") << "Lbl_InfoValues" << toolkit::TwipsRect{3240, 3180, 3630, 1110};
    }
    void placesControlsAtDesignTwips()
    {
        AboutBox* box = openBox();
        QWidget* c = control(box, FETCHED(QString, name));
        QVERIFY(c);
        // Compared in twips, so the table needs no knowledge of the resolution of the screen the
        // test runs on.
        QCOMPARE(toolkit::twipsGeometry(c), FETCHED(toolkit::TwipsRect, place));
        QVERIFY(box->client()->geometry().contains(c->geometry()));
    }

    // The maker's name has no row here because its size may shrink to fit;
    // makerNameIsWholeOnOneLine() checks it against a range instead.
    void fontsAndColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("title") << "Lbl_IconWorks" << 27.75 << true << QColor(128, 0, 0);
        QTest::newRow("version") << "Lbl_Version" << 15.75 << false << QColor(128, 0, 0);
        QTest::newRow("address") << "Lbl_Info" << 14.25 << false << QColor(0, 0, 128);
        QTest::newRow("support") << "Lbl_InfoValues" << 14.25 << false << QColor(0, 0, 128);
    }
    void fontsAndColours()
    {
        QWidget* c = control(openBox(), FETCHED(QString, name));
        QCOMPARE(c->font().pointSizeF(), FETCHED(double, points));
        QCOMPARE(c->font().bold(), FETCHED(bool, bold));
        // The hint is what the font asks for, not what was found, so this holds whether or not a
        // matching family is installed.
        QCOMPARE(c->font().styleHint(), QFont::Serif);
        QCOMPARE(c->palette().color(QPalette::WindowText), FETCHED(QColor, colour));
    }

    void showsTheIdentity_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("version");
        // The caption keeps the raw access key marker while the shown text carries it as an
        // underline: the N after the marker is underlined and the marker itself disappears. The
        // capture title has no marker, so both columns are equal there.
        QTest::newRow("browser") << shell::BrowserApplication << "VISTARO W95&NT"
                                 << "VISTARO W95<u>N</u>T"
                                 << " Ver. 4.00";
        QTest::newRow("capture") << shell::CaptureApplication << "SNAPRILL W95 and NT"
                                 << "SNAPRILL W95 and NT"
                                 << " Ver. 7.00";
    }
    void showsTheIdentity()
    {
        // Selected before the box opens. The box of the previous row is already destroyed, so the
        // texts read below come from a box made under this identity.
        shell::SelectAppIdentity(FETCHED(int, identity));
        AboutBox* box = openBox();
        QCOMPARE(box->Lbl_IconWorks->caption(), FETCHED(QString, title));
        QCOMPARE(box->Lbl_IconWorks->text(), FETCHED(QString, shownTitle));
        QCOMPARE(box->Lbl_Version->caption(), FETCHED(QString, version));
        QCOMPARE(box->Lbl_Microsoft->caption(), QStringLiteral("Halvane Software "));
        QCOMPARE(box->Lbl_Info->caption(), QStringLiteral("Released under\nthe MIT licence."));
        QCOMPARE(box->Lbl_InfoValues->caption(), AboutBox::SupportLine);
        QCOMPARE(box->windowTitle(), QStringLiteral("About"));
    }

    // The maker's name keeps its size unless it would not fit on its one line.
    void makerNameIsWholeOnOneLine()
    {
        AboutBox* box = openBox();
        const QFont font = box->Lbl_Microsoft->font();
        // The design size of 44.25 points is the upper limit, and a name shrunk to fit must still
        // stay above 30.
        QVERIFY(font.pointSizeF() <= 44.25 && font.pointSizeF() > 30);
        QVERIFY(font.bold());
        QCOMPARE(box->Lbl_Microsoft->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        // Measured without the space that ends the caption, since only the visible letters have to
        // fit the width inside the label's margins.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Halvane Software")) <=
                box->Lbl_Microsoft->contentsRect().width());
    }

    // The support line promises nothing the maker cannot keep: no number to call.
    void supportLineHasNoTelephoneNumber()
    {
        // Three digits in a row count as a telephone number, so a text with "24" in it would pass
        // and one with "555" would fail.
        QVERIFY(!AboutBox::SupportLine.contains(QRegularExpression(QStringLiteral("\\d{3}"))));
    }

    // The two texts under the line are wrapped within labels of fixed size: a longer
    // text would lose its last line or its right end without a word said.
    void textsUnderTheLineFitTheirLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("licence") << "Lbl_Info";
        QTest::newRow("support") << "Lbl_InfoValues";
    }
    void textsUnderTheLineFitTheirLabels()
    {
        // The cast gives null both for a missing control and for one that is not a toolkit label,
        // so the check below covers the two cases.
        auto* label = qobject_cast<toolkit::Label*>(control(openBox(), FETCHED(QString, name)));
        QVERIFY(label);
        const QRect room = label->contentsRect();
        // Lays the caption out as the label does, with its font, alignment and word wrap. The
        // result may be larger than the room passed in: too many lines make it taller, and a
        // single word wider than the label, which cannot be broken, makes it wider. Either way the
        // room no longer contains it.
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->caption());
        QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                                                       .arg(label->caption())
                                                       .arg(needed.width())
                                                       .arg(needed.height())
                                                       .arg(room.width())
                                                       .arg(room.height())));
    }

    // The licence the box names is the one the sources are given under, and the help
    // files' topic about the program names it as well.
    void licenceMatchesTheLicenceFileAndTheHelp()
    {
        // The path starts at this test's source folder, tests/shell, and climbs two levels to the
        // top of the source tree, so the test needs the sources at the place they were built from.
        QFile licence(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../LICENSE"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        QVERIFY(licence.readLine().startsWith("MIT License"));
        QVERIFY(AboutBox::LicenceLine.simplified().contains(QStringLiteral("the MIT licence")));
        for (const char* help : {"vistaro.hlp", "snaprill.hlp"}) {
            QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../resources/") +
                       QLatin1String(help));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Line breaks and runs of blanks become single spaces first, so the phrase is found
            // even where a line of the help text ends inside it. The message names the help file
            // that failed.
            QVERIFY2(QString::fromUtf8(file.readAll())
                         .simplified()
                         .contains(QStringLiteral("the MIT licence")),
                     help);
        }
    }

    void topmostCentredFixedAndNotModal()
    {
        AboutBox* box = openBox();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint |
                                        Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
        QCOMPARE(box->windowModality(), Qt::NonModal);
        // Equal smallest and largest sizes are what keep the user from resizing the window.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QCOMPARE(box->client()->width(), platform::twipsToPixels(AboutBox::DesignWidth));
        QCOMPARE(box->client()->height(), platform::twipsToPixels(AboutBox::DesignHeight));
        // The whole screen is the measure, including any panels, not just the area left free for
        // windows.
        const QRect screen = box->screen()->geometry();
        // Centred before it is shown, when the frame it gets later is not known yet.
        constexpr int FrameWidth = 4;
        QVERIFY(qAbs(box->frameGeometry().center().x() - screen.center().x()) <= FrameWidth);
        QVERIFY(qAbs(box->frameGeometry().center().y() - screen.center().y()) <= FrameWidth);
    }

    void openingTwiceShowsTheOneBox()
    {
        AboutBox* first = openBox();
        AboutBox* second = openBox();
        QCOMPARE(second, first);
        // Equal pointers alone would not show a second box that was made and then forgotten by the
        // shell, so the program's top-level windows are counted as well.
        int boxes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            boxes += qobject_cast<AboutBox*>(w) ? 1 : 0;
        QCOMPARE(boxes, 1);
    }

    void okClosesAndDestroysTheBox()
    {
        // The guarded pointer turns null when the box is destroyed. The order of checks matters:
        // right after the click the shell must already report no box, although the object goes
        // only once its deferred deletion is delivered. Opening again at the end shows that
        // nothing still refers to the old one.
        QPointer<AboutBox> box = openBox();
        QTest::mouseClick(box->Cmd_OK, Qt::LeftButton);
        QVERIFY(!shell::aboutBoxIfOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
        QVERIFY(openBox() != nullptr);
    }

    void accessKeyMarkup_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("markup");
        QTest::newRow("marker") << "W95&NT"
                                << "W95<u>N</u>T";
        // A doubled marker stands for one literal ampersand, which is then escaped for rich text,
        // and no letter is underlined.
        QTest::newRow("doubled") << "A && B"
                                 << "A &amp; B";
        // A marker with no character after it has nothing to underline and is kept as a literal
        // ampersand.
        QTest::newRow("trailing") << "End&"
                                  << "End&amp;";
        // Angle brackets in a caption are text and must come out escaped. The last one follows a
        // marker, so it is escaped and underlined at once.
        QTest::newRow("markup is text") << "<b>&<"
                                        << "&lt;b&gt;<u>&lt;</u>";
        QTest::newRow("line feed") << "one\ntwo"
                                   << "one<br>two";
    }
    void accessKeyMarkup()
    {
        QCOMPARE(toolkit::accessKeyMarkup(FETCHED(QString, caption)), FETCHED(QString, markup));
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
