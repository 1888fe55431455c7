#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace orblib::container {

// A growable array of pointers. It never owns what the entries point to: clearing
// or destroying the list leaves the pointed-to objects alone.
template <typename T>
class CBaseList {
    static_assert(std::is_trivially_copyable_v<T>, "lists hold pointers or plain values");

public:
    CBaseList() = default;
    CBaseList(const CBaseList&) = delete;
    CBaseList& operator=(const CBaseList&) = delete;
    virtual ~CBaseList() { std::free(items_); }

    virtual void Clear() {
        std::free(items_);
        items_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    // Never shrinks below the entries held, so no entry is ever lost.
    virtual void SetCapacity(int32_t n) {
        if (n <= count_ || n == capacity_) return;
        items_ = static_cast<T*>(std::realloc(items_, kSlotBytes * static_cast<size_t>(n)));
        capacity_ = n;
    }

    void Add(T item) {
        if (count_ >= capacity_) SetCapacity(capacity_ <= 0 ? kInitialCapacity : capacity_ * 2);
        items_[count_++] = item;
    }

    void RemoveAt(int32_t i) {
        if (i < 0 || i >= count_) return;
        std::memmove(items_ + i, items_ + i + 1, kSlotBytes * static_cast<size_t>(count_ - i - 1));
        --count_;
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int32_t i) { return items_[i]; }
    const T& operator[](int32_t i) const { return items_[i]; }

    // Forgets entries at the end (the consumer of a queue empties its list this
    // way); storage stays allocated.
    void SetCount(int32_t n) {
        if (n >= 0 && n <= count_) count_ = n;
    }

    static constexpr int32_t kInitialCapacity = 16;

protected:
    // T is itself a pointer in the lists of pointers; the slot is that pointer then.
    static constexpr size_t kSlotBytes = sizeof(T);  // NOLINT(bugprone-sizeof-expression)

    T* items_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

}  // namespace orblib::container
