/*
 * Builds the inputs for the package tests: an archive written by a separate Python zipfile
 * process, a minimal PE image with a chosen section layout, the bytes of a real ELF binary, and a
 * small PNG. MakeZipWithPython writes each entry's content to its own file in the work directory,
 * passes name, path and method triples to an inline script, and reads the archive back.
 * MakePeImage fills in only the DOS offset field, the PE signature, the section count and each
 * section's raw pointer and size, using the little-endian helpers Put16 and Put32.
 */
#include "PackageFixtures.h"

#include <fstream>
#include <iterator>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QString>

namespace testing_support {

std::string MakeZipWithPython(const std::vector<TestZipEntry>& entries,
                              const std::string& workDir) {
    // Every entry gets the same fixed timestamp, so the output depends only on the entries. Method
    // 'd' deflates and anything else stores.
    static const char* kScript = R"(
import sys, zipfile
out, rest = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, 'w') as archive:
    for i in range(0, len(rest), 3):
        name, path, method = rest[i:i + 3]
        info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED if method == 'd' else zipfile.ZIP_STORED
        with open(path, 'rb') as source:
            archive.writestr(info, source.read())
)";
    const std::string out = workDir + "/python.zip";
    QStringList args{"-c", kScript, QString::fromStdString(out)};
    // Contents go through files rather than arguments, so binary bytes, including NUL, reach the
    // script intact.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string path = workDir + "/entry" + std::to_string(i);
        WriteWholeFile(path, entries[i].content);
        args << QString::fromStdString(entries[i].name) << QString::fromStdString(path)
             << (entries[i].deflate ? "d" : "s");
    }
    QProcess python;
    python.start("python3", args);
    // A timeout after 20 seconds or a non-zero exit yields an empty string, which callers treat as
    // failure.
    if (!python.waitForFinished(20000) || python.exitCode() != 0) return {};
    return ReadWholeFile(out);
}

namespace {
// Writes value little-endian, lowest byte first; offset + 4 must lie within image.
void Put32(std::string& image, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& image, size_t offset, uint16_t value) {
    image[offset] = static_cast<char>(value & 0xFF);
    image[offset + 1] = static_cast<char>(value >> 8);
}
}  // namespace

// The PE signature is at 0x80, pointed to from 0x3C, and the section table starts 248 bytes after
// it. Each section header is 40 bytes, and every section but the last has its raw data at 0x400 +
// 0x200 * i. For example, MakePeImage(3, 0x800, 0x200) places data at 0x400 and 0x600 and the last
// section at 0x800, giving an image of 0xA00 bytes.
std::string MakePeImage(uint16_t sections, uint32_t lastRawPointer, uint32_t lastRawSize) {
    constexpr uint32_t kNtHeaders = 0x80;
    constexpr uint32_t kSectionTable = kNtHeaders + 248;
    constexpr uint32_t kFirstRaw = 0x400;
    constexpr uint32_t kRawSize = 0x200;
    // The buffer is at least as long as the section table and at least 0x400 bytes; it later grows
    // to the furthest raw data end.
    uint32_t end = kSectionTable + 40u * sections;
    std::string image(std::max<uint32_t>(end, kFirstRaw), '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, kNtHeaders);
    image.replace(kNtHeaders, 4, std::string("PE\0\0", 4));
    Put16(image, kNtHeaders + 6, sections);
    for (uint16_t i = 0; i < sections; ++i) {
        const size_t header = kSectionTable + 40u * i;
        const bool last = i + 1 == sections;
        const uint32_t pointer = last ? lastRawPointer : kFirstRaw + kRawSize * i;
        const uint32_t size = last ? lastRawSize : kRawSize;
        // Each header gets only its name, its raw size at offset 16 and its raw pointer at offset
        // 20; every other field stays zero.
        image.replace(header, 5, ".sect");
        Put32(image, header + 16, size);
        Put32(image, header + 20, pointer);
        end = std::max(end, pointer + size);
    }
    // Bytes added beyond the buffer are filled with 0x90. With no sections, end stays at 0x80 +
    // 248 = 0x178, so the 0x400-byte buffer is cut back to that length.
    image.resize(end, '\x90');
    return image;
}

// The bytes of /bin/true serve as the ELF executable of the test machine.
std::string RealElfImage() { return ReadWholeFile("/bin/true"); }

std::string MakePng(int width, int height) {
    // Pixel (x, y) is qRgba(x * 40, y * 40, 200, 100 + x), so every channel stays within 0..255
    // only for pictures at most 7 pixels wide and high.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 40, y * 40, 200, 100 + x));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace testing_support
