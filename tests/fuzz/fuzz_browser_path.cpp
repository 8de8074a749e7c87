// libFuzzer entry for the browser's whole path for one chosen file: the bytes become the
// only file of the folder shown, which is placed as a click on it places it (read, decoded,
// measured in the measuring box, fitted to a cell) and the cell is drawn. Nothing may
// crash, and nothing may take seconds or memory out of proportion to the file.
#include "scripted_dialogs.h"
#include "startfrm.h"
#include "test_folder.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"

#include <QApplication>
#include <QFile>
#include <cstdint>
#include <memory>

namespace {
struct Browser {
    TestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<vistaro::startfrm> window;
    QString picture;
};

Browser* browser = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Neither is ever destroyed: windows must not outlive the application object at exit.
    static QApplication* app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    browser = new Browser;
    const QString shown = browser->folder.makeFolder(QStringLiteral("shown"));
    browser->picture = shown + QStringLiteral("/picture.bmp");
    browser->folder.write(QStringLiteral("shown/picture.bmp"), QByteArray("BM"));
    browser->window = std::make_unique<vistaro::startfrm>();
    browser->window->load();
    browser->window->ApplyLayout(vistaro::startfrm::DesignInnerWidth,
                                 vistaro::startfrm::DesignInnerHeight);
    browser->window->Dir1->setPath(shown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QFile file(browser->picture);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    vistaro::startfrm& window = *browser->window;
    window.File1->setListIndex(0);
    window.PlaceThumbnail();
    for (toolkit::ImageBox* cell : window.open)
        if (cell && !cell->picture().isNull())
            (void)cell->grab();
    return 0;
}
