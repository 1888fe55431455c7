/*
 * Checks the pool that hands out packet records. Records come in blocks of 64, each owned by the
 * pool and without storage at first. SendPacket on a record with nothing to send puts it back on a
 * last-in-first-out free list with its storage kept. Trim frees the storage of free records once
 * it passes 4 MiB.
 */
#include "fileserver/CSendPacketPool.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SendPacketPool, RecordsComeInBlocksOfSixtyFour) {
    CSendPacketPool pool;
    std::vector<CDataPacket*> packets;
    packets.push_back(pool.AllocPacket());
    EXPECT_EQ(pool.RecordBlockCount(), 1);
    EXPECT_EQ(pool.FreeCount(), 63);
    EXPECT_EQ(packets[0]->owner, &pool);
    EXPECT_EQ(packets[0]->storageBegin, nullptr);
    for (int i = 1; i < 64; ++i) packets.push_back(pool.AllocPacket());
    EXPECT_EQ(pool.RecordBlockCount(), 1) << "64 packets in flight from one block";
    EXPECT_EQ(pool.FreeCount(), 0);
    // The 65th packet opens a second block, leaving its other 63 free.
    packets.push_back(pool.AllocPacket());
    EXPECT_EQ(pool.RecordBlockCount(), 2);
    EXPECT_EQ(pool.FreeCount(), 63);
    for (CDataPacket* packet : packets)
        pool.SendPacket(packet);  // nothing written: all go back to the free list
    // All 128 records of both blocks are free again.
    EXPECT_EQ(pool.FreeCount(), 128);
}

TEST(SendPacketPool, FreeListIsLastInFirstOutAndPacketsComeBackEmpty) {
    CSendPacketPool pool;
    CDataPacket* packet = pool.AllocPacket();
    packet->WriteBytes("abc", 3);
    packet->dataEnd = packet->storageBegin;  // as SendPending leaves a sent packet
    pool.SendPacket(packet);
    CDataPacket* again = pool.AllocPacket();
    // The last record returned is the first handed out, reset to empty.
    EXPECT_EQ(again, packet);
    EXPECT_EQ(again->Capacity(), 256u) << "storage kept for reuse";
    EXPECT_EQ(again->Size(), 0u);
    EXPECT_EQ(again->position, again->storageBegin);
    pool.SendPacket(again);
}

TEST(SendPacketPool, TrimReleasesFreeStorageOnlyAboveFourMiB) {
    CSendPacketPool pool;
    std::vector<CDataPacket*> packets;
    for (int i = 0; i < 65; ++i) packets.push_back(pool.AllocPacket());
    for (int i = 0; i < 64; ++i) packets[i]->SetCapacity(65535);  // 65536 each: 4 MiB together
    packets[64]->SetCapacity(0);                                  // 256 more

    for (int i = 0; i < 64; ++i) pool.SendPacket(packets[i]);
    ASSERT_EQ(pool.FreeStorageBytes(), 4194304u);
    pool.Trim();
    EXPECT_EQ(pool.FreeStorageBytes(), 4194304u) << "exactly 4 MiB is kept";

    pool.SendPacket(packets[64]);
    ASSERT_EQ(pool.FreeStorageBytes(), 4194304u + 256u);
    const int32_t freeRecords = pool.FreeCount();
    // 4 MiB plus 256 is over the limit, and Trim then frees all free storage, not only the excess.
    pool.Trim();
    EXPECT_EQ(pool.FreeStorageBytes(), 0u);
    EXPECT_EQ(pool.FreeCount(), freeRecords) << "emptied records stay for reuse";
    for (CDataPacket* packet : packets) {
        EXPECT_EQ(packet->storageBegin, nullptr);
        EXPECT_EQ(packet->position, nullptr);
    }

    // An emptied record gets new storage on its next write.
    CDataPacket* reused = pool.AllocPacket();
    reused->WriteU32(7);
    EXPECT_EQ(reused->Size(), 4u);
    pool.SendPacket(reused);  // queued; freed with the pool
}
