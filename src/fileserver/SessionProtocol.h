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

// Fixed text buffers of the handlers: texts arrive cut to one byte less.
inline constexpr int kRootBufferSize = 256;
inline constexpr int kEchoTextBufferSize = 128;
inline constexpr int kNameBufferSize = 128;
// Limit of a command-1 text in UTF-16 units, terminator included.
inline constexpr int kMaxRootUnits = 128;

}  // namespace launcher::protocol
