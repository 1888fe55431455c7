/*
 * Parses the bytes held in the processing buffer for the movie connection. Before the handshake, a
 * buffer of exactly the policy-request size gets the policy text once; otherwise the first four
 * bytes go to CheckHandshake. After that, frames are cut out as magic, a little-endian body length
 * at offset 4, and a body whose first byte is the command passed to OnPacket. Every exit goes
 * through HandOver, which records whether unexamined input remains and swaps the receive buffers,
 * so the next pass resumes at the unparsed rest followed by newly arrived bytes.
 */
#include "fileserver/CCustomJXServerClientSocket.h"

#include "fileserver/SessionProtocol.h"
#include "orblib/Log.h"

#include <cstring>

namespace proto = launcher::protocol;

namespace {

// Little-endian on any host: bytes 01 02 03 04 give 0x04030201.
std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The first position after from at which the whole magic lies before end.
const std::uint8_t* FindMagic(const std::uint8_t* from, const std::uint8_t* end) {
    // The loop stops once fewer than four bytes remain, so a magic cut off at the end is not
    // matched.
    for (const std::uint8_t* p = from; end - p >= 4; ++p)
        if (LoadU32(p) == proto::kPacketMagic) return p;
    return nullptr;
}

}  // namespace

void CCustomJXServerClientSocket::Disconnected() {
    CCustomServerClientSocket::Disconnected();
    handshaken = false;
    // Cleared so log lines of a later connection on this object do not carry the old name.
    connectionName[0] = 0;
    unexaminedInput_ = false;
}

void CCustomJXServerClientSocket::HandOver(bool packetsLeft) {
    // What the receive buffer holds now is parsed on the next pass, as are whole
    // packets left behind while the connection's output was backed up.
    unexaminedInput_ = connected && (packetsLeft || receiveBuffer->length > 0);
    SwapRecvBuffers();
}

void CCustomJXServerClientSocket::AnswerPolicyProbe(RecvBuffer* buffer) {
    orblib::Log(orblib::kLogInfo, u"Send policy datasize= %d",
                static_cast<int>(proto::kPolicyRequestSize));
    CDataPacket* packet = AllocPacket();
    packet->WriteString(proto::kPolicyText.data(), static_cast<int>(proto::kPolicyText.size()));
    SendPacket(packet);
    // Answered once: the request is taken from the buffer, and whatever such a
    // connection sends afterwards is dropped until the player closes it.
    policyAnswered_ = true;
    // Only the request's bytes are consumed; anything behind them stays in the buffer for the next
    // pass.
    buffer->readPosition += proto::kPolicyRequestSize;
}

void CCustomJXServerClientSocket::ProcessRecvData(RecvBuffer* buffer) {
    // A closed connection discards everything it holds instead of parsing it.
    if (!connected) {
        buffer->readPosition = buffer->data;
        buffer->length = 0;
        HandOver();
        return;
    }
    auto* const base = reinterpret_cast<std::uint8_t*>(buffer->data);
    auto unparsed = [&] {
        return static_cast<std::size_t>(base + buffer->length -
                                        reinterpret_cast<std::uint8_t*>(buffer->readPosition));
    };
    if (unparsed() == 0) {
        HandOver();
        return;
    }
    if (!handshaken) {
        // After a policy answer, everything such a connection sends is thrown away unread.
        if (policyAnswered_) {
            buffer->readPosition = buffer->data + buffer->length;
            HandOver();
            return;
        }
        // This compares the whole buffer length, not the unparsed rest, with the request size.
        if (static_cast<std::size_t>(buffer->length) == proto::kPolicyRequestSize) {
            AnswerPolicyProbe(buffer);
            HandOver();
            return;
        }
        if (unparsed() >= 4) {
            // A failed check closes the connection; no frame parsing follows.
            if (!CheckHandshake(LoadU32(reinterpret_cast<std::uint8_t*>(buffer->readPosition)))) {
                orblib::Log(orblib::kLogInfo, u"check 失败，关闭");
                Close();
                HandOver();
                return;
            }
            handshaken = true;
            // The size of the literal includes its terminating zero: 11 units, within the 40 of
            // connectionName.
            std::memcpy(connectionName, u"Swf Client", sizeof(u"Swf Client"));
            buffer->readPosition += 4;
            OnHandshake();
        }
    }
    while (connected && unparsed() >= proto::kFrameHeaderSize) {
        // Parsing stops while output is backed up; HandOver(true) marks the held frames as
        // unexamined, so the next pass returns here.
        if (InputPaused()) {
            HandOver(true);
            return;
        }
        auto* at = reinterpret_cast<std::uint8_t*>(buffer->readPosition);
        const std::uint8_t* end = base + buffer->length;
        if (LoadU32(at) != proto::kPacketMagic) {
            // The scan starts one byte on. For example, with three garbage bytes before a magic,
            // found - at is 3 and the scan resumes there.
            const std::uint8_t* found = FindMagic(at + 1, end);
            if (!found) {
                // With no magic anywhere, every byte but the last is dropped.
                buffer->readPosition = reinterpret_cast<decltype(buffer->readPosition)>(
                    const_cast<std::uint8_t*>(end - 1));
                HandOver();
                orblib::Log(orblib::kLogError,
                            u"%s recv invalid server data, proto header can not be found",
                            connectionName);
                return;
            }
            orblib::Log(orblib::kLogError,
                        u"%s recv invalid server data, proto header refound after %d bytes",
                        connectionName, static_cast<int>(found - at));
            buffer->readPosition =
                reinterpret_cast<decltype(buffer->readPosition)>(const_cast<std::uint8_t*>(found));
            continue;
        }
        const std::uint32_t bodyLength = LoadU32(at + 4);
        // An oversized length closes the connection instead of resynchronising.
        if (bodyLength > proto::kMaxPacketBody) {
            orblib::Log(orblib::kLogError,
                        u"%s recv invalid server packet, packet size too large(%u), closing",
                        connectionName, static_cast<unsigned>(bodyLength));
            Close();
            HandOver();
            return;
        }
        // The frame stays at readPosition; HandOver carries it to the next pass together with
        // whatever arrives later.
        if (bodyLength > unparsed() - proto::kFrameHeaderSize)
            break;  // the rest has not arrived yet
        // The frame is consumed before its handler runs.
        buffer->readPosition += proto::kFrameHeaderSize + bodyLength;
        if (bodyLength >= 1) {
            // The reader covers the body after the command byte, so a body length of 1 gives an
            // empty reader.
            PacketReader reader(at + proto::kFrameHeaderSize + 1,
                                at + proto::kFrameHeaderSize + bodyLength);
            OnPacket(at[proto::kFrameHeaderSize], reader);
        } else {
            // A zero-length frame has no command byte; its header is already skipped.
            orblib::Log(orblib::kLogError, u"%s recv invalid server packet, packet size to few(%d)",
                        connectionName, static_cast<int>(bodyLength));
        }
    }
    HandOver();
}
