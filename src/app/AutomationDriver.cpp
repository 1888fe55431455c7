#include "app/AutomationDriver.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/LauncherApp.h"
#include "game/CFlashDialog.h"
#include "game/WhiteKeyMask.h"
#include "orblib/Log.h"
#include "platform/movie/MovieRuntime.h"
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
// The launcher movie draws once the engine has started, which takes seconds.
constexpr int kMoviePollMs = 250;
constexpr int kMovieStartMs = 60000;
// Longest part of a movie call written to the log.
constexpr int kMovieCallLogChars = 400;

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

void AutomationDriver::LogMovieCalls(QWidget* window) {
    for (MovieRuntime* runtime : window->findChildren<MovieRuntime*>()) {
        if (runtime->property("automationLogged").toBool()) continue;
        runtime->setProperty("automationLogged", true);
        // What the movie asks of its window is the only sign of its progress an
        // unattended run can read.
        connect(runtime, &MovieRuntime::FlashCall, this, [](const QString& request) {
            Say("movie call: " + request.left(kMovieCallLogChars));
        });
    }
}

void AutomationDriver::WatchMovieWindow(QWidget* window, const QString& name) {
    QPointer<QWidget> guard(window);
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, guard, name, finished](const QString& why) {
        if (*finished || !guard || !guard->isVisible()) return;
        *finished = true;
        SaveShot(guard->grab().toImage(), name + "-playing");
        if (!automate) return;
        Say("automation: closing " + name + " " + why);
        if (auto* dialog = qobject_cast<QDialog*>(guard.data())) dialog->reject();
    };
    // The demo game reports JsCallClient("5", "resources", ...) once every answer
    // is in; other movies are given a while.
    for (MovieRuntime* runtime : window->findChildren<MovieRuntime*>()) {
        connect(runtime, &MovieRuntime::FlashCall, this, [this, finish](const QString& request) {
            if (!request.contains(QLatin1String("<string>resources</string>"))) return;
            QTimer::singleShot(kSettleMs, this,
                               [finish] { finish("after the game reported its resources"); });
        });
    }
    QTimer::singleShot(kMovieStartMs, this,
                       [finish] { finish("after its movie reported nothing in time"); });
}

void AutomationDriver::OnFlashLauncherShown(CFlashDialog* dialog) {
    QPointer<CFlashDialog> guard(dialog);
    auto* poll = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [this, guard, poll, waited] {
        *waited += kMoviePollMs;
        const bool drawn =
            guard && guard->SeeThrough() && guard->SeeThrough()->Shape().boundingRect().width() > 1;
        if (!guard || !guard->isVisible() || (!drawn && *waited < kMovieStartMs)) {
            if (!guard || !guard->isVisible()) poll->deleteLater();
            return;
        }
        poll->deleteLater();
        if (!drawn) Say("automation: the launcher movie drew nothing in time");
        QTimer::singleShot(kSettleMs, this, [this, guard] {
            if (!guard || !guard->isVisible()) return;
            // The screen, not the window: what lies behind the white shows there.
            if (QScreen* screen = guard->screen())
                SaveShot(screen->grabWindow(0).toImage(), "movie-launcher");
            if (!automate) return;
            Say("automation: entering the launcher from the launcher movie");
            // The call the movie's Enter button makes.
            guard->OnFlashCall(QStringLiteral(
                "<invoke name=\"end\" returntype=\"xml\"><arguments></arguments></invoke>"));
        });
    });
    poll->start(kMoviePollMs);
}

bool AutomationDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
        LogMovieCalls(widget);
        // Each window that shows is progress; only a run that stops moving is ended.
        if (automate) watchdog.start(kWatchdogMs);
    }
    if (auto* flashLauncher = qobject_cast<CFlashDialog*>(widget)) {
        OnFlashLauncherShown(flashLauncher);
        return false;
    }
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
    QTimer::singleShot(kSettleMs, this, [this, guard, name] {
        if (!guard || !guard->isVisible()) return;
        LogMovieCalls(guard);
        // A window playing a movie is pictured once the movie has got going.
        if (!guard->findChildren<MovieRuntime*>().isEmpty()) return WatchMovieWindow(guard, name);
        SaveShot(guard->grab().toImage(), name);
    });
    if (automate) {
        QTimer::singleShot(kAdvanceMs, this, [guard, name] {
            auto* dialog = qobject_cast<QDialog*>(guard.data());
            if (!dialog || !dialog->isVisible() || !dialog->findChildren<MovieRuntime*>().isEmpty())
                return;
            Say("automation: closing " + name + " after its picture");
            dialog->reject();
        });
    }
    return false;
}

}  // namespace launcher
