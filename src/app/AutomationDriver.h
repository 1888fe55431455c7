#pragma once
// Unattended runs (the demo under a virtual display, scripted checks): saves a
// picture of each window once it shows and its page has loaded, and under automation
// presses the page's "start game" link (or the launcher movie's Enter) so the run
// goes on without a person, and logs what movies ask of their windows; a watchdog
// ends a run that stalls.
#include <QObject>
#include <QString>
#include <QTimer>

class LauncherApp;
class CLauncherLayerDlg;
class CFlashDialog;
class QWidget;

namespace launcher {

class AutomationDriver : public QObject {
    Q_OBJECT
public:
    // screenshotDir: where pictures go (empty: none); automate: act for the user.
    AutomationDriver(QString screenshotDir, bool automate, QObject* parent = nullptr);

    // Reads LAUNCHER_SCREENSHOT_DIR and LAUNCHER_AUTOMATION; null when neither asks
    // for anything.
    static AutomationDriver* FromEnvironment(QObject* parent = nullptr);

    void Attach(LauncherApp& app);
    // The file a picture of this window goes to.
    QString SaveShot(const QImage& image, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnLauncherCreated(CLauncherLayerDlg& launcher);
    void OnLauncherReady(CLauncherLayerDlg* launcher);
    void ClickStartLink(CLauncherLayerDlg* launcher);
    void OnFlashLauncherShown(CFlashDialog* dialog);
    void LogMovieCalls(QWidget* window);
    void WatchMovieWindow(QWidget* window, const QString& name);

    QString screenshotDir;
    bool automate;
    int shotCount = 0;
    bool launcherHandled = false;
    QTimer watchdog;
};

}  // namespace launcher
