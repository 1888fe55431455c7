/*
 * Table-driven checks of two path guards: IsConfinedResourceName, which decides whether a resource
 * name may be used below the cache folder, and IsInsideFolder, which decides whether a path lies
 * within a folder. Each case lists the input and the expected yes or no.
 */
#include "fileserver/ResourceName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using launcher::IsConfinedResourceName;
using launcher::IsInsideFolder;

struct NameCase {
    std::string name;
    bool allowed;
};

// PrintToString escapes the name, so cases with a NUL or raw bytes print readably in failure
// messages.
void PrintTo(const NameCase& c, std::ostream* os) { *os << testing::PrintToString(c.name); }

class ConfinedName : public testing::TestWithParam<NameCase> {};

TEST_P(ConfinedName, Decides) {
    EXPECT_EQ(IsConfinedResourceName(GetParam().name), GetParam().allowed) << GetParam().name;
}

// Only a whole '..' component is refused, so "a..b/c" and "./a.png" pass; an empty name, a
// leading, doubled or trailing '/', a backslash, an embedded NUL and the listed byte sequences are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfinedName,
    testing::Values(NameCase{"a.swf", true}, NameCase{"res/ui/main.swf", true},
                    NameCase{"./a.png", true}, NameCase{"a..b/c", true},
                    NameCase{"\xE5\x9B\xBE/\xE7\x89\x87.png", true}, NameCase{"", false},
                    NameCase{"/etc/passwd", false}, NameCase{"../x", false},
                    NameCase{"a/../../x", false}, NameCase{"a/..", false}, NameCase{"a//b", false},
                    NameCase{"a/", false}, NameCase{"a\\b", false}, NameCase{"..\\x", false},
                    NameCase{std::string("a\0b", 3), false}, NameCase{"bad\xC3", false},
                    NameCase{"bad\xC0\xAF", false}, NameCase{"\xED\xA0\x80", false}));

struct FolderCase {
    const char* path;
    const char* folder;
    bool inside;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.path << " in " << c.folder; }

class InsideFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(InsideFolder, Decides) {
    const auto& c = GetParam();
    EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// The folder matches with or without its trailing slash, '..' steps are resolved before comparing,
// a shared prefix such as /cachex is not enough, and a relative or empty path or an empty folder
// is never inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsideFolder,
    testing::Values(FolderCase{"/cache/", "/cache/", true}, FolderCase{"/cache", "/cache/", true},
                    FolderCase{"/cache/game/", "/cache/", true},
                    FolderCase{"/cache/a/../b", "/cache", true},
                    FolderCase{"/cache/../etc", "/cache/", false},
                    FolderCase{"/cachex/", "/cache/", false}, FolderCase{"/", "/cache/", false},
                    FolderCase{"cache/", "/cache/", false}, FolderCase{"/cache/", "", false},
                    FolderCase{"", "/cache/", false}));

}  // namespace
