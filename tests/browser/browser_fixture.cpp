/*
 * Drives the browser window for tests: fills a folder with pictures and opens it, places a file by
 * its row, and reads a background back as a palette index.
 */
#include "browser_fixture.h"

#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/form.h"
#include "toolkit/palette.h"

int backgroundIndex(const toolkit::Form& window)
{
    const QColor c = window.client()->palette().color(QPalette::Window);
    for (int i = 0; i < 16; ++i)
        if (toolkit::paletteColor(i) == c)
            return i;
    return -1;
}

QString BrowserFixture::showFolder(const QString& name, const QStringList& files)
{
    const QString path = folder.makeFolder(name);
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    int k = 0;
    for (const QString& file : files) {
        // Sizes: "w" wide, "t" tall, otherwise square; the name picks the shape.
        const bool wide = file.startsWith(QLatin1Char('w'));
        const bool tall = file.startsWith(QLatin1Char('t'));
        // The colours follow the order of the list and repeat after five, so a sixth file is red
        // again.
        writeBmp(path + QLatin1Char('/') + file, tall ? 30 : 60, wide ? 20 : (tall ? 60 : 40),
                 colours[k++ % 5]);
    }
    window->Dir1->setPath(path);
    return path;
}

void BrowserFixture::place(int row)
{
    // PlaceThumbnail() is passed no row, so the selection has to be made first.
    window->File1->setListIndex(row);
    window->PlaceThumbnail();
}
