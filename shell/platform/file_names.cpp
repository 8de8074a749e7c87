#include "file_names.h"

#include <algorithm>

namespace platform {

namespace {
constexpr char16_t EscapeBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    return c.unicode() >= EscapeBase + 0x80 && c.unicode() <= EscapeBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is
// none (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
qsizetype validSequenceLength(QByteArrayView bytes)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}
} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        const qsizetype length = validSequenceLength(bytes);
        if (length == 0) {
            name += QChar(char16_t(EscapeBase + uchar(bytes[0])));
            bytes = bytes.sliced(1);
        } else {
            name += QString::fromUtf8(bytes.first(length));
            bytes = bytes.sliced(length);
        }
    }
    return name;
}

QByteArray encodeFileName(const QString& name)
{
    if (std::none_of(name.begin(), name.end(), isEscapedByte))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A low surrogate after a high one is half of a real character, not a byte.
        const bool paired = i > 0 && name[i - 1].isHighSurrogate();
        if (!isEscapedByte(name[i]) || paired)
            continue;
        bytes += QStringView(name).sliced(start, i - start).toUtf8();
        bytes += char(name[i].unicode() - EscapeBase);
        start = i + 1;
    }
    return bytes + QStringView(name).sliced(start).toUtf8();
}

QString displayFileName(const QString& name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool paired = i > 0 && shown[i - 1].isHighSurrogate();
        if (isEscapedByte(shown[i]) && !paired)
            shown[i] = QChar(char16_t(shown[i].unicode() - EscapeBase));
    }
    return shown;
}

} // namespace platform
