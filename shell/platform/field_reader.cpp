#include "field_reader.h"

#include "error.h"
#include "file_names.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
} // namespace

void FieldReader::skipBlanks()
{
    while (!atEnd() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t'))
        ++pos_;
}

void FieldReader::startField()
{
    skipBlanks();
    if (atEnd())
        throw Error(errors::InputPastEnd, QStringLiteral("Input past end of file"));
}

void FieldReader::endField()
{
    if (!atEnd() && bytes_[pos_] == ',') {
        ++pos_;
        return;
    }
    if (!atEnd() && bytes_[pos_] == '\r')
        ++pos_;
    if (!atEnd() && bytes_[pos_] == '\n')
        ++pos_;
}

QByteArray FieldReader::plainToken()
{
    startField();
    const qsizetype start = pos_;
    while (!atEnd() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
        ++pos_;
    QByteArray token = bytes_.mid(start, pos_ - start).trimmed();
    endField();
    return token;
}

double FieldReader::toNumber(const QByteArray& token)
{
    bool ok = false;
    const double value = token.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Error(errors::TypeMismatch, QStringLiteral("Type mismatch"));
    return value;
}

int16_t FieldReader::toInteger(double value)
{
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int16_t>::min() ||
        rounded > std::numeric_limits<int16_t>::max())
        throw Error(errors::Overflow, QStringLiteral("Overflow"));
    return int16_t(rounded);
}

double FieldReader::number()
{
    return toNumber(plainToken());
}

int16_t FieldReader::integer()
{
    return toInteger(number());
}

int16_t FieldReader::integerOrZero()
{
    const QByteArray token = plainToken();
    return token.isEmpty() ? 0 : toInteger(toNumber(token));
}

QString FieldReader::text()
{
    startField();
    if (bytes_[pos_] != '"')
        return decodeFileName(plainToken());
    ++pos_;
    QByteArray out;
    for (;;) {
        if (atEnd() || isLineEnd(bytes_[pos_]))
            throw Error(errors::InputPastEnd, QStringLiteral("Input past end of file"));
        const char c = bytes_[pos_++];
        if (c != '"') {
            out += c;
        } else if (!atEnd() && bytes_[pos_] == '"') {
            out += '"';
            ++pos_;
        } else {
            break;
        }
    }
    skipBlanks();
    endField();
    return decodeFileName(out);
}

QString FieldReader::line()
{
    startField();
    const qsizetype start = pos_;
    while (!atEnd() && !isLineEnd(bytes_[pos_]))
        ++pos_;
    const QString text = decodeFileName(QByteArrayView(bytes_).sliced(start, pos_ - start));
    endField();
    return text;
}

} // namespace platform
