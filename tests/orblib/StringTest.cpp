#include "orblib/string/CWideString.h"
#include "orblib/string/TextConversion.h"

#include <gtest/gtest.h>

#include <cstring>

using orblib::string::CAnsiString;
using orblib::string::CWideString;
using orblib::string::Utf16ToUtf8;
using orblib::string::Utf8ToUtf16;

TEST(WideString, CopiesTextAndConvertsToNarrow) {
    CWideString text(u"资源 abc");
    ASSERT_NE(text.Text(), nullptr);
    EXPECT_EQ(std::u16string(text.Text()), u"资源 abc");
    CAnsiString narrow = text.ToAnsi();
    ASSERT_NE(narrow.Text(), nullptr);
    // Longer than twice the character count: CJK text needs three bytes each here.
    EXPECT_STREQ(narrow.Text(), "资源 abc");
}

TEST(WideString, NullAndEmptyTexts) {
    CWideString none(nullptr);
    EXPECT_EQ(none.Text(), nullptr);
    EXPECT_EQ(none.ToAnsi().Text(), nullptr);
    CWideString empty(u"");
    ASSERT_NE(empty.Text(), nullptr);
    EXPECT_EQ(empty.ToAnsi().Text(), nullptr);
}

TEST(AnsiString, AssignCopiesAndNullFrees) {
    CAnsiString text("first");
    text.Assign("second");
    EXPECT_STREQ(text.Text(), "second");
    text.Assign(text.Text() + 3);  // from inside its own storage
    EXPECT_STREQ(text.Text(), "ond");
    text.Assign(nullptr);
    EXPECT_EQ(text.Text(), nullptr);
    CAnsiString moved(std::move(text));
    EXPECT_EQ(moved.Text(), nullptr);
}

TEST(TextConversion, RoundTripsAndReplacesBrokenSequences) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"ü€中", u"ü€中"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD") << "overlong form";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}
