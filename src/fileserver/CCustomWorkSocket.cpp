/*
 * Holds the per-pass work of a connection. Each Run reads what the socket holds into
 * receiveBuffer, then hands processingBuffer to ProcessRecvData. It then dispatches and deletes
 * the posted internal messages, calls OnRun, and writes queued packets. The two receive buffers
 * trade roles in SwapRecvBuffers, or the new bytes are appended behind an unparsed rest. sendIndex
 * and each packet's position carry a partly sent queue over to the next pass.
 */
#include "fileserver/CCustomWorkSocket.h"

#include "orblib/Clock.h"

#include <algorithm>
#include <cstring>

CCustomWorkSocket::CCustomWorkSocket() { messageQueue.SetLock(&messageLock); }

CCustomWorkSocket::~CCustomWorkSocket() {
    // Report the disconnect while this object's overrides still exist.
    Close();
    messageQueue.Flush();
    // Posted messages that no pass dispatched are deleted here.
    for (int32_t i = 0; i < messageQueue.Count(); ++i) delete messageQueue[i];
    messageQueue.SetCount(0);
    recvBuffers[0].Free();
    recvBuffers[1].Free();
}

void CCustomWorkSocket::Disconnected() {
    CCustomSocket::Disconnected();
    recvBuffers[0].Free();
    recvBuffers[1].Free();
    ReleaseAll();
}

void CCustomWorkSocket::ProcessRecvData(RecvBuffer* buffer) {
    // The default handler discards everything received.
    buffer->Empty();
    // Hands the other buffer over for the next pass, so that what arrives is
    // discarded too instead of piling up in the receive buffer.
    SwapRecvBuffers();
}

void CCustomWorkSocket::OnInternalMessage(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                          uint32_t, uint32_t, uint32_t, uint32_t) {}

void CCustomWorkSocket::OnRun() {}

void CCustomWorkSocket::Run() {
    // While input is paused nothing is read and held bytes stay unparsed; messages, OnRun and
    // sending still run.
    if (connected && !InputPaused()) {
        ReadAvailable();
        if (connected) ProcessRecvData(processingBuffer);
    }

    messageQueue.Flush();
    for (int32_t i = 0; i < messageQueue.Count(); ++i) {
        tagAppInternalMessage* message = messageQueue[i];
        const uint32_t* w = message->words;
        // Message word 1 is not passed on.
        OnInternalMessage(w[0], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]);
        delete message;
    }
    messageQueue.SetCount(0);

    OnRun();

    // Activity time moves only when bytes were written, and only when this pass does the sending.
    if (connected && autoSend && SendPending() > 0) lastActivityTime = orblib::GetTickCount64ms();
}

void CCustomWorkSocket::ReadAvailable() {
    const uint64_t now = orblib::GetTickCount64ms();
    // The check runs before each read, so one pass can take up to one chunk beyond
    // kMaxReadPerPass; it also ends when Recv returns 0 or less.
    for (size_t taken = 0; taken < kMaxReadPerPass;) {
        RecvBuffer* buffer = receiveBuffer;
        if (buffer->capacity - buffer->length < kRecvGrowStep) buffer->Grow(kRecvGrowStep);
        const int n = Recv(buffer->data + buffer->length, kRecvChunk, 0);
        if (n <= 0) return;
        taken += static_cast<size_t>(n);
        buffer->length += static_cast<size_t>(n);
        // Keeps the received bytes zero-terminated.
        buffer->data[buffer->length] = 0;
        lastActivityTime = now;
    }
}

void CCustomWorkSocket::SwapRecvBuffers() {
    RecvBuffer* parsed = processingBuffer;
    RecvBuffer* received = receiveBuffer;
    // If all bytes were parsed, the roles swap: the fresh bytes become the processing buffer from
    // their start, and the old buffer is emptied to receive.
    if (parsed->Consumed() >= parsed->length) {
        processingBuffer = received;
        received->readPosition = received->data;
        receiveBuffer = parsed;
        parsed->Empty();
        return;
    }
    // Nothing new arrived, so the unparsed rest stays where it is.
    if (received->length == 0) return;
    // Half a packet waits in the processing buffer: put the new bytes behind it.
    const size_t unparsed = parsed->Unparsed();
    // For example, 6 unparsed bytes move to the front and 50 received bytes follow them, giving a
    // length of 56.
    std::memmove(parsed->data, parsed->readPosition, unparsed);
    parsed->length = unparsed;
    parsed->readPosition = parsed->data;
    parsed->data[unparsed] = 0;
    // The <= leaves a byte for the terminator written after the copy.
    if (parsed->capacity <= parsed->length + received->length)
        parsed->Grow(std::max(received->length + 1, kRecvGrowStep));
    std::memcpy(parsed->data + parsed->length, received->data, received->length);
    parsed->length += received->length;
    parsed->data[parsed->length] = 0;
    parsed->readPosition = parsed->data;
    received->Empty();
}

// Returns the bytes written in this pass and resumes at sendIndex, where the last pass stopped.
int CCustomWorkSocket::SendPending() {
    // One write never exceeds what an int counts; larger packets go in pieces.
    constexpr size_t kMaxWrite = 1u << 30;
    sendQueue.Flush();
    int sum = 0;
    while (sendIndex < sendQueue.Count()) {
        CDataPacket* packet = sendQueue[sendIndex];
        const auto remaining = static_cast<size_t>(packet->dataEnd - packet->position);
        size_t n = 0;
        if (remaining > 0) {
            const int sent =
                Send(packet->position, static_cast<int>(std::min(remaining, kMaxWrite)), 0);
            if (sent < 1) {  // would block or closed: the next pass continues here
                RecycleSentPrefixIfLarge();
                return sum;
            }
            n = static_cast<size_t>(sent);
        }
        sum += static_cast<int>(n);
        CountSent(n);
        if (n < remaining) {
            packet->position += n;
            if (packet->dataEnd < packet->position) packet->dataEnd = packet->position;
            RecycleSentPrefixIfLarge();
            return sum;
        }
        // A fully sent packet is reset to empty storage so it can be reused.
        packet->dataEnd = packet->storageBegin;
        packet->position = packet->storageBegin;
        ++sendIndex;
        // Stops once a pass has written 1 GiB or more.
        if (sum >= static_cast<int>(kMaxWrite)) {
            RecycleSentPrefixIfLarge();
            return sum;
        }
    }
    // The whole queue went out, so every packet is recycled and the index restarts.
    sendIndex = 0;
    RecycleSentPackets();
    return sum;
}

void CCustomWorkSocket::RecycleSentPrefixIfLarge() {
    // A short prefix of small packets is cheaper to leave until the queue empties.
    constexpr int32_t kPackets = 32;
    constexpr size_t kStorage = size_t{1024} * 1024;
    if (sendIndex <= 0) return;
    size_t storage = 0;
    for (int32_t i = 0; i < sendIndex && i < kPackets; ++i) storage += sendQueue[i]->Capacity();
    if (sendIndex >= kPackets || storage >= kStorage) RecycleSentPrefix();
}

void CCustomWorkSocket::PostInternalMessage(tagAppInternalMessage* message) {
    // Null is ignored; a queued message is deleted by Run after dispatch, or by the destructor.
    if (message) messageQueue.Append(message);
}
