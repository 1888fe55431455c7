#pragma once
// Starts a program in the background, detached from the launcher: a new session,
// standard input from /dev/null; nobody waits for it (a helper thread reaps it so it
// leaves no zombie).
#include <string>
#include <vector>

namespace launcher {

enum class ProcessPriority {
    Idle,    // nice 19: runs when the machine has nothing better to do
    Normal,  // the launcher's own priority
};

// program is run as given (no PATH search); args follow it (argv[0] is the program).
// Returns 0 or the error code of the start; pid, when given, receives the process id.
int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args = {},
                         ProcessPriority priority = ProcessPriority::Idle, int* pid = nullptr);

// Runs a shell script with /bin/sh at idle priority (the update script).
int StartShellScript(const std::string& scriptPath);

// Starts the running executable again, at normal priority, with the given arguments.
int RestartExecutable(const std::vector<std::string>& args = {});

}  // namespace launcher
