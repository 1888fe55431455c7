// The in-memory ZIP reader and writer against an independent implementation.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

#include "PackageFixtures.h"
#include "configuration/MemoryZip.h"

namespace {

using namespace testing_support;

// Archives written by MemoryZipWriter are checked by Python's zipfile. Names, compression method
// (8 for deflate, 0 for stored), CRCs through testzip, and contents must all match.
TEST(MemoryZipTest, WrittenArchiveReadsBackInPython) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The entries include binary data with NUL bytes, an empty entry, a non-ASCII name, and a
    // 4000-byte body that compresses well.
    const std::vector<TestZipEntry> entries = {
        {"config/cg.txt", "[global]\nlinkCount=1\n", true},
        {"config/raw.bin", std::string("\0\1\2stored", 9), false},
        {"config/empty.txt", "", true},
        {"config/\xE4\xB8\xAD.png", std::string(4000, 'q'), true},
    };
    launcher::MemoryZipWriter writer;
    for (const auto& entry : entries) {
        ASSERT_TRUE(
            writer.Add(entry.name, entry.content.data(), entry.content.size(), entry.deflate));
    }
    ASSERT_TRUE(writer.Finish());
    const std::string path = dir.filePath("written.zip").toStdString();
    WriteWholeFile(path, std::string(writer.Bytes().begin(), writer.Bytes().end()));

    // Python prints "name<TAB>method<TAB>content as hex" per entry, after a CRC test.
    QProcess python;
    // The script takes the archive path as its only argument. A failed assert gives a non-zero
    // exit, and the next assertion then reports it along with Python's error output.
    python.start("python3", {"-c",
                             "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "assert z.testzip() is None\n"
                             "for i in z.infolist():\n"
                             "    print(i.filename, i.compress_type, z.read(i).hex(), sep='\\t')\n",
                             QString::fromStdString(path)});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Empty lines are skipped, so the newline after the last print adds no entry. Lines are
    // compared in the order the entries were added to the writer.
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const QStringList fields = lines[static_cast<qsizetype>(i)].split('\t');
        ASSERT_EQ(fields.size(), 3);
        EXPECT_EQ(fields[0].toStdString(), entries[i].name);
        EXPECT_EQ(fields[1], entries[i].deflate ? "8" : "0");
        // Content travels as hex, so binary bytes survive the text output of the child process.
        EXPECT_EQ(QByteArray::fromHex(fields[2].toLatin1()).toStdString(), entries[i].content);
    }
}

// Python writes this entry stored, so its bytes sit unchanged in the file, and a single bit of
// data can be flipped without touching any header.
TEST(MemoryZipTest, DamagedEntryDataIsAFailureNotGarbage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = "config/cg.txt";
    std::string zip =
        MakeZipWithPython({{name, "[global]\nlinkCount=1\n", false}}, dir.path().toStdString());
    ASSERT_FALSE(zip.empty());
    unzFile intact = launcher::OpenZipFromMemory(zip.data(), zip.size());
    std::vector<uint8_t> content;
    EXPECT_TRUE(launcher::ReadZipEntry(intact, name.c_str(), content));
    unzClose(intact);

    // The stored data starts behind the 30-byte local header and the name.
    zip[30 + name.size() + 2] ^= 0x20;
    // The damaged archive must still open, since only entry data changed; the failure has to come
    // from the read.
    unzFile damaged = launcher::OpenZipFromMemory(zip.data(), zip.size());
    ASSERT_NE(damaged, nullptr);
    EXPECT_FALSE(launcher::ReadZipEntry(damaged, name.c_str(), content));
    unzClose(damaged);
}

TEST(MemoryZipTest, NotAnArchive) {
    // 100 'x' bytes contain no end-of-central-directory record, and a zero size is rejected.
    // Reading through a null handle returns false.
    const std::string bytes(100, 'x');
    EXPECT_EQ(launcher::OpenZipFromMemory(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(launcher::OpenZipFromMemory(bytes.data(), 0), nullptr);
    std::vector<uint8_t> content;
    EXPECT_FALSE(launcher::ReadZipEntry(nullptr, "config/cg.txt", content));
}

}  // namespace
