/*
 * Tests how CBaseList grows, sets capacity, removes and clears, and how CLockList behaves with and
 * without a lock attached. gValues only provides distinct pointer addresses for the lists to hold;
 * the ints themselves are never read. The expected capacities show the growth rule: the first Add
 * allocates 16 slots and each later overflow doubles the storage.
 */
#include "orblib/container/CLockList.h"
#include "orblib/sync/CCSLock.h"

#include <gtest/gtest.h>

#include <thread>

using orblib::container::CBaseList;
using orblib::container::CLockList;
using orblib::sync::lock::CCSLock;

namespace {

int gValues[64];

int* Item(int i) { return &gValues[i]; }

}  // namespace

TEST(BaseList, GrowsFromSixteenByDoubling) {
    struct Step {
        int adds;
        int capacity;
    };
    // Each step is a fresh list: 1 and 16 adds fit the first 16 slots, the 17th add doubles to 32
    // and the 33rd to 64.
    const Step steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}};
    for (const Step& step : steps) {
        CBaseList<int*> list;
        // i % 64 keeps the index inside gValues for every step in the table.
        for (int i = 0; i < step.adds; ++i) list.Add(Item(i % 64));
        EXPECT_EQ(list.Count(), step.adds);
        EXPECT_EQ(list.Capacity(), step.capacity) << step.adds << " adds";
        for (int i = 0; i < step.adds; ++i) EXPECT_EQ(list[i], Item(i % 64));
    }
}

TEST(BaseList, SetCapacityNeverDropsEntries) {
    CBaseList<int*> list;
    for (int i = 0; i < 5; ++i) list.Add(Item(i));
    ASSERT_EQ(list.Capacity(), 16);

    list.SetCapacity(5);  // equal to the count: unchanged
    EXPECT_EQ(list.Capacity(), 16);
    list.SetCapacity(3);  // below the count: unchanged
    EXPECT_EQ(list.Capacity(), 16);
    // Any capacity strictly above the count is accepted, even one smaller than the current 16.
    list.SetCapacity(6);  // shrinking down to above the count is allowed
    EXPECT_EQ(list.Capacity(), 6);
    list.SetCapacity(100);
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_EQ(list.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i], Item(i));
}

TEST(BaseList, RemoveAtShiftsDownAndClearFreesStorage) {
    CBaseList<int*> list;
    for (int i = 0; i < 4; ++i) list.Add(Item(i));
    list.RemoveAt(1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], Item(0));
    EXPECT_EQ(list[1], Item(2));
    EXPECT_EQ(list[2], Item(3));
    list.RemoveAt(2);
    EXPECT_EQ(list.Count(), 2);
    // With a count of 2, index 7 is past the end and the list must stay as it was.
    list.RemoveAt(7);  // out of range: ignored
    EXPECT_EQ(list.Count(), 2);

    // Clear releases the storage as well, so Capacity and Items return to 0 and null and the next
    // Add allocates 16 slots again.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Items(), nullptr);
    list.Add(Item(0));
    EXPECT_EQ(list.Capacity(), 16);
}

TEST(LockList, LockIsRecursiveAndNullLockWorksUnlocked) {
    CLockList<int*> unlocked;
    unlocked.Lock();  // no lock set: nothing to take
    unlocked.LockedAdd(Item(1));
    unlocked.Unlock();
    EXPECT_EQ(unlocked.Count(), 1);

    CCSLock lock;
    CLockList<int*> list;
    list.SetLock(&lock);
    list.Lock();
    // LockedAdd takes the lock itself while this thread already holds it through Lock, so the lock
    // must allow re-entry on the same thread.
    list.LockedAdd(Item(2));  // takes the same lock again on this thread
    bool takenElsewhere = true;
    // A second thread tries the lock while the list still holds it; a non-recursive lock would
    // already have deadlocked at LockedAdd.
    std::thread([&] {
        takenElsewhere = lock.TryLock();
        if (takenElsewhere) lock.Unlock();
    }).join();
    EXPECT_FALSE(takenElsewhere);
    list.Unlock();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    EXPECT_EQ(list.Count(), 1);
}
