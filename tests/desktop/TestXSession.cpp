/*
 * Runs a throwaway X desktop for tests and answers questions about it. Start launches Xvfb, learns
 * its display number through a pipe and exports DISPLAY and the xcb platform, then optionally
 * starts openbox and trayer and polls the server until each has announced itself. Every spawned
 * pid is recorded, so Stop (also called by Fail and the destructor) can end them newest first. The
 * free functions open their own short-lived xcb connection to whatever DISPLAY names: they find
 * the docked tray icon by walking the window tree, read a window's _NET_WM_STATE, and drive the
 * pointer through xdotool.
 */
#include "desktop/TestXSession.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "support/WaitUntil.h"

// Passed to posix_spawnp so children inherit this process's environment; openbox and trayer are
// spawned after Start sets DISPLAY, so they reach the new server through it.
extern char** environ;

namespace desktoptest {

namespace {

using Clock = std::chrono::steady_clock;
// Bounds each readiness wait: the display number read and each helper's announcement.
constexpr auto kReadyTimeout = std::chrono::seconds(20);

// Starts a program found on PATH with its output discarded; extraFd stays open in
// the child (the display pipe). Returns the pid or -1.
pid_t Spawn(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard streams go to /dev/null; other descriptors not marked close-on-exec, such as the
    // pipe's write end, stay open in the child.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The spawn API takes char*; the strings stay owned by argv, which outlives the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH for args[0]; rc is an error number, and pid is meaningful only when rc is 0.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Each holder opens its own connection and disconnects when it goes out of scope.
struct XConnection {
    explicit XConnection(const std::string& display)
        : connection(xcb_connect(display.c_str(), nullptr)) {}
    ~XConnection() { xcb_disconnect(connection); }
    bool Ok() const { return xcb_connection_has_error(connection) == 0; }
    xcb_window_t Root() const {
        // Only the first screen's root is used.
        return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    xcb_atom_t Atom(const char* name) const {
        // only_if_exists is 0, so the atom is created if the server lacks it; a failed request
        // yields XCB_ATOM_NONE.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }
    xcb_connection_t* connection;
};

// A window manager that follows the desktop conventions announces itself here.
bool WindowManagerRunning(const XConnection& x) {
    const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            x.connection, xcb_get_property(x.connection, 0, x.Root(), check, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    // A non-empty property means the window manager has published its check window.
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

// A notification-area host owns the tray selection of screen 0.
bool TrayHostRunning(const XConnection& x) {
    const xcb_atom_t selection = x.Atom("_NET_SYSTEM_TRAY_S0");
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(x.connection,
                                      xcb_get_selection_owner(x.connection, selection), nullptr),
        &std::free);
    // Any owner at all counts as a running host.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

// Reads the display number Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = Clock::now() + kReadyTimeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The remaining time is recomputed each pass, so the whole read, not each poll, is bounded
        // by kReadyTimeout.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // A timeout or poll error ends the read with whatever arrived so far.
        if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file comes when Xvfb exits, because the parent has already closed its copy of the
        // write end.
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos) break;
    }
    const size_t end = text.find('\n');
    // Only text up to the first newline counts: "99\n" gives "99"; no newline gives empty, which
    // Start treats as failure.
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

CTestXSession::~CTestXSession() { Stop(); }

// Tears down everything already started, so a half-started session leaves no processes behind.
bool CTestXSession::Fail(std::string message) {
    error_ = std::move(message);
    Stop();
    return false;
}

bool CTestXSession::Start(const Options& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return Fail("pipe failed");
    // -displayfd makes Xvfb choose a free display and write its number to the inherited
    // descriptor, passed as text; -noreset keeps the server from resetting when its last client
    // disconnects.
    const pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                "1280x800x24", "-nolisten", "tcp", "-noreset"});
    // Closed right after the spawn so ReadDisplayNumber sees end of file if Xvfb dies, instead of
    // waiting out the full timeout.
    close(pipeFds[1]);
    if (server < 0) {
        close(pipeFds[0]);
        return Fail("Xvfb could not be started");
    }
    // Recorded first so Stop ends the server last.
    children_.push_back(server);
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.empty()) return Fail("Xvfb did not report a display");
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Without a session bus Qt docks its tray icon through the X embedding protocol,
    // the one trayer hosts.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Removed so nothing started afterwards picks a Wayland session instead of this display.
    unsetenv("WAYLAND_DISPLAY");

    // One connection serves every readiness poll and closes when Start returns.
    XConnection x(display_);
    if (!x.Ok()) return Fail("cannot connect to " + display_);
    if (options.windowManager) {
        const pid_t wm = Spawn({"openbox", "--sm-disable"});
        if (wm < 0) return Fail("openbox could not be started");
        // Recorded before the wait, so a helper that never announces itself is still ended by
        // Fail.
        children_.push_back(wm);
        if (!testsupport::WaitUntil([&] { return WindowManagerRunning(x); }, kReadyTimeout))
            return Fail("openbox did not come up");
    }
    if (options.trayHost) {
        const pid_t tray = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                  "pixel", "--width", "200", "--height", "32"});
        if (tray < 0) return Fail("trayer could not be started");
        children_.push_back(tray);
        if (!testsupport::WaitUntil([&] { return TrayHostRunning(x); }, kReadyTimeout))
            return Fail("trayer did not come up");
    }
    return true;
}

// Reverse order ends the helpers before the server they are connected to.
void CTestXSession::Stop() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        kill(*it, SIGTERM);
        int status = 0;
        // Blocks until the child has exited, retrying when a signal interrupts the wait.
        while (waitpid(*it, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Cleared, so the destructor's later Stop after a failure does nothing.
    children_.clear();
}

bool Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when xdotool cannot be started at all.
    if (!process.waitForFinished(10000)) return false;
    // A crash or a non-zero exit code both count as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

namespace {

// The window's title as the desktop shows it: _NET_WM_NAME, else WM_NAME.
std::string WindowName(const XConnection& x, xcb_window_t window) {
    // _NET_WM_NAME is tried first and WM_NAME only when it is missing or empty; at most 256 32-bit
    // units are read, so longer titles come back cut.
    for (const xcb_atom_t atom : {x.Atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> title(
            xcb_get_property_reply(
                x.connection,
                xcb_get_property(x.connection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr),
            &std::free);
        if (title && xcb_get_property_value_length(title.get()) > 0)
            return std::string(static_cast<const char*>(xcb_get_property_value(title.get())),
                               static_cast<size_t>(xcb_get_property_value_length(title.get())));
    }
    return {};
}

// Visible windows named `name` below `window`, with their screen rectangles.
void CollectNamedWindows(const XConnection& x, xcb_window_t window, const std::string& name,
                         std::vector<QRect>& found) {
    using Tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>;
    Tree tree(xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, window), nullptr),
              &std::free);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                x.connection, xcb_get_window_attributes(x.connection, child), nullptr),
            &std::free);
        if (!attributes) continue;
        // A window that is not viewable is skipped together with its whole subtree.
        if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (WindowName(x, child) == name) {
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, child),
                                       nullptr),
                &std::free);
            // Geometry is relative to the parent, which after docking is the host's window, so the
            // origin is translated to root coordinates.
            std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
                xcb_translate_coordinates_reply(
                    x.connection, xcb_translate_coordinates(x.connection, child, x.Root(), 0, 0),
                    nullptr),
                &std::free);
            if (geometry && origin)
                found.emplace_back(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        }
        // Depth-first over every viewable child, which reaches icons embedded several levels down.
        CollectNamedWindows(x, child, name, found);
    }
}

}  // namespace

QRect DockedTrayIconRect() {
    XConnection x(qgetenv("DISPLAY").toStdString());
    if (!x.Ok()) return {};
    std::vector<QRect> found;
    CollectNamedWindows(x, x.Root(), QGuiApplication::applicationDisplayName().toStdString(),
                        found);
    // The first match from 2 to 63 pixels per side wins: a 1x1 helper window is excluded, a 24x22
    // icon accepted, a larger open menu rejected.
    for (const QRect& rect : found)
        if (rect.width() > 1 && rect.height() > 1 && rect.width() < 64 && rect.height() < 64)
            return rect;
    return {};
}

QPoint WaitForDockedTrayIcon(int timeoutMs) {
    // Docking is asynchronous: the host reparents the icon's window some time after
    // it is shown. Qt's own idea of the geometry stays at the window's first place, so
    // the position is asked from the server.
    QRect rect;
    // The assignment inside the predicate keeps the last rectangle read; qWaitFor processes events
    // between attempts.
    if (!QTest::qWaitFor([&] { return !(rect = DockedTrayIconRect()).isEmpty(); }, timeoutMs))
        return {};
    return rect.center();
}

bool WindowHasState(unsigned long window, const char* state) {
    XConnection x(qgetenv("DISPLAY").toStdString());
    if (!x.Ok()) return false;
    const xcb_atom_t wanted = x.Atom(state);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x.connection,
                               xcb_get_property(x.connection, 0, static_cast<xcb_window_t>(window),
                                                x.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    if (!reply) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each atom takes four, so up to 64 atoms are compared.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted) return true;
    return false;
}

// For example ClickAt(p, 1, 2) moves to p and sends a left double click.
bool ClickAt(QPoint global, int button, int repeat) {
    return Xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click",
                    "--repeat", QString::number(repeat), QString::number(button)});
}

}  // namespace desktoptest
