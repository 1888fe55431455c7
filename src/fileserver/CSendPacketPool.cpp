/*
 * AllocPacket takes a record from the free list and adds a block of 64 when the list is empty.
 * SendPacket queues the record and counts its bytes both per connection and process-wide. Written
 * packets come back through RecycleSentPrefix or RecycleSentPackets. Records live in blocks that
 * only the destructor frees, so a packet pointer stays valid for the pool's life; when free
 * storage grows large, only the storage is released.
 */
#include "fileserver/CSendPacketPool.h"

#include <cstring>

using orblib::sync::lock::CLockGuard;

std::atomic<size_t> CSendPacketPool::totalQueuedBytes_{0};

CSendPacketPool::CSendPacketPool() {
    sendQueue.SetLock(&sendQueueLock);
    freeList.SetLock(&freeListLock);
}

CSendPacketPool::~CSendPacketPool() {
    // This takes this connection's unsent bytes out of the process-wide total, which would
    // otherwise keep throttling other connections.
    CountSent(QueuedBytes());
    // Every record ever handed out lives in one of the blocks, so this frees the
    // storage of queued, free and unsent packets alike.
    for (int32_t b = 0; b < recordBlocks_.Count(); ++b) {
        CDataPacket* block = recordBlocks_[b];
        for (int32_t i = 0; i < kRecordsPerBlock; ++i) block[i].ReleaseStorage();
        delete[] block;
    }
}

CDataPacket* CSendPacketPool::AllocPacket() {
    CDataPacket* packet;
    {
        CLockGuard guard(&freeListLock);
        if (freeList.Count() == 0) {
            auto* block = new CDataPacket[kRecordsPerBlock];
            recordBlocks_.Add(block);
            if (freeList.Capacity() < freeList.Count() + kRecordsPerBlock)
                freeList.SetCapacity(freeList.Count() + kRecordsPerBlock);
            for (int32_t i = 0; i < kRecordsPerBlock; ++i) {
                block[i].owner = this;
                freeList.Add(&block[i]);
            }
        }
        // Records are taken from the end, so the one returned most recently is reused first.
        packet = freeList[freeList.Count() - 1];
        freeList.SetCount(freeList.Count() - 1);
    }
    // Only the cursors are reset; storage a reused record still holds is kept and overwritten.
    packet->dataEnd = packet->storageBegin;
    packet->position = packet->storageBegin;
    return packet;
}

void CSendPacketPool::SendPacket(CDataPacket* packet) {
    if (!packet) return;
    // A packet with nothing written is never queued and adds nothing to the counters.
    if (packet->dataEnd == packet->storageBegin) {
        freeList.LockedAdd(packet);
        return;
    }
    packet->position = packet->storageBegin;
    const size_t size = packet->Size();
    queuedBytes_.fetch_add(size, std::memory_order_relaxed);
    totalQueuedBytes_.fetch_add(size, std::memory_order_relaxed);
    sendQueue.Append(packet);
}

void CSendPacketPool::CountSent(size_t n) {
    queuedBytes_.fetch_sub(n, std::memory_order_relaxed);
    totalQueuedBytes_.fetch_sub(n, std::memory_order_relaxed);
}

void CSendPacketPool::RecycleSentPackets() {
    CLockGuard guard(&freeListLock);
    const int32_t queued = sendQueue.Count();
    if (freeList.Capacity() < freeList.Count() + queued)
        freeList.SetCapacity(freeList.Count() + queued);
    // Queue order is kept, so the last packet sent ends up at the end of the free list, and
    // AllocPacket hands it out next.
    for (int32_t i = 0; i < queued; ++i) freeList.Add(sendQueue[i]);
    sendQueue.SetCount(0);
    // For example, three answers of just over 1 MiB sent together leave more than kKeepAfterSend
    // free, so all free storage is released, while a single one keeps its storage.
    if (FreeStorageBytes() > kKeepAfterSend) ReleaseFreeStorage();
}

void CSendPacketPool::RecycleSentPrefix() {
    const int32_t sent = sendIndex;
    if (sent <= 0) return;
    CLockGuard guard(&freeListLock);
    if (freeList.Capacity() < freeList.Count() + sent)
        freeList.SetCapacity(freeList.Count() + sent);
    CDataPacket** items = sendQueue.Items();
    for (int32_t i = 0; i < sent; ++i) freeList.Add(items[i]);
    const int32_t rest = sendQueue.Count() - sent;
    // The queue holds pointers; one slot is one pointer.
    std::memmove(items, items + sent,
                 static_cast<size_t>(rest) * sizeof *items);  // NOLINT(bugprone-sizeof-expression)
    sendQueue.SetCount(rest);
    sendIndex = 0;
    if (FreeStorageBytes() > kKeepAfterSend) ReleaseFreeStorage();
}

void CSendPacketPool::ReleaseFreeStorage() {
    for (int32_t i = 0; i < freeList.Count(); ++i) {
        CDataPacket* packet = freeList[i];
        if (packet->HasStorage() && packet->owner) packet->ReleaseStorage();
    }
}

void CSendPacketPool::ReleaseAll() {
    sendQueue.Flush();
    // None of the queued packets will be written, so both counters drop by all of this
    // connection's queued bytes before the packets are recycled.
    CountSent(QueuedBytes());
    sendIndex = 0;
    CLockGuard guard(&freeListLock);
    RecycleSentPackets();
    ReleaseFreeStorage();
}

size_t CSendPacketPool::FreeStorageBytes() const {
    size_t total = 0;
    // This counts capacity, not written size, because capacity is what the free packets hold.
    for (int32_t i = 0; i < freeList.Count(); ++i) total += freeList[i]->Capacity();
    return total;
}

size_t CSendPacketPool::StorageBytes() const {
    size_t total = 0;
    for (int32_t b = 0; b < recordBlocks_.Count(); ++b)
        for (int32_t i = 0; i < kRecordsPerBlock; ++i) total += recordBlocks_[b][i].Capacity();
    return total;
}

void CSendPacketPool::Trim() {
    CLockGuard guard(&freeListLock);
    if (FreeStorageBytes() > kTrimThreshold) ReleaseFreeStorage();
}
