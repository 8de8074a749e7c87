#include "bmp_runs.h"

#include <algorithm>
#include <cstring>

namespace pictures::bmp {

namespace {
// The run codes as a stream of bytes over their pieces.
class Codes {
public:
    explicit Codes(const RunPieces& pieces) : pieces_(pieces) {}

    bool next(uchar& byte)
    {
        if (at_ == end_ && !refill())
            return false;
        byte = *at_++;
        return true;
    }

    // Copies count bytes to out (nothing is kept when out is null).
    bool take(uchar* out, qsizetype count)
    {
        while (count > 0) {
            if (at_ == end_ && !refill())
                return false;
            const qsizetype n = std::min<qsizetype>(count, end_ - at_);
            if (out) {
                std::memcpy(out, at_, size_t(n));
                out += n;
            }
            at_ += n;
            count -= n;
        }
        return true;
    }

private:
    bool refill()
    {
        const QByteArrayView piece = pieces_();
        at_ = reinterpret_cast<const uchar*>(piece.data());
        end_ = at_ + piece.size();
        return !piece.isEmpty();
    }

    const RunPieces& pieces_;
    const uchar* at_ = nullptr;
    const uchar* end_ = nullptr;
};

class Canvas {
public:
    Canvas(QImage& image, bool topDown)
        : image_(image), width_(image.width()), height_(image.height()), topDown_(topDown)
    {}

    bool done() const { return y_ >= height_; }

    // A run of count pixels of the two colours in turn (the same one at eight bits).
    void run(int count, uchar first, uchar second)
    {
        const int n = std::min(count, width_ - x_);
        if (n > 0) {
            uchar* out = row() + x_;
            if (first == second) {
                std::memset(out, first, size_t(n));
            } else {
                for (int i = 0; i + 1 < n; i += 2) {
                    out[i] = first;
                    out[i + 1] = second;
                }
                if (n % 2)
                    out[n - 1] = first;
            }
        }
        x_ = std::min(width_, x_ + count);
    }

    // count pixels given one by one, eight bits each.
    bool literal8(Codes& codes, int count)
    {
        const int n = std::max(0, std::min(count, width_ - x_));
        if (!codes.take(row() + x_, n) || !codes.take(nullptr, count - n))
            return false;
        x_ = std::min(width_, x_ + count);
        return true;
    }

    // count pixels given one by one, four bits each, two to a byte.
    bool literal4(Codes& codes, int count)
    {
        uchar packed[128];
        if (!codes.take(packed, (count + 1) / 2))
            return false;
        uchar* out = row() + x_;
        const int n = std::min(count, width_ - x_);
        for (int i = 0; i < n; ++i)
            out[i] = i % 2 ? packed[i / 2] & 0x0f : packed[i / 2] >> 4;
        x_ = std::min(width_, x_ + count);
        return true;
    }

    // Moves to column x of the row down rows further on, clearing what it passes over.
    void moveTo(int x, int down)
    {
        for (; down > 0 && y_ < height_; --down) {
            clearRow(x_);
            x_ = 0;
            ++y_;
        }
        x = std::min(x, width_);
        if (y_ < height_ && x > x_)
            std::memset(row() + x_, 0, size_t(x - x_));
        x_ = std::max(x_, x);
    }

    void endLine() { moveTo(0, 1); }

    void clearRest()
    {
        while (y_ < height_) {
            clearRow(x_);
            x_ = 0;
            ++y_;
        }
    }

    int x() const { return x_; }

private:
    uchar* row() { return image_.scanLine(topDown_ ? y_ : height_ - 1 - y_); }
    void clearRow(int from)
    {
        if (from < width_)
            std::memset(row() + from, 0, size_t(width_ - from));
    }

    QImage& image_;
    const int width_;
    const int height_;
    const bool topDown_;
    int x_ = 0;
    int y_ = 0; // rows in the order the file codes them
};
} // namespace

void decodeRuns(const RunPieces& pieces, int bits, bool topDown, QImage& image)
{
    Codes codes(pieces);
    Canvas canvas(image, topDown);
    uchar count = 0;
    uchar code = 0;
    while (!canvas.done() && codes.next(count) && codes.next(code)) {
        if (count > 0) {
            if (bits == 8)
                canvas.run(count, code, code);
            else
                canvas.run(count, code >> 4, code & 0x0f);
            continue;
        }
        if (code == 0) {
            canvas.endLine();
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            uchar right = 0;
            uchar down = 0;
            if (!codes.next(right) || !codes.next(down))
                break;
            canvas.moveTo(canvas.x() + right, down);
        } else {
            // The pixels given one by one, padded to a whole number of 16-bit words.
            const int bytes = bits == 8 ? code : (code + 1) / 2;
            const bool whole =
                bits == 8 ? canvas.literal8(codes, code) : canvas.literal4(codes, code);
            if (!whole || (bytes % 2 && !codes.take(nullptr, 1)))
                break;
        }
    }
    canvas.clearRest();
}

} // namespace pictures::bmp
