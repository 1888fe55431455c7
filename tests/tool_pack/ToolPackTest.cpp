// launcher-tool pack and inspect, run as the operator runs them.
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "configuration/LauncherConfig.h"
#include "configuration/PackageFixtures.h"
#include "configuration/PackageLocator.h"

namespace {

using namespace testing_support;

// Outcome of one tool run. exitCode stays -1 when the tool timed out or did not exit normally, so
// a crash never matches an expected 0 or 1.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the tool at LAUNCHER_TOOL_PATH directly, without a shell, and waits up to 30 seconds. A
// tool that hangs is killed and reported with -1 and empty output.
ToolRun RunTool(const QStringList& args) {
    QProcess tool;
    tool.start(LAUNCHER_TOOL_PATH, args);
    ToolRun run;
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        return run;
    }
    // A crash counts as -1 even though exitCode() would still return some number.
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}

// A skin configuration that covers parser edge cases: a UTF-8 byte order mark, CRLF line ends, a
// leading ';' comment line, an inline ';smallest' after a value, a quoted UTF-8 title, and counts
// matching the numbered sections. The tests check that the inline comment is dropped (minGameWidth
// reads 1000) and the quotes stay. Other tests build failing configs by replacing exact substrings
// here, so those must stay as written.
const char* kConfig =
    "\xEF\xBB\xBF; 1 web link, 2 minimise, 3 close, 4 embedded page\r\n"
    "[global]\r\n"
    "gameheader=client://loadgame|\r\n"
    "linkCount=2\r\n"
    "menuCount=1\r\n"
    "picCount=1\r\n"
    "gameButtonCount=1\r\n"
    "aesKey=0123456789abcdef\r\n"
    "title=\xE6\xB8\xB8\xE6\x88\x8F \"demo\"\r\n"
    "minGameWidth=1000 ;smallest\r\n"
    "port=8080\r\n"
    "BoLihk=1\r\n"
    "edgeImage2=3\r\n"
    "tipmsg1=loading\r\n"
    "[link1]\r\nurl=http://127.0.0.1/news\r\nx=10\r\ny=20\r\nwidth=300\r\nheight=200\r\ntype=4\r\n"
    "[link2]\r\ntype=3\r\n"
    "[menu1]\r\ntitle=Clear\r\ntype=1\r\n"
    "[gamePic1]\r\nx=1\r\ny=2\r\nwidth=3\r\nheight=4\r\ninterval=5\r\ncount=6\r\n"
    "[gamebutton1]\r\nx=-30\r\ntype=5\r\ntitle=Close\r\n";

class ToolPackTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, so deleting files from skin_ affects only that test.
    // /bin/true is a real executable whose bytes can be compared with the start of a packed file.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        launcher_ = Path("Launcher.in");
        ASSERT_TRUE(QFile::copy("/bin/true", launcher_));
        skin_ = Path("skin");
        WriteSkin(skin_, kConfig);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Lays out a skin as the tool expects: cg.txt with the given text, a 6 by 3 PNG as main1.png,
    // and a 700-byte file one folder deeper to exercise nested entry names.
    void WriteSkin(const QString& folder, const std::string& config) {
        ASSERT_TRUE(QDir().mkpath(folder + "/config/sub"));
        WriteWholeFile((folder + "/config/cg.txt").toStdString(), config);
        WriteWholeFile((folder + "/config/main1.png").toStdString(), MakePng(6, 3));
        WriteWholeFile((folder + "/config/sub/extra.bin").toStdString(), std::string(700, 'e'));
    }

    // Runs inspect and parses its stdout as JSON. EXPECT is used because ASSERT needs a void
    // function. After a failed run or bad JSON an empty object comes back, so later field checks
    // fail instead of crashing.
    QJsonObject Inspect(const QString& exe) {
        const ToolRun run = RunTool({"inspect", exe});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
        return document.object();
    }

    QTemporaryDir dir_;
    QString launcher_;
    QString skin_;
};

TEST_F(ToolPackTest, PackThenInspectShowsTheModel) {
    const QString out = Path("Launcher");
    const ToolRun pack = RunTool({"pack", launcher_, skin_, "-o", out});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_TRUE(QFileInfo(out).isExecutable());

    const QJsonObject model = Inspect(out);
    EXPECT_EQ(model["gameheader"].toString(), "client://loadgame|");
    EXPECT_EQ(model["title"].toString(), QString::fromUtf8("\xE6\xB8\xB8\xE6\x88\x8F \"demo\""));
    EXPECT_EQ(model["minGameWidth"].toInt(), 1000);
    // minGameHeight is absent from kConfig, so 600 is the default inspect reports.
    EXPECT_EQ(model["minGameHeight"].toInt(), 600);
    EXPECT_EQ(model["port"].toInt(), 8080);
    EXPECT_EQ(model["BoLihk"].toBool(), true);
    EXPECT_TRUE(model["BoRegedit"].isBool());
    EXPECT_EQ(model["aesKey"].toString(), "0123456789abcdef");
    EXPECT_EQ(model["spid"].toString(), "kdvn_rox");
    EXPECT_EQ(model["titleColor"].toInt(), 16777215);

    const QJsonArray links = model["links"].toArray();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]["url"].toString(), "http://127.0.0.1/news");
    EXPECT_EQ(links[0]["width"].toInt(), 300);
    EXPECT_EQ(links[0]["type"].toInt(), 4);
    // link2 sets only type=3, so its url falls back to "_blank".
    EXPECT_EQ(links[1]["url"].toString(), "_blank");
    EXPECT_EQ(model["menus"].toArray()[0].toObject()["title"].toString(), "Clear");
    EXPECT_EQ(model["gamePics"].toArray()[0].toObject()["count"].toInt(), 6);
    const QJsonObject button = model["gameButtons"].toArray()[0].toObject();
    EXPECT_EQ(button["x"].toInt(), -30);
    // 16777215 is 0xFFFFFF; neither the button colour nor titleColor is set in kConfig.
    EXPECT_EQ(button["color"].toInt(), 16777215);
    EXPECT_EQ(button["title"].toString(), "Close");
    // Only tipmsg1 is set, yet the model lists five tip slots, the first holding "loading".
    EXPECT_EQ(model["tips"].toArray().size(), 5);
    EXPECT_EQ(model["tips"].toArray()[0].toString(), "loading");
    // edgeImage2 fills the second slot, edges[1]; unset slots keep defaults, such as 9 in the
    // eighth.
    const QJsonArray edges = model["edges"].toArray();
    ASSERT_EQ(edges.size(), 8);
    EXPECT_EQ(edges[1].toInt(), 3);
    EXPECT_EQ(edges[7].toInt(), 9);
}

// Entry names are relative to the skin folder, so the folder's own name "skin" must not prefix
// them.
TEST_F(ToolPackTest, ArchiveHoldsTheFolderUnderRelativeNames) {
    const QString out = Path("Launcher");
    ASSERT_EQ(RunTool({"pack", launcher_, skin_, "-o", out}).exitCode, 0);
    LauncherConfig config;
    ASSERT_TRUE(config.OpenPackage(out.toStdString()));
    std::vector<uint8_t> content;
    ASSERT_TRUE(config.ReadPackageEntry("config/sub/extra.bin", content));
    EXPECT_EQ(content.size(), 700u);
    EXPECT_TRUE(config.ReadPackageEntry("config/cg.txt", content));
    EXPECT_FALSE(config.ReadPackageEntry("skin/config/cg.txt", content));

    // The launcher's own bytes come first, unchanged.
    const std::string original = ReadWholeFile(launcher_.toStdString());
    const std::string packed = ReadWholeFile(out.toStdString());
    EXPECT_EQ(packed.compare(0, original.size(), original), 0);

    // Packing the same folder again gives the same bytes.
    const QString again = Path("Launcher.again");
    ASSERT_EQ(RunTool({"pack", launcher_, skin_, "-o", again}).exitCode, 0);
    // Byte equality requires the packed file to depend only on the launcher and the folder
    // contents.
    EXPECT_EQ(ReadWholeFile(again.toStdString()), packed);
}

TEST_F(ToolPackTest, RepackingReplacesThePackage) {
    const QString first = Path("Launcher.first");
    ASSERT_EQ(RunTool({"pack", launcher_, skin_, "-o", first}).exitCode, 0);

    const QString otherSkin = Path("skin2");
    std::string config = kConfig;
    // "port=8080" is nine characters, so only that value changes.
    config.replace(config.find("port=8080"), 9, "port=9090");
    WriteSkin(otherSkin, config);
    // A signature trailer behind the first package must go as well.
    {
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // The 96 filler bytes stand for a trailer; the same count strips it from the expected
        // bytes at the end.
        file.write(QByteArray(96, 's'));
    }
    const QString second = Path("Launcher.second");
    // The input is already packed, so the tool must cut it back to the bare launcher before
    // attaching the new package.
    const ToolRun repack = RunTool({"pack", first, otherSkin, "-o", second});
    ASSERT_EQ(repack.exitCode, 0) << repack.err;

    const std::string original = ReadWholeFile(launcher_.toStdString());
    const std::string fresh = ReadWholeFile(second.toStdString());
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(fresh.data()),
                                         fresh.size());
    // The package must start exactly at the original launcher length, so neither the old package
    // nor the trailer survived.
    EXPECT_EQ(launcher::FindPackageStart(bytes), original.size());
    EXPECT_EQ(fresh.compare(0, original.size(), original), 0);
    EXPECT_EQ(Inspect(second)["port"].toInt(), 9090);

    // Repacking in place works too: the output replaces its own input.
    ASSERT_EQ(RunTool({"pack", second, skin_, "-o", second}).exitCode, 0);
    EXPECT_EQ(Inspect(second)["port"].toInt(), 8080);
    // Same launcher and folder as the first package, so the same bytes (minus the trailer).
    const std::string firstBytes = ReadWholeFile(first.toStdString());
    EXPECT_EQ(ReadWholeFile(second.toStdString()), firstBytes.substr(0, firstBytes.size() - 96));
}

// Each bad skin still packs; the fault shows only when inspect loads it, exiting 1 with exactly
// the expected stderr and nothing on stdout.
TEST_F(ToolPackTest, InspectReportsWhatStartUpWouldShow) {
    struct Case {
        const char* name;
        std::string config;  // empty: pack no cg.txt at all
        std::string expectedErr;
    };
    std::string shortKey = kConfig;
    shortKey.replace(shortKey.find("0123456789abcdef"), 16, "tooshort");
    std::string noLinks = kConfig;
    // "linkCount=2" is 11 characters; with zero links inspect fails without any message.
    noLinks.replace(noLinks.find("linkCount=2"), 11, "linkCount=0");
    const Case cases[] = {
        {"short aes key", shortKey, "len error\n"},
        {"no links", noLinks, ""},
        {"no cg.txt", "", "读取ini文件失败\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Path(QString("bad-") + c.name);
        WriteSkin(folder, c.config);
        // An empty config still goes through WriteSkin so the picture and nested file exist; only
        // cg.txt is then removed.
        if (c.config.empty()) {
            ASSERT_TRUE(QFile::remove(folder + "/config/cg.txt"));
        }
        const QString out = Path(QString("Launcher-") + c.name);
        ASSERT_EQ(RunTool({"pack", launcher_, folder, "-o", out}).exitCode, 0);
        const ToolRun run = RunTool({"inspect", out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.expectedErr);
        EXPECT_EQ(run.out, "");
    }

    // A lambda, so EXPECT can be used where ASSERT would need a void function. It removes the
    // picture from this test's own skin, which no later check here uses.
    const ToolRun missingPicture = [&] {
        QFile::remove(skin_ + "/config/main1.png");
        const QString out = Path("Launcher-nopicture");
        EXPECT_EQ(RunTool({"pack", launcher_, skin_, "-o", out}).exitCode, 0);
        return RunTool({"inspect", out});
    }();
    EXPECT_EQ(missingPicture.exitCode, 1);
    EXPECT_EQ(missingPicture.err, "读取图片失败\n");

    const ToolRun unpacked = RunTool({"inspect", launcher_});
    EXPECT_EQ(unpacked.exitCode, 1);
    EXPECT_EQ(unpacked.err, "没有附加配置文件,请打包配置文件\n");

    // Both a missing path and a directory must be reported as unreadable.
    for (const QString& notAFile : {Path("no-such-exe"), dir_.path()}) {
        const ToolRun run = RunTool({"inspect", notAFile});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
    }
}

// Each bad call must fail with a message on stderr and leave the folder listing unchanged, so no
// partial output, temporary file or new folder remains. Exit code 2 marks the missing -o usage
// error; the other failures exit 1.
TEST_F(ToolPackTest, FailedPackLeavesNoOutput) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
    };
    const QString out = Path("Launcher.out");
    const Case cases[] = {
        {"missing folder", {"pack", launcher_, Path("no-such-skin"), "-o", out}, 1},
        {"folder is a file", {"pack", launcher_, launcher_, "-o", out}, 1},
        {"missing launcher", {"pack", Path("no-such-launcher"), skin_, "-o", out}, 1},
        {"no output", {"pack", launcher_, skin_}, 2},
        {"output folder missing", {"pack", launcher_, skin_, "-o", Path("nowhere/L")}, 1},
    };
    // Hidden entries are listed too, so hidden temporary files would also be caught.
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
}

}  // namespace
