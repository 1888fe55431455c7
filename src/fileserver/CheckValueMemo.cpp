/*
 * Keeps one check value per device and inode under a single mutex. Find returns it only while the
 * file's size, modification time and change time still match the remembered ones, and a stale
 * entry stays until Remember overwrites it.
 */
#include "fileserver/CheckValueMemo.h"

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool SameFileState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

std::optional<std::uint32_t> CheckValueMemo::Find(const struct stat& info) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(Key{info.st_dev, info.st_ino});
    if (it == entries_.end()) return std::nullopt;
    const Entry& entry = it->second;
    if (entry.size != info.st_size || !SameTime(entry.modified, info.st_mtim) ||
        !SameTime(entry.changed, info.st_ctim))
        return std::nullopt;
    return entry.value;
}

void CheckValueMemo::Remember(const struct stat& info, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    // At the limit the whole table is dropped, even when info's file is already in it, and the new
    // entry starts it afresh.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[Key{info.st_dev, info.st_ino}] =
        Entry{info.st_size, info.st_mtim, info.st_ctim, value};
}

void CheckValueMemo::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

CheckValueMemo& CheckValueMemo::Shared() {
    static CheckValueMemo memo;
    return memo;
}
