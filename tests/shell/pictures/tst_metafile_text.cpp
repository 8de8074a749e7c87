#include "metafile_builder.h"
#include "metafile_probe.h"
#include "pictures/metafile/metafile_charset.h"
#include "pictures/metafile/metafile_record.h"

#include "fetched.h"

#include <QFontDatabase>
#include <QtTest>
#include <functional>

using namespace pictures::wmf;
using B = MetafileBuilder;

namespace {
constexpr quint16 Transparent = 1, Opaque = 2;
constexpr quint16 Left = 0, Right = 2, Centre = 6, Top = 0, Bottom = 8, Baseline = 24;
constexpr quint16 UpdateCp = 1;
constexpr quint16 EtoOpaque = 2, EtoClipped = 4;
const QSize Canvas(200, 200);

// A 200 x 200 window with a font selected and a transparent background.
B withFont(int height, quint16 align = Left | Top, int escapement = 0)
{
    B b;
    b.window(0, 0, 200, 200).font(height, "Arial", escapement).select(0);
    return b.record(SetBkMode, {Transparent}).record(SetTextAlign, {align});
}

QRect ink(const QByteArray& metafile)
{
    return inkBounds(renderMetafile(metafile, Canvas));
}
} // namespace

class TestMetafileText : public QObject {
    Q_OBJECT
private slots:
    void alignsToReferencePoint_data();
    void alignsToReferencePoint();
    void sizesFontInLogicalUnits();
    void cellHeightIsLargerThanCharacterHeight();
    void condensedCharactersKeepTheirWidth_data();
    void condensedCharactersKeepTheirWidth();
    void honoursCharacterWidth_data();
    void honoursCharacterWidth();
    void drawsInTextColourOnBackground();
    void opaqueRectangleAndClipping();
    void rotatesWithEscapement();
    void spacesCharactersByAdvances();
    void updatesCurrentPosition();
    void decodesCharacterSets_data();
    void decodesCharacterSets();
    void standInsKeepTheFace_data();
    void standInsKeepTheFace();
};

void TestMetafileText::alignsToReferencePoint_data()
{
    QTest::addColumn<quint16>("align");
    QTest::addColumn<QRect>("area"); // where all the ink must lie
    QTest::newRow("left top") << quint16(Left | Top) << QRect(QPoint(99, 99), QPoint(199, 199));
    QTest::newRow("right bottom") << quint16(Right | Bottom)
                                  << QRect(QPoint(0, 0), QPoint(101, 101));
    QTest::newRow("centre baseline")
        << quint16(Centre | Baseline) << QRect(QPoint(40, 40), QPoint(160, 101));
    QTest::newRow("left baseline")
        << quint16(Left | Baseline) << QRect(QPoint(99, 40), QPoint(199, 101));
}

void TestMetafileText::alignsToReferencePoint()
{
    const QRect r = ink(withFont(-40, FETCHED(quint16, align)).textOut(100, 100, "HH").plain());
    QVERIFY2(FETCHED(QRect, area).contains(r), qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                                              .arg(r.x())
                                                              .arg(r.y())
                                                              .arg(r.width())
                                                              .arg(r.height())));
    QVERIFY(r.height() > 20);
}

void TestMetafileText::sizesFontInLogicalUnits()
{
    // Twice the height in the file, twice the letter; and the same letter when the window
    // is twice as large and the font too.
    const int small = ink(withFont(-40).textOut(10, 10, "H").plain()).height();
    const int large = ink(withFont(-80).textOut(10, 10, "H").plain()).height();
    QVERIFY2(std::abs(large - 2 * small) <= 3, qPrintable(QString("%1 %2").arg(small).arg(large)));
    QVERIFY(small >= 26 && small <= 32); // capital height of a 40-pixel em
    B doubled;
    doubled.window(0, 0, 400, 400).font(-80, "Arial").select(0).record(SetBkMode, {Transparent});
    QVERIFY(std::abs(ink(doubled.textOut(20, 20, "H").plain()).height() - small) <= 2);
}

void TestMetafileText::cellHeightIsLargerThanCharacterHeight()
{
    // A positive height includes the internal leading, so the letter itself is smaller.
    const int character = ink(withFont(-60).textOut(10, 10, "H").plain()).height();
    const int cell = ink(withFont(60).textOut(10, 10, "H").plain()).height();
    QVERIFY2(cell < character && cell > character * 3 / 4,
             qPrintable(QString("%1 %2").arg(cell).arg(character)));
}

void TestMetafileText::condensedCharactersKeepTheirWidth_data()
{
    // Formula editors ask for narrow characters by width: a big parenthesis at width 221
    // for a cell height of 542, say. Faces that are installed, stood in for or missing.
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("width");
    const struct {
        const char* name;
        const char* face;
        int charset;
    } faces[] = {{"Symbol", "Symbol", 2},
                 {"stand-in installed", "Times New Roman", 0},
                 {"own face", "Arial", 0},
                 {"face not installed", "No Such Face", 0}};
    for (const auto& f : faces)
        for (const int width : {110, 221, 442})
            QTest::addRow("%s, width %d", f.name, width)
                << QByteArray(f.face) << f.charset << width;
}

void TestMetafileText::condensedCharactersKeepTheirWidth()
{
    // The width asked for is the average character's: the width of a line of ordinary
    // text, and the room a parenthesis leaves for the letter placed after it.
    const QByteArray face = FETCHED(QByteArray, face);
    const int width = FETCHED(int, width);
    constexpr int Height = 542, Scale = 4; // logical units per pixel of the drawing
    const QByteArray line = "the big fox sat on a warm mat in the sun";
    const auto drawn = [&](const std::function<void(B&)>& text) {
        B b;
        b.window(0, 0, 24000, 800)
            .font(Height, face, 0, 400, quint8(FETCHED(int, charset)), width)
            .select(0)
            .record(SetBkMode, {Transparent});
        text(b);
        return renderMetafile(b.plain(), QSize(24000 / Scale, 800 / Scale));
    };

    const double average = double(inkBounds(drawn([&](B& b) { b.textOut(0, 0, line); })).width()) *
                           Scale / line.size();
    QVERIFY2(average > 0.85 * width && average < 1.1 * width,
             qPrintable(QStringLiteral("average character %1 wide").arg(average)));

    // A parenthesis, then a letter one average width further on: the parenthesis is
    // narrower than the average character, and a blank column parts the two.
    const QImage pair = drawn([&](B& b) { b.textOut(400, 0, "(").textOut(400 + width, 0, "x"); });
    const QRect ink = inkBounds(pair);
    int x = ink.left();
    while (x <= ink.right() && !inkBounds(pair.copy(x, 0, 1, pair.height())).isEmpty())
        ++x;
    QVERIFY2(x <= ink.right(), "the parenthesis touches the letter after it");
    const int parenthesis = (x - ink.left()) * Scale;
    QVERIFY2(parenthesis < width,
             qPrintable(QStringLiteral("the parenthesis is %1 wide").arg(parenthesis)));
}

void TestMetafileText::honoursCharacterWidth_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("own face") << QByteArray("Arial") << 0 << QByteArray("W");
    QTest::newRow("stand-in face") << QByteArray("Times New Roman") << 0 << QByteArray("W");
    QTest::newRow("unknown face") << QByteArray("No Such Face") << 0 << QByteArray("W");
    QTest::newRow("symbol parenthesis") << QByteArray("Symbol") << 2 << QByteArray("(");
    QTest::newRow("symbol bracket piece") << QByteArray("Symbol") << 2 << QByteArray("\xe6");
    QTest::newRow("cell height") << QByteArray("Symbol") << 2 << QByteArray("(");
}

void TestMetafileText::honoursCharacterWidth()
{
    // A character asked for at twice the width is twice as wide and as tall, whatever face
    // stands in for the one named (condensed brackets in formulas depend on it).
    const int height = QByteArray(QTest::currentDataTag()) == "cell height" ? 150 : -150;
    QList<QRect> inks;
    for (const int width : {20, 40}) {
        B b;
        b.window(0, 0, 200, 200)
            .font(height, FETCHED(QByteArray, face), 0, 400, quint8(FETCHED(int, charset)), width)
            .select(0)
            .record(SetBkMode, {Transparent});
        inks << ink(b.textOut(20, 10, FETCHED(QByteArray, text)).plain());
    }
    const QString sizes = QStringLiteral("%1x%2 and %3x%4")
                              .arg(inks[0].width())
                              .arg(inks[0].height())
                              .arg(inks[1].width())
                              .arg(inks[1].height());
    QVERIFY2(inks[0].width() > 2 && std::abs(inks[1].width() - 2 * inks[0].width()) <= 3,
             qPrintable(sizes));
    QVERIFY2(std::abs(inks[1].height() - inks[0].height()) <= 2, qPrintable(sizes));
}

void TestMetafileText::drawsInTextColourOnBackground()
{
    const QByteArray text = withFont(-60)
                                .record(SetTextColor, B::colour(Qt::red))
                                .record(SetBkColor, B::colour(Qt::blue))
                                .record(SetBkMode, {Opaque})
                                .textOut(10, 10, "I I")
                                .plain();
    const QImage image = renderMetafile(text, Canvas);
    const QRect r = inkBounds(image);
    // The background fills the text cell, the letters are red.
    QVERIFY(r.height() >= 55);
    bool red = false;
    for (int x = r.left(); x <= r.right(); ++x)
        red = red || mismatches(image, {{{x, r.center().y()}, Qt::red}}).isEmpty();
    QVERIFY(red);
    QVERIFY(mismatches(image, {{r.topLeft() + QPoint(1, 1), Qt::blue}}).isEmpty());
}

void TestMetafileText::opaqueRectangleAndClipping()
{
    B b = withFont(-80).record(SetBkColor, B::colour(Qt::green));
    const QImage filled = renderMetafile(
        B(b).extTextOut(10, 10, "W", EtoOpaque, QRect(100, 100, 50, 50)).plain(), Canvas);
    QVERIFY(mismatches(filled, {{{125, 125}, QColor(0, 255, 0)}}).isEmpty());
    // Clipped to a strip, the big letter leaves no ink below it.
    const QRect clipped =
        ink(B(b).extTextOut(10, 10, "W", EtoClipped, QRect(0, 0, 200, 60)).plain());
    QVERIFY(!clipped.isEmpty());
    QVERIFY(clipped.bottom() < 62);
}

void TestMetafileText::rotatesWithEscapement()
{
    const QRect flat = ink(withFont(-30).textOut(20, 100, "HHHH").plain());
    const QRect upright =
        ink(withFont(-30, Left | Baseline, 900).textOut(100, 180, "HHHH").plain());
    QVERIFY(flat.width() > flat.height());
    QVERIFY(upright.height() > 2 * upright.width());
    QVERIFY(upright.bottom() <= 181); // written upwards from the reference point
}

void TestMetafileText::spacesCharactersByAdvances()
{
    const QRect natural = ink(withFont(-30).extTextOut(10, 10, "HH").plain());
    const QRect spaced = ink(withFont(-30).extTextOut(10, 10, "HH", 0, {}, {120, 30}).plain());
    QVERIFY(spaced.width() > natural.width() + 80);
    QVERIFY(spaced.left() >= natural.left() - 1 && spaced.left() <= natural.left() + 1);
}

void TestMetafileText::updatesCurrentPosition()
{
    // With the current position in use, the second text continues where the first ended,
    // not at its own reference point.
    const QRect r = ink(withFont(-30, Left | Top | UpdateCp)
                            .record(MoveTo, {10, 10})
                            .textOut(150, 150, "HH")
                            .textOut(150, 150, "HH")
                            .plain());
    QVERIFY(r.left() < 20 && r.bottom() < 50);
    QVERIFY(r.width() > 60);
}

void TestMetafileText::decodesCharacterSets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::newRow("western") << QByteArray("caf\xe9 \x80") << 0 << "Arial" << u"café €"_qs;
    QTest::newRow("cyrillic") << QByteArray("\xcc\xe8\xf0") << 204 << "Arial" << u"Мир"_qs;
    QTest::newRow("symbol font") << QByteArray("abgD\xb6\xa5") << 2 << "Symbol" << u"αβγΔ∂∞"_qs;
    QTest::newRow("other symbol face") << QByteArray("ab") << 2 << "Wingdings" << u"ab"_qs;
}

void TestMetafileText::decodesCharacterSets()
{
    QCOMPARE(decodeText(FETCHED(QByteArray, bytes), quint8(FETCHED(int, charset)),
                        FETCHED(QString, face)),
             FETCHED(QString, text));
}

void TestMetafileText::standInsKeepTheFace_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("standIn");
    QTest::newRow("Comic Sans MS") << "Comic Sans MS"
                                   << "Comic Neue";
    QTest::newRow("Garamond") << "Garamond"
                              << "EB Garamond";
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("MS Sans Serif, through Arial") << "MS Sans Serif"
                                                  << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono";
    QTest::newRow("Book Antiqua") << "Book Antiqua"
                                  << "P052";
    QTest::newRow("Bookman Old Style") << "Bookman Old Style"
                                       << "URW Bookman";
    QTest::newRow("Century Gothic") << "Century Gothic"
                                    << "URW Gothic";
    QTest::newRow("Monotype Corsiva") << "Monotype Corsiva"
                                      << "Z003";
}

void TestMetafileText::standInsKeepTheFace()
{
    const QString face = FETCHED(QString, face);
    const QString standIn = FETCHED(QString, standIn);
    if (QFontDatabase::hasFamily(face))
        QSKIP("the face itself is installed");
    if (!QFontDatabase::hasFamily(standIn))
        QSKIP("the stand-in is not installed (scripts/install-deps installs it)");
    auto drawn = [](const QString& name) {
        B b;
        b.window(0, 0, 200, 100).font(40, name.toLatin1()).select(0);
        b.record(SetBkMode, {Transparent}).textOut(4, 20, "Handgloves");
        return renderMetafile(b.plain(), QSize(200, 100));
    };
    const QImage asked = drawn(face);
    QVERIFY(asked == drawn(standIn));
    QVERIFY2(asked != drawn(QStringLiteral("DejaVu Sans Mono")), "no text drawn");
}

QTEST_MAIN(TestMetafileText)
#include "tst_metafile_text.moc"
