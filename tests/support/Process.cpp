/*
 * Runs a program from a test with posix_spawnp. The child reads from /dev/null and writes its
 * stdout and stderr into one file in the scratch folder; the function waits for it to end and
 * returns its exit code and that file's bytes. Also produces seeded filler bytes.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "support/TempFolder.h"

// Passed to posix_spawnp so the child inherits the test's environment.
extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& scratch) {
    ProcessResult result;
    const std::string outputPath = (scratch / ".process-output").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in order, so stderr becomes a copy of the just-opened stdout and both
    // streams write into one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // spawnp looks argv[0] up in PATH. On failure the result keeps exitCode -1 and empty output,
    // and no file is read.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal leaves exitCode at -1, but its output is still read and the file
    // removed.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.output = ReadWholeFile(outputPath);
    std::filesystem::remove(outputPath);
    return result;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    // Only the low 8 bits of each 32-bit draw are kept, so a given seed and size always give the
    // same bytes.
    for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

}  // namespace testsupport
