// launcher-tool dict CONTENT_DIR -o OUT_DIR [--suffix LIST] [--frame FILE]
//                    [--frame-name NAME] [--dict-name NAME] [--zip-name NAME] [--key-name NAME]
// Writes what the content server offers the loading step: the hash dictionary of every
// file under CONTENT_DIR, the ZIP holding it, and the hash key file with the check
// values of the dictionary and of the game frame file. Check values come from the
// launcher's own ComputeCheckValue, so what the tool writes is what the launcher sees.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "cacheformat/CheckValue.h"
#include "cacheformat/WholeFile.h"
#include "configuration/MemoryZip.h"
#include "fileserver/HashDictionaryFormat.h"
#include "orblib/string/TextConversion.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: launcher-tool dict CONTENT_DIR -o OUT_DIR [--suffix LIST] [--frame FILE] [--frame-name "
    "NAME]\n"
    "                          [--dict-name NAME] [--zip-name NAME] [--key-name NAME]\n";

// The movie's resource names are cut to 127 bytes before they are looked up, so a
// longer name could never be served from the cache.
constexpr std::size_t kMaxResourceName = 127;

struct DictOptions {
    std::string contentDir;
    std::string outDir;
    std::string suffixes = "cbp,swf,zip,txt,dat";
    std::string framePath;
    std::string frameName;
    std::string dictName = "hashdict.txt";
    std::string zipName = "hashdict.zip";
    std::string keyName = "hashkey.txt";
};

class DictError {
public:
    explicit DictError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "launcher-tool dict: %s\n%s", message.c_str(), kUsage);
    return 2;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "launcher-tool dict: %s\n", message.c_str());
    return 1;
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The check value the launcher computes for a cached file of this name. The name, not
// the content path, decides whether the file is listed: the launcher decides it from
// its cache path, whose last '.' lies in the name whenever the name has one.
std::uint32_t CheckValueOf(const std::string& name, const std::string& bytes) {
    // An empty file has value 0 whether listed (CRC-32 of nothing) or not (size 0).
    if (bytes.empty()) return 0;
    return ComputeCheckValue(name, bytes.data(), bytes.size(), false).value_or(0);
}

std::optional<std::string> ParseArguments(const ToolArgs& args, DictOptions& options) {
    std::vector<std::string> positional;
    const std::pair<const char*, std::string*> valued[] = {
        {"-o", &options.outDir},
        {"--suffix", &options.suffixes},
        {"--frame", &options.framePath},
        {"--frame-name", &options.frameName},
        {"--dict-name", &options.dictName},
        {"--zip-name", &options.zipName},
        {"--key-name", &options.keyName},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto option = std::find_if(std::begin(valued), std::end(valued),
                                   [&](const auto& v) { return arg == v.first; });
        if (option != std::end(valued)) {
            if (i + 1 >= args.size()) return "missing value after " + arg;
            *option->second = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) return std::string("expected exactly one CONTENT_DIR");
    options.contentDir = positional[0];
    if (options.outDir.empty()) return std::string("no output folder given (-o OUT_DIR)");
    if (options.suffixes.empty()) return std::string("the suffix list is empty");
    if (options.frameName.empty() && !options.framePath.empty()) {
        options.frameName = fs::path(options.framePath).filename().string();
    }
    if (!options.frameName.empty() && options.framePath.empty())
        return std::string("--frame-name needs --frame");
    for (const std::string* name : {&options.dictName, &options.zipName, &options.keyName}) {
        if (!IsPlainFileName(*name)) return "not a plain file name: '" + *name + "'";
    }
    if (options.dictName == options.zipName || options.dictName == options.keyName ||
        options.zipName == options.keyName) {
        return std::string("the dictionary, ZIP and hash key files need different names");
    }
    return std::nullopt;
}

struct Resource {
    std::string name;
    fs::path path;
};

// Every regular file under the folder, named relative to it with '/', in byte order so
// the same content always gives the same dictionary. Files at the output paths are
// left out, so running the tool with OUT_DIR inside CONTENT_DIR twice gives the same.
std::vector<Resource> CollectResources(const fs::path& contentDir,
                                       const std::vector<fs::path>& outputs) {
    std::vector<Resource> resources;
    std::error_code error;
    fs::recursive_directory_iterator it(contentDir, error), end;
    if (error) throw DictError("cannot read " + contentDir.string() + ": " + error.message());
    for (; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) continue;
        const fs::path canonical = fs::weakly_canonical(it->path(), statusError);
        if (std::find(outputs.begin(), outputs.end(), canonical) != outputs.end()) continue;
        resources.push_back(
            {it->path().lexically_relative(contentDir).generic_string(), it->path()});
    }
    if (error) throw DictError("cannot read " + contentDir.string() + ": " + error.message());
    std::sort(resources.begin(), resources.end(),
              [](const Resource& a, const Resource& b) { return a.name < b.name; });
    return resources;
}

std::string BuildDictionary(const std::vector<Resource>& resources) {
    std::string dictionary;
    for (const auto& resource : resources) {
        if (resource.name.size() > kMaxResourceName) {
            throw DictError("name longer than 127 bytes, the launcher cannot request it: " +
                            resource.name);
        }
        if (resource.name.find('\\') != std::string::npos) {
            throw DictError("name with a backslash, the launcher refuses it: " + resource.name);
        }
        if (resource.name.find('.') == std::string::npos) {
            std::fprintf(stderr,
                         "launcher-tool dict: warning: %s has no extension; its check value is 0, "
                         "so a cached copy "
                         "may never be refreshed\n",
                         resource.name.c_str());
        }
        auto bytes = LoadFile(resource.path.string());
        if (!bytes) throw DictError("cannot read " + resource.path.string());
        if (!launcher::AppendHashDictionaryRecord(
                dictionary, resource.name,
                static_cast<std::int32_t>(CheckValueOf(resource.name, *bytes))))
            throw DictError("cannot record " + resource.name);
    }
    return dictionary;
}

std::string ZipDictionary(const std::string& entryName, const std::string& dictionary) {
    launcher::MemoryZipWriter zip;
    if (!zip.Add(entryName, dictionary.data(), dictionary.size()) || !zip.Finish()) {
        throw DictError("cannot build the ZIP archive");
    }
    const auto& bytes = zip.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

void Save(const fs::path& path, const std::string& bytes) {
    if (!SaveFile(path.string(), bytes.data(), bytes.size()))
        throw DictError("cannot write " + path.string());
}

int RunDict(const DictOptions& options) {
    const fs::path contentDir = options.contentDir;
    const fs::path outDir = options.outDir;
    std::error_code error;
    if (!fs::is_directory(contentDir, error))
        return Failure("not a folder: " + contentDir.string());
    std::optional<std::string> frame;
    if (!options.framePath.empty()) {
        if (!fs::is_regular_file(options.framePath, error))
            return Failure("not a file: " + options.framePath);
        frame = LoadFile(options.framePath);
        if (!frame) return Failure("cannot read " + options.framePath);
    }
    fs::create_directories(outDir, error);
    if (!fs::is_directory(outDir, error))
        return Failure("cannot create the folder " + outDir.string());

    SetCachedSuffixes(orblib::string::Utf8ToUtf16Replacing(options.suffixes));
    const std::vector<fs::path> outputs = {fs::weakly_canonical(outDir / options.dictName, error),
                                           fs::weakly_canonical(outDir / options.zipName, error),
                                           fs::weakly_canonical(outDir / options.keyName, error)};
    const auto resources = CollectResources(contentDir, outputs);
    const std::string dictionary = BuildDictionary(resources);
    const std::uint32_t dictionaryValue = CheckValueOf(options.dictName, dictionary);

    // Everything is built in memory before the first output replaces an old one; each
    // file is replaced whole (SaveFile), and the hash key goes last, so a launcher never reads a
    // key that names a dictionary not yet there.
    const std::string zip = ZipDictionary(options.dictName, dictionary);
    Save(outDir / options.zipName, zip);
    Save(outDir / options.dictName, dictionary);
    std::printf("%zu resources; %s check value %u\n", resources.size(), options.dictName.c_str(),
                dictionaryValue);
    if (!frame) {
        std::fprintf(stderr, "launcher-tool dict: no --frame given, %s not written\n",
                     options.keyName.c_str());
        return 0;
    }
    const std::uint32_t frameValue = CheckValueOf(options.frameName, *frame);
    Save(outDir / options.keyName,
         std::to_string(frameValue) + " " + std::to_string(dictionaryValue));
    std::printf("%s check value %u; %s written\n", options.frameName.c_str(), frameValue,
                options.keyName.c_str());
    return 0;
}

}  // namespace

int RunDictCommand(const ToolArgs& args) {
    DictOptions options;
    if (auto problem = ParseArguments(args, options)) return UsageError(*problem);
    try {
        return RunDict(options);
    } catch (const DictError& error) {
        return Failure(error.message());
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}
