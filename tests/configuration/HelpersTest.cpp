// The shared text, path and picture helpers.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "PackageFixtures.h"
#include "configuration/CropBitmap.h"
#include "configuration/PathUtils.h"
#include "configuration/TextConvert.h"

namespace {

// Turns a Qt string into the UTF-16 string the path helpers take, so test paths built with
// QTemporaryDir can be passed straight to them.
std::u16string Wide(const QString& text) { return text.toStdU16String(); }

// Each input is converted twice, once with the flag true and once with it false, and both results
// must be the same UTF-16 text; a null pointer gives an empty string.
TEST(ConvertToWideTest, DecodesUtf8) {
    struct Case {
        const char* input;
        std::u16string expected;
    };
    // The cases cover empty input, ASCII, multi-byte sequences, a four-byte sequence that needs a
    // surrogate pair, and a stray 0xFF byte that must become U+FFFD rather than be dropped.
    const Case cases[] = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"\xE5\x90\xAF\xE5\x8A\xA8\xE5\xA4\xB1\xE8\xB4\xA5", u"启动失败"},
        {"\xF0\x9F\x8E\xAE pad", u"\U0001F3AE pad"},
        {"bad \xFF byte", u"bad \uFFFD byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(ConvertToWide(c.input, true)), c.expected) << c.input;
        EXPECT_EQ(std::u16string(ConvertToWide(c.input, false)), c.expected) << c.input;
    }
    EXPECT_EQ(std::u16string(ConvertToWide(nullptr)), u"");
}

// ConvertToWide returns a pointer into one shared buffer. A 1000-character text grows it, and a
// 5-character text converted afterwards reuses the same storage, so the second call overwrites the
// first result.
TEST(ConvertToWideTest, BufferOnlyGrowsAndIsReleased) {
    const std::string longText(1000, 'x');
    const char16_t* first = ConvertToWide(longText.c_str());
    const char16_t* second = ConvertToWide("short");
    EXPECT_EQ(first, second);  // no reallocation for a shorter text
    EXPECT_EQ(std::u16string(second), u"short");
    // After the buffer is released, the next call must get new storage and still convert
    // correctly.
    ReleaseConvertBuffer();
    EXPECT_EQ(std::u16string(ConvertToWide("again")), u"again");
}

// Each test gets a fresh temporary directory, which is removed along with the fixture.
class PathUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Root() const { return dir_.path(); }
    QTemporaryDir dir_;
};

TEST_F(PathUtilsTest, MakeDirectoryPath) {
    QFile file(Root() + "/afile");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(Root()).mkpath("exists/already"));

    struct Case {
        const char* name;
        QString path;
        bool ok;
        QString mustExist;  // relative to the root; empty: nothing to check
    };
    // Both slash kinds act as separators, and runs of them or a trailing one create no empty
    // component. A regular file anywhere on the path, including at its end, makes the call fail.
    const std::vector<Case> cases = {
        {"nested", Root() + "/a/b/c", true, "a/b/c"},
        {"backslashes", Root() + "\\d\\e\\f", true, "d/e/f"},
        {"repeated and trailing separators", Root() + "//g\\\\h//", true, "g/h"},
        {"spid with a slash", Root() + "/kdvn/rox/", true, "kdvn/rox"},
        {"already there", Root() + "/exists/already", true, "exists/already"},
        {"file in the way", Root() + "/afile/sub", false, ""},
        {"file at the end", Root() + "/afile", false, ""},
        {"drive component neither examined nor created", Root() + "/Z:/sub", false, ""},
        {"too long", Root() + "/" + QString(4096, 'L'), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeDirectoryPath(Wide(c.path)), c.ok);
        if (!c.mustExist.isEmpty()) {
            EXPECT_TRUE(QFileInfo(Root() + "/" + c.mustExist).isDir());
        }
    }
    // Failed cases must leave nothing behind: no "Z:" directory is created, and not even a
    // 255-character prefix of the overlong name.
    EXPECT_FALSE(QFileInfo::exists(Root() + "/Z:"));
    EXPECT_FALSE(QFileInfo::exists(Root() + "/" + QString(255, 'L')));
}

TEST_F(PathUtilsTest, FileExists) {
    QFile file(Root() + "/present.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // FileExists is true for a directory as well as for a file, and false for a missing path or an
    // empty one.
    EXPECT_TRUE(FileExists(Wide(Root() + "/present.txt")));
    EXPECT_TRUE(FileExists(Wide(Root())));
    EXPECT_FALSE(FileExists(Wide(Root() + "/absent.txt")));
    EXPECT_FALSE(FileExists(u""));
}

// ParentDirectory returns the length of the text before the last separator, whatever the buffer
// size, and copies at most size - 1 of those characters plus a terminator. For
// "/opt/game/Launcher" the last slash is at index 9, so it returns 9, and with size 5 it copies
// only "/opt". No separator, or only one at index 0, gives 0.
TEST(ParentDirectoryTest, CountsAndCopies) {
    struct Case {
        std::u16string path;
        size_t size;
        size_t count;
        std::u16string copied;
    };
    const Case cases[] = {
        {u"/opt/game/Launcher", 64, 9, u"/opt/game"},
        {u"C:\\Games\\Launcher.exe", 64, 8, u"C:\\Games"},
        {u"a/b\\c", 64, 3, u"a/b"},
        {u"Launcher", 64, 0, u""},
        {u"/Launcher", 64, 0, u""},
        {u"", 64, 0, u""},
        {u"/opt/game/Launcher", 5, 9, u"/opt"},  // cut to size - 1
        {u"/opt/game/Launcher", 1, 9, u""},
    };
    for (const auto& c : cases) {
        // The buffer is pre-filled with '#', so a missing terminator would show up as extra
        // characters in the compared string.
        std::vector<char16_t> buffer(c.size, u'#');
        EXPECT_EQ(ParentDirectory(c.path, buffer.data(), c.size), c.count);
        EXPECT_EQ(std::u16string(buffer.data()), c.copied);
    }
    // With size 0 nothing is written, not even a terminator, yet the count 1 for "a/b" is still
    // returned.
    char16_t untouched = u'#';
    EXPECT_EQ(ParentDirectory(u"a/b", &untouched, 0), 1u);
    EXPECT_EQ(untouched, u'#');
}

// Each pixel encodes its own coordinates, so any offset error in the copy shows up as a mismatch.
TEST(CropBitmapTest, CopiesTheRectangle) {
    QImage sheet(6, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) sheet.setPixel(x, y, qRgba(x * 10, y * 10, 7, 50 + x + y));
    }
    const QImage piece = CropBitmap(sheet, 2, 1, 3, 2);
    ASSERT_EQ(piece.size(), QSize(3, 2));
    EXPECT_EQ(piece.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(piece.pixel(x, y), sheet.pixel(x + 2, y + 1));
    }

    // A 4x4 crop at (4, 3) reaches past the 6x5 sheet. Crop pixel (1, 1) maps to the sheet's
    // corner (5, 4), and the part outside the sheet is fully transparent.
    const QImage overhang = CropBitmap(sheet, 4, 3, 4, 4);
    ASSERT_EQ(overhang.size(), QSize(4, 4));
    EXPECT_EQ(overhang.pixel(1, 1), sheet.pixel(5, 4));
    EXPECT_EQ(qAlpha(overhang.pixel(3, 3)), 0);

    // A zero width yields a null image.
    EXPECT_TRUE(CropBitmap(sheet, 0, 0, 0, 4).isNull());
}

}  // namespace
