/*
 * Start-up rules of the application as plain functions with no window. They read command-line
 * words, pick the first window, load the packaged game header quietly, choose the cache folder and
 * normalise the content address. Folder gives every path comparison one spelling.
 */
#include "app/AppStartRules.h"

#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"

#include <QString>

namespace launcher {

namespace {

// Normalises the path and strips trailing slashes, but keeps a lone "/". For example,
// "/home/u/Desktop/" becomes "/home/u/Desktop", so two spellings of one folder compare equal.
QString Folder(const std::filesystem::path& path) {
    QString text = QString::fromStdString(path.lexically_normal().string());
    while (text.size() > 1 && text.endsWith(u'/')) text.chop(1);
    return text;
}

}  // namespace

bool IsCommandLineSwitch(std::string_view argument) {
    if (argument.empty()) return false;
    if (argument.front() == '-') return true;
    // "/autorun" has no second slash and counts as a switch, while "/tmp/a.swf" is a file. A bare
    // "/" is also a switch, because searching from index 1 finds nothing.
    return argument.front() == '/' && argument.find('/', 1) == std::string_view::npos;
}

std::string FirstFileArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (!IsCommandLineSwitch(argument)) return argument;
    }
    // Returns empty when there are no arguments or every argument is a switch.
    return {};
}

StartChoice ChooseStartWindow(std::string_view firstUrl, const std::vector<std::string>& arguments,
                              bool playSwf) {
    std::string address;
    if (firstUrl.size() >= 2) {
        address = std::string(firstUrl);
    } else if (firstUrl.size() == 1) {
        address = FirstFileArgument(arguments);
    }
    // A one-character firstUrl with no file argument leaves address empty, so the start falls
    // through to a launcher choice.
    if (!address.empty()) return {StartWindow::kGame, address};
    return {playSwf ? StartWindow::kFlashLauncher : StartWindow::kLauncher, {}};
}

bool StartedWithArgument(const std::vector<std::string>& arguments) { return !arguments.empty(); }

std::string PackagedGameHeader(const std::filesystem::path& executable) {
    // Messages of this early read would only repeat those of the real start-up.
    const MessageBoxHandler previous =
        SetMessageBoxHandler([](const MessageBoxRequest&) { return kIdOk; });
    std::string header;
    {
        LauncherConfig config;
        // Each step runs only if the previous one succeeded. Any failure leaves header empty.
        if (config.OpenPackage(executable.string()) && config.LoadIniFromPackage("config/cg.txt") &&
            config.LoadConfig())
            header = config.gameheader;
    }
    SetMessageBoxHandler(previous);
    return header;
}

std::u16string CacheDirectoryFor(const std::filesystem::path& executableDirectory,
                                 const std::filesystem::path& desktopDirectory,
                                 const std::filesystem::path& homeDirectory,
                                 std::string_view spid) {
    const QString exeFolder = Folder(executableDirectory);
    // An empty desktop path never counts as a match, so the executable folder is used.
    const bool onDesktop = !desktopDirectory.empty() &&
                           exeFolder.compare(Folder(desktopDirectory), Qt::CaseInsensitive) == 0;
    QString base = onDesktop ? Folder(homeDirectory) : exeFolder;
    // Adds a slash only when needed, so a root base "/" does not become "//". For example,
    // "/opt/game" with spid "demo_cache" gives "/opt/game/demo_cache/".
    if (!base.endsWith(u'/')) base += u'/';
    return (base + QString::fromUtf8(spid.data(), static_cast<qsizetype>(spid.size())) + u'/')
        .toStdU16String();
}

std::u16string CacheDirectoryFor(const std::filesystem::path& executableDirectory,
                                 const std::filesystem::path& desktopDirectory,
                                 const std::filesystem::path& homeDirectory, std::string_view spid,
                                 bool executableDirectoryWritable,
                                 const std::filesystem::path& userCacheDirectory) {
    const bool onDesktop =
        !desktopDirectory.empty() &&
        Folder(executableDirectory).compare(Folder(desktopDirectory), Qt::CaseInsensitive) == 0;
    // The desktop rule comes first: an executable on the desktop uses the home folder even when
    // its folder is writable. An unwritable folder elsewhere uses userCacheDirectory instead,
    // passed with an empty desktop so the desktop rule cannot fire again.
    if (onDesktop || executableDirectoryWritable)
        return CacheDirectoryFor(executableDirectory, desktopDirectory, homeDirectory, spid);
    return CacheDirectoryFor(userCacheDirectory, {}, homeDirectory, spid);
}

std::filesystem::path UserCacheDirectory(std::string_view xdgCacheHome,
                                         const std::filesystem::path& homeDirectory) {
    const std::filesystem::path fromEnvironment(xdgCacheHome);
    // An empty or relative XDG value falls back to HOME/.cache.
    if (fromEnvironment.is_absolute()) return fromEnvironment;
    return homeDirectory / ".cache";
}

std::optional<std::string> NormaliseCdnAddress(std::string_view text) {
    // Shorter text is taken whole. Appending the slash below can make the result 260 bytes long.
    std::string address(text.substr(0, 259));
    if (address.size() <= 1) return std::nullopt;
    if (address.back() == '\\') {
        address.back() = '/';
    } else if (address.back() != '/') {
        address += '/';
    }
    return address;
}

}  // namespace launcher
