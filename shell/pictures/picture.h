#pragma once

#include "platform/files.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;
class QRectF;

namespace platform {
class RegularFile;
}

namespace pictures {

// A picture drawn from a description rather than pixels (a metafile): drawn afresh at
// every size, so an enlarged picture stays sharp.
class VectorDrawing {
public:
    virtual ~VectorDrawing() = default;
    virtual void draw(QPainter& painter, const QRectF& target) const = 0;
};

// A loaded picture: empty, a raster image, or a vector drawing, with its natural size
// in twips. Copies share the decoded data.
class Picture {
public:
    Picture() = default; // the empty picture
    static Picture fromImage(QImage image);
    static Picture fromVector(std::shared_ptr<const VectorDrawing> drawing, double widthTwips,
                              double heightTwips);

    bool isNull() const { return !data_; }
    bool isVector() const;
    double widthTwips() const;
    double heightTwips() const;
    QSize naturalPixelSize() const;

    // A copy for drawing at no more than maxPixels: a raster picture with more pixels is
    // scaled down smoothly, keeping its proportions and its natural size, so the decoded
    // pixels can be given back; vector drawings and pictures that fit are returned as
    // they are.
    Picture reducedToFit(QSize maxPixels) const;
    // Holds fewer pixels than its natural size (a copy from reducedToFit).
    bool isReduced() const;
    // The pixels held: the natural size, or less for a reduced copy; empty for vectors.
    QSize heldPixelSize() const;

    // The picture at its natural pixel size (a vector drawing is rendered).
    QImage image() const;
    // The picture drawn to fill size, without keeping proportions: raster pictures are
    // scaled smoothly, vector drawings drawn afresh at that size.
    QImage rendered(QSize size) const;

    // Draws the picture to fill target on any painter, honouring its clip.
    void draw(QPainter& painter, const QRectF& target) const;

    bool sharesDataWith(const Picture& other) const { return data_ == other.data_; }

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

// Loads a .bmp, .ico or .wmf file (recognised by content). Throws platform::Error:
// 53 when the file does not exist or cannot be read, 481 when it is not a picture.
Picture loadPicture(const QString& path);
// The same from a file already open: a file cut short since it was opened is refused (481).
Picture loadPicture(const platform::RegularFile& file);
// The same from a file's bytes already in memory.
Picture decodePicture(const QByteArray& bytes);

// Writes a Windows .BMP file: 24-bit, or 32-bit when the picture has transparency. The
// file is replaced whole or not at all; a new file gets the access asked for. Throws
// platform::Error: 76 when the folder does not exist, 75 when the file cannot be written,
// 481 for the empty picture.
void savePictureAsBmp(const Picture& picture, const QString& path,
                      platform::NewFileAccess access = platform::NewFileAccess::Usual);

} // namespace pictures
