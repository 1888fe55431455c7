#pragma once
// Starts a program in the background, detached from the launcher: a new session, the
// lowest scheduling priority, standard input from /dev/null; nobody waits for it
// (a helper thread reaps it so it leaves no zombie).
#include <string>
#include <vector>

namespace launcher {

// program is run as given (no PATH search); args follow it (argv[0] is the program).
// Returns 0 or the error code of the start.
int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args = {});
// Same, also reporting the new process id.
int StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                         int* pid);

// Runs a shell script with /bin/sh (the update script).
int StartShellScript(const std::string& scriptPath);

// Starts the running executable again with the given arguments.
int RestartExecutable(const std::vector<std::string>& args = {});

}  // namespace launcher
