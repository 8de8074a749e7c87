#include "metafile_charset.h"

#include <QStringDecoder>

namespace pictures::wmf {

namespace {
constexpr quint8 SymbolCharset = 2;

// The Symbol font's characters 0x20-0x7F and 0xA0-0xFF as Unicode.
constexpr char16_t SymbolLow[] = u" !\u2200#\u2203%&\u220B()\u2217+,\u2212./0123456789:;<=>?"
                                 u"\u2245\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399"
                                 u"\u03D1\u039A\u039B\u039C\u039D\u039F\u03A0\u0398\u03A1\u03A3"
                                 u"\u03A4\u03A5\u03C2\u03A9\u039E\u03A8\u0396[\u2234]\u22A5_"
                                 u"\u203E\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9"
                                 u"\u03D5\u03BA\u03BB\u03BC\u03BD\u03BF\u03C0\u03B8\u03C1\u03C3"
                                 u"\u03C4\u03C5\u03D6\u03C9\u03BE\u03C8\u03B6{|}\u223C ";
constexpr char16_t SymbolHigh[] = u"\u20AC\u03D2\u2032\u2264\u2044\u221E\u0192\u2663\u2666\u2665"
                                  u"\u2660\u2194\u2190\u2191\u2192\u2193\u00B0\u00B1\u2033\u2265"
                                  u"\u00D7\u221D\u2202\u2022\u00F7\u2260\u2261\u2248\u2026\u23D0"
                                  u"\u23AF\u21B5\u2135\u2111\u211C\u2118\u2297\u2295\u2205\u2229"
                                  u"\u222A\u2283\u2287\u2284\u2282\u2286\u2208\u2209\u2220\u2207"
                                  u"\u00AE\u00A9\u2122\u220F\u221A\u22C5\u00AC\u2227\u2228\u21D4"
                                  u"\u21D0\u21D1\u21D2\u21D3\u25CA\u2329\u00AE\u00A9\u2122\u2211"
                                  u"\u239B\u239C\u239D\u23A1\u23A2\u23A3\u23A7\u23A8\u23A9\u23AA"
                                  u" \u232A\u222B\u2320\u23AE\u2321\u239E\u239F\u23A0\u23A4\u23A5"
                                  u"\u23A6\u23AB\u23AC\u23AD ";
static_assert(std::size(SymbolLow) == 0x60 + 1 && std::size(SymbolHigh) == 0x60 + 1);

QString fromSymbol(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b >= 0x20 && b < 0x80)
            s += QChar(SymbolLow[b - 0x20]);
        else if (b >= 0xA0)
            s += QChar(SymbolHigh[b - 0xA0]);
        else
            s += QLatin1Char(' ');
    }
    return s;
}

const char* codePage(quint8 charset)
{
    switch (charset) {
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "IBM437";
    default:
        return "windows-1252";
    }
}
} // namespace

QString decodeText(const QByteArray& bytes, quint8 charset, const QString& face)
{
    if (face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return fromSymbol(bytes);
    if (charset == SymbolCharset) // other symbol faces have no Unicode meaning we know
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(codePage(charset));
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace pictures::wmf
