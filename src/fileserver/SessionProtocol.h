#pragma once
// Constants of the loopback protocol spoken with the game movie (see docs/protocol.md).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace launcher::protocol {

// Every framed packet starts with these four bytes (FF CC EE CC on the wire).
inline constexpr std::uint32_t kPacketMagic = 0xCCEECCFFu;
inline constexpr std::size_t kFrameHeaderSize = 8;

// The movie opens with kClientHandshake ("RSC1" on the wire) and the server
// answers kServerHandshake ("RSR1"); the movie is built with the same values.
inline constexpr std::uint32_t kClientHandshake = 0x31435352u;
inline constexpr std::uint32_t kServerHandshake = 0x31525352u;

// The Flash player's policy-file request element, terminating zero included;
// only its length is examined.
inline constexpr std::size_t kPolicyRequestSize = 23;
inline constexpr std::string_view kPolicyText =
    "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" "
    "to-ports=\"*\"/></cross-domain-policy>";

inline constexpr std::uint8_t kCommandSetAddresses = 1;
inline constexpr std::uint8_t kCommandGetFile = 2;

// The largest body any command can declare with its fields filled to their limits:
// command 2 is the command byte, three u32 and two strings, each a u16 length, at
// most 65535 bytes and a terminator. A longer declared body cannot be a packet of
// this protocol, so the connection is closed instead of buffering toward it.
inline constexpr std::size_t kMaxStringField = 2 + 0xFFFF + 1;
inline constexpr std::size_t kMaxPacketBody = 1 + 3 * 4 + 2 * kMaxStringField;

// A file answer's body besides its content: command byte, three echo values, the
// echo text as a string, the failed flag and the size. Content that would push the
// body length past what its u32 field holds is answered as failed instead.
inline constexpr std::uint64_t kMaxBodyLength = 0xFFFFFFFFu;
constexpr std::uint64_t FileAnswerOverhead(std::size_t echoTextBytes) {
    return 1 + 3 * 4 + (2 + echoTextBytes + 1) + 1 + 4;
}
constexpr bool FitsFileAnswer(std::uint64_t contentBytes, std::size_t echoTextBytes) {
    return contentBytes <= kMaxBodyLength - FileAnswerOverhead(echoTextBytes);
}

// Fixed text buffers of the handlers: texts arrive cut to one byte less.
inline constexpr int kRootBufferSize = 256;
inline constexpr int kEchoTextBufferSize = 128;
inline constexpr int kNameBufferSize = 128;
// Limit of a command-1 text in UTF-16 units, terminator included.
inline constexpr int kMaxRootUnits = 128;

}  // namespace launcher::protocol
