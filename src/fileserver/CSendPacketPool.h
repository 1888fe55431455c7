#pragma once

#include "fileserver/CDataPacket.h"
#include "orblib/container/CQueueList.h"
#include "orblib/sync/CCSLock.h"

#include <atomic>
#include <cstddef>

// Reusable outgoing packets of one connection: a free list and a send queue that
// survives partial writes. Packets keep their storage when they come back, so a
// steady connection allocates nothing per message.
class CSendPacketPool {
public:
    static constexpr int32_t kRecordsPerBlock = 64;
    static constexpr size_t kTrimThreshold = size_t{4} * 1024 * 1024;
    // A connection stops taking new requests while more than this waits to be sent
    // to it, and goes on once its peer has read enough: a peer that asks and never
    // reads then holds about one limit's worth of answers, not one per request.
    static constexpr size_t kMaxQueuedBytes = size_t{16} * 1024 * 1024;
    // The same for all connections of the process together. A connection with
    // nothing queued may always add one answer, so every peer makes progress.
    static constexpr size_t kMaxQueuedBytesTotal = size_t{32} * 1024 * 1024;
    // Free storage a connection keeps when sent packets come back: enough for a
    // steady stream of 1 MiB answers to reuse its packet, not a burst's worth.
    static constexpr size_t kKeepAfterSend = size_t{2} * 1024 * 1024;

    CSendPacketPool();
    CSendPacketPool(const CSendPacketPool&) = delete;
    CSendPacketPool& operator=(const CSendPacketPool&) = delete;
    ~CSendPacketPool();

    // An empty packet (dataEnd = position = begin).
    CDataPacket* AllocPacket();
    // The pool owns the packet from now on; a packet with nothing written goes
    // straight back to the free list.
    void SendPacket(CDataPacket* packet);
    // Frees the storage of free packets when it exceeds 4 MiB; the emptied records
    // stay on the free list and get new storage when they are written again.
    void Trim();
    // Drops every queued packet unsent and frees all packet storage (the peer is
    // gone; the records stay for reuse).
    void ReleaseAll();

    // Bytes handed to SendPacket and not yet written to the socket.
    size_t QueuedBytes() const { return queuedBytes_.load(std::memory_order_relaxed); }
    static size_t TotalQueuedBytes() { return totalQueuedBytes_.load(std::memory_order_relaxed); }
    // True while this connection should take no new requests (see kMaxQueuedBytes).
    bool OutputBackedUp() const {
        const size_t queued = QueuedBytes();
        return queued > kMaxQueuedBytes ||
               (queued > 0 && TotalQueuedBytes() > kMaxQueuedBytesTotal);
    }

    int32_t FreeCount() const { return freeList.Count(); }
    int32_t RecordBlockCount() const { return recordBlocks_.Count(); }
    size_t FreeStorageBytes() const;
    // Storage of every packet, free, queued or being built.
    size_t StorageBytes() const;

protected:
    orblib::sync::lock::CCSLock sendQueueLock;  // guards the send queue's append list
    orblib::sync::lock::CCSLock freeListLock;
    int32_t sendIndex = 0;
    orblib::container::CQueueList<CDataPacket*> sendQueue;
    orblib::container::CLockList<CDataPacket*> freeList;

    // Moves every queued packet, in order, to the free list; trims when a burst of
    // large answers left more free storage than a steady connection keeps.
    void RecycleSentPackets();
    // Moves the packets before sendIndex, all sent, to the free list while later
    // ones still wait: a peer that keeps reading while it keeps asking never lets
    // the queue run empty, and the sent ones must not pile up meanwhile.
    void RecycleSentPrefix();
    // Counts n queued bytes as written.
    void CountSent(size_t n);
    // Frees the storage of every free packet; the caller holds the free list's lock.
    void ReleaseFreeStorage();

private:
    orblib::container::CBaseList<CDataPacket*> recordBlocks_;
    std::atomic<size_t> queuedBytes_{0};
    static std::atomic<size_t> totalQueuedBytes_;
};
