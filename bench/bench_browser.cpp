// Measures, in one run, what a user waits for when choosing and showing a large photo:
// (a) decoding a 6000 x 4000 24-bit BMP alone with Qt's reader, (b) placing its
// thumbnail, (c) stepping the slide show to the next of three such photos, the view
// having had the time a person takes between steps to read it ahead, (d) enlarging it in
// the full-screen view. Best of several runs each.
#include "form2.h"
#include "platform/system.h"
#include "startfrm.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "viewer_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {
// The first runs of each operation meet memory the process never touched (about
// 3.5 us a page here), so each is measured in its steady state: warm-up runs first
// (the four cells filled), then the best of several.
double bestOf(int runs, const std::function<void()>& work)
{
    for (int k = 0; k < 4; ++k)
        work();
    double best = 1e300;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(0);
    QTemporaryDir dir;
    platform::setProgramFolderForTesting(dir.path());
    const QString photo = dir.filePath("photo0.bmp");
    for (int k = 0; k < 3; ++k) {
        QImage image(6000, 4000, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width() * 3; ++x)
                row[x] = uchar((x * 7 + y * 13 + k * 50) & 0xff);
        }
        image.save(dir.filePath(QStringLiteral("photo%1.bmp").arg(k)), "BMP");
    }

    vistaro::startfrm window;
    window.load();
    window.Dir1->setPath(dir.path());
    window.File1->setListIndex(0);
    constexpr int Runs = 5;

    const double decode = bestOf(Runs, [&] {
        QImageReader reader(photo);
        const QImage image = reader.read();
        if (image.isNull())
            std::fprintf(stderr, "decode failed\n");
    });
    // Each includes painting the window (grab() paints it for certain), since that is
    // when the scaled copy is made.
    const double place = bestOf(Runs, [&] {
        window.PlaceThumbnail();
        window.grab();
    });
    vistaro::Form2& view = window.form2();
    double advancePauses = 0;
    view.showView();
    // Each step shows a photo other than the one on screen; reading ahead, which a person
    // pausing between steps leaves time for, is waited for before each step, untimed.
    vistaro::browserState().ShowLoops = 1;
    double advance = 1e300;
    for (int k = 0; k < Runs + 4; ++k) {
        QElapsedTimer pause;
        pause.start();
        view.neighbours().waitForReads();
        advancePauses = std::max(advancePauses, pause.nsecsElapsed() / 1e6);
        QElapsedTimer clock;
        clock.start();
        view.AdvanceSlide();
        view.grab();
        if (k >= 4)
            advance = std::min(advance, clock.nsecsElapsed() / 1e6);
    }
    // (d) Enlarging the photo in the view: drawn from the picture, clipped to the screen.
    view.onKeyDown(36); // natural size
    const double enlarge = bestOf(Runs, [&] {
        view.onKeyDown(33); // Page Up
        view.grab();
    });
    std::printf("6000 x 4000 24-bit BMP, best of %d\n", Runs);
    std::printf("  (a) Qt reader decode:  %8.1f ms\n", decode);
    std::printf("  (b) PlaceThumbnail:    %8.1f ms  (%.2f x a)\n", place, place / decode);
    std::printf("  (c) AdvanceSlide:      %8.1f ms  (%.2f x a; reading ahead took up to %.1f ms)\n",
                advance, advance / decode, advancePauses);
    std::printf("  (d) Page Up in the view:  %6.1f ms\n", enlarge);
    return 0;
}
