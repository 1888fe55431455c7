/*
 * Checks the exact text of the batch file and of the shell script that replace the launcher, and
 * checks that QuoteForShell keeps any text a single word for /bin/sh.
 */
#include "update/UpdateScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

using launcher::BuildUpdateBatchText;
using launcher::BuildUpdateShellScript;
using launcher::QuoteForShell;
using launcher::UpdateScriptPaths;

TEST(UpdateBatchText, FourLinesWithDoubledBackslashes) {
    UpdateScriptPaths paths;
    paths.downloadPath = "D:\\games\\42\\99Launcher.exe";
    paths.cacheDir = "D:\\games\\42\\";
    paths.executableName = "run.exe";
    paths.executablePath = "D:\\games\\run.exe";
    // Each backslash in the paths comes out doubled, every line ends in CRLF, and rename and move
    // are each followed by two spaces.
    EXPECT_EQ(BuildUpdateBatchText(paths),
              "@ping 127.0.0.1 -n 1 -w 1000 > nul \r\n"
              "rename  \"D:\\\\games\\\\42\\\\99Launcher.exe\" \"run.exe\"\r\n"
              "move  \"D:\\\\games\\\\42\\\\run.exe\" \"D:\\\\games\\\\run.exe\"\r\n"
              "\"D:\\\\games\\\\run.exe\"\r\n");
}

TEST(QuoteForShell, EveryTextComesThroughAsOneWord) {
    testsupport::TempFolder folder;
    for (const std::string text :
         {"plain", "with space", "it's", "'", "''", "\"q\" $HOME `id` \\n;*", "a\nb", ""}) {
        SCOPED_TRACE(text);
        const auto run = testsupport::RunProcess(
            {"/bin/sh", "-c", "printf %s " + QuoteForShell(text)}, folder.Path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, text);
    }
}

TEST(UpdateShellScript, WaitsOnlyForAPositivePid) {
    UpdateScriptPaths paths{"/c/1L", "/c/", "L", "/a/L"};
    EXPECT_NE(BuildUpdateShellScript(paths, 4321).find("kill -0 4321"), std::string::npos);
    // With a pid of -1 there is no wait, so the script is just two moves and an exec, with every
    // path in single quotes.
    EXPECT_EQ(BuildUpdateShellScript(paths, -1).find("kill"), std::string::npos);
    EXPECT_EQ(BuildUpdateShellScript(paths, -1),
              "#!/bin/sh\n# Replaces the launcher with the downloaded update and starts it.\n"
              "mv -f -- '/c/1L' '/c/L'\n"
              "mv -f -- '/c/L' '/a/L'\n"
              "exec '/a/L'\n");
}

}  // namespace
