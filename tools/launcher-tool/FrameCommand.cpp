// launcher-tool frame encrypt|decrypt (--key KEY | --key-file FILE) IN OUT
// Produces the encrypted game frame file the launcher downloads, or turns one back
// into the movie, with the same transform code the launcher runs.
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "ToolCommands.h"
#include "cacheformat/ResourceTransforms.h"
#include "cacheformat/WholeFile.h"

namespace {

// Printed after every argument error so that the caller sees the accepted form along with the
// reason.
constexpr const char* kUsage =
    "usage: launcher-tool frame encrypt|decrypt (--key KEY | --key-file FILE) IN OUT\n";

// Returns exit code 2 for wrong usage, which keeps it apart from code 1 for read, cipher or write
// failures later in RunFrameCommand.
int UsageError(const char* message) {
    std::fprintf(stderr, "launcher-tool frame: %s\n%s", message, kUsage);
    return 2;
}

// A key file holds the key text; one final line break (as editors add) is not part of it.
std::string StripFinalLineBreak(std::string text) {
    // Only one line ending is removed: "abc\r\n" and "abc\n" both become "abc", but "abc\n\n"
    // keeps one "\n" and then fails the length check.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

int RunFrameCommand(const ToolArgs& args) {
    std::optional<std::string> key;
    std::string keyFile;
    std::vector<std::string> positional;
    // Options may come before, between or after the three positional words, since each is consumed
    // with its value and skipped.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--key" || arg == "--key-file") {
            if (i + 1 >= args.size()) return UsageError(("missing value after " + arg).c_str());
            // Rejects a second --key, a second --key-file, and any mix of the two, so the key
            // never depends on argument order.
            if (key || !keyFile.empty()) return UsageError("give the key once");
            if (arg == "--key") {
                key = args[++i];
            } else {
                keyFile = args[++i];
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError(("unknown option " + arg).c_str());
        } else {
            positional.push_back(arg);
        }
    }
    // positional holds mode, IN and OUT in that order.
    if (positional.size() != 3) return UsageError("expected encrypt or decrypt, IN and OUT");
    const std::string& mode = positional[0];
    if (mode != "encrypt" && mode != "decrypt") return UsageError(("unknown mode " + mode).c_str());
    if (!keyFile.empty()) {
        auto text = LoadFile(keyFile);
        if (!text) {
            std::fprintf(stderr, "launcher-tool frame: cannot read key file %s\n", keyFile.c_str());
            return 1;
        }
        key = StripFinalLineBreak(*text);
    }
    if (!key) return UsageError("no key given (--key or --key-file)");
    // 16, 24 and 32 are the key sizes of AES-128, AES-192 and AES-256.
    if (key->size() != 16 && key->size() != 24 && key->size() != 32) {
        return UsageError("the key must be 16, 24 or 32 bytes long (the launcher's aesKey has 16)");
    }
    // The cipher receives only key->c_str() with no length, so a zero byte inside would make the
    // key look shorter than the size checked above.
    if (key->find('\0') != std::string::npos)
        return UsageError("the key must not contain a zero byte");

    const std::string& inPath = positional[1];
    const std::string& outPath = positional[2];
    auto input = LoadFile(inPath);
    if (!input) {
        std::fprintf(stderr, "launcher-tool frame: cannot read %s\n", inPath.c_str());
        return 1;
    }
    // The cipher takes the length as an int, so anything above INT_MAX could not be passed without
    // wrapping.
    if (input->size() > static_cast<std::size_t>(INT_MAX)) {
        std::fprintf(stderr, "launcher-tool frame: %s is too large (at most %d bytes)\n",
                     inPath.c_str(), INT_MAX);
        return 1;
    }
    std::string output(input->size(), '\0');
    const int length = static_cast<int>(input->size());
    // Both transforms write into output, which is sized like the input and is only written if the
    // result equals the input length.
    const int result = mode == "encrypt"
                           ? EncryptGameFrame(input->data(), length, key->c_str(), output.data())
                           : DecryptGameFrame(input->data(), length, key->c_str(), output.data());
    if (result != length) {
        std::fprintf(stderr, "launcher-tool frame: the cipher failed\n");
        return 1;
    }
    if (!SaveFile(outPath, output.data(), output.size())) {
        std::fprintf(stderr, "launcher-tool frame: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
