#pragma once

#include "scripted_dialogs.h"
#include "startfrm.h"
#include "test_folder.h"
#include "viewer_settings.h"

#include <QStringList>
#include <memory>

namespace toolkit {
class Form;
}

// The palette index a window's background shows, -1 for none.
int backgroundIndex(const toolkit::Form& window);

// A started browser on a fresh program folder, with the process-wide records reset,
// its controls back at design size, and every dialog scripted.
struct BrowserFixture {
    // The program folder is made inside parent when one is given.
    explicit BrowserFixture(const QString& parent = {}) : folder(parent)
    {
        vistaro::viewerSettings() = {};
        vistaro::browserState() = {};
        window = std::make_unique<vistaro::startfrm>();
        window->load();
        window->ApplyLayout(vistaro::startfrm::DesignInnerWidth,
                            vistaro::startfrm::DesignInnerHeight);
    }

    // Writes solid-colour pictures into a folder and shows that folder in the lists.
    QString showFolder(const QString& name, const QStringList& files);
    // Highlights a file of the list and places it, as a click on it does.
    void place(int row);

    TestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<vistaro::startfrm> window;
};
