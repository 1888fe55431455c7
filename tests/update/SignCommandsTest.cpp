/*
 * Runs the launcher-tool program, whose path the build supplies as LAUNCHER_TOOL_PATH, with its
 * keygen, sign and verify commands on files in a temporary folder. The tests check exit codes,
 * file modes and the signed result, using the library's own VerifySignedFile. The tool runs with a
 * separate scratch folder as its working directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"
#include "update/UpdateSignature.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RandomBytes;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

class SignCommandsTest : public ::testing::Test {
protected:
    testsupport::ProcessResult Tool(std::vector<std::string> args) {
        // The tool path goes first as the program name. args is taken by value, so the caller's
        // list is not changed.
        args.insert(args.begin(), LAUNCHER_TOOL_PATH);
        return testsupport::RunProcess(args, scratch_.Path());
    }
    testsupport::TempFolder folder_;
    testsupport::TempFolder scratch_;
};

TEST_F(SignCommandsTest, KeygenSignVerify) {
    const std::string key = folder_ / "key.pem";
    ASSERT_EQ(Tool({"keygen", "-o", key}).exitCode, 0);
    // The key file can be read and written by its owner only.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms(0600));
    const std::string pem = ReadWholeFile(key);
    // Never overwrite a key.
    EXPECT_NE(Tool({"keygen", "-o", key}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(key), pem);

    const std::string exe = folder_ / "Launcher";
    const std::string image = RandomBytes(20000, 1);
    WriteWholeFile(exe, image);
    fs::permissions(exe, fs::perms(0755));
    // Signing rewrites the file in place and keeps its mode 0755.
    ASSERT_EQ(Tool({"sign", "--key", key, exe}).exitCode, 0);
    EXPECT_EQ(fs::status(exe).permissions() & fs::perms::all, fs::perms(0755));
    const auto check = launcher::VerifySignedFile(exe);
    EXPECT_EQ(check.state, launcher::SignatureState::Valid);
    EXPECT_EQ(check.publicKey, *launcher::PublicKeyOfPem(pem));
    // UnsignedContent removes the trailer and gives back exactly the 20000 random bytes that were
    // written.
    EXPECT_EQ(launcher::UnsignedContent(ReadWholeFile(exe)), image);
    EXPECT_EQ(Tool({"verify", exe}).exitCode, 0);

    // A second launcher signed with the same key, then with another one.
    const std::string other = folder_ / "Launcher2";
    WriteWholeFile(other, RandomBytes(3000, 2));
    ASSERT_EQ(Tool({"sign", "--key", key, other}).exitCode, 0);
    // --same-as exits 0 only when both files are signed by the same key.
    EXPECT_EQ(Tool({"verify", other, "--same-as", exe}).exitCode, 0);
    const std::string key2 = folder_ / "key2.pem";
    ASSERT_EQ(Tool({"keygen", "-o", key2}).exitCode, 0);
    ASSERT_EQ(Tool({"sign", "--key", key2, other}).exitCode, 0);
    EXPECT_EQ(Tool({"verify", other}).exitCode, 0);
    // After re-signing with key2, the file still verifies on its own, but the key comparison exits
    // 1.
    EXPECT_EQ(Tool({"verify", other, "--same-as", exe}).exitCode, 1);
}

TEST_F(SignCommandsTest, UnsignedTamperedAndBadArgumentsFail) {
    const std::string key = folder_ / "key.pem";
    ASSERT_EQ(Tool({"keygen", "-o", key}).exitCode, 0);
    const std::string exe = folder_ / "Launcher";
    WriteWholeFile(exe, RandomBytes(5000, 3));
    // An unsigned file fails verify with exit code 1, and so does a file with one bit flipped
    // after signing.
    EXPECT_EQ(Tool({"verify", exe}).exitCode, 1);
    ASSERT_EQ(Tool({"sign", "--key", key, exe}).exitCode, 0);
    std::string bytes = ReadWholeFile(exe);
    bytes[10] = static_cast<char>(bytes[10] ^ 1);
    WriteWholeFile(exe, bytes);
    EXPECT_EQ(Tool({"verify", exe}).exitCode, 1);

    WriteWholeFile(folder_ / "notakey.pem", "hello");
    // Bad calls: missing arguments or paths, a key file that isn't a key, a folder in place of a
    // file, a folder that doesn't exist, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {"keygen"},
        {"keygen", "-o", folder_ / "missing/dir/k.pem"},
        {"sign", exe},
        {"sign", "--key", folder_ / "notakey.pem", exe},
        {"sign", "--key", folder_ / "missing.pem", exe},
        {"sign", "--key", key, folder_ / "missing"},
        {"sign", "--key", key, folder_.Path().string()},
        {"verify"},
        {"verify", folder_ / "missing"},
        {"verify", exe, "--same", exe},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + " " + (args.size() > 1 ? args[1] : ""));
        const auto result = Tool(args);
        EXPECT_NE(result.exitCode, 0);
        // Every failure message starts with the tool name and the command.
        EXPECT_NE(result.output.find("launcher-tool " + args.front() + ": "), std::string::npos)
            << result.output;
    }
    // None of the failed sign calls changed the damaged file.
    EXPECT_EQ(ReadWholeFile(exe), bytes);
}

}  // namespace
