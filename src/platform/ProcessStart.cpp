#include "platform/ProcessStart.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cerrno>
#include <thread>

#include "platform/ExecutablePath.h"

extern char** environ;

namespace launcher {
namespace {

constexpr int kIdleNice = 19;

// Frees the attribute and file-action objects on every path out.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args, int* pid) {
    if (program.empty()) return EINVAL;
    SpawnSetup setup;
    // A session of its own: the child outlives the launcher and its terminal.
    if (int error = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID)) return error;
    if (int error = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0)) {
        return error;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (int error = posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                environ)) {
        return error;
    }
    // posix_spawn has no priority attribute; lowering a child's priority right after
    // the start is always allowed, and the moment before it is negligible.
    setpriority(PRIO_PROCESS, static_cast<id_t>(child), kIdleNice);
    if (pid) *pid = child;
    // Nobody waits for the program, but someone must collect its exit status.
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args) {
    return StartDetachedProcess(program, args, nullptr);
}

int StartShellScript(const std::string& scriptPath) {
    return StartDetachedProcess("/bin/sh", {scriptPath});
}

int RestartExecutable(const std::vector<std::string>& args) {
    const std::filesystem::path self = ExecutablePath();
    if (self.empty()) return ENOENT;
    return StartDetachedProcess(self.string(), args);
}

}  // namespace launcher
