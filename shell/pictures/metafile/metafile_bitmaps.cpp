#include "metafile.h"
#include "metafile_painter.h"

// The bitmap records: DIBs stretched onto the target with their raster operation, and
// the block transfers that only paint a pattern.
namespace pictures::wmf {

namespace {
namespace rops {
constexpr quint32 SrcCopy = 0x00CC0020, SrcPaint = 0x00EE0086, SrcAnd = 0x008800C6,
                  SrcInvert = 0x00660046, SrcErase = 0x00440328, NotSrcCopy = 0x00330008,
                  NotSrcErase = 0x001100A6, MergePaint = 0x00BB0226, PatCopy = 0x00F00021,
                  PatInvert = 0x005A0049, DstInvert = 0x00550009, Blackness = 0x00000042,
                  Whiteness = 0x00FF0062;
}

// A source rectangle given from the bottom row up, as the DIB functions give it.
QRectF fromBottom(const QImage& image, double x, double y, double w, double h)
{
    return QRectF(x, image.height() - y - h, w, h);
}
} // namespace

void MetafilePainter::playBitmap(const Record& record, const Params& p)
{
    const QImage& image = mf_.bitmap(record.bitmap);
    const quint32 rop = p.u32(0);
    const auto rect = [&](qsizetype x, qsizetype y, qsizetype w, qsizetype h) {
        return QRectF(p.s16(x), p.s16(y), p.s16(w), p.s16(h));
    };
    switch (record.function) {
    case PatBlt:
        fillRop(rect(5, 4, 3, 2), rop);
        break;
    case DibBitBlt:
        if (image.isNull()) // the form without a bitmap carries one more word
            fillRop(rect(8, 7, 6, 5), rop);
        else
            drawBitmap(image, rect(3, 2, 5, 4), rect(7, 6, 5, 4), rop);
        break;
    case DibStretchBlt:
        if (image.isNull())
            fillRop(rect(10, 9, 8, 7), rop);
        else
            drawBitmap(image, rect(5, 4, 3, 2), rect(9, 8, 7, 6), rop);
        break;
    case StretchDib:
        drawBitmap(image, fromBottom(image, p.s16(6), p.s16(5), p.s16(4), p.s16(3)),
                   rect(10, 9, 8, 7), rop);
        break;
    case SetDibToDev:
        drawBitmap(image, fromBottom(image, p.s16(4), p.s16(3), p.s16(6), p.s16(5)),
                   rect(8, 7, 6, 5), rops::SrcCopy);
        break;
    default:
        break;
    }
}

void MetafilePainter::setRasterOp(quint32 rop)
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case rops::SrcPaint:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case rops::SrcAnd:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case rops::SrcInvert:
    case rops::PatInvert:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case rops::SrcErase:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case rops::NotSrcCopy:
        mode = QPainter::RasterOp_NotSource;
        break;
    case rops::NotSrcErase:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case rops::MergePaint:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case rops::DstInvert:
        mode = QPainter::RasterOp_NotDestination;
        break;
    default:
        break;
    }
    painter_.setCompositionMode(rasterOps_ ? mode : QPainter::CompositionMode_SourceOver);
}

void MetafilePainter::fillRop(const QRectF& destination, quint32 rop)
{
    QBrush brush;
    switch (rop) {
    case rops::Blackness:
        brush = QBrush(Qt::black);
        break;
    case rops::Whiteness:
        brush = QBrush(Qt::white);
        break;
    case rops::PatCopy:
    case rops::PatInvert:
        brush = makeBrush();
        break;
    case rops::DstInvert:
        brush = QBrush(Qt::white); // only the destination counts
        break;
    default:
        return;
    }
    const QRectF r = mapRect(destination);
    if (!mayDraw(r))
        return;
    setRasterOp(rop);
    painter_.fillRect(r, brush);
}

void MetafilePainter::drawBitmap(const QImage& image, QRectF source, const QRectF& destination,
                                 quint32 rop)
{
    source = source.normalized().intersected(QRectF(image.rect()));
    const QPointF a = map(destination.topLeft());
    const QPointF b = map(destination.bottomRight());
    const QRectF device = QRectF(a, b).normalized();
    if (source.isEmpty() || device.isEmpty())
        return;
    // Cutting out and sampling the source costs about twice what is shown.
    const QRectF shown = device.intersected(visible_);
    if (!mayDraw(device, qint64(2 * shown.width() * shown.height())))
        return;
    // Only the part that can be seen is cut out and, when the source has more pixels
    // than the device, sampled down first: a huge bitmap never costs more than the
    // output picture when drawn.
    QRectF visible = device.intersected(target_);
    if (dc_.clipped)
        visible = visible.intersected(dc_.clip.boundingRect());
    if (visible.isEmpty())
        return;
    const bool mirrorX = b.x() < a.x();
    const bool mirrorY = b.y() < a.y();
    const double fx =
        (mirrorX ? device.right() - visible.right() : visible.left() - device.left()) /
        device.width();
    const double fy =
        (mirrorY ? device.bottom() - visible.bottom() : visible.top() - device.top()) /
        device.height();
    const QRectF part(source.x() + fx * source.width(), source.y() + fy * source.height(),
                      visible.width() / device.width() * source.width(),
                      visible.height() / device.height() * source.height());
    const QRect pixels = part.toAlignedRect().intersected(image.rect());
    if (pixels.isEmpty())
        return;
    QImage cut = image.copy(pixels);
    QRectF inCut = part.translated(-pixels.topLeft());
    const QSize room = visible.size().toSize().expandedTo(QSize(1, 1));
    if (cut.width() > 2 * room.width() || cut.height() > 2 * room.height()) {
        const QSize smaller(std::min(cut.width(), room.width()),
                            std::min(cut.height(), room.height()));
        const double kx = double(smaller.width()) / cut.width();
        const double ky = double(smaller.height()) / cut.height();
        cut = cut.scaled(smaller, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        inCut = QRectF(inCut.x() * kx, inCut.y() * ky, inCut.width() * kx, inCut.height() * ky);
    }
    if (mirrorX || mirrorY) {
        cut = cut.mirrored(mirrorX, mirrorY);
        if (mirrorX)
            inCut.moveLeft(cut.width() - inCut.right());
        if (mirrorY)
            inCut.moveTop(cut.height() - inCut.bottom());
    }
    setRasterOp(rop);
    painter_.drawImage(visible, cut, inCut);
}

} // namespace pictures::wmf
