#pragma once
// The movie launcher: config/launcher.swf from the package, played in a
// screen-sized frameless window whose exactly white pixels are see-through and
// click-through. The movie drives it with calls out: "!N" opens link N, "minimal"
// minimises, "quit" closes, "end" hands over to the skinned launcher window.
#include <functional>
#include <memory>

#include <QDialog>

#include "game/FlashLauncherCall.h"

class CShockwaveFlash;
class LauncherConfig;

namespace launcher {
class WhiteKeyMask;
}

class CFlashDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kControlId = 500;
    static constexpr int kCommandMinimize = 202;
    static constexpr int kCommandOk = 203;
    static constexpr const char* kMovieEntry = "config/launcher.swf";

    // showLauncher runs the skinned launcher window modally; after "end" it runs
    // once this dialog's loop has finished, before exec returns.
    CFlashDialog(const LauncherConfig& config, std::function<void()> showLauncher,
                 QWidget* parent = nullptr);
    ~CFlashDialog() override;

    // Runs once, before the window is first shown: screen-sized at (0, 0), the
    // control playing the package's launcher movie, white made see-through.
    bool OnInitDialog();
    void OnOK();
    void OnCommand(int id);
    void OnFSCommand(const QString& command, const QString& args);
    void OnFlashCall(const QString& request);

    CShockwaveFlash* FlashControl() const { return flashCtrl.get(); }
    launcher::WhiteKeyMask* SeeThrough() const { return seeThrough; }

    void setVisible(bool visible) override;
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsOwnObject(QObject* object) const;

    const LauncherConfig& config;
    std::function<void()> showLauncher;
    std::unique_ptr<CShockwaveFlash> flashCtrl;
    launcher::WhiteKeyMask* seeThrough = nullptr;
    bool leftButtonHeld = false;
    bool initialized = false;
    bool handOver = false;
};
