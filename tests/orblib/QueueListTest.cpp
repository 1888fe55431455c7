/*
 * Tests CQueueList, where a producer appends items to a separate append list and the consumer
 * makes them visible by calling Flush. Flush moves the pending items behind those the consumer
 * already holds, in order, and leaves the append list empty but keeps its storage. The consumer
 * reads with Count and the index operator and drops what it has read with SetCount(0). gValues
 * only supplies distinct addresses.
 */
#include "orblib/container/CQueueList.h"
#include "orblib/sync/CCSLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

using orblib::container::CQueueList;
using orblib::sync::lock::CCSLock;

namespace {

int gValues[8];

}  // namespace

TEST(QueueList, FlushMovesAppendedItemsBehindConsumerItemsInOrder) {
    CCSLock lock;
    CQueueList<int*> queue;
    queue.SetLock(&lock);

    queue.Flush();  // nothing appended: nothing changes
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Capacity(), 0);

    queue.Append(&gValues[0]);
    queue.Append(&gValues[1]);
    EXPECT_EQ(queue.Count(), 0) << "appended items stay invisible until Flush";
    queue.Flush();
    ASSERT_EQ(queue.Count(), 2);
    // Flush sizes the consumer list to exactly the count it needs, 2 here and 5 after the next
    // Flush, rather than using the 16-then-double growth.
    EXPECT_EQ(queue.Capacity(), 2) << "the consumer list grows exactly to what it needs";
    EXPECT_EQ(queue.AppendList().Count(), 0);
    EXPECT_EQ(queue.AppendList().Capacity(), 16) << "append storage is kept";

    queue.Append(&gValues[2]);
    queue.Append(&gValues[3]);
    queue.Append(&gValues[4]);
    queue.Flush();
    ASSERT_EQ(queue.Count(), 5);
    EXPECT_EQ(queue.Capacity(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(queue[i], &gValues[i]);

    // SetCount(0) empties the consumer side but keeps its five slots, so flushing one item needs
    // no resize.
    queue.SetCount(0);
    queue.Append(&gValues[5]);
    queue.Flush();
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.Capacity(), 5) << "enough room already: no resize";
    EXPECT_EQ(queue[0], &gValues[5]);
}

TEST(QueueList, ProducerAndConsumerThreadsLoseNothing) {
    constexpr int kItems = 20000;
    std::vector<int> values(kItems);
    CCSLock lock;
    CQueueList<int*> queue;
    queue.SetLock(&lock);

    // The producer appends without any Flush; only the consumer loop below moves items across.
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) queue.Append(&values[i]);
    });

    std::vector<int*> seen;
    seen.reserve(kItems);
    // Bounded: the producer finishes in a few milliseconds.
    for (int round = 0; round < 10'000'000 && static_cast<int>(seen.size()) < kItems; ++round) {
        queue.Flush();
        for (int i = 0; i < queue.Count(); ++i) seen.push_back(queue[i]);
        queue.SetCount(0);
    }
    producer.join();
    // A final Flush after join collects anything appended after the loop's last round.
    queue.Flush();
    for (int i = 0; i < queue.Count(); ++i) seen.push_back(queue[i]);

    ASSERT_EQ(static_cast<int>(seen.size()), kItems);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(seen[i], &values[i]) << "order kept at " << i;
}
