#pragma once

#include "orblib/sync/CBaseLock.h"

#include <mutex>

namespace orblib::sync::lock {

// Recursive, because a locked list operation may call another locked operation of
// the same list on the same thread.
class CCSLock final : public CBaseLock {
public:
    CCSLock() = default;
    CCSLock(const CCSLock&) = delete;
    CCSLock& operator=(const CCSLock&) = delete;

    void Lock() override;
    bool TryLock() override;
    void Unlock() override;

private:
    std::recursive_mutex mutex_;
};

}  // namespace orblib::sync::lock
