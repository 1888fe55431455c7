#include "cacheformat/ResourceTransforms.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {

// Words are little-endian in every file whatever the host order. The four mask words
// are laid out once as their 16 little-endian bytes; XOR works byte by byte, so the
// buffer can then be XORed 8 bytes at a time with that pattern on any host, and the
// compiler turns the loop into wide vector operations.
void XorWords(unsigned char* bytes, std::size_t length, const std::array<std::uint32_t, 4>& mask) {
    unsigned char pattern[16];
    for (std::size_t i = 0; i < 16; ++i)
        pattern[i] = static_cast<unsigned char>(mask[i / 4] >> (8 * (i % 4)));
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, pattern, 8);
    std::memcpy(&high, pattern + 8, 8);
    const std::size_t wordBytes = length / 4 * 4;  // only whole words change
    std::size_t i = 0;
    for (; i + 16 <= wordBytes; i += 16) {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, bytes + i, 8);
        std::memcpy(&second, bytes + i + 8, 8);
        first ^= low;
        second ^= high;
        std::memcpy(bytes + i, &first, 8);
        std::memcpy(bytes + i + 8, &second, 8);
    }
    for (; i < wordBytes; ++i) bytes[i] ^= pattern[i % 16];
}

const EVP_CIPHER* CipherForKey(std::size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        case 32:
            return EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Runs the block cipher over the whole blocks of input into output in one library
// call, so the library's vectorised AES path sees the whole buffer at once.
bool RunEcb(const unsigned char* input, std::size_t blockBytes, const void* key,
            std::size_t keyLength, bool encrypt, unsigned char* output) {
    const EVP_CIPHER* cipher = CipherForKey(keyLength);
    if (cipher == nullptr) return false;
    if (blockBytes == 0) return true;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, static_cast<const unsigned char*>(key),
                          nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // The frame format has no padding: every whole block is data, nothing is stripped.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    // EVP lengths are int; the frame's length is an int too, so one call covers it.
    int written = 0;
    if (EVP_CipherUpdate(context.get(), output, &written, input, static_cast<int>(blockBytes)) != 1)
        return false;
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), output + written, &finalWritten) != 1) return false;
    return static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten) == blockBytes;
}

bool ValidFrameArguments(const void* input, int length, const void* key, std::size_t keyLength,
                         void* output) {
    return input != nullptr && key != nullptr && output != nullptr && length >= 0 &&
           CipherForKey(keyLength) != nullptr;
}

}  // namespace

int ScrambleWords(void* buffer, int length) {
    if (buffer == nullptr) return -1;
    if (length < 4) return 0;
    XorWords(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(length), kScrambleTable);
    return length / 4;
}

int DecryptGameFrameWithKey(const void* input, int length, const void* key, std::size_t keyLength,
                            void* output) {
    if (!ValidFrameArguments(input, length, key, keyLength, output)) return -1;
    const auto* in = static_cast<const unsigned char*>(input);
    auto* out = static_cast<unsigned char*>(output);
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t blockBytes = size - size % 16;
    if (!RunEcb(in, blockBytes, key, keyLength, false, out)) return -1;
    if (out != in) std::memmove(out + blockBytes, in + blockBytes, size - blockBytes);
    XorWords(out, size, kFrameMask);
    return length;
}

int EncryptGameFrameWithKey(const void* input, int length, const void* key, std::size_t keyLength,
                            void* output) {
    if (!ValidFrameArguments(input, length, key, keyLength, output)) return -1;
    const auto* in = static_cast<const unsigned char*>(input);
    auto* out = static_cast<unsigned char*>(output);
    const std::size_t size = static_cast<std::size_t>(length);
    if (out != in) std::memmove(out, in, size);
    XorWords(out, size, kFrameMask);
    const std::size_t blockBytes = size - size % 16;
    return RunEcb(out, blockBytes, key, keyLength, true, out) ? length : -1;
}

int DecryptGameFrame(const void* input, int length, const char* keyText, void* output) {
    if (keyText == nullptr) return -1;
    return DecryptGameFrameWithKey(input, length, keyText, std::strlen(keyText), output);
}

int EncryptGameFrame(const void* input, int length, const char* keyText, void* output) {
    if (keyText == nullptr) return -1;
    return EncryptGameFrameWithKey(input, length, keyText, std::strlen(keyText), output);
}
