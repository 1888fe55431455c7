#pragma once
// A private X desktop for tests whose behaviour depends on the desktop: an Xvfb
// server on a free display, optionally the openbox window manager and a
// notification-area host (trayer). Start it before the QApplication (which then
// connects to it through DISPLAY and the xcb platform) and stop it after.
//
// Also the player's hands: keys and clicks sent with xdotool go through the server
// like real input (global grabs see them, unlike events sent to one window).
#include <sys/types.h>
#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QStringList>

namespace desktoptest {

class CTestXSession {
public:
    struct Options {
        bool windowManager = true;
        bool trayHost = true;
    };

    CTestXSession() = default;
    ~CTestXSession();
    CTestXSession(const CTestXSession&) = delete;
    CTestXSession& operator=(const CTestXSession&) = delete;

    // Starts the server and the helpers, waits (bounded) until each is ready and
    // points DISPLAY and QT_QPA_PLATFORM at it. False, with Error() set, on failure.
    bool Start(const Options& options);
    // Ends the helpers and the server (the QApplication must be gone by then).
    void Stop();

    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    bool Fail(std::string message);

    std::vector<pid_t> children_;  // in start order; stopped in reverse
    std::string display_;
    std::string error_;
};

// Runs xdotool with the arguments against the session's display and waits for it.
// True when it ran and succeeded.
bool Xdotool(const QStringList& arguments);
inline bool PressKey(const QString& keys) { return Xdotool({"key", keys}); }
// Where the notification area shows this process's icon, in screen coordinates;
// empty while it is not docked. The host's icon window carries the application's
// display name, as do a 1x1 helper window and open menus: the icon is the visible one
// larger than a point.
QRect DockedTrayIconRect();
// The window carries the state (an atom name such as "_NET_WM_STATE_DEMANDS_ATTENTION")
// in its _NET_WM_STATE, as the window manager keeps it.
bool WindowHasState(unsigned long window, const char* state);
// The centre of the docked icon, waiting (bounded) for the host to dock it; a null
// point when it never docked.
QPoint WaitForDockedTrayIcon(int timeoutMs = 5000);
// Moves the pointer to the global position and clicks the button (1 left, 3 right)
// the given number of times.
bool ClickAt(QPoint global, int button = 1, int repeat = 1);

}  // namespace desktoptest
