/*
 * Runs CLauncherUpdater against an environment of recording callbacks and real files in a
 * temporary folder. Requests go into requests_, the pending flag into pending_ and quit requests
 * into quits_. Answers are fed through OnAnswer by request id: 6 for the version check and 7 for
 * the executable download. A download signed with the same key as the installed executable is
 * written to the cache folder along with a shell script, and the tests run that script with
 * /bin/sh to see the installed file replaced and the new one started. Every path has spaces,
 * quotes and a dollar sign, so the script's quoting is tested too.
 */
#include "update/CLauncherUpdater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/Process.h"
#include "support/TempFolder.h"
#include "update/UpdateScript.h"
#include "update/UpdateSignature.h"

namespace {

namespace fs = std::filesystem;
using namespace launcher;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// A stand-in launcher: a shell script that records which version ran. The signature
// trailer after "exit" is never read by the shell.
std::string DummyLauncher(const std::string& version, const fs::path& marker) {
    // Writes the version word into the marker file, so a test can read back which launcher ran.
    return "#!/bin/sh\nprintf " + version + " > " + QuoteForShell(marker.string()) + "\nexit 0\n";
}

class CLauncherUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyA_ = *GenerateSigningKeyPem();
        keyB_ = *GenerateSigningKeyPem();
        // Spaces, quotes and a dollar sign in every path the script handles.
        appDir_ = root_.Path() / "app dir 'q' \"d\" $x";
        cacheDir_ = appDir_ / "cache 'c'";
        fs::create_directories(cacheDir_);
        exePath_ = appDir_ / "Launcher it's";
        marker_ = root_.Path() / "marker";
        // The installed executable starts out signed with keyA_, so downloads signed with keyA_
        // match it.
        InstallRunning(*SignImage(keyA_, DummyLauncher("old", marker_)));
    }

    void InstallRunning(const std::string& bytes) {
        WriteWholeFile(exePath_, bytes);
        fs::permissions(exePath_, fs::perms(0755));
    }

    CLauncherUpdater MakeUpdater(std::string server = "updates.example.com") {
        UpdaterEnvironment environment;
        environment.requestUrl = [this](int id, const std::string& url) {
            requests_.emplace_back(id, url);
        };
        environment.setUpdatePending = [this](bool pending) { pending_ = pending; };
        environment.postQuit = [this] { ++quits_; };
        // A fixed tick count makes the download name predictable: 98765 plus the last part of
        // exeUrl gives 98765Launcher.
        environment.tickCount = [] { return std::uint64_t{98765}; };
        environment.cacheDir = cacheDir_.string() + "/";
        environment.executablePath = exePath_.string();
        environment.localVersion = "1.01";
        environment.exeUrl = "/files/Launcher";
        // A pid of -1 leaves the wait loop out of the generated script.
        environment.waitPid = -1;
        return CLauncherUpdater(std::move(server), 8080, "/version.txt", environment);
    }

    void Answer(CLauncherUpdater& updater, int id, bool succeeded, const std::string& body) {
        updater.OnAnswer(id, succeeded, body.data(), static_cast<int>(body.size()));
    }

    fs::path DownloadPath() const { return cacheDir_ / "98765Launcher"; }
    fs::path ScriptPath() const { return cacheDir_ / kUpdateScriptName; }

    testsupport::TempFolder root_;
    fs::path appDir_, cacheDir_, exePath_, marker_;
    std::string keyA_, keyB_;
    std::vector<std::pair<int, std::string>> requests_;
    bool pending_ = false;
    int quits_ = 0;
};

TEST_F(CLauncherUpdaterTest, VersionCheckAndAnswers) {
    auto updater = MakeUpdater();
    updater.CheckVersion();
    // Trace: a failed answer, an equal version, 1.1 (minor 1, the same as 01) and an answer to the
    // wrong id 5 all request nothing. 1.02.7 has minor 2, which is above 1, so it requests the
    // executable as id 7.
    Answer(updater, 6, false, "<html>404</html>");
    Answer(updater, 6, true, "1.01");
    Answer(updater, 6, true, "1.1");
    Answer(updater, 5, true, "9.9");
    Answer(updater, 6, true, "1.02.7");
    const std::vector<std::pair<int, std::string>> expected = {
        {6, "http://updates.example.com:8080/version.txt"},
        {7, "http://updates.example.com:8080/files/Launcher"}};
    EXPECT_EQ(requests_, expected);

    // An empty server still sends request 6, with an empty address.
    auto unconfigured = MakeUpdater("");
    unconfigured.CheckVersion();
    EXPECT_EQ(requests_.back(), (std::pair<int, std::string>{6, ""}));
}

TEST_F(CLauncherUpdaterTest, SignedDownloadReplacesAndStartsTheLauncher) {
    auto updater = MakeUpdater();
    const std::string newLauncher = *SignImage(keyA_, DummyLauncher("new", marker_));
    // Accepting the download writes the file and the script, marks an update pending and asks to
    // quit once.
    Answer(updater, 7, true, newLauncher);
    ASSERT_TRUE(fs::exists(ScriptPath()));
    EXPECT_TRUE(pending_);
    EXPECT_EQ(quits_, 1);
    EXPECT_EQ(ReadWholeFile(DownloadPath()), newLauncher);
    EXPECT_TRUE((fs::status(DownloadPath()).permissions() & fs::perms::owner_exec) !=
                fs::perms::none);

    // What the application does on its way out: run the script with /bin/sh.
    const auto run = testsupport::RunProcess({"/bin/sh", ScriptPath().string()}, root_.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The script moves the download into the cache under the executable's name, then over the
    // installed file, and then starts it. Afterwards both cache entries are gone and mode 0755 is
    // kept.
    EXPECT_EQ(ReadWholeFile(exePath_), newLauncher);
    EXPECT_EQ(ReadWholeFile(marker_), "new");
    EXPECT_FALSE(fs::exists(DownloadPath()));
    EXPECT_FALSE(fs::exists(cacheDir_ / exePath_.filename()));
    EXPECT_EQ(fs::status(exePath_).permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(CLauncherUpdaterTest, ScriptWaitsForAnEndedProcessWithoutDelay) {
    // No process has this number (it is above the kernel's pid limit), as when the
    // launcher has already ended: the wait loop must fall through at once.
    UpdateScriptPaths paths{(cacheDir_ / "1L").string(), cacheDir_.string() + "/",
                            exePath_.filename().string(), exePath_.string()};
    WriteWholeFile(paths.downloadPath, DummyLauncher("new", marker_));
    // The script is built here directly, with no updater, so the wait can be tested on its own.
    WriteWholeFile(ScriptPath(), BuildUpdateShellScript(paths, 999999999));
    fs::permissions(paths.downloadPath, fs::perms(0755));
    const auto run = testsupport::RunProcess({"/bin/sh", ScriptPath().string()}, root_.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadWholeFile(marker_), "new");
}

TEST_F(CLauncherUpdaterTest, UntrustedDownloadsAreDeletedWithoutScript) {
    const std::string newLauncher = DummyLauncher("new", marker_);
    std::string tampered = *SignImage(keyA_, newLauncher);
    // Flipping one bit in the content leaves the trailer in place but breaks the signature.
    tampered[12] = static_cast<char>(tampered[12] ^ 0x20);
    struct Case {
        const char* what;
        std::string download;
        std::string running;
    };
    const std::string running = *SignImage(keyA_, DummyLauncher("old", marker_));
    // In the last case the download is correctly signed but the installed executable is unsigned,
    // and the download is still refused.
    const Case cases[] = {
        {"unsigned", newLauncher, running},
        {"signed by another key", *SignImage(keyB_, newLauncher), running},
        {"tampered", tampered, running},
        {"running launcher unsigned", *SignImage(keyA_, newLauncher),
         DummyLauncher("old", marker_)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reinstalls the running executable and builds a new updater. pending_ and
        // quits_ are never reset, so the checks also show that no earlier case changed them.
        InstallRunning(c.running);
        auto updater = MakeUpdater();
        Answer(updater, 7, true, c.download);
        // A refused download is removed from the cache and no script is written.
        EXPECT_FALSE(fs::exists(DownloadPath()));
        EXPECT_FALSE(fs::exists(ScriptPath()));
        EXPECT_FALSE(pending_);
        EXPECT_EQ(quits_, 0);
        EXPECT_EQ(ReadWholeFile(exePath_), c.running);
    }
}

TEST_F(CLauncherUpdaterTest, FailedOrEmptyExecutableAnswerChangesNothing) {
    auto updater = MakeUpdater();
    Answer(updater, 7, false, *SignImage(keyA_, DummyLauncher("new", marker_)));
    Answer(updater, 7, true, "");
    // A null body with a nonzero length is treated as no content.
    updater.OnAnswer(7, true, nullptr, 10);
    // None of the three answers leaves anything in the cache folder.
    EXPECT_TRUE(fs::is_empty(cacheDir_));
    EXPECT_FALSE(pending_);
}

TEST_F(CLauncherUpdaterTest, ScriptThatCannotBeWrittenLeavesNoPendingUpdate) {
    // A directory in the script file's place makes writing the script fail.
    fs::create_directories(ScriptPath());  // a folder in the script's place
    auto updater = MakeUpdater();
    const std::string newLauncher = *SignImage(keyA_, DummyLauncher("new", marker_));
    Answer(updater, 7, true, newLauncher);
    // If the script can't be written, nothing is marked pending and no quit is asked for, but the
    // verified download stays in place.
    EXPECT_FALSE(pending_);
    EXPECT_EQ(quits_, 0);
    EXPECT_EQ(ReadWholeFile(DownloadPath()), newLauncher);  // the download stays
}

}  // namespace
