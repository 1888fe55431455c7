#pragma once
// The movie connection's transport: the socket-policy answer, the handshake check
// and the packet framing (magic, length, body) with resynchronisation on garbage.
#include "fileserver/CCustomServerClientSocket.h"
#include "fileserver/PacketReader.h"

#include <cstdint>

class CCustomJXServerClientSocket : public CCustomServerClientSocket {
public:
    void Disconnected() override;
    void ProcessRecvData(RecvBuffer* buffer) override;

    virtual void OnPacket(std::uint8_t command, PacketReader& reader) = 0;
    virtual bool CheckHandshake(std::uint32_t value) = 0;
    virtual void OnHandshake() {}

    bool HasUnparsedInput() const override { return unexaminedInput_; }
    bool IsHandshaken() const { return handshaken; }
    const char16_t* ConnectionName() const { return connectionName; }

protected:
    bool handshaken = false;
    char16_t connectionName[40] = {};

private:
    // Ends the pass: merges what arrived meanwhile behind the unparsed rest.
    // packetsLeft: parsing stopped before the end of what is held.
    void HandOver(bool packetsLeft = false);
    void AnswerPolicyProbe(RecvBuffer* buffer);

    bool policyAnswered_ = false;
    bool unexaminedInput_ = false;
};
