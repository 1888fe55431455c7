// The archive behind the executable: where it starts, how it opens, what reading it
// gives, and the start-up messages of each failure.
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "PackageFixtures.h"
#include "configuration/LauncherConfig.h"
#include "configuration/PackageLocator.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using namespace testing_support;
using testsupport::ScriptedMessageBoxes;

// Views the string's bytes as the unsigned byte span that FindPackageStart takes, without copying
// them.
std::span<const uint8_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Every executable a test writes gets a new numbered name in the fixture's temporary directory, so
// several can exist side by side within one test.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    // An empty archive fails the current test but is still returned, so a later OpenPackage on it
    // fails as well.
    std::string Zip(const std::vector<TestZipEntry>& entries) {
        std::string zip = MakeZipWithPython(entries, dir_.path().toStdString());
        EXPECT_FALSE(zip.empty()) << "python3 zipfile failed";
        return zip;
    }

    // Writes image + appended bytes as an executable and returns its path.
    std::string Executable(const std::string& image, const std::string& appended) {
        // The incrementing counter yields Launcher1, Launcher2 and so on.
        const std::string path = Path("Launcher" + std::to_string(++count_));
        WriteWholeFile(path, image + appended);
        return path;
    }

    // Covers a BOM-prefixed ini, stored bytes containing a NUL, a 5003-byte deflated text, an
    // empty stored entry, a non-picture and a 5x4 PNG.
    std::vector<TestZipEntry> StandardEntries() const {
        return {{"config/cg.txt", "\xEF\xBB\xBF[global]\nlinkCount=1\n", true},
                {"config/stored.bin", std::string("raw\0bytes", 9), false},
                {"config/deflated.txt", std::string(5000, 'z') + "end", true},
                {"config/empty.png", "", false},
                {"config/bad.png", "not a picture", true},
                {"config/main1.png", MakePng(5, 4), false}};
    }

    QTemporaryDir dir_;
    int count_ = 0;
};

struct LocatorCase {
    const char* name;
    std::string image;
};

// FindPackageStart must return exactly the image length both with nothing appended and with bytes
// appended, so the result cannot come from the file size.
TEST_F(PackageTest, ArchiveStartsRightBehindTheImage) {
    const std::string elf = RealElfImage();
    ASSERT_GT(elf.size(), 64u);
    const std::vector<LocatorCase> cases = {
        {"elf", elf},
        {"own test binary", ReadWholeFile("/proc/self/exe")},
        {"pe one section", MakePeImage(1, 0x400, 0x300)},
        {"pe three sections", MakePeImage(3, 0x800, 0x200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(launcher::FindPackageStart(Span(c.image)), c.image.size());
        const std::string packaged = c.image + "PK whatever follows";
        EXPECT_EQ(launcher::FindPackageStart(Span(packaged)), c.image.size());
    }
}

// MakePeImage(3, 0x400, 0x100) puts the last header's data at 0x400..0x500 while the second
// section reaches 0x800. The start is therefore 0x400 + 0x100 = 0x500, although the image is 0x800
// bytes long.
TEST_F(PackageTest, PeArchiveStartComesFromTheLastSectionHeaderOnly) {
    // The last header's raw data lies before other data (as a certificate table
    // would): everything behind that raw data counts as the archive.
    std::string image = MakePeImage(3, 0x400, 0x100);
    EXPECT_EQ(launcher::FindPackageStart(Span(image)), 0x500u);
}

// A start at or past the end means nothing is appended; the test accepts any such value, not one
// specific value.
TEST_F(PackageTest, UnreadableHeadersMeanNothingAppended) {
    const std::vector<LocatorCase> cases = {
        {"empty", ""},
        {"tiny", "MZ"},
        {"nt headers beyond the file",
         [] {
             // The bytes at 0x3C..0x3F read 0x7F00007F little-endian, far beyond this 64-byte
             // file.
             std::string image(0x40, '\0');
             image[0x3C] = '\x7F';
             image[0x3F] = '\x7F';
             return image;
         }()},
        {"no sections", MakePeImage(0, 0, 0)},
        {"truncated elf", RealElfImage().substr(0, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(launcher::FindPackageStart(Span(c.image)), c.image.size());
    }
}

TEST_F(PackageTest, ReadsStoredDeflatedAndEmptyEntriesOfAnIndependentWriter) {
    // Every entry is read back from both an ELF host and a PE host and compared with the content
    // Python wrote.
    const auto entries = StandardEntries();
    for (const std::string& image : {RealElfImage(), MakePeImage(2, 0x600, 0x200)}) {
        LauncherConfig config;
        ASSERT_TRUE(config.OpenPackage(Executable(image, Zip(entries))));
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.name);
            // The vector starts non-empty, so the read must replace the existing content, not
            // append to it.
            std::vector<uint8_t> content{1, 2, 3};
            ASSERT_TRUE(config.ReadPackageEntry(entry.name.c_str(), content));
            EXPECT_EQ(std::string(content.begin(), content.end()), entry.content);
        }
    }
}

TEST_F(PackageTest, EntryNamesMatchExactly) {
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(Executable(RealElfImage(), Zip(StandardEntries()))));
    std::vector<uint8_t> content;
    // Lookups are case-sensitive and accept no shortened path, no trailing space and no backslash
    // separator; a 300-character name matches nothing.
    for (const std::string& name :
         std::vector<std::string>{"config/Cg.txt", "CONFIG/cg.txt", "cg.txt", "config/cg.txt ",
                                  "config\\cg.txt", "config/missing.png", std::string(300, 'n')}) {
        EXPECT_FALSE(config.ReadPackageEntry(name.c_str(), content)) << name;
    }
}

TEST_F(PackageTest, TrailerBehindTheArchiveStillOpens) {
    // A signature trailer is appended after packing; the archive's end record is
    // found by searching backwards, so the trailer must not hide it.
    const std::string trailer = "LSIG" + std::string(92, '\xA5');
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(Executable(RealElfImage(), Zip(StandardEntries()) + trailer)));
    std::vector<uint8_t> content;
    ASSERT_TRUE(config.ReadPackageEntry("config/deflated.txt", content));
    // 5000 'z' plus "end" makes 5003 bytes, so the deflated entry decompressed fully despite the
    // trailer.
    EXPECT_EQ(content.size(), 5003u);
}

// The last section's data ends at 0x500 but the image runs on to 0x800, so 0x300 bytes of other
// section data lie between the located start and the archive.
TEST_F(PackageTest, GarbageInFrontOfTheArchiveIsSkipped) {
    LauncherConfig config;
    const std::string zip = Zip(StandardEntries());
    ASSERT_TRUE(config.OpenPackage(Executable(MakePeImage(3, 0x400, 0x100), zip)));
    std::vector<uint8_t> content;
    EXPECT_TRUE(config.ReadPackageEntry("config/cg.txt", content));
}

TEST_F(PackageTest, OpenFailuresShowTheirStartUpMessages) {
    struct Case {
        const char* name;
        std::string path;
        const char* message;  // nullptr: fails without a message
    };
    // A file with nothing appended, with garbage, with a truncated archive, or with no bytes at
    // all each shows its own box; a missing path or a directory fails without one.
    const std::vector<Case> cases = {
        {"nothing appended to elf", Executable(RealElfImage(), ""),
         "没有附加配置文件,请打包配置文件"},
        {"nothing appended to pe", Executable(MakePeImage(2, 0x600, 0x200), ""),
         "没有附加配置文件,请打包配置文件"},
        {"garbage appended", Executable(RealElfImage(), std::string(3000, 'g')), "OpenZip失败"},
        {"truncated archive", Executable(RealElfImage(), Zip(StandardEntries()).substr(0, 200)),
         "OpenZip失败"},
        {"empty file", Executable("", ""), "CreateMapFile fail"},
        {"missing file", Path("does-not-exist"), nullptr},
        {"folder", dir_.path().toStdString(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is created per case, so each case's boxes are counted on their own.
        ScriptedMessageBoxes recorder;
        LauncherConfig config;
        EXPECT_FALSE(config.OpenPackage(c.path));
        // After a failed open, no package counts as open, and any entry read fails.
        EXPECT_FALSE(config.IsPackageOpen());
        if (c.message == nullptr) {
            EXPECT_TRUE(recorder.Boxes().empty());
            continue;
        }
        ASSERT_EQ(recorder.Boxes().size(), 1u);
        EXPECT_EQ(recorder.Boxes()[0].text, c.message);
        EXPECT_EQ(recorder.Boxes()[0].caption, "启动失败");
        std::vector<uint8_t> content;
        EXPECT_FALSE(config.ReadPackageEntry("config/cg.txt", content));
    }
}

TEST_F(PackageTest, ConfigurationLoadsFromThePackage) {
    ScriptedMessageBoxes recorder;
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(Executable(
        RealElfImage(),
        Zip({{"config/cg.txt",
              "\xEF\xBB\xBF[global]\nlinkCount=1\naesKey=0123456789abcdef\ntitle=Demo\n"}}))));
    // The ini text is loaded from the package first, and LoadConfig then takes title from it; the
    // BOM in front of [global] must not hide the section.
    ASSERT_TRUE(config.LoadIniFromPackage("config/cg.txt"));
    ASSERT_TRUE(config.LoadConfig());
    EXPECT_STREQ(config.title, "Demo");
    // Names are case-sensitive here too, and this failure shows exactly one box.
    EXPECT_FALSE(config.LoadIniFromPackage("config/CG.txt"));
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].text, "读取ini文件失败");
    EXPECT_EQ(recorder.Boxes()[0].caption, "启动失败");
}

// main1.png is 5x4 with pixel (x, y) = qRgba(x * 40, y * 40, 200, 100 + x). Pixel (3, 2) must come
// back as (120, 80, 200, 103), with its colour channels not scaled by alpha.
TEST_F(PackageTest, PicturesDecodeWithUnpremultipliedAlpha) {
    ScriptedMessageBoxes recorder;
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(Executable(RealElfImage(), Zip(StandardEntries()))));

    QImage image;
    ASSERT_TRUE(config.LoadPackageImage("config/main1.png", image));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(5, 4));
    EXPECT_EQ(image.pixel(3, 2), qRgba(120, 80, 200, 103));

    QImage background;
    ASSERT_TRUE(config.LoadPackageGdiImage("config/main1.png", background));
    // The background loader gives the same unpremultiplied values: pixel (4, 3) is (160, 120, 200,
    // 104).
    EXPECT_EQ(background.pixel(4, 3), qRgba(160, 120, 200, 104));
    EXPECT_TRUE(recorder.Boxes().empty());
}

TEST_F(PackageTest, PictureFailures) {
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(Executable(RealElfImage(), Zip(StandardEntries()))));
    struct Case {
        const char* entry;
        bool gdi;
        bool loads;
        bool message;  // "读取图片失败"
    };
    // A missing entry fails with a box from either loader. An empty or non-picture entry fails
    // silently in the bitmap loader, and the background loader reports success on both.
    const Case cases[] = {
        {"config/missing.png", false, false, true},
        {"config/missing.png", true, false, true},
        {"config/empty.png", false, false, false},
        {"config/bad.png", false, false, false},
        // The background loader succeeds on bytes that are no picture: it draws nothing.
        {"config/bad.png", true, true, false},
        {"config/empty.png", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.gdi ? " gdi" : " bitmap"));
        ScriptedMessageBoxes recorder;
        // The image starts as a 2x2 picture, so a background load that succeeds on bad bytes can
        // be seen to leave it null.
        QImage image(2, 2, QImage::Format_ARGB32);
        const bool loaded = c.gdi ? config.LoadPackageGdiImage(c.entry, image)
                                  : config.LoadPackageImage(c.entry, image);
        EXPECT_EQ(loaded, c.loads);
        if (c.gdi && c.loads) {
            EXPECT_TRUE(image.isNull());
        }
        if (c.message) {
            ASSERT_EQ(recorder.Boxes().size(), 1u);
            EXPECT_EQ(recorder.Boxes()[0].text, "读取图片失败");
            EXPECT_EQ(recorder.Boxes()[0].caption, "启动失败");
        } else {
            EXPECT_TRUE(recorder.Boxes().empty());
        }
    }
}

}  // namespace
