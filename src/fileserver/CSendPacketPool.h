#pragma once

#include "fileserver/CDataPacket.h"
#include "orblib/container/CQueueList.h"
#include "orblib/sync/CCSLock.h"

// Reusable outgoing packets of one connection: a free list and a send queue that
// survives partial writes. Packets keep their storage when they come back, so a
// steady connection allocates nothing per message.
class CSendPacketPool {
public:
    static constexpr int32_t kRecordsPerBlock = 64;
    static constexpr size_t kTrimThreshold = 4u * 1024 * 1024;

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

    int32_t FreeCount() const { return freeList.Count(); }
    int32_t RecordBlockCount() const { return recordBlocks_.Count(); }
    size_t FreeStorageBytes() const;

protected:
    orblib::sync::lock::CCSLock sendQueueLock;  // guards the send queue's append list
    orblib::sync::lock::CCSLock freeListLock;
    int32_t sendIndex = 0;
    orblib::container::CQueueList<CDataPacket*> sendQueue;
    orblib::container::CLockList<CDataPacket*> freeList;

    // Moves every queued packet, in order, to the free list.
    void RecycleSentPackets();

private:
    orblib::container::CBaseList<CDataPacket*> recordBlocks_;
};
