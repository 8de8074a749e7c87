#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSize>

// A pixel a drawing must have, and helpers to render test metafiles and look at them.
struct Probe {
    QPoint at;
    QColor colour;
};
using Probes = QList<Probe>;
Q_DECLARE_METATYPE(Probes)

QImage renderMetafile(const QByteArray& bytes, QSize size);
// Empty when every probe matches (within a small tolerance); else says which did not.
QString mismatches(const QImage& image, const Probes& probes);
// The bounds of the pixels that are not white.
QRect inkBounds(const QImage& image);
