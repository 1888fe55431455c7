/*
 * Tests the owning CWideString and CAnsiString wrappers and the UTF-8 and UTF-16 conversion
 * functions. The wrapper cases cover null and empty input, narrowing to multi-byte text and
 * assigning from a pointer into the string's own storage. The conversion cases cover round trips,
 * including a four-byte sequence that becomes a surrogate pair, and show that every malformed
 * sequence the replacing decoder turns into U+FFFD is one the strict decoder refuses.
 */
#include "orblib/string/CWideString.h"

#include <gtest/gtest.h>

#include <cstring>

#include "orblib/string/TextConversion.h"

using orblib::string::CAnsiString;
using orblib::string::CWideString;
using orblib::string::Utf16ToUtf8Replacing;
using orblib::string::Utf8ToUtf16Replacing;
using orblib::string::Utf8ToUtf16Strict;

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
    // Empty wide text still gets storage, but its narrow conversion comes back as null, the same
    // as for null text.
    CWideString empty(u"");
    ASSERT_NE(empty.Text(), nullptr);
    EXPECT_EQ(empty.ToAnsi().Text(), nullptr);
}

TEST(AnsiString, AssignCopiesAndNullFrees) {
    CAnsiString text("first");
    text.Assign("second");
    EXPECT_STREQ(text.Text(), "second");
    // The source points into the string's own storage, so the assignment must copy the bytes
    // before releasing the old buffer.
    text.Assign(text.Text() + 3);  // from inside its own storage
    EXPECT_STREQ(text.Text(), "ond");
    text.Assign(nullptr);
    EXPECT_EQ(text.Text(), nullptr);
    // Moving a string whose text is null yields null text.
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
        EXPECT_EQ(Utf8ToUtf16Replacing(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8Replacing(c.utf16), c.utf8);
    }
    // The literal is split so that 'b' is not read as a further hex digit of the \xFF escape.
    EXPECT_EQ(Utf8ToUtf16Replacing("a\xFF"
                                   "b"),
              u"a\uFFFDb");
    // An incomplete sequence at the end of the input becomes a single U+FFFD.
    EXPECT_EQ(Utf8ToUtf16Replacing("a\xE4\xB8"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16Replacing("\xC0\x80"), u"\uFFFD") << "overlong form";
    // A lone high surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, followed by the untouched
    // 'x'.
    EXPECT_EQ(Utf16ToUtf8Replacing(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

// The strict decoder accepts exactly what the replacing one decodes without U+FFFD.
TEST(TextConversion, StrictRefusesWhatReplacingReplaces) {
    const std::string valid = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const auto wide = Utf8ToUtf16Strict(valid);
    ASSERT_TRUE(wide);
    // The four-byte sequence decodes to the surrogate pair D83D DE00.
    EXPECT_EQ(*wide, (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));
    EXPECT_EQ(*wide, Utf8ToUtf16Replacing(valid));
    const char* malformed[] = {
        "\x80",              // continuation without a lead
        "\xE4\xB8",          // truncated
        "\xF5\x80\x80\x80",  // above U+10FFFF
        "\xE0\x80\x80",      // overlong
        "\xED\xA0\x80",      // encoded surrogate
    };
    for (const char* bad : malformed) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Utf8ToUtf16Strict(bad));
        EXPECT_NE(Utf8ToUtf16Replacing(bad).find(u'\uFFFD'), std::u16string::npos);
    }
}
