#include "fileserver/CSendPacketPool.h"

using orblib::sync::lock::CLockGuard;

CSendPacketPool::CSendPacketPool() {
    sendQueue.SetLock(&sendQueueLock);
    freeList.SetLock(&freeListLock);
}

CSendPacketPool::~CSendPacketPool() {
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
        packet = freeList[freeList.Count() - 1];
        freeList.SetCount(freeList.Count() - 1);
    }
    packet->dataEnd = packet->storageBegin;
    packet->position = packet->storageBegin;
    return packet;
}

void CSendPacketPool::SendPacket(CDataPacket* packet) {
    if (!packet) return;
    if (packet->dataEnd == packet->storageBegin) {
        freeList.LockedAdd(packet);
        return;
    }
    packet->position = packet->storageBegin;
    sendQueue.Append(packet);
}

void CSendPacketPool::RecycleSentPackets() {
    CLockGuard guard(&freeListLock);
    const int32_t queued = sendQueue.Count();
    if (freeList.Capacity() < freeList.Count() + queued)
        freeList.SetCapacity(freeList.Count() + queued);
    for (int32_t i = 0; i < queued; ++i) freeList.Add(sendQueue[i]);
    sendQueue.SetCount(0);
}

size_t CSendPacketPool::FreeStorageBytes() const {
    size_t total = 0;
    for (int32_t i = 0; i < freeList.Count(); ++i) total += freeList[i]->Capacity();
    return total;
}

void CSendPacketPool::Trim() {
    CLockGuard guard(&freeListLock);
    if (FreeStorageBytes() <= kTrimThreshold) return;
    for (int32_t i = 0; i < freeList.Count(); ++i) {
        CDataPacket* packet = freeList[i];
        if (packet->HasStorage() && packet->owner) packet->ReleaseStorage();
    }
}
