#include "ui/launcher/LauncherLayerDlg.h"

#include <QKeyEvent>

#include "orblib/Log.h"
#include "platform/TrayIcon.h"
#include "ui/launcher/LauncherAppServices.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherRules.h"

using namespace launcher;

CLauncherLayerDlg::CLauncherLayerDlg(QImage image, QWidget* parent,
                                     ILauncherAppServices& appServices)
    : CLayerDialog(std::move(image), parent), services(appServices) {
    setObjectName("launcherLayer");
}

CLauncherLayerDlg::~CLauncherLayerDlg() = default;

CLauncherControlDlg* CLauncherLayerDlg::LauncherControls() const {
    return static_cast<CLauncherControlDlg*>(ControlDialog());
}

CControlDialog* CLauncherLayerDlg::MakeControlDialog() {
    auto* controls = new CLauncherControlDlg(services, this);
    controls->SetLayerWindow(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // The dialog is shown even when its set-up stopped early.
    controls->OnInitDialog();
    return controls;
}

bool CLauncherLayerDlg::ShowAllowed() {
    if (!services.StartedWithArgument()) return true;
    if (!CTrayIcon::IsAvailable()) {
        // Hidden without an icon nobody could reach the launcher, not even to end it.
        if (!trayMissingLogged) {
            trayMissingLogged = true;
            orblib::Log(orblib::kLogInfo,
                        u"launcher: started with an argument, but the desktop has no "
                        u"notification area; showing the window instead of waiting hidden");
        }
        return true;
    }
    // Started with an argument (as the session autostart does): wait in the tray.
    if (LauncherControls()) LauncherControls()->EnterTray();
    return false;
}

void CLauncherLayerDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc never confirm or cancel the launcher.
    if (ClassifyLauncherKey(event->key(), event->modifiers(), !event->text().isEmpty()) ==
        KeyAction::kNoDialogKey) {
        event->ignore();
        return;
    }
    CLayerDialog::keyPressEvent(event);
}
