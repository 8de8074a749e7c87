#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

// Sequential reading of a settings file's fields: numbers end at a comma or the line
// end, a text in double quotes may hold commas and doubled quotes, a line is taken
// whole. Each field steps over the comma or line end (CR LF, CR or LF) after it.
// Texts are file names and keep their exact bytes (see decodeFileName).
// A field that cannot be read throws platform::Error: 62 past the end of the bytes,
// 13 for a number that is not one, 6 for an integer outside 16 bits.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& bytes) : bytes_(bytes) {}

    double number();
    int16_t integer(); // a number rounded to the nearest integer, halves to even
    // As integer(), but an empty field ("0,,1") reads as 0, as the files' first writer
    // read it; the end of the bytes still fails.
    int16_t integerOrZero();
    QString text();
    QString line(); // leading blanks skipped

private:
    bool atEnd() const { return pos_ >= bytes_.size(); }
    void skipBlanks();
    void startField();
    QByteArray plainToken();
    void endField();
    static double toNumber(const QByteArray& token);
    static int16_t toInteger(double value);

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

} // namespace platform
