#include "platform/ProcessStart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <future>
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

int Spawn(const std::string& program, const std::vector<std::string>& args, pid_t* child) {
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
    return posix_spawn(child, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                       environ);
}

}  // namespace

int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                         ProcessPriority priority, int* pid) {
    if (program.empty()) return EINVAL;
    // The start happens on a thread of its own that then reaps the child: on Linux a
    // nice value belongs to a thread and is inherited by the processes it starts, so
    // the child has its priority from its first instruction without touching ours.
    std::promise<std::pair<int, pid_t>> started;
    std::future<std::pair<int, pid_t>> result = started.get_future();
    std::thread([started = std::move(started), program, args, priority]() mutable {
        if (priority == ProcessPriority::Idle)
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kIdleNice);
        pid_t child = 0;
        const int error = Spawn(program, args, &child);
        started.set_value({error, child});
        if (error) return;
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    const auto [error, child] = result.get();
    if (!error && pid) *pid = child;
    return error;
}

int StartShellScript(const std::string& scriptPath) {
    return StartDetachedProcess("/bin/sh", {scriptPath}, ProcessPriority::Idle);
}

int RestartExecutable(const std::vector<std::string>& args) {
    const std::filesystem::path self = ExecutablePath();
    if (self.empty()) return ENOENT;
    return StartDetachedProcess(self.string(), args, ProcessPriority::Normal);
}

}  // namespace launcher
