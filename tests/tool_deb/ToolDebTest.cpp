// launcher-tool deb: the package's texts as plain functions, and the command run as an
// operator runs it, checked with dpkg-deb.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "DebPackage.h"
#include "configuration/PackageFixtures.h"

namespace {

using namespace debpackage;
using namespace testing_support;

// Each text is checked both as a package name and as a version. Names need two or more lower-case
// characters, may not start with a hyphen, and take no blank, underscore, tilde or colon. Versions
// must start with a digit, may not end in a hyphen and carry no epoch. So "1.0" passes as both,
// "v1" only as a name and "2.3~beta1" only as a version.
TEST(DebPackage, NamesAndVersionsDebianAccepts) {
    const struct {
        const char* text;
        bool name;
        bool version;
    } cases[] = {
        {"mygame", true, false},   {"my-game2.0+x", true, false}, {"1.0", true, true},
        {"1.0-2", true, true},     {"2.3~beta1", false, true},    {"MyGame", false, false},
        {"a", false, false},       {"-game", false, false},       {"game_1", false, false},
        {"1.0-", true, false},     {"1:2.0", false, false},       {"", false, false},
        {"my game", false, false}, {"v1", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidPackageName(c.text), c.name) << c.text;
        EXPECT_EQ(IsValidVersion(c.text), c.version) << c.text;
    }
    EXPECT_FALSE(IsSingleLineText("two\nlines"));
    // Multi-byte UTF-8 text without a line break is accepted.
    EXPECT_TRUE(IsSingleLineText("\xE6\xB8\xB8\xE6\x88\x8F"));
}

TEST(DebPackage, MachinesAndPictures) {
    const std::string elf = RealElfImage();
    // The first 64 bytes, the size of a 64-bit ELF header, are enough to read the machine.
    EXPECT_EQ(ElfArchitecture(std::vector<std::uint8_t>(elf.begin(), elf.begin() + 64)), "amd64");
    std::vector<std::uint8_t> arm(elf.begin(), elf.begin() + 64);
    // Offset 18 holds the ELF header's machine field: the AArch64 value switches the answer, and
    // an unlisted value gives no architecture.
    arm[18] = 0xb7;
    EXPECT_EQ(ElfArchitecture(arm), "arm64");
    arm[18] = 0x99;
    EXPECT_EQ(ElfArchitecture(arm), std::nullopt);
    // A four-byte head that is not ELF is rejected.
    EXPECT_EQ(ElfArchitecture({'M', 'Z', 0, 0}), std::nullopt);

    const std::string png = MakePng(48, 32);
    EXPECT_EQ(PngSize(std::vector<std::uint8_t>(png.begin(), png.end())),
              std::make_pair(std::uint32_t(48), std::uint32_t(32)));
    // Zero bytes lacking the PNG signature give no size, even though they are long enough for a
    // header.
    EXPECT_EQ(PngSize(std::vector<std::uint8_t>(32, 0)), std::nullopt);
}

TEST(DebPackage, MenuEntryAndControlFile) {
    GamePackage package;
    package.name = "mygame";
    package.version = "1.2";
    package.displayName = "\xE6\xB8\xB8\xE6\x88\x8F";
    package.architecture = "amd64";
    package.maintainer = "Op <op@example.com>";
    package.depends = "libc6 (>= 2.34)";
    package.installedKiB = 120;
    const std::string entry = DesktopEntry(package);
    EXPECT_NE(entry.find("Name=\xE6\xB8\xB8\xE6\x88\x8F\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=/opt/mygame/mygame\n"), std::string::npos);
    // With hasIcon unset the menu entry has no Icon line; once it is set, the icon is named after
    // the package.
    EXPECT_EQ(entry.find("Icon="), std::string::npos);
    package.hasIcon = true;
    EXPECT_NE(DesktopEntry(package).find("Icon=mygame\n"), std::string::npos);

    const std::string control = ControlFile(package);
    for (const char* field : {"Package: mygame\n", "Version: 1.2\n", "Architecture: amd64\n",
                              "Depends: libc6 (>= 2.34)\n", "Installed-Size: 120\n",
                              "Maintainer: Op <op@example.com>\n"})
        EXPECT_NE(control.find(field), std::string::npos) << field;
    // Every line of the long description starts with a blank.
    const std::string description = control.substr(control.find("Description: "));
    // A blank line would end the control paragraph, and each continuation line must start with a
    // blank. The loop checks the character after every line break except the final one.
    EXPECT_EQ(description.find("\n\n"), std::string::npos);
    for (size_t at = description.find('\n'); at + 1 < description.size();
         at = description.find('\n', at + 1))
        EXPECT_EQ(description[at + 1], ' ') << description;
    // A timestamp of 0 is written as the Unix epoch in the changelog's date form.
    EXPECT_NE(ChangeLog(package, 0).find("mygame (1.2) unstable; urgency=medium"),
              std::string::npos);
    EXPECT_NE(ChangeLog(package, 0).find("Thu, 01 Jan 1970 00:00:00 +0000"), std::string::npos);
}

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program and waits up to a minute. A hang is killed and, like a crash, reported as exit
// code -1 with empty output, so callers can assert on exitCode alone.
ProgramRun RunProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Each test gets a fresh folder with a plain executable copied in as Launcher.in, plus a skin
// folder. SetUp runs the tool's pack command to produce the packed Launcher that deb expects,
// which keeps the unpacked Launcher.in available as input that deb must refuse.
class ToolDebTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy("/bin/true", Path("Launcher.in")));
        ASSERT_TRUE(QDir().mkpath(Path("skin/config")));
        // The configuration uses CRLF line ends, and its initname value later appears as the Name
        // of the menu entry.
        WriteWholeFile(Path("skin/config/cg.txt").toStdString(),
                       "[global]\r\nlinkCount=1\r\ninitname=\xE6\xB8\xB8\xE6\x88\x8F Online\r\n"
                       "aesKey=0123456789abcdef\r\n[link1]\r\ntype=3\r\n");
        WriteWholeFile(Path("skin/config/main1.png").toStdString(), MakePng(6, 3));
        WriteWholeFile(Path("icon.png").toStdString(), MakePng(64, 64));
        const ProgramRun pack =
            RunProgram(LAUNCHER_TOOL_PATH,
                       {"pack", Path("Launcher.in"), Path("skin"), "-o", Path("Launcher")});
        ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    ProgramRun Deb(QStringList extra) {
        return RunProgram(LAUNCHER_TOOL_PATH, QStringList{"deb"} + extra);
    }

    QTemporaryDir dir_;
};

TEST_F(ToolDebTest, WrapsAPackedLauncherIntoAPackage) {
    // The 64-pixel icon must land in the matching hicolor size folder, and the dependency must
    // appear among the control fields.
    const ProgramRun deb = Deb({Path("Launcher"), "--name", "mygame", "--version", "1.0", "--icon",
                                Path("icon.png"), "--depends", "libc6", "-o", Path("mygame.deb")});
    ASSERT_EQ(deb.exitCode, 0) << deb.err.toStdString();

    const ProgramRun info = RunProgram("dpkg-deb", {"-f", Path("mygame.deb")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("Package: mygame\n")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Depends: libc6\n")) << info.out.toStdString();

    const ProgramRun extract = RunProgram("dpkg-deb", {"-x", Path("mygame.deb"), Path("root")});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    const QString exe = Path("root/opt/mygame/mygame");
    EXPECT_TRUE(QFileInfo(exe).isExecutable());
    // The installed program must be the packed launcher byte for byte, not the unpacked input.
    EXPECT_EQ(ReadWholeFile(exe.toStdString()), ReadWholeFile(Path("Launcher").toStdString()));
    const std::string entry =
        ReadWholeFile(Path("root/usr/share/applications/mygame.desktop").toStdString());
    EXPECT_NE(entry.find("Name=\xE6\xB8\xB8\xE6\x88\x8F Online\n"), std::string::npos) << entry;
    EXPECT_TRUE(QFileInfo::exists(Path("root/usr/share/icons/hicolor/64x64/apps/mygame.png")));
    EXPECT_TRUE(QFileInfo::exists(Path("root/usr/share/doc/mygame/copyright")));
    EXPECT_TRUE(QFileInfo::exists(Path("root/usr/share/doc/mygame/changelog.gz")));

    const ProgramRun contents = RunProgram("dpkg-deb", {"-c", Path("mygame.deb")});
    // Packaged files are owned by root, the program has mode 755, and no entry keeps an owner-only
    // mode.
    EXPECT_TRUE(contents.out.contains("-rwxr-xr-x root/root")) << contents.out.toStdString();
    EXPECT_FALSE(contents.out.contains("rwx------")) << contents.out.toStdString();
}

TEST_F(ToolDebTest, RefusesWhatCannotBecomeAPackage) {
    WriteWholeFile(Path("not.png").toStdString(), "GIF89a....................");
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{Path("Launcher"), "--name", "mygame", "-o", Path("x.deb")}, 2, "usage:"},
        {{Path("Launcher"), "--name", "My Game", "--version", "1", "-o", Path("x.deb")},
         1,
         "is no package name"},
        {{Path("Launcher"), "--name", "mygame", "--version", "one", "-o", Path("x.deb")},
         1,
         "is no package version"},
        {{Path("Launcher.in"), "--name", "mygame", "--version", "1", "--depends", "libc6", "-o",
          Path("x.deb")},
         1,
         "carries no launcher package; pack it first"},
        {{Path("skin/config/cg.txt"), "--name", "mygame", "--version", "1", "-o", Path("x.deb")},
         1,
         "is no executable of a known machine"},
        {{Path("Launcher"), "--name", "mygame", "--version", "1", "--icon", Path("not.png"),
          "--depends", "libc6", "-o", Path("x.deb")},
         1,
         "is no PNG picture"},
    };
    // Leaving out --version is a usage error with exit code 2. Each other refusal exits with 1 and
    // names its reason on standard error.
    for (const auto& c : cases) {
        const ProgramRun run = Deb(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // No refusal may leave the package or its .partial file behind.
    EXPECT_FALSE(QFileInfo::exists(Path("x.deb")));
    EXPECT_FALSE(QFileInfo::exists(Path("x.deb.partial")));
}

}  // namespace
