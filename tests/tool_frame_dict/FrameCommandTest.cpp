/*
 * Runs launcher-tool frame as a separate process to encrypt and decrypt a movie. The result is
 * checked against DecryptGameFrame, the routine the game window applies to the downloaded file.
 * The key comes either from --key or, through --key-file, from a file. Every malformed command
 * must fail with a message prefixed by the command name and leave no output file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cacheformat/ResourceTransforms.h"
#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

using testsupport::RandomBytes;
using testsupport::ReadWholeFile;
using testsupport::RunProcess;
using testsupport::WriteWholeFile;

class FrameCommandTest : public ::testing::Test {
protected:
    testsupport::ProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), {LAUNCHER_TOOL_PATH, "frame"});
        return RunProcess(args, scratch_.Path());
    }
    testsupport::TempFolder folder_;
    testsupport::TempFolder scratch_;
};

TEST_F(FrameCommandTest, EncryptThenDecryptGivesTheMovieBack) {
    struct Case {
        std::size_t size;
        std::string key;
    };
    // Keys of 16, 24 and 32 bytes are paired with an empty movie, a short one and a large
    // odd-sized one.
    const Case cases[] = {{0, "PlumTreeOrchard7"},
                          {10, "twenty-four-byte-key-txt"},
                          {100003, "a thirty-two byte long key text!"}};
    for (const auto& [size, key] : cases) {
        SCOPED_TRACE(std::to_string(size) + " " + key);
        const std::string movie = RandomBytes(size, static_cast<unsigned>(size));
        WriteWholeFile(folder_ / "movie.swf", movie);
        ASSERT_EQ(Tool({"encrypt", "--key", key, folder_ / "movie.swf", folder_ / "GameFrame.dat"})
                      .exitCode,
                  0);
        const std::string frame = ReadWholeFile(folder_ / "GameFrame.dat");
        // Encryption adds no padding or header, so the frame file is exactly as long as the movie.
        ASSERT_EQ(frame.size(), movie.size());
        // The output must differ from the input only from 16 bytes up; shorter movies may come out
        // unchanged.
        if (size >= 16) {
            EXPECT_NE(frame, movie);
        }
        // What the game window does with the downloaded file.
        std::string decrypted(frame.size(), '\0');
        // DecryptGameFrame returns the number of bytes it wrote, which must equal the movie's
        // size.
        ASSERT_EQ(DecryptGameFrame(frame.data(), static_cast<int>(frame.size()), key.c_str(),
                                   decrypted.data()),
                  static_cast<int>(size));
        EXPECT_TRUE(decrypted == movie);
        ASSERT_EQ(Tool({"decrypt", "--key", key, folder_ / "GameFrame.dat", folder_ / "back.swf"})
                      .exitCode,
                  0);
        EXPECT_TRUE(ReadWholeFile(folder_ / "back.swf") == movie);
    }
}

TEST_F(FrameCommandTest, KeyFromAFileWithAFinalLineBreak) {
    const std::string movie = RandomBytes(4096, 1);
    WriteWholeFile(folder_ / "movie.swf", movie);
    // The trailing line break in the key file is dropped, so both commands produce identical frame
    // files.
    WriteWholeFile(folder_ / "key.txt", "PlumTreeOrchard7\n");
    ASSERT_EQ(Tool({"encrypt", "--key-file", folder_ / "key.txt", folder_ / "movie.swf",
                    folder_ / "a.dat"})
                  .exitCode,
              0);
    ASSERT_EQ(
        Tool({"encrypt", "--key", "PlumTreeOrchard7", folder_ / "movie.swf", folder_ / "b.dat"})
            .exitCode,
        0);
    EXPECT_EQ(ReadWholeFile(folder_ / "a.dat"), ReadWholeFile(folder_ / "b.dat"));
}

TEST_F(FrameCommandTest, BadArgumentsFailWithoutOutput) {
    WriteWholeFile(folder_ / "movie.swf", RandomBytes(100, 2));
    const std::string in = folder_ / "movie.swf";
    const std::string out = folder_ / "out.dat";
    // The cases cover a missing subcommand or output, an unknown subcommand, and no key. They also
    // cover keys of 5 and 17 bytes, a key option given without a value or given twice, a missing
    // key file, an unknown option, a missing input, and an output inside a folder that does not
    // exist.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"encrypt", "--key", "PlumTreeOrchard7", in},
        {"scramble", "--key", "PlumTreeOrchard7", in, out},
        {"encrypt", in, out},
        {"encrypt", "--key", "short", in, out},
        {"encrypt", "--key", "PlumTreeOrchard77", in, out},
        {"encrypt", "--key"},
        {"encrypt", "--key", "PlumTreeOrchard7", "--key", "PlumTreeOrchard7", in, out},
        {"encrypt", "--key-file", folder_ / "missing.txt", in, out},
        {"encrypt", "--verbose", "--key", "PlumTreeOrchard7", in, out},
        {"encrypt", "--key", "PlumTreeOrchard7", folder_ / "missing.swf", out},
        {"decrypt", "--key", "PlumTreeOrchard7", in, folder_ / "no/such/folder/out.dat"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& arg : args) joined += arg + " ";
        SCOPED_TRACE(joined);
        const auto result = Tool(args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find("launcher-tool frame: "), std::string::npos) << result.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        ++entries;
    // Only movie.swf may remain, so no failed run left a file anywhere in the folder.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
