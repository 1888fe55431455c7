// launcher-tool keygen -o KEY.pem | sign --key KEY.pem EXE | verify EXE [--same-as OTHER]
// Signing keys and signed launchers: a launcher accepts an update only when the new
// executable is signed with the same key as itself.
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "ToolCommands.h"
#include "cacheformat/WholeFile.h"
#include "update/UpdateSignature.h"

namespace {

using launcher::SignatureState;

// Exit code 2 marks wrong usage; Failure below uses 1 for everything else.
int UsageError(const char* command, const std::string& message, const char* usage) {
    std::fprintf(stderr, "launcher-tool %s: %s\nusage: launcher-tool %s\n", command,
                 message.c_str(), usage);
    return 2;
}

int Failure(const char* command, const std::string& message) {
    std::fprintf(stderr, "launcher-tool %s: %s\n", command, message.c_str());
    return 1;
}

// The switch covers every named state. The final empty string is only returned for a value outside
// the enum.
const char* StateText(SignatureState state) {
    switch (state) {
        case SignatureState::Valid:
            return "valid signature";
        case SignatureState::Invalid:
            return "INVALID signature";
        case SignatureState::Unsigned:
            return "not signed";
    }
    return "";
}

}  // namespace

int RunKeygenCommand(const ToolArgs& args) {
    constexpr const char* kUsage = "keygen -o KEY.pem";
    if (args.size() != 2 || args[0] != "-o")
        return UsageError("keygen", "expected -o KEY.pem", kUsage);
    const std::string& out = args[1];
    struct stat info {};
    // A signing key cannot be recovered; never overwrite one.
    if (::lstat(out.c_str(), &info) == 0)
        return Failure("keygen", out + " exists already; not overwritten");
    const auto pem = launcher::GenerateSigningKeyPem();
    if (!pem) return Failure("keygen", "cannot generate a key");
    // Mode 0600 leaves the private key readable by its owner only.
    if (!SaveFileWithMode(out, pem->data(), pem->size(), 0600))
        return Failure("keygen", "cannot write " + out);
    // Prints the public half in hex so that it can be compared with sign and verify output.
    std::printf("public key %s\n", launcher::ToHex(*launcher::PublicKeyOfPem(*pem)).c_str());
    return 0;
}

int RunSignCommand(const ToolArgs& args) {
    constexpr const char* kUsage = "sign --key KEY.pem EXE";
    if (args.size() != 3 || args[0] != "--key")
        return UsageError("sign", "expected --key KEY.pem EXE", kUsage);
    const std::string& keyPath = args[1];
    const std::string& exePath = args[2];
    const auto pem = LoadFile(keyPath);
    if (!pem) return Failure("sign", "cannot read " + keyPath);
    // Deriving the public key first also checks that the file is a usable private key, before the
    // launcher is read or rewritten.
    const auto publicKey = launcher::PublicKeyOfPem(*pem);
    if (!publicKey) return Failure("sign", keyPath + " is not an Ed25519 private key");
    struct stat info {};
    // The stat result is kept to reuse the launcher's mode when the signed image is written back.
    if (::stat(exePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Failure("sign", "not a file: " + exePath);
    const auto image = LoadFile(exePath);
    if (!image) return Failure("sign", "cannot read " + exePath);
    const auto signedImage = launcher::SignImage(*pem, *image);
    if (!signedImage) return Failure("sign", "signing failed");
    // The signed launcher keeps its mode, the run bit above all.
    if (!SaveFileWithMode(exePath, signedImage->data(), signedImage->size(), info.st_mode & 07777))
        return Failure("sign", "cannot write " + exePath);
    std::printf("signed %s with key %s\n", exePath.c_str(), launcher::ToHex(*publicKey).c_str());
    return 0;
}

int RunVerifyCommand(const ToolArgs& args) {
    constexpr const char* kUsage = "verify EXE [--same-as OTHER]";
    std::string exePath;
    std::string otherPath;
    if (args.size() == 1) {
        exePath = args[0];
    } else if (args.size() == 3 && args[1] == "--same-as") {
        exePath = args[0];
        otherPath = args[2];
    } else {
        return UsageError("verify", "expected EXE [--same-as OTHER]", kUsage);
    }
    // Checks that each given path can be read, so a typo reports "cannot read" rather than a
    // signature state; an empty otherPath is skipped.
    for (const std::string* path : {&exePath, &otherPath}) {
        if (!path->empty() && !LoadFile(*path)) return Failure("verify", "cannot read " + *path);
    }
    const auto check = launcher::VerifySignedFile(exePath);
    std::printf("%s: %s", exePath.c_str(), StateText(check.state));
    if (check.state == SignatureState::Valid)
        std::printf(", key %s", launcher::ToHex(check.publicKey).c_str());
    std::printf("\n");
    // Any state other than Valid exits with 1, whether or not --same-as was given.
    if (check.state != SignatureState::Valid) return 1;
    if (otherPath.empty()) return 0;
    const auto other = launcher::VerifySignedFile(otherPath);
    // The other file's state is printed only when it is not Valid, because a Valid state needs no
    // separate line.
    if (other.state != SignatureState::Valid) {
        std::printf("%s: %s\n", otherPath.c_str(), StateText(other.state));
        return 1;
    }
    // Two validly signed files pass only when their public keys are equal, which is the rule the
    // launcher applies to updates.
    const bool same = other.publicKey == check.publicKey;
    std::printf("%s the key of %s\n", same ? "same as" : "NOT the same as", otherPath.c_str());
    return same ? 0 : 1;
}
