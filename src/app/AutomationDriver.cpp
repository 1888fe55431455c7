#include "app/AutomationDriver.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/LauncherApp.h"
#include "orblib/Log.h"
#include "ui/launcher/LauncherControlDlg.h"
#include "ui/launcher/LauncherLayerDlg.h"
#include "ui/layered/WindowGrab.h"
#include "web/CWebBrowserEx.h"

namespace launcher {

namespace {

// Pages paint a moment after they report their load; pictures wait this long.
constexpr int kSettleMs = 1500;
constexpr int kWatchdogMs = 90000;
// Other windows (loading) get this long to move on by themselves before they are
// closed, so an unattended run always ends.
constexpr int kAdvanceMs = 8000;
// The game window's movie starts a few seconds after the window shows: its picture
// waits for the movie, and the window stays open a little longer.
constexpr int kGameSettleMs = 8000;
constexpr int kGameAdvanceMs = 14000;

void Say(const QString& line) {
    std::fprintf(stderr, "launcher: %s\n", line.toUtf8().constData());
    orblib::Log(orblib::kLogInfo, u"%s", line.toStdU16String().c_str());
}

// The launcher window while it is whole; null once it is gone and while it is being
// torn down. Its pages report (a last load, a pending script's empty answer) while
// their parent's destructors run, when the object no longer has the launcher's type:
// qobject_cast asks the object itself instead of assuming the type a cast would.
CLauncherLayerDlg* WholeLauncher(const QPointer<QObject>& guard) {
    return qobject_cast<CLauncherLayerDlg*>(guard.data());
}

}  // namespace

AutomationDriver::AutomationDriver(QString dir, bool act, QObject* parent)
    : QObject(parent), screenshotDir(std::move(dir)), automate(act) {
    if (!screenshotDir.isEmpty()) QDir().mkpath(screenshotDir);
    qApp->installEventFilter(this);
    if (automate) {
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [] {
            Say("automation: nothing happened in time, closing every window");
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        watchdog.start(kWatchdogMs);
    }
}

AutomationDriver* AutomationDriver::FromEnvironment(QObject* parent) {
    const QString dir = qEnvironmentVariable("LAUNCHER_SCREENSHOT_DIR");
    const bool automate = qEnvironmentVariable("LAUNCHER_AUTOMATION") == QLatin1String("1");
    if (dir.isEmpty() && !automate) return nullptr;
    return new AutomationDriver(dir, automate, parent);
}

void AutomationDriver::Attach(LauncherApp& app) {
    app.SetLauncherCreatedHook(
        [this](CLauncherLayerDlg& launcher) { OnLauncherCreated(launcher); });
}

QString AutomationDriver::SaveShot(const QImage& image, const QString& name) {
    if (screenshotDir.isEmpty() || image.isNull()) return {};
    const QString path =
        QDir(screenshotDir)
            .filePath(QString("%1-%2.png").arg(++shotCount, 2, 10, QChar('0')).arg(name));
    if (!image.save(path)) return {};
    Say("screenshot saved: " + path);
    return path;
}

void AutomationDriver::OnLauncherCreated(CLauncherLayerDlg& launcher) {
    const QPointer<QObject> guard(&launcher);
    // The control surface exists once the window has been built for showing.
    launcher.Create();
    CLauncherControlDlg* controls = launcher.LauncherControls();
    if (!controls) return;
    if (controls->Pages().empty()) {
        QTimer::singleShot(kSettleMs, this, [this, guard] {
            if (auto* whole = WholeLauncher(guard)) OnLauncherReady(whole);
        });
        return;
    }
    connect(controls, &CLauncherControlDlg::DocumentCompleted, this,
            [this, guard](int, const QString& url) {
                if (!WholeLauncher(guard) || launcherHandled || url.startsWith("about:")) return;
                launcherHandled = true;
                QTimer::singleShot(kSettleMs, this, [this, guard] {
                    if (auto* whole = WholeLauncher(guard)) OnLauncherReady(whole);
                });
            });
}

void AutomationDriver::OnLauncherReady(CLauncherLayerDlg* launcher) {
    if (launcher->isVisible()) SaveShot(GrabLayeredWindow(*launcher), "launcher");
    if (!automate) return;
    CLauncherControlDlg* controls = launcher->LauncherControls();
    if (controls && !controls->Pages().empty()) {
        ClickStartLink(launcher);
    } else {
        Say("automation: the launcher has no page, closing it");
        launcher->reject();
    }
}

void AutomationDriver::ClickStartLink(CLauncherLayerDlg* launcher) {
    CWebBrowserEx* page = launcher->LauncherControls()->Pages().front();
    const QString header = page->GameHeader();
    const QString argument =
        QString::fromUtf8(QJsonDocument(QJsonArray{header}).toJson(QJsonDocument::Compact));
    // The same click a player makes: the page's own link to the game header.
    const QString script =
        QString(
            "(function(h){var a=Array.prototype.find.call(document.querySelectorAll('a'),"
            "function(e){var v=e.getAttribute('href');return v&&v.indexOf(h)>=0;});"
            "if(!a)return false;a.click();return true;})(%1[0])")
            .arg(argument);
    const QPointer<QObject> guard(launcher);
    page->View()->page()->runJavaScript(script, [guard](const QVariant& clicked) {
        if (clicked.toBool()) {
            Say("automation: pressed the page's start game link");
        } else if (auto* whole = WholeLauncher(guard); whole && whole->isVisible()) {
            Say("automation: the page has no start game link, closing the launcher");
            whole->reject();
        }
    });
}

bool AutomationDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The launcher's windows are pictured together; popups and tool surfaces are not
    // windows of their own for the user.
    if (!widget->isWindow() || qobject_cast<CLayerDialog*>(widget) ||
        qobject_cast<CControlDialog*>(widget) || (widget->windowFlags() & Qt::Popup) == Qt::Popup ||
        widget->windowType() == Qt::ToolTip) {
        return false;
    }
    QPointer<QWidget> guard(widget);
    const QString name =
        widget->objectName().isEmpty() ? widget->metaObject()->className() : widget->objectName();
    const bool game = widget->inherits("launcher::CGameDialog");
    QTimer::singleShot(game ? kGameSettleMs : kSettleMs, this, [this, guard, name] {
        if (guard && guard->isVisible()) SaveShot(guard->grab().toImage(), name);
    });
    if (automate) {
        QTimer::singleShot(game ? kGameAdvanceMs : kAdvanceMs, this, [guard, name] {
            auto* dialog = qobject_cast<QDialog*>(guard.data());
            if (!dialog || !dialog->isVisible()) return;
            Say("automation: closing " + name + " after its picture");
            dialog->reject();
        });
    }
    return false;
}

}  // namespace launcher
