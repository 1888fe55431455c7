// launcher-tool pack LAUNCHER SKIN_DIR -o OUT
// Copies the launcher and appends a ZIP of the skin folder, the way start-up expects
// to find its configuration. A package the launcher already carries is replaced.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolCommands.h"
#include "configuration/MemoryZip.h"
#include "configuration/PackageLocator.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntryName = 255;  // start-up cannot find longer names

struct PackArgs {
    std::string launcher;
    std::string skinDir;
    std::string output;
};

std::optional<PackArgs> ParseArgs(const ToolArgs& args) {
    PackArgs parsed;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 >= args.size()) return std::nullopt;
            parsed.output = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2 || parsed.output.empty()) return std::nullopt;
    parsed.launcher = positional[0];
    parsed.skinDir = positional[1];
    return parsed;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "launcher-tool pack: %s\n", message.c_str());
    return 1;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Every regular file below the folder as "relative/name" with forward slashes, sorted
// so that the same folder always packs into the same bytes.
bool CollectEntries(const fs::path& root, std::vector<std::string>& names, std::string& error) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        names.push_back(it->path().lexically_relative(root).generic_string());
    }
    if (ec) {
        error = "cannot read " + root.string() + ": " + ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Writes the output under a temporary name in its own folder and renames it into
// place, so a failure never leaves a half-written launcher behind.
bool WriteAtomically(const fs::path& output, const std::vector<uint8_t>& image,
                     const std::vector<uint8_t>& archive, mode_t mode, std::string& error) {
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, image.data(), image.size()) &&
                         WriteAll(fd, archive.data(), archive.size()) &&
                         ::fchmod(fd, mode & 07777) == 0 && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + output.string() + ": " + std::strerror(savedErrno);
        ::unlink(pattern.c_str());
        return false;
    }
    if (::rename(pattern.c_str(), output.c_str()) != 0) {
        error = "cannot replace " + output.string() + ": " + std::strerror(errno);
        ::unlink(pattern.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunPackCommand(const ToolArgs& args) {
    const auto parsed = ParseArgs(args);
    if (!parsed) {
        std::fprintf(stderr, "usage: launcher-tool pack LAUNCHER SKIN_DIR -o OUT\n");
        return 2;
    }

    std::vector<uint8_t> image;
    struct stat launcherInfo {};
    if (::stat(parsed->launcher.c_str(), &launcherInfo) != 0 || !S_ISREG(launcherInfo.st_mode) ||
        !ReadWholeFile(parsed->launcher, image)) {
        return Fail("cannot read the launcher " + parsed->launcher);
    }
    std::error_code ec;
    if (!fs::is_directory(parsed->skinDir, ec)) {
        return Fail("the skin folder " + parsed->skinDir + " does not exist or is not a folder");
    }

    // Cut at the end of the executable image: an earlier package (and a signature
    // behind it) goes, so packages never stack.
    const uint64_t imageEnd = launcher::FindPackageStart(image);
    if (imageEnd < image.size()) {
        std::printf("replacing the %llu bytes already appended to %s\n",
                    static_cast<unsigned long long>(image.size() - imageEnd),
                    parsed->launcher.c_str());
        image.resize(imageEnd);
    }

    std::vector<std::string> names;
    std::string error;
    if (!CollectEntries(parsed->skinDir, names, error)) return Fail(error);
    launcher::MemoryZipWriter zip;
    for (const auto& name : names) {
        if (name.size() > kMaxEntryName) return Fail("entry name too long: " + name);
        std::vector<uint8_t> content;
        if (!ReadWholeFile(fs::path(parsed->skinDir) / name, content)) {
            return Fail("cannot read " + (fs::path(parsed->skinDir) / name).string());
        }
        if (!zip.Add(name, content.data(), content.size())) return Fail("cannot compress " + name);
    }
    if (!zip.Finish()) return Fail("cannot finish the archive");

    // Start-up must find the archive exactly where it was put.
    std::vector<uint8_t> combined(image);
    combined.insert(combined.end(), zip.Bytes().begin(), zip.Bytes().end());
    if (launcher::FindPackageStart(combined) != image.size()) {
        return Fail(parsed->launcher + " is not an executable image whose end can be located");
    }

    if (!WriteAtomically(parsed->output, image, zip.Bytes(), launcherInfo.st_mode, error)) {
        return Fail(error);
    }
    std::printf("packed %zu entries (%zu bytes) into %s\n", names.size(), zip.Bytes().size(),
                parsed->output.c_str());
    return 0;
}
