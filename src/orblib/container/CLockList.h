#pragma once

#include "orblib/container/CBaseList.h"
#include "orblib/sync/CBaseLock.h"

namespace orblib::container {

// A list whose owner supplies the lock (not owned; null means unlocked work).
template <typename T>
class CLockList : public CBaseList<T> {
public:
    void SetLock(sync::lock::CBaseLock* lock) { lock_ = lock; }
    sync::lock::CBaseLock* GetLock() const { return lock_; }

    void Lock() {
        if (lock_) lock_->Lock();
    }
    void Unlock() {
        if (lock_) lock_->Unlock();
    }

    // Add under the list's lock, for lists that several threads feed.
    void LockedAdd(T item) {
        sync::lock::CLockGuard guard(lock_);
        this->Add(item);
    }

protected:
    sync::lock::CBaseLock* lock_ = nullptr;
};

}  // namespace orblib::container
