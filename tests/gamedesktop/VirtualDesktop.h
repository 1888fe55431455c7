#pragma once
// A private X desktop for tests whose behaviour depends on a window manager: a
// virtual X server (Xvfb) on a free display with openbox managing it, and xdotool /
// xprop to act and look as a player and the desktop do.
#include <memory>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace desktoptest {

class VirtualDesktop {
public:
    ~VirtualDesktop();
    // Starts the server and the window manager and points DISPLAY at them; false
    // (with the reason) when a program is missing or does not come up in time.
    bool Start(QString* reason);

    // Runs a desktop tool on this display; its standard output, or nothing on failure.
    static QString Run(const QString& program, const QStringList& arguments, bool* ok = nullptr);
    // The atoms of a window's _NET_WM_STATE.
    static QString WindowState(unsigned long window);

private:
    // Children of the test, so that stopping them waits until they are gone and the
    // next run finds the display free.
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> manager;
};

// Why the desktop could not start (empty when it runs).
QString UnavailableReason();
void SetUnavailableReason(const QString& reason);

}  // namespace desktoptest
