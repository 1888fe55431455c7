/*
 * Runs the self-update as a chain of asynchronous answers: CheckVersion asks for the version file,
 * a newer version triggers the executable request, and the executable answer saves, verifies and
 * scripts the replacement. All outside effects go through environment_'s callbacks, which the
 * constructor fills with defaults where they are empty. Only after the script is written is the
 * update marked pending and the loop asked to quit.
 */
#include "update/CLauncherUpdater.h"

#include <sys/stat.h>
#include <unistd.h>

#include "cacheformat/WholeFile.h"
#include "orblib/Clock.h"
#include "update/UpdateRules.h"
#include "update/UpdateScript.h"
#include "update/UpdateSignature.h"

namespace launcher {

namespace {

// "/opt/app/launcher" gives "launcher"; a path without '/' comes back whole.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The download becomes the launcher, so it takes the running executable's permission
// bits (its run bit above all).
unsigned ExecutableMode(const std::string& executablePath) {
    // If stat fails the mode is 0755; otherwise the low twelve bits are kept and owner read and
    // execute are added, so a 0644 file gives 0744.
    struct stat info {};
    const unsigned mode =
        ::stat(executablePath.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    return mode | S_IRUSR | S_IXUSR;
}

}  // namespace

CLauncherUpdater::CLauncherUpdater(std::string server, int port, std::string versionUrl,
                                   UpdaterEnvironment environment)
    : server_(std::move(server)),
      port_(port),
      versionUrl_(std::move(versionUrl)),
      environment_(std::move(environment)) {
    if (!environment_.verify) environment_.verify = IsTrustedUpdate;
    if (!environment_.tickCount) environment_.tickCount = [] { return orblib::GetTickCount64ms(); };
    // A negative value is kept as it is, and the script then skips its wait.
    if (environment_.waitPid == 0) environment_.waitPid = static_cast<long>(::getpid());
}

void CLauncherUpdater::CheckVersion() {
    if (environment_.requestUrl)
        environment_.requestUrl(kVersionRequest, BuildUrl(server_, port_, versionUrl_));
}

void CLauncherUpdater::OnAnswer(int id, bool succeeded, const char* body, int length) {
    // A null body of length 0 still passes and is read as empty text below.
    if (!succeeded || length < 0 || (body == nullptr && length > 0)) return;
    if (id == kVersionRequest) {
        OnVersionAnswer(body, length);
    } else if (id == kExecutableRequest) {
        OnExecutableAnswer(body, length);
    }
}

void CLauncherUpdater::OnVersionAnswer(const char* body, int length) {
    const std::string remote(body == nullptr ? "" : body, static_cast<std::size_t>(length));
    if (!IsNewerVersion(environment_.localVersion, remote)) return;
    if (environment_.requestUrl) {
        environment_.requestUrl(kExecutableRequest, BuildUrl(server_, port_, environment_.exeUrl));
    }
}

void CLauncherUpdater::OnExecutableAnswer(const char* body, int length) {
    if (length <= 0) return;
    // Tick 123456 and an exeUrl ending in "/Launcher" give cacheDir + "123456Launcher", so each
    // download gets its own name.
    const std::string downloadPath =
        environment_.cacheDir + DownloadFileName(environment_.tickCount(), environment_.exeUrl);
    const bool saved = SaveFileWithMode(downloadPath, body, static_cast<std::size_t>(length),
                                        ExecutableMode(environment_.executablePath));
    // Nothing downloaded runs unless it is signed with the running launcher's key.
    if (!saved || !environment_.verify(downloadPath, environment_.executablePath)) {
        ::unlink(downloadPath.c_str());
        return;
    }

    UpdateScriptPaths paths;
    paths.downloadPath = downloadPath;
    paths.cacheDir = environment_.cacheDir;
    paths.executableName = FileNameOf(environment_.executablePath);
    paths.executablePath = environment_.executablePath;
    const std::string script = BuildUpdateShellScript(paths, environment_.waitPid);
    // If the script cannot be saved, the function returns before marking the update pending or
    // asking to quit.
    if (!SaveFile(environment_.cacheDir + kUpdateScriptName, script.data(), script.size())) return;

    // The flag is set before the quit request, so it is in place when the loop ends.
    if (environment_.setUpdatePending) environment_.setUpdatePending(true);
    if (environment_.postQuit) environment_.postQuit();
}

}  // namespace launcher
