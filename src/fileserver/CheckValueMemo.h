#pragma once
// Check values of cache files that were read and checked once, by file identity,
// so that a file answered again is not checked again. The disk writer replaces a
// cache file by renaming a new one over it (a new inode), and a change in place
// moves the file's change time, so identity, size and both times together name
// the same bytes.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

class CheckValueMemo {
public:
    // Beyond this many files the memo starts afresh: a cache folder has a few
    // thousand files, and a stale entry only costs one more check.
    static constexpr std::size_t kMaxEntries = 8192;

    // The value remembered for the file info describes, if it has not changed.
    std::optional<std::uint32_t> Find(const struct stat& info) const;
    void Remember(const struct stat& info, std::uint32_t value);
    void Clear();

    // The memo of the resource server's sessions.
    static CheckValueMemo& Shared();

private:
    struct Key {
        dev_t device;
        ino_t inode;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(key.inode) * 31u +
                                              static_cast<std::uint64_t>(key.device));
        }
    };
    struct Entry {
        off_t size;
        timespec modified;
        timespec changed;
        std::uint32_t value;
    };

    mutable std::mutex mutex_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

// True when both describe the same file with the same size and times.
bool SameFileState(const struct stat& a, const struct stat& b);
