/*
 * Tests the game frame cipher and the word scrambler against references that do not use the code
 * under test. Decrypting runs AES in ECB mode on each 16-byte block, then XORs each 4-byte word
 * with kFrameMask; encrypting masks first, then runs AES. The FIPS-197 vectors and the openssl
 * command line confirm this for 128, 192 and 256-bit keys. A tail shorter than a block is copied
 * and only its whole words are masked. ScrambleWords XORs whole words with kScrambleTable and
 * undoes itself when run twice.
 */
#include "cacheformat/ResourceTransforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

using testsupport::RandomBytes;

// Takes two hex digits per byte; an odd trailing digit is ignored.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Writes lowercase digits, so the results compare directly with the vector strings.
std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Independent of the code under test: word i of the buffer, read little-endian byte by
// byte, XORed with table[i % 4]; the tail after the last whole word untouched.
std::string XorTable(std::string bytes, const std::array<std::uint32_t, 4>& table,
                     std::size_t length) {
    // There are length / 4 whole words; bytes past length, such as the 8 spare bytes in the
    // scramble test, stay untouched.
    for (std::size_t i = 0; i < length / 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            bytes[i * 4 + b] = static_cast<char>(static_cast<unsigned char>(bytes[i * 4 + b]) ^
                                                 ((table[i % 4] >> (8 * b)) & 0xFF));
        }
    }
    return bytes;
}

// Checks that the returned length equals the input length. A -1 failure only marks the test
// failed, and the zero-filled output is still returned.
std::string Decrypt(const std::string& input, const std::string& keyText) {
    std::string output(input.size(), '\0');
    EXPECT_EQ(DecryptGameFrame(input.data(), static_cast<int>(input.size()), keyText.c_str(),
                               output.data()),
              static_cast<int>(input.size()));
    return output;
}

std::string Encrypt(const std::string& input, const std::string& keyText) {
    std::string output(input.size(), '\0');
    EXPECT_EQ(EncryptGameFrame(input.data(), static_cast<int>(input.size()), keyText.c_str(),
                               output.data()),
              static_cast<int>(input.size()));
    return output;
}

// Sixteen characters, so the key text serves as an AES-128 key.
const std::string kKey16 = "PlumTreeOrchard7";

struct AesVector {
    const char* key;
    const char* cipher;
};

// FIPS-197 appendix C: plaintext 00112233445566778899aabbccddeeff, key 000102...
constexpr AesVector kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "8ea2b7ca516745bfeafc49904b496089"},
};

// Each vector is checked both ways. Decrypting the FIPS ciphertext must give the plaintext XORed
// with kFrameMask, and encrypting that masked text must give the FIPS ciphertext. This puts the
// mask after AES when decrypting and before it when encrypting.
TEST(GameFrameCipher, MatchesFips197Vectors) {
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto& vector : kFips197) {
        SCOPED_TRACE(vector.key);
        const std::string key = FromHex(vector.key);
        const std::string cipher = FromHex(vector.cipher);
        std::string output(16, '\0');
        ASSERT_EQ(DecryptGameFrameWithKey(cipher.data(), 16, key.data(), key.size(), output.data()),
                  16);
        EXPECT_EQ(ToHex(output), ToHex(XorTable(plain, kFrameMask, 16)));
        const std::string masked = XorTable(plain, kFrameMask, 16);
        ASSERT_EQ(EncryptGameFrameWithKey(masked.data(), 16, key.data(), key.size(), output.data()),
                  16);
        EXPECT_EQ(ToHex(output), vector.cipher);
    }
}

// openssl encrypts the masked plain text with the key text's own bytes given in hex, in ECB mode
// without padding. 64 KiB is a whole number of blocks, so both sides produce the same size.
TEST(GameFrameCipher, AgreesWithOpensslCommandLine) {
    struct Case {
        const char* keyText;
        const char* cipherName;
    };
    const Case cases[] = {{"PlumTreeOrchard7", "-aes-128-ecb"},
                          {"twenty-four-byte-key-txt", "-aes-192-ecb"},
                          {"a thirty-two byte long key text!", "-aes-256-ecb"}};
    testsupport::TempFolder folder;
    const std::string plain = RandomBytes(64 * 1024, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cipherName);
        // The three texts are 16, 24 and 32 bytes; the check catches a text whose length is not
        // even a multiple of 8.
        ASSERT_EQ(std::strlen(c.keyText) % 8, 0u);
        testsupport::WriteWholeFile(folder / "masked", XorTable(plain, kFrameMask, plain.size()));
        const auto run = testsupport::RunProcess(
            {"openssl", "enc", c.cipherName, "-nopad", "-K", ToHex(c.keyText), "-in",
             folder / "masked", "-out", folder / "cipher"},
            folder.Path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string cipher = testsupport::ReadWholeFile(folder / "cipher");
        ASSERT_EQ(cipher.size(), plain.size());
        EXPECT_TRUE(Encrypt(plain, c.keyText) == cipher);
        EXPECT_TRUE(Decrypt(cipher, c.keyText) == plain);
    }
}

// Ten bytes hold no full block, so no AES runs. Words 0 and 1 are masked, and the last two bytes,
// not a whole word, are copied as they are.
TEST(GameFrameCipher, ShortInputIsCopiedAndMaskedOnly) {
    const std::string input = RandomBytes(10, 1);
    const std::string output = Decrypt(input, kKey16);
    // Words 0 and 1 masked, the last two bytes exactly as copied.
    EXPECT_EQ(output, XorTable(input, kFrameMask, 10));
    EXPECT_EQ(output.substr(8), input.substr(8));
}

// 20 bytes are one block of 16, decrypted as usual, plus a 4-byte tail.
TEST(GameFrameCipher, TailAfterTheLastBlockIsCopiedThenMasked) {
    const std::string input = RandomBytes(20, 2);
    const std::string output = Decrypt(input, kKey16);
    EXPECT_EQ(output.substr(0, 16), Decrypt(input.substr(0, 16), kKey16));
    // The tail's word is word 4, so it takes the first mask word again.
    EXPECT_EQ(output.substr(16), XorTable(input.substr(16), kFrameMask, 4));
}

// Swapping two blocks swaps their outputs. So each block is decrypted on its own, and the mask
// restarts with each block, since 16 bytes span exactly four mask words.
TEST(GameFrameCipher, BlocksAreIndependent) {
    const std::string a = RandomBytes(16, 3);
    const std::string b = RandomBytes(16, 4);
    const std::string forward = Decrypt(a + b, kKey16);
    const std::string swapped = Decrypt(b + a, kKey16);
    EXPECT_EQ(swapped, forward.substr(16) + forward.substr(0, 16));
}

TEST(GameFrameCipher, RoundTripsEveryKeySizeAndOddLength) {
    // 100003 bytes are 6250 blocks plus a 3-byte tail, a tail with no whole word, which
    // round-trips unchanged.
    const std::string plain = RandomBytes(100003, 5);
    for (const std::string& key :
         {std::string(16, 'k'), std::string(24, 'l'), std::string(32, 'm')}) {
        SCOPED_TRACE(key.size());
        const std::string cipher = Encrypt(plain, key);
        EXPECT_NE(cipher, plain);
        EXPECT_TRUE(Decrypt(cipher, key) == plain);
    }
}

TEST(GameFrameCipher, DecryptsInPlace) {
    const std::string cipher = RandomBytes(1000, 6);
    std::string buffer = cipher;
    // Input and output may be the same buffer.
    ASSERT_EQ(DecryptGameFrame(buffer.data(), 1000, kKey16.c_str(), buffer.data()), 1000);
    EXPECT_EQ(buffer, Decrypt(cipher, kKey16));
}

// A null input, key or output and a negative length each give -1, while a zero length is accepted
// and gives 0.
TEST(GameFrameCipher, RejectsNullArgumentsAndNegativeLength) {
    char input[32] = {};
    char output[32] = {};
    EXPECT_EQ(DecryptGameFrame(nullptr, 32, kKey16.c_str(), output), -1);
    EXPECT_EQ(DecryptGameFrame(input, 32, nullptr, output), -1);
    EXPECT_EQ(DecryptGameFrame(input, 32, kKey16.c_str(), nullptr), -1);
    EXPECT_EQ(DecryptGameFrame(input, -1, kKey16.c_str(), output), -1);
    EXPECT_EQ(EncryptGameFrame(nullptr, 32, kKey16.c_str(), output), -1);
    EXPECT_EQ(DecryptGameFrame(input, 0, kKey16.c_str(), output), 0);
}

// Any key text that is not 16, 24 or 32 bytes long gives -1 and leaves the output buffer
// untouched.
TEST(GameFrameCipher, RejectsKeysOfOtherLengths) {
    for (std::size_t keyLength : {0, 1, 15, 17, 23, 25, 31, 33, 40}) {
        SCOPED_TRACE(keyLength);
        const std::string key(keyLength, 'k');
        std::string output(32, 'x');
        const std::string input = RandomBytes(32, 8);
        EXPECT_EQ(DecryptGameFrame(input.data(), 32, key.c_str(), output.data()), -1);
        EXPECT_EQ(EncryptGameFrame(input.data(), 32, key.c_str(), output.data()), -1);
        EXPECT_EQ(output, std::string(32, 'x'));
    }
}

// The return value counts whole words, length / 4; for 10 bytes two words change and bytes 8 and 9
// stay. Eight spare bytes past length show that nothing beyond it changes.
TEST(ScrambleWords, ChangesOnlyWholeWords) {
    struct Case {
        int length;
        int words;
    };
    for (const Case c :
         {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{10, 2}, Case{256, 64}, Case{1000, 250}}) {
        SCOPED_TRACE(c.length);
        const std::string original = RandomBytes(static_cast<std::size_t>(c.length) + 8, 9);
        std::string buffer = original;
        EXPECT_EQ(ScrambleWords(buffer.data(), c.length), c.words);
        EXPECT_EQ(buffer, XorTable(original, kScrambleTable, static_cast<std::size_t>(c.length)));
    }
}

// XOR with the same table is its own inverse, so a second pass restores the input.
TEST(ScrambleWords, TwiceRestoresTheInput) {
    const std::string original = RandomBytes(256, 10);
    std::string buffer = original;
    ScrambleWords(buffer.data(), 256);
    EXPECT_NE(buffer, original);
    ScrambleWords(buffer.data(), 256);
    EXPECT_EQ(buffer, original);
}

// A null buffer gives -1, but a negative length is no error: it counts as no words and returns 0.
TEST(ScrambleWords, NullBufferAndNegativeLength) {
    char buffer[8] = {};
    EXPECT_EQ(ScrambleWords(nullptr, 8), -1);
    EXPECT_EQ(ScrambleWords(buffer, -4), 0);
}

}  // namespace
