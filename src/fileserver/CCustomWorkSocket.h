#pragma once

#include "fileserver/CSendPacketPool.h"
#include "fileserver/RecvBuffer.h"
#include "orblib/container/CQueueList.h"
#include "orblib/inet/CCustomSocket.h"
#include "orblib/sync/CCSLock.h"

#include <cstdint>

// A message for a connection's own service thread; its handler gets word 0 and
// words 2 to 9.
struct tagAppInternalMessage {
    uint32_t words[10] = {};
};

// Base of every connection of the resource server (and of the server object):
// double receive buffers so that the parser works on one while the socket fills
// the other, the packet pool with its send queue, an internal message queue, and
// the service pass that ties them together.
class CCustomWorkSocket : public orblib::inet::socket::CCustomSocket, public CSendPacketPool {
public:
    static constexpr size_t kRecvGrowStep = 8192;
    static constexpr int kRecvChunk = 4096;
    // One pass reads at most this much, so that a peer that streams faster than
    // the pass can parse never makes the receive buffer grow past it; the rest
    // waits in the socket for the next pass.
    static constexpr size_t kMaxReadPerPass = size_t{64} * 1024;

    CCustomWorkSocket();
    ~CCustomWorkSocket() override;

    // Also frees both receive buffers and all packet storage: a session object
    // outlives its connection by minutes and must not hold a peer's bytes meanwhile.
    void Disconnected() override;

    // Parses the processing buffer. An implementation advances the buffer's read
    // position over what it consumed and ends with SwapRecvBuffers(). This one
    // discards everything.
    virtual void ProcessRecvData(RecvBuffer* buffer);
    virtual void OnInternalMessage(uint32_t word0, uint32_t word2, uint32_t word3, uint32_t word4,
                                   uint32_t word5, uint32_t word6, uint32_t word7, uint32_t word8,
                                   uint32_t word9);
    virtual void OnRun();
    // One service pass: receive, parse, internal messages, OnRun, send. Receiving
    // and parsing wait while InputPaused().
    virtual void Run();
    // True while no new requests are taken from this connection; here while too
    // many answers wait for the peer to read them.
    virtual bool InputPaused() const { return OutputBackedUp(); }

    // Receives what has arrived, 4096 bytes per call, up to kMaxReadPerPass.
    void ReadAvailable();
    void SwapRecvBuffers();
    // Writes queued packets until the socket takes no more; returns the bytes
    // written in this call.
    int SendPending();
    // Takes ownership of a heap record; handled on the next Run.
    void PostInternalMessage(tagAppInternalMessage* message);

    uint64_t LastActivityTime() const { return lastActivityTime; }
    const RecvBuffer* ReceiveBuffer() const { return receiveBuffer; }
    const RecvBuffer* ProcessingBuffer() const { return processingBuffer; }
    int32_t SendIndex() const { return sendIndex; }
    int32_t QueuedPacketCount() const { return sendQueue.Count() + sendQueue.AppendList().Count(); }
    void SetAutoSend(bool on) { autoSend = on; }
    // Heap bytes this connection holds for its peer: receive and packet storage.
    size_t HeldBytes() const {
        return recvBuffers[0].capacity + recvBuffers[1].capacity + StorageBytes();
    }

protected:
    void RecycleSentPrefixIfLarge();

    uint64_t lastActivityTime = 0;
    uint64_t acceptTime = 0;
    RecvBuffer recvBuffers[2];
    RecvBuffer* receiveBuffer = &recvBuffers[0];
    RecvBuffer* processingBuffer = &recvBuffers[1];
    orblib::container::CQueueList<tagAppInternalMessage*> messageQueue;
    orblib::sync::lock::CCSLock messageLock;
    bool autoSend = true;
};
