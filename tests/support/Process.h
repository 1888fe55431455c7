#pragma once
// Running the operator tool and other programs from a test, as a person would from a
// shell but without one; and reproducible filler bytes for fixtures.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;   // -1 when the process could not start or did not exit normally
    std::string output;  // stdout and stderr together
};

// Runs argv[0] (looked up in PATH) with the arguments, its input empty, its output
// captured through a file in scratch.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& scratch);

// size bytes of a generator seeded with seed: the same bytes on every run.
std::string RandomBytes(std::size_t size, unsigned seed);

}  // namespace testsupport
