/*
 * Brings up a private X desktop for tests. Start first checks that Xvfb, openbox, xdotool and
 * xprop can be found. It then launches Xvfb on the first display from 90 to 189 that has no lock
 * or socket file and whose server stays running, and exports DISPLAY. Finally it starts openbox
 * and polls xprop until the root window carries _NET_SUPPORTING_WM_CHECK. Run and WindowState
 * inherit DISPLAY from the process environment, so they reach this desktop only after Start has
 * set it. The destructor stops openbox before Xvfb.
 */
#include "VirtualDesktop.h"

#include <sys/wait.h>
#include <csignal>

#include <functional>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace desktoptest {

namespace {

// Empty until SetUnavailableReason stores something; read only through UnavailableReason.
QString unavailableReason;
constexpr int kStartTimeoutMs = 15000;

// Blocks the calling thread, checking every 20 ms. The condition is tested before the deadline, so
// one that already holds returns true even with a zero timeout. The result is false only when the
// deadline passes with the condition still false.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

// Asks the process to end, then waits up to 5 s; if it is still running it is killed and waited on
// for another 5 s. Resetting the pointer makes a second call do nothing.
void Stop(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}

}  // namespace

QString UnavailableReason() { return unavailableReason; }
void SetUnavailableReason(const QString& reason) { unavailableReason = reason; }

// openbox is stopped first, while its display still exists; Xvfb goes last.
VirtualDesktop::~VirtualDesktop() {
    Stop(manager);
    Stop(server);
}

bool VirtualDesktop::Start(QString* reason) {
    // reason is written without a null check, so callers must pass a valid pointer.
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            *reason = QString("%1 is not installed").arg(program);
            return false;
        }
    }
    // A display number nobody uses; tests running side by side may pick the same one,
    // and the loser's server exits at once, so it moves on to the next.
    QString name;
    // Tries 100 display numbers, 90 to 189, and stops at the first one that comes up.
    for (int display = 90; display < 190 && name.isEmpty(); ++display) {
        const QString socket = QString("/tmp/.X11-unix/X%1").arg(display);
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(display)) || QFile::exists(socket))
            continue;
        server = std::make_unique<QProcess>();
        server->start("Xvfb", {QString(":%1").arg(display), "-screen", "0", "1280x800x24",
                               "-nolisten", "tcp"});
        // A server that cannot be launched at all ends Start, rather than moving on to the next
        // number.
        if (!server->waitForStarted(kStartTimeoutMs)) {
            *reason = "Xvfb did not start";
            return false;
        }
        // Waits for the socket to appear or for the server to exit. Only a server still running
        // afterwards claims the display. One that lost a race exits at once, so the loop moves on,
        // and the next iteration's make_unique replaces its QProcess.
        if (WaitUntil(
                [&] {
                    return QFile::exists(socket) || server->state() == QProcess::NotRunning ||
                           server->waitForFinished(0);
                },
                kStartTimeoutMs) &&
            server->state() == QProcess::Running)
            name = QString(":%1").arg(display);
    }
    if (name.isEmpty()) {
        *reason = "Xvfb found no free display";
        return false;
    }
    // Set in this process's environment, so openbox, the xprop and xdotool children and the
    // application all connect to this server.
    qputenv("DISPLAY", name.toUtf8());
    manager = std::make_unique<QProcess>();
    manager->start("openbox", {"--sm-disable"});
    if (!manager->waitForStarted(kStartTimeoutMs)) {
        *reason = "openbox did not start";
        return false;
    }
    // openbox announces itself on the root window once it manages the screen.
    if (!WaitUntil(
            [] {
                bool ok = false;
                const QString out = Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, &ok);
                return ok && out.contains("window id");
            },
            kStartTimeoutMs)) {
        *reason = "openbox did not take the screen";
        return false;
    }
    return true;
}

// Waits up to 10 s. Output is returned only on a normal exit with code 0; otherwise the result is
// an empty string. ok may be null.
QString VirtualDesktop::Run(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(10000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok) *ok = done;
    return done ? QString::fromLocal8Bit(process.readAllStandardOutput()) : QString();
}

QString VirtualDesktop::WindowState(unsigned long window) {
    // Returns an empty string when xprop fails, so a caller's contains() check reads as "state not
    // present".
    return Run("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
}

}  // namespace desktoptest
