#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>

// Writes Windows metafiles record by record for the tests: parameters are 16-bit words
// in the order the file stores them.
class MetafileBuilder {
public:
    using Words = QList<quint16>;

    MetafileBuilder& record(quint16 function, const Words& params);
    MetafileBuilder& rawRecord(quint32 sizeWords, quint16 function, const Words& params);
    MetafileBuilder& bytes(const QByteArray& raw);

    MetafileBuilder& window(int x, int y, int width, int height);
    MetafileBuilder& pen(quint16 style, int width, QColor colour);
    MetafileBuilder& brush(quint16 style, QColor colour, quint16 hatch = 0);
    MetafileBuilder& font(int height, const QByteArray& face, int escapement = 0, int weight = 400,
                          quint8 charset = 0, int width = 0);
    MetafileBuilder& select(int object);
    MetafileBuilder& remove(int object);
    MetafileBuilder& rectangle(int left, int top, int right, int bottom);
    MetafileBuilder& polygon(const QList<QPoint>& points);
    MetafileBuilder& textOut(int x, int y, const QByteArray& text);
    MetafileBuilder& extTextOut(int x, int y, const QByteArray& text, quint16 options = 0,
                                QRect rect = {}, const QList<int>& dx = {});

    // The file: a plain header, or a placeable one with a bounding box in units per inch.
    QByteArray plain(quint16 objects = 16) const;
    QByteArray placeable(QRect box, quint16 unitsPerInch, quint16 objects = 16) const;

    static Words colour(QColor c);
    static Words dword(quint32 v);                               // low word first
    static Words rect(int left, int top, int right, int bottom); // stored bottom first
    static Words text(const QByteArray& bytes);                  // padded to whole words
    // A DIB: BITMAPINFOHEADER, colour table and rows (bottom-up unless topDown).
    static QByteArray dib(int bits, int width, int height, const QList<QRgb>& table,
                          const QByteArray& rows, bool topDown = false);
    static Words words(const QByteArray& bytes);

private:
    QByteArray records_;
};
