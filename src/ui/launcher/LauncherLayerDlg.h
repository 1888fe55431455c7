/*
 * Builds its control surface through MakeControlDialog. It refuses to show, and waits in the tray,
 * when started with an argument and a notification area exists. Enter and Esc never end the
 * launcher.
 */
#pragma once
// The launcher's picture window: config/main1.png with the launcher's control
// surface on top.
#include "ui/layered/LayerDialog.h"

namespace launcher {
class ILauncherAppServices;
}
class CLauncherControlDlg;

class CLauncherLayerDlg : public CLayerDialog {
    Q_OBJECT
public:
    CLauncherLayerDlg(QImage image, QWidget* parent, launcher::ILauncherAppServices& services);
    ~CLauncherLayerDlg() override;

    CLauncherControlDlg* LauncherControls() const;

protected:
    CControlDialog* MakeControlDialog() override;
    void InitLayerControls() override {}
    bool ShowAllowed() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    launcher::ILauncherAppServices& services;
    // Keeps the missing-tray message to one log line.
    bool trayMissingLogged = false;
};
