/*
 * Builds the packaged launcher the tests load. A skin of PNG pictures and a cg.txt text is zipped
 * and appended to a copy of /bin/true. PackagedConfig then opens that file and loads the
 * configuration from it the way start-up does.
 */
#include "LauncherTestSupport.h"

#include <fstream>
#include <iterator>

#include <QBuffer>

#include "configuration/MemoryZip.h"

namespace guitest {

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into bytes in memory, so no picture file is written.
    image.save(&buffer, "PNG");
    return bytes;
}

bool WritePackagedExecutable(const std::string& path,
                             const std::map<std::string, QByteArray>& entries) {
    launcher::MemoryZipWriter zip;
    for (const auto& [name, content] : entries) {
        // Returns at the first entry the archive refuses, before anything is written to path.
        if (!zip.Add(name, content.constData(), static_cast<uint64_t>(content.size())))
            return false;
    }
    if (!zip.Finish()) return false;
    // The executable image comes first and the archive is appended after it, so the skin sits at
    // the end of the file.
    std::ifstream elf("/bin/true", std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(elf), std::istreambuf_iterator<char>()};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(zip.Bytes().data()),
              static_cast<std::streamsize>(zip.Bytes().size()));
    return static_cast<bool>(out);
}

QByteArray MakeConfigText(const std::vector<std::string>& globalLines,
                          const std::vector<TestLink>& links) {
    std::string text = "\xEF\xBB\xBF[global]\n";
    for (const auto& line : globalLines) text += line + "\n";
    text += "linkCount=" + std::to_string(links.size()) + "\n";
    for (size_t i = 0; i < links.size(); ++i) {
        const TestLink& link = links[i];
        // Sections are numbered from 1: five links give linkCount=5 and sections [link1] to
        // [link5].
        text += "[link" + std::to_string(i + 1) + "]\n";
        text += "type=" + std::to_string(link.type) + "\n";
        text += "x=" + std::to_string(link.x) + "\ny=" + std::to_string(link.y) + "\n";
        text += "width=" + std::to_string(link.width) + "\nheight=" + std::to_string(link.height) +
                "\n";
        if (!link.url.empty()) text += "url=" + link.url + "\n";
    }
    return QByteArray::fromStdString(text);
}

bool PackagedConfig::Load(const std::map<std::string, QByteArray>& entries) {
    executable = dir.filePath("Launcher").toStdString();
    // Each step runs only if the one before it succeeded, so the first failure ends Load with
    // false.
    return WritePackagedExecutable(executable, entries) && config.OpenPackage(executable) &&
           config.LoadIniFromPackage("config/cg.txt") && config.LoadConfig();
}

}  // namespace guitest
