#pragma once

namespace orblib::sync::lock {

// Abstract lock so that lists can be handed any lock their owner chooses.
class CBaseLock {
public:
    virtual void Lock() = 0;
    virtual bool TryLock() = 0;
    virtual void Unlock() = 0;
    virtual ~CBaseLock() = default;
};

// Holds a lock for one scope; a null lock means "no locking".
class CLockGuard {
public:
    explicit CLockGuard(CBaseLock* lock) : lock_(lock) {
        if (lock_) lock_->Lock();
    }
    ~CLockGuard() {
        if (lock_) lock_->Unlock();
    }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CBaseLock* lock_;
};

}  // namespace orblib::sync::lock
