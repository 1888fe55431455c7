#pragma once

#include "orblib/container/CLockList.h"

namespace orblib::container {

// Producers append to a separate list under a short lock; the single consumer
// moves those entries over with Flush and then walks its own array unlocked.
template <typename T>
class CQueueList : public CLockList<T> {
public:
    void Append(T item) {
        sync::lock::CLockGuard guard(this->lock_);
        appendList_.Add(item);
    }

    void Flush() {
        sync::lock::CLockGuard guard(this->lock_);
        const int32_t n = appendList_.Count();
        if (n <= 0) return;
        if (this->capacity_ < this->count_ + n) this->SetCapacity(this->count_ + n);
        std::memcpy(this->items_ + this->count_, appendList_.Items(),
                    this->kSlotBytes * static_cast<size_t>(n));
        this->count_ += n;
        // Keeps the append storage so that steady traffic allocates nothing.
        appendList_.SetCount(0);
    }

    const CBaseList<T>& AppendList() const { return appendList_; }

private:
    CBaseList<T> appendList_;
};

}  // namespace orblib::container
