#pragma once
// The two byte transforms of the resource path: the word scramble that hides the head
// of every cached resource file, and the game frame cipher (AES-ECB plus a word mask).
// Both are pure functions of their arguments and safe on any thread.
#include <array>
#include <cstddef>
#include <cstdint>

// XORed over words 0, 1, 2, ... in turn by ScrambleWords. Every cache writer and
// reader of every installed launcher must use the same four values; changing them
// makes existing caches unreadable (they are refetched, since their checks fail).
inline constexpr std::array<std::uint32_t, 4> kScrambleTable = {0x5A3C96E1u, 0xC3A5F00Fu,
                                                                0x1E2D4B78u, 0x87B4D269u};

// XORed over the words of the decrypted game frame. Frame files produced for the
// launcher (launcher-tool frame encrypt) are masked with the same four values.
inline constexpr std::array<std::uint32_t, 4> kFrameMask = {0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u,
                                                            0x5CEDC834u};

// A cached resource file keeps at most this many leading bytes scrambled; the rest of
// the file is stored as it is.
inline constexpr std::size_t kScrambledHeadBytes = 256;

// Word i (little-endian, offsets 0, 4, 8, ...) ^= kScrambleTable[i % 4] for every
// whole word of the buffer; the trailing length % 4 bytes are untouched. Applying it
// twice restores the input. Returns the number of words changed (0 for a length
// below 4 or negative), or -1 when buffer is null.
int ScrambleWords(void* buffer, int length);

// AES-ECB decryption of every whole 16-byte block (no chaining, no padding removed),
// the last length % 16 bytes copied as they are, then every whole word of the result
// XORed with kFrameMask. keyText's bytes (without terminator) are the key; 16, 24
// or 32 bytes select AES-128, -192 or -256. output must hold length bytes and may be
// the same buffer as input (not a partial overlap).
// Returns length; -1 for a null argument, a negative length, a key of another
// length or a failure of the cipher library. No integrity check exists: a wrong key
// gives a meaningless result of the same length.
[[nodiscard]] int DecryptGameFrame(const void* input, int length, const char* keyText,
                                   void* output);

// The exact inverse of DecryptGameFrame (mask, then AES-ECB encryption of the whole
// blocks, tail left masked), used by the operator tool to produce frame files.
[[nodiscard]] int EncryptGameFrame(const void* input, int length, const char* keyText,
                                   void* output);

// The same two transforms with the key given as bytes, for keys that are not text
// (a key text is the same call with its strlen bytes).
[[nodiscard]] int DecryptGameFrameWithKey(const void* input, int length, const void* key,
                                          std::size_t keyLength, void* output);
[[nodiscard]] int EncryptGameFrameWithKey(const void* input, int length, const void* key,
                                          std::size_t keyLength, void* output);
