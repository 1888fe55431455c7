/*
 * Reads, checks and writes the Ed25519 trailer of launcher images through OpenSSL's EVP interface.
 * Verification splits the trailer off the end, rebuilds the public key from its raw bytes and
 * checks the signature over the rest. Signing strips any old trailer and appends the key, the
 * signature and the magic in that same order. Each OpenSSL object is held by a unique_ptr with its
 * matching free function, so every early return releases what was made.
 */
#include "update/UpdateSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

#include "cacheformat/WholeFile.h"

namespace launcher {

namespace {

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Both tests are needed: a file shorter than the 104-byte trailer, or one whose last 8 bytes
// differ from the magic, counts as unsigned.
bool HasTrailer(std::string_view image) {
    return image.size() >= kSignatureTrailerSize &&
           image.substr(image.size() - kSignatureMagic.size()) == kSignatureMagic;
}

Pkey ReadPrivateKey(std::string_view keyPem) {
    std::unique_ptr<BIO, BioDeleter> bio(
        BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size())));
    if (!bio) return nullptr;
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // A key that parses but is not Ed25519 is refused, so signing and public-key extraction only
    // ever see Ed25519 keys.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
    return key;
}

}  // namespace

std::string_view UnsignedContent(std::string_view image) {
    return HasTrailer(image) ? image.substr(0, image.size() - kSignatureTrailerSize) : image;
}

SignatureCheck VerifySignedImage(std::string_view image) {
    SignatureCheck result;
    if (!HasTrailer(image)) return result;
    // From here on the image claims a signature, so any failure below reports Invalid instead of
    // Unsigned.
    result.state = SignatureState::Invalid;
    const std::string_view content = UnsignedContent(image);
    // The trailer is the last 104 bytes: bytes 0 to 31 are the key, 32 to 95 the signature, then
    // the magic.
    const std::string_view trailer = image.substr(content.size());
    const std::string_view publicKey = trailer.substr(0, kSignaturePublicKeySize);
    const std::string_view signature = trailer.substr(kSignaturePublicKeySize, kSignatureSize);
    Pkey key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !context) return result;
    // Ed25519 signs the message itself, in one pass, without a separate digest.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return result;
    if (EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(content),
                         content.size()) != 1) {
        return result;
    }
    result.state = SignatureState::Valid;
    // The key is copied only on success; any other result leaves publicKey with no meaning.
    std::memcpy(result.publicKey.data(), publicKey.data(), publicKey.size());
    return result;
}

SignatureCheck VerifySignedFile(const std::string& path) {
    const auto image = LoadFile(path);
    // An unreadable file reports Invalid, not Unsigned.
    if (!image) return {SignatureState::Invalid, {}};
    return VerifySignedImage(*image);
}

bool IsTrustedUpdate(const std::string& downloadPath, const std::string& runningPath) {
    const SignatureCheck running = VerifySignedFile(runningPath);
    // An unsigned or broken running launcher rejects every download before the download is even
    // read.
    if (running.state != SignatureState::Valid) return false;
    const SignatureCheck download = VerifySignedFile(downloadPath);
    // Both trailers must verify, and their 32-byte keys must match byte for byte.
    return download.state == SignatureState::Valid && download.publicKey == running.publicKey;
}

std::optional<std::string> GenerateSigningKeyPem() {
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextDeleter> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1) return std::nullopt;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_keygen(context.get(), &raw) != 1) return std::nullopt;
    Pkey key(raw);
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the PEM written is unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1) {
        return std::nullopt;
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    std::string pem(data, static_cast<std::size_t>(size));
    // The PEM text passed through the BIO's buffer; wipe it before the BIO frees it.
    OPENSSL_cleanse(data, static_cast<std::size_t>(size));
    return pem;
}

std::optional<SigningPublicKey> PublicKeyOfPem(std::string_view keyPem) {
    Pkey key = ReadPrivateKey(keyPem);
    if (!key) return std::nullopt;
    SigningPublicKey publicKey{};
    std::size_t length = publicKey.size();
    // length starts at 32 and must come back as 32, so a key of any other size is refused.
    if (EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) != 1 ||
        length != publicKey.size()) {
        return std::nullopt;
    }
    return publicKey;
}

std::optional<std::string> SignImage(std::string_view keyPem, std::string_view image) {
    Pkey key = ReadPrivateKey(keyPem);
    // The key is read a second time inside PublicKeyOfPem; both reads must succeed before anything
    // is signed.
    const auto publicKey = PublicKeyOfPem(keyPem);
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !publicKey || !context) return std::nullopt;
    // Signing the trailer-free content means that signing an already signed image replaces its
    // trailer instead of nesting a second one.
    const std::string_view content = UnsignedContent(image);
    unsigned char signature[kSignatureSize];
    std::size_t signatureLength = sizeof signature;
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &signatureLength, Bytes(content),
                       content.size()) != 1 ||
        signatureLength != sizeof signature) {
        return std::nullopt;
    }
    // The result is content | public key | signature | magic, the layout that HasTrailer and
    // VerifySignedImage expect.
    std::string signedImage(content);
    signedImage.append(reinterpret_cast<const char*>(publicKey->data()), publicKey->size());
    signedImage.append(reinterpret_cast<const char*>(signature), sizeof signature);
    signedImage.append(kSignatureMagic);
    return signedImage;
}

std::string ToHex(const SigningPublicKey& key) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : key) {
        // The high nibble comes first: byte 0xA7 gives "a7", so 32 bytes yield 64 characters.
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}  // namespace launcher
