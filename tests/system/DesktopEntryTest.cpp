// Desktop entry quoting both ways, and reading entries other programs wrote.
#include <gtest/gtest.h>

#include "system/DesktopEntry.h"

namespace launcher {
namespace {

// Each awkward path is written into an entry's Exec line and read back twice. Parsing the Exec
// value must give the path plus its one argument, and ExecProgram must give the path alone. So
// quotes, dollar signs, backticks, backslashes, percent signs, tabs, line breaks and a leading
// blank must all survive both levels of escaping.
TEST(DesktopEntry, ProgramPathsSurviveQuotingAndEscaping) {
    const char* paths[] = {
        "/opt/game/Launcher",
        "/home/a b/My Game/Launcher",
        "/home/x/say \"hi\"/Launcher",
        "/home/x/$HOME and `cmd`/Launcher",
        "/home/x/back\\slash\\\\/Launcher",
        "/home/x/100%/%f %u/Launcher",
        "/home/x/tab\there/Launcher",
        "/home/x/new\nline/Launcher",
        "/home/x/游戏/Launcher",
        " /leading blank",
    };
    for (const char* path : paths) {
        const std::string text = ApplicationEntryText("Game", path, {"/autorun"});
        const auto exec = DesktopEntryValue(text, "Exec");
        ASSERT_TRUE(exec) << path;
        const auto arguments = ParseExecValue(*exec);
        ASSERT_TRUE(arguments) << path;
        EXPECT_EQ(*arguments, (std::vector<std::string>{path, "/autorun"})) << *exec;
        EXPECT_EQ(ExecProgram(text), path);
    }
}

TEST(DesktopEntry, ExecLinesAsOtherProgramsWriteThem) {
    struct Case {
        const char* stored;
        std::optional<std::vector<std::string>> arguments;
    };
    using Args = std::vector<std::string>;
    // Field codes such as %U and %f are dropped, and %% becomes a single %. A run of blanks
    // separates only once, and a quoted empty text stays an empty argument. An unclosed quote
    // fails the whole line, while an empty line gives no arguments.
    const Case cases[] = {
        {"/usr/bin/foo %U", Args{"/usr/bin/foo"}},
        {"foo --x=1   bar", Args{"foo", "--x=1", "bar"}},
        {R"("/a b/c" "" x)", Args{"/a b/c", "", "x"}},
        {R"("/a \\"q\\" \\$v \\\\ \\`t\\`")", Args{R"(/a "q" $v \ `t`)"}},
        // \s is a blank once the string is unescaped, and an unquoted blank separates.
        {R"(/path\swith\sblank)", Args{"/path", "with", "blank"}},
        {"\"100%% sure\" %f", Args{"100% sure"}},
        {"\"never closed", std::nullopt},
        {"", Args{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseExecValue(c.stored), c.arguments) << c.stored;
}

TEST(DesktopEntry, ValuesComeFromTheDesktopEntryGroupOnly) {
    // Only the unlocalised Exec key of the [Desktop Entry] group counts, so Exec in other groups
    // and Exec[de] are ignored. Blanks around the key and the equals sign are trimmed, and the
    // trailing carriage return is dropped.
    const std::string text =
        "# comment\n[Other]\nExec=/wrong\n[Desktop Entry]\nName=x\nExec[de]=/localised\n"
        "  Exec = \"/right one\" %u\r\n[Desktop Action new]\nExec=/action\n";
    EXPECT_EQ(DesktopEntryValue(text, "Exec"), "\"/right one\" %u");
    EXPECT_EQ(ExecProgram(text), "/right one");
    EXPECT_EQ(ExecProgram("[Desktop Entry]\nName=no exec\n"), std::nullopt);
    // An Exec line holding only a field code names no program.
    EXPECT_EQ(ExecProgram("[Desktop Entry]\nExec=%f\n"), std::nullopt);
}

TEST(DesktopEntry, PlainArgumentsStayUnquoted) {
    EXPECT_EQ(ExecArgument("/autorun"), "/autorun");
    EXPECT_EQ(ExecArgument("a b"), "\"a b\"");
    EXPECT_EQ(ExecArgument(""), "\"\"");
    // Only the leading blank becomes \s; the backslash is doubled and the line break becomes \n.
    EXPECT_EQ(EscapeStringValue(" a\\b\n"), "\\sa\\\\b\\n");
}

}  // namespace
}  // namespace launcher
