// Where the engine's files come from, the disk cache folder of their compiled code,
// and the validators the loopback server gives them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FlashTestSupport.h"
#include "platform/movie/MovieHttpServer.h"
#include "platform/movie/RuffleEngine.h"
#include "platform/movie/RuffleFiles.h"

namespace {

using launcher::MovieHttpServer;
using launcher::RuffleFiles;

// ASSERT_TRUE in a void helper returns only from the helper; the calling test still records the
// failure.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Sets a variable for one scope, or removes it when the value is a null byte array. The destructor
// always removes it rather than restoring an earlier value.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() { qunsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
};

// Each installed engine file, matched by pattern and at least 3 of them, must be present in the
// built-in copy with identical bytes.
TEST(RuffleFiles, TheBuiltInCopyHoldsTheInstalledFilesByteForByte) {
    const auto builtIn = RuffleFiles::BuiltIn();
    ASSERT_TRUE(builtIn) << "this test executable links the engine's files";
    EXPECT_EQ(builtIn->Source(), RuffleFiles::Origin::kBuiltIn);
    EXPECT_EQ(builtIn->Describe(), "built into the executable");
    const QDir installed(QStringLiteral(LAUNCHER_TEST_RUFFLE_DIR));
    const QStringList names =
        installed.entryList({"ruffle.js", "core.ruffle.*.js", "*.wasm"}, QDir::Files);
    ASSERT_GE(names.size(), 3);
    for (const QString& name : names) {
        const auto bytes = builtIn->Read(name);
        ASSERT_TRUE(bytes) << name.toStdString();
        EXPECT_TRUE(*bytes == ReadFileBytes(installed.filePath(name))) << name.toStdString();
    }
    EXPECT_NE(builtIn->Version(), "unknown");
    // Read refuses parent references, dot files, an empty name, paths with a folder and names it
    // does not hold.
    for (const char* refused : {"../ruffle.js", ".hidden", "", "sub/ruffle.js", "missing.js"})
        EXPECT_FALSE(builtIn->Read(refused)) << refused;
}

// Find falls back to the built-in copy when the variable is unset, or when it names a folder
// without ruffle.js.
TEST(RuffleFiles, AFolderWithTheEngineOverridesTheBuiltInCopy) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        ScopedEnvironment none("LAUNCHER_RUFFLE_DIR", QByteArray());
        const auto found = RuffleFiles::Find();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Source(), RuffleFiles::Origin::kBuiltIn);
    }
    {
        // A folder without the engine's script is passed over.
        ScopedEnvironment empty("LAUNCHER_RUFFLE_DIR", root.path().toUtf8());
        EXPECT_EQ(RuffleFiles::Find()->Source(), RuffleFiles::Origin::kBuiltIn);
    }
    WriteFile(root.filePath("ruffle.js"), "// development engine");
    // The version is read from package.json in the folder.
    WriteFile(root.filePath("package.json"), R"({"version": "9.9.9-dev"})");
    // This one stays set until the end of the test, when its destructor removes it.
    ScopedEnvironment folder("LAUNCHER_RUFFLE_DIR", root.path().toUtf8());
    const auto found = RuffleFiles::Find();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Source(), RuffleFiles::Origin::kFolder);
    EXPECT_EQ(found->Describe(), "folder " + QDir(root.path()).absolutePath());
    EXPECT_EQ(found->Version(), "9.9.9-dev");
    EXPECT_EQ(found->Read("ruffle.js"), QByteArray("// development engine"));
}

// The cache folder is the setting joined with "launcher-swf-engine" and the engine version. Both
// "off" and an empty setting give an empty path, which means no disk cache.
TEST(RuffleFiles, DiskCacheFolderOnlyWhenChosenAndPerEngineVersion) {
    const struct {
        QString setting;
        QString expected;
    } cases[] = {
        {"/tmp/bench", "/tmp/bench/launcher-swf-engine/0.6.0"},
        {"off", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher::EngineCacheFolder(c.setting, "0.6.0"), c.expected)
            << c.setting.toStdString();
    // Each engine version gets a folder of its own.
    EXPECT_NE(launcher::EngineCacheFolder("/c", "0.6.0"),
              launcher::EngineCacheFolder("/c", "0.7.0"));
}

// Engine files are sent with a max-age Cache-Control and an entity tag. A request that carries the
// current tag gets 304 with no body, while a different tag gets the full 200 answer.
TEST(RuffleFiles, EngineFilesCarryValidatorsThatSkipTheBody) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    WriteFile(root.filePath("ruffle.js"), "// engine");
    MovieHttpServer server(root.path());

    const auto first = server.Answer("GET", "/ruffle/ruffle.js");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "// engine");
    EXPECT_TRUE(first.cacheControl.startsWith("max-age=")) << first.cacheControl.constData();
    ASSERT_FALSE(first.entityTag.isEmpty());

    const auto again = server.Answer("GET", "/ruffle/ruffle.js", first.entityTag);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.isEmpty());
    EXPECT_EQ(server.Answer("GET", "/ruffle/ruffle.js", "\"other\"").status, 200);
    // An unknown file stays unknown whatever validator comes with it.
    EXPECT_EQ(server.Answer("GET", "/ruffle/missing.js", first.entityTag).status, 404);

    // A changed file gets a new validator, so a browser holding the old one reloads.
    WriteFile(root.filePath("ruffle.js"), "// engine, rebuilt");
    // The server picks up a rewritten file without a restart, so the old tag no longer matches and
    // the full body comes back.
    const auto changed = server.Answer("GET", "/ruffle/ruffle.js", first.entityTag);
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.entityTag, first.entityTag);

    // Movies and pages never get one: they must not be kept.
    const QString movie = server.Publish("FWS", "application/x-shockwave-flash");
    const auto published = server.Answer("GET", movie.toUtf8());
    EXPECT_TRUE(published.entityTag.isEmpty());
    // A published movie gets no entity tag and no-store.
    EXPECT_EQ(published.cacheControl, "no-store");
}

}  // namespace
