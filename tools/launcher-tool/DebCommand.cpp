// launcher-tool deb LAUNCHER --name NAME --version V [--icon PNG] [--maintainer M]
//                    [--depends LIST] -o OUT.deb
// Wraps a packed launcher into a Debian package of its own: the launcher under
// /opt/NAME/, a menu entry named after the package's initname, its icon, the
// documents Debian asks for. Built with dpkg-deb, the only packaging tool it needs.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "DebPackage.h"
#include "ToolCommands.h"
#include "configuration/LauncherConfig.h"

namespace fs = std::filesystem;
using debpackage::GamePackage;

namespace {

// Options as parsed. The maintainer keeps its default unless --maintainer is given. depends stays
// unset unless --depends is given, so that an empty list given on purpose differs from no list,
// which falls back to DefaultDepends.
struct DebArgs {
    std::string launcher;
    std::string name;
    std::string version;
    std::string icon;
    std::string maintainer = "Game operator <operator@example.com>";
    std::optional<std::string> depends;
    std::string output;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "launcher-tool deb: %s\n", message.c_str());
    return 1;
}

// Each valued option points value at its field, and the shared tail below reads the next argument
// into it, so a repeated option keeps its last value. Any other argument starting with '-', a lone
// "-" included, is refused. Exactly one positional argument, the launcher, is needed, plus output,
// name and version. Every fault gives nullopt, which RunDebCommand turns into the usage line and
// status 2.
std::optional<DebArgs> ParseArgs(const ToolArgs& args) {
    DebArgs parsed;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* value = nullptr;
        if (a == "-o" || a == "--output")
            value = &parsed.output;
        else if (a == "--name")
            value = &parsed.name;
        else if (a == "--version")
            value = &parsed.version;
        else if (a == "--icon")
            value = &parsed.icon;
        else if (a == "--maintainer")
            value = &parsed.maintainer;
        else if (a == "--depends") {
            // --depends has its own branch because it fills an optional rather than a string
            // field; without a following argument the whole parse fails.
            if (i + 1 >= args.size()) return std::nullopt;
            parsed.depends = args[++i];
            continue;
        } else if (!a.empty() && a[0] == '-') {
            return std::nullopt;
        } else {
            positional.push_back(a);
            continue;
        }
        // A valued option given as the last argument has nothing to read, so the parse fails here
        // instead of reading past the end.
        if (i + 1 >= args.size()) return std::nullopt;
        *value = args[++i];
    }
    if (positional.size() != 1 || parsed.output.empty() || parsed.name.empty() ||
        parsed.version.empty())
        return std::nullopt;
    parsed.launcher = positional[0];
    return parsed;
}

// Reads at most size bytes and shrinks the vector to what was read, so a file shorter than size
// gives a shorter head; the header parsers check the length themselves. It returns false only when
// the file cannot be opened.
bool ReadHead(const fs::path& path, size_t size, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.resize(size);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    bytes.resize(size_t(in.gcount()));
    return true;
}

// The mode is forced to 0644 whatever the umask. Success needs both the stream to be good after
// close, so buffered write errors count, and the permission change to succeed.
bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code ec;
    fs::permissions(path, fs::perms(0644), ec);
    return out.good() && !ec;
}

// gzip at the highest level without a name or time stamp, as Debian wants its
// documents compressed.
bool WriteGzip(const fs::path& path, const std::string& text) {
    z_stream stream{};
    // windowBits 15+16 makes zlib write a gzip wrapper instead of a zlib one. The output buffer is
    // sized from deflateBound plus slack, so the single deflate(Z_FINISH) call must reach
    // Z_STREAM_END, which the return checks.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::string packed(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    // Only the total_out bytes produced are kept, read before deflateEnd frees the stream's state.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END && WriteText(path, packed);
}

// The dependency list computed from the Launcher when the tool was built, installed
// beside it (share/launcher) or left in the build tree.
std::optional<std::string> DefaultDepends() {
    // The installed path comes first, derived from the running executable. For example,
    // /usr/bin/launcher-tool gives /usr/share/launcher/launcher.depends. The compile-time path
    // comes second. The first candidate whose first line is non-empty wins; nullopt means neither
    // gave one.
    std::vector<fs::path> candidates;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        candidates.push_back(self.parent_path().parent_path() / "share/launcher/launcher.depends");
#ifdef LAUNCHER_DEPENDS_FILE
    candidates.emplace_back(LAUNCHER_DEPENDS_FILE);
#endif
    for (const fs::path& candidate : candidates) {
        std::ifstream in(candidate);
        std::string line;
        if (in && std::getline(in, line) && !line.empty()) return line;
    }
    return std::nullopt;
}

// String copies are made before fork, so the child only passes their c_str to exec. The child
// exits 127 when exec fails, which the caller reads as dpkg-deb missing. The result is -1 when
// fork fails or the child did not exit normally, otherwise dpkg-deb's exit status.
// --root-owner-group makes the packaged files owned by root whoever runs the tool.
int RunDpkgDeb(const fs::path& root, const fs::path& output) {
    const std::string rootText = root.string(), outText = output.string();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        execlp("dpkg-deb", "dpkg-deb", "--root-owner-group", "-Zxz", "--build", rootText.c_str(),
               outText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // waitpid is retried until it reports the child, for example after being interrupted by a
    // signal.
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder is made with mkdtemp under the system temp folder. On failure the path stays empty,
// which the caller checks. The destructor removes the whole tree, so the staging area is gone on
// every return from RunDebCommand.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "launcher-deb-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Sums the Installed-Size in KiB, rounding each regular file up on its own: 1 byte gives 1 and
// 1025 bytes give 2. Every other entry, such as a folder, counts 1. The DEBIAN folder and
// everything in it are skipped, since dpkg does not install them.
std::uint64_t InstalledKiB(const fs::path& root) {
    std::uint64_t kib = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == "DEBIAN") {
            it.disable_recursion_pending();
            continue;
        }
        kib += it->is_regular_file(ec) ? (it->file_size(ec) + 1023) / 1024 : 1;
    }
    return kib;
}

}  // namespace

// Exit status 2 means bad usage, 1 means any later failure, 0 means the package was written and
// its path printed.
int RunDebCommand(const ToolArgs& args) {
    const auto parsed = ParseArgs(args);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: launcher-tool deb LAUNCHER --name NAME --version V [--icon PNG] "
                     "[--maintainer M] [--depends LIST] -o OUT.deb\n");
        return 2;
    }
    if (!debpackage::IsValidPackageName(parsed->name))
        return Fail("'" + parsed->name +
                    "' is no package name (lower-case letters, digits, '+', '-', '.')");
    if (!debpackage::IsValidVersion(parsed->version))
        return Fail("'" + parsed->version + "' is no package version (starts with a digit)");
    if (!debpackage::IsSingleLineText(parsed->maintainer) ||
        parsed->maintainer.find('<') == std::string::npos)
        return Fail("the maintainer must read \"Name <address>\"");

    std::vector<std::uint8_t> head;
    // 64 bytes cover the ELF header fields that ElfArchitecture reads.
    if (!ReadHead(parsed->launcher, 64, head)) return Fail("cannot read " + parsed->launcher);
    const auto architecture = debpackage::ElfArchitecture(head);
    if (!architecture) return Fail(parsed->launcher + " is no executable of a known machine");

    // All three loads must succeed; config.initname is read afterwards for the menu name, falling
    // back to the package name when it is not one printable line.
    LauncherConfig config;
    if (!config.OpenPackage(parsed->launcher) || !config.LoadIniFromPackage("config/cg.txt") ||
        !config.LoadConfig())
        return Fail(parsed->launcher + " carries no launcher package; pack it first");

    GamePackage package;
    package.name = parsed->name;
    package.version = parsed->version;
    package.displayName =
        debpackage::IsSingleLineText(config.initname) ? config.initname : parsed->name;
    package.architecture = *architecture;
    package.maintainer = parsed->maintainer;
    // An explicit --depends wins even when empty; otherwise the list built with the tool is used,
    // and having neither is an error.
    const auto depends = parsed->depends ? parsed->depends : DefaultDepends();
    if (!depends) return Fail("no dependency list was built with this tool; give --depends");
    package.depends = *depends;

    std::optional<std::pair<std::uint32_t, std::uint32_t>> iconSize;
    if (!parsed->icon.empty()) {
        std::vector<std::uint8_t> iconHead;
        // 32 bytes cover the PNG signature and the IHDR width and height that PngSize reads.
        if (!ReadHead(parsed->icon, 32, iconHead)) return Fail("cannot read " + parsed->icon);
        iconSize = debpackage::PngSize(iconHead);
        if (!iconSize) return Fail(parsed->icon + " is no PNG picture");
        package.hasIcon = true;
    }

    TemporaryFolder staging;
    if (staging.Path().empty()) return Fail("cannot make a temporary folder");
    const fs::path root = staging.Path() / "root";
    const fs::path opt = root / "opt" / package.name;
    const fs::path doc = root / "usr/share/doc" / package.name;
    const fs::path applications = root / "usr/share/applications";
    const fs::path overrides = root / "usr/share/lintian/overrides";
    // Square icons go to the icon theme by size; others where any size may lie.
    const fs::path iconFolder =
        iconSize && iconSize->first == iconSize->second
            ? root / "usr/share/icons/hicolor" /
                  (std::to_string(iconSize->first) + "x" + std::to_string(iconSize->second)) /
                  "apps"
            : root / "usr/share/pixmaps";
    std::error_code ec;
    for (const fs::path& folder : {opt, doc, applications, overrides, root / "DEBIAN"})
        fs::create_directories(folder, ec);
    if (package.hasIcon) fs::create_directories(iconFolder, ec);
    if (ec) return Fail("cannot lay out the package: " + ec.message());

    // The launcher goes to opt/NAME/NAME, matching InstalledExecutable, which the desktop entry's
    // Exec line names. It is made 0755 so it runs. The icon is named NAME.png because the entry's
    // Icon key is the package name.
    const fs::path executable = opt / package.name;
    fs::copy_file(parsed->launcher, executable, ec);
    if (!ec) fs::permissions(executable, fs::perms(0755), ec);
    if (!ec && package.hasIcon) {
        fs::copy_file(parsed->icon, iconFolder / (package.name + ".png"), ec);
        if (!ec) fs::permissions(iconFolder / (package.name + ".png"), fs::perms(0644), ec);
    }
    if (ec) return Fail("cannot copy into the package: " + ec.message());

    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    const std::time_t when =
        epoch ? std::time_t(std::strtoll(epoch, nullptr, 10)) : std::time(nullptr);
    // && stops at the first failed write, and written is checked together with ec after the folder
    // modes are set.
    bool written =
        WriteText(applications / (package.name + ".desktop"), debpackage::DesktopEntry(package)) &&
        WriteText(doc / "copyright", debpackage::CopyrightFile(package, when)) &&
        WriteGzip(doc / "changelog.gz", debpackage::ChangeLog(package, when)) &&
        WriteText(overrides / package.name, debpackage::LintianOverrides(package));
    // Every folder 0755 whatever the umask, as dpkg installs them.
    for (fs::recursive_directory_iterator it(staging.Path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_directory()) fs::permissions(it->path(), fs::perms(0755), ec);
    package.installedKiB = InstalledKiB(root);
    // The control file is written last because Installed-Size is measured just above; DEBIAN is
    // skipped by InstalledKiB, so the file does not count itself.
    written = written && WriteText(root / "DEBIAN/control", debpackage::ControlFile(package));
    if (!written || ec) return Fail("cannot write the package's files");

    const fs::path output(parsed->output);
    // dpkg-deb writes OUT.deb.partial, which is renamed only after a successful build, so an
    // existing OUT.deb is replaced only by a complete package; the partial file is removed on
    // either failure.
    const fs::path partial = output.string() + ".partial";
    const int status = RunDpkgDeb(root, partial);
    if (status != 0) {
        fs::remove(partial, ec);
        // 127 is the status the forked child exits with when dpkg-deb cannot be executed.
        return Fail(status == 127 ? "dpkg-deb is missing (install dpkg)"
                                  : "dpkg-deb could not build the package");
    }
    fs::rename(partial, output, ec);
    if (ec) {
        fs::remove(partial, ec);
        return Fail("cannot write " + output.string());
    }
    std::printf("%s\n", output.string().c_str());
    return 0;
}
