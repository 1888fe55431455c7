#pragma once
// Signed launcher executables. The operator tool appends a trailer behind everything
// else in the file (the executable image and its package):
//
//   public key (32 bytes) | signature (64 bytes) | magic "LNCHSIG1" (8 bytes)
//
// The signature is Ed25519 over every byte before the trailer. An update is accepted
// only when its trailer verifies and carries the same public key as the running
// launcher's own (verified) trailer; an unsigned running launcher accepts no update.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

inline constexpr std::string_view kSignatureMagic = "LNCHSIG1";
inline constexpr std::size_t kSignaturePublicKeySize = 32;
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kSignatureTrailerSize =
    kSignaturePublicKeySize + kSignatureSize + kSignatureMagic.size();

using SigningPublicKey = std::array<std::uint8_t, kSignaturePublicKeySize>;

enum class SignatureState { Unsigned, Invalid, Valid };

struct SignatureCheck {
    SignatureState state = SignatureState::Unsigned;
    SigningPublicKey publicKey{};  // meaningful when state is Valid
};

// The bytes a signature covers: the file without its trailer (the whole file when it
// has none).
std::string_view UnsignedContent(std::string_view image);

[[nodiscard]] SignatureCheck VerifySignedImage(std::string_view image);
[[nodiscard]] SignatureCheck VerifySignedFile(const std::string& path);

// True when both files carry valid trailers with the same public key.
[[nodiscard]] bool IsTrustedUpdate(const std::string& downloadPath, const std::string& runningPath);

// A new Ed25519 private key as PKCS#8 PEM text; nullopt when the library fails.
[[nodiscard]] std::optional<std::string> GenerateSigningKeyPem();

// The public key of a PEM private key; nullopt when the text is not an Ed25519 key.
[[nodiscard]] std::optional<SigningPublicKey> PublicKeyOfPem(std::string_view keyPem);

// The image with any earlier trailer removed and a new one appended; nullopt when the
// key cannot be read or signing fails.
[[nodiscard]] std::optional<std::string> SignImage(std::string_view keyPem, std::string_view image);

std::string ToHex(const SigningPublicKey& key);

}  // namespace launcher
