#pragma once

#include "capture_settings.h"
#include "scripted_dialogs.h"
#include "startfrm.h"
#include "test_folder.h"
#include "toolkit/dialogs.h"

#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A capture program in a fresh folder, with its own instance lock folder, scripted
// dialogs, no printer, and an empty clipboard.
class CaptureFixture {
public:
    // The program folder is made inside parent when one is given.
    explicit CaptureFixture(const QString& parent = {});
    ~CaptureFixture();

    // Runs the window's load. Unless ticking, the timer keeps its state but its ticks do
    // not run the engine, so a test decides when a tick happens.
    std::unique_ptr<snaprill::startfrm> start(bool ticking = false);

    QString ini() const { return folder.file(QStringLiteral("snaprill.INI")); }
    QByteArray defaultSettings() const;

    TestFolder folder;
    ScriptedDialogs dialogs;
    QTemporaryDir locks;
};

// The frame of most capture tests: a fresh fixture and a started program per test.
class CaptureTestCase : public QObject {
    Q_OBJECT
protected:
    std::unique_ptr<CaptureFixture> fx;
    std::unique_ptr<snaprill::startfrm> w;

private slots:
    void init();
    void cleanup();
};

// Runs an action while a message box is open, then answers it as scripted.
class HookedDialogs final : public toolkit::Dialogs {
public:
    explicit HookedDialogs(ScriptedDialogs& inner);
    ~HookedDialogs() override;

    std::function<void()> whileOpen;

    int messageBox(const QString& text, int style, const QString& title) override;
    void showMessage(const QString& text, int style, const QString& title) override;
    QString fileDialog(const toolkit::FileDialogRequest& request) override;
    bool printerSetup() override;

private:
    ScriptedDialogs& inner_;
};

QImage solidImage(int width, int height, QColor colour);
void putImageOnClipboard(const QImage& image);
QByteArray pngBytes(const QImage& image);
// An image as another program offers it: PNG bytes under image/png only.
void putPngOnClipboard(const QImage& image);
// Bytes offered under one format only, whatever they hold.
void putDataOnClipboard(const QString& format, const QByteArray& bytes);
void putTextOnClipboard(const QString& text);
bool clipboardHoldsAnything();
