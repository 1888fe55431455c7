// Detached starts: the program really runs, in its own session, at the asked priority.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "platform/ExecutablePath.h"
#include "platform/ProcessStart.h"
#include "support/TempFolder.h"

namespace launcher {
namespace {

// Each test gets its own temporary folder, which is removed together with the fixture.
class ProcessStartTest : public ::testing::Test {
protected:
    // A script that writes its own /proc stat line to out, whole (temporary + rename).
    std::filesystem::path WriteScript() {
        // The blank and the apostrophe in the name make the test fail if the path is split or
        // interpreted by a shell on its way to /bin/sh.
        const std::filesystem::path script = folder / "it's a script.sh";
        // $$ is the pid of the started shell itself. Writing to a .tmp file and then renaming it
        // means the out file only ever appears complete.
        std::ofstream(script) << "read -r line < /proc/$$/stat\n"
                                 "printf '%s\\n' \"$line\" > \"$1.tmp\"\n"
                                 "mv \"$1.tmp\" \"$1\"\n";
        return script;
    }

    // Fields of /proc/<pid>/stat after the command name: [0] is the state.
    std::vector<std::string> WaitForStat(const std::filesystem::path& out) {
        // Waits up to 10 s while processing Qt events, and returns no fields if the file never
        // appears.
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(out); }, 10000)) return {};
        std::ifstream file(out);
        std::string line;
        std::getline(file, line);
        // The command name sits in parentheses and may itself contain blanks or ')', so the split
        // starts after the last ')', with +2 skipping ") ". For example, "123 (sh) S 1 ..." yields
        // fields starting at "S".
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::vector<std::string> fields;
        for (std::string field; rest >> field;) fields.push_back(field);
        return fields;
    }

    // This member must stay declared above folder: members are initialised in declaration order,
    // and folder copies temp's path.
    const testsupport::TempFolder temp{"launcher-process"};

    const std::filesystem::path folder = temp.Path();
};

// Offsets after the command name: session id is field 6, nice field 19.
constexpr size_t kSessionField = 6 - 3;
// stat fields are numbered from 1, and the first one after ')' is field 3, so field n sits at
// index n-3. That puts the session at index 3 and nice at index 16.
constexpr size_t kNiceField = 19 - 3;

TEST_F(ProcessStartTest, ShellScriptRunsDetachedAtIdlePriority) {
    const std::filesystem::path out = folder / "out";
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    int pid = 0;
    ASSERT_EQ(StartDetachedProcess("/bin/sh", {WriteScript().string(), out.string()},
                                   ProcessPriority::Idle, &pid),
              0);
    const auto fields = WaitForStat(out);
    ASSERT_GT(fields.size(), kNiceField) << "the script wrote nothing";
    // A session leader's session id equals its own pid, which StartDetachedProcess reports through
    // &pid; a match shows the child started a new session.
    EXPECT_EQ(fields[kSessionField], std::to_string(pid)) << "not the leader of a new session";
    // Idle priority is expected to run the child at nice 19.
    EXPECT_EQ(fields[kNiceField], "19");
    // The launcher itself keeps its priority.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), ownNice);
}

TEST_F(ProcessStartTest, NormalPriorityKeepsTheLaunchersNice) {
    const std::filesystem::path out = folder / "out";
    ASSERT_EQ(StartDetachedProcess("/bin/sh", {WriteScript().string(), out.string()},
                                   ProcessPriority::Normal),
              0);
    const auto fields = WaitForStat(out);
    ASSERT_GT(fields.size(), kNiceField);
    // Normal priority leaves the child at the same nice value as the test process.
    EXPECT_EQ(fields[kNiceField], std::to_string(getpriority(PRIO_PROCESS, 0)));
}

TEST_F(ProcessStartTest, MissingProgramIsReported) {
    // The result is an errno value, with 0 meaning started: a path that does not exist gives
    // ENOENT, and an empty path gives EINVAL.
    EXPECT_EQ(StartDetachedProcess((folder / "missing").string()), ENOENT);
    EXPECT_EQ(StartDetachedProcess(""), EINVAL);
}

TEST(ExecutablePath, IsTheRunningTestProgram) {
    // Both names are expected to equal the name of this test executable.
    EXPECT_EQ(ExecutableName(), "platform_tests");
    EXPECT_EQ(ExecutableBaseName(), "platform_tests");
    EXPECT_TRUE(ExecutablePath().is_absolute());
    EXPECT_EQ(ExecutablePath().parent_path(), ExecutableDirectory());
    EXPECT_TRUE(std::filesystem::is_regular_file(ExecutablePath()));
}

}  // namespace
}  // namespace launcher
