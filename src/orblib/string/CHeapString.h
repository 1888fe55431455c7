#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace orblib::string {

// A heap text that may be null; the storage goes through the overridable Realloc.
template <typename Char>
class CHeapString {
public:
    CHeapString() = default;
    explicit CHeapString(const Char* text) { Assign(text); }
    CHeapString(const CHeapString&) = delete;
    CHeapString& operator=(const CHeapString&) = delete;
    CHeapString(CHeapString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    CHeapString& operator=(CHeapString&& other) noexcept {
        if (this != &other) {
            Assign(nullptr);
            text_ = std::exchange(other.text_, nullptr);
        }
        return *this;
    }

    // Resizes a block of this string's storage; 0 bytes frees it and yields null.
    virtual void* Realloc(void* pointer, size_t bytes) {
        if (bytes == 0) {
            std::free(pointer);
            return nullptr;
        }
        return std::realloc(pointer, bytes);
    }
    virtual ~CHeapString() { text_ = static_cast<Char*>(CHeapString::Realloc(text_, 0)); }

    // Copies the text with its terminator; null frees the text.
    void Assign(const Char* text) {
        if (!text) {
            text_ = static_cast<Char*>(Realloc(text_, 0));
            return;
        }
        const size_t bytes = (std::char_traits<Char>::length(text) + 1) * sizeof(Char);
        // The source may lie inside our own block, so copy before freeing it.
        auto* copy = static_cast<Char*>(Realloc(nullptr, bytes));
        std::memcpy(copy, text, bytes);
        Realloc(text_, 0);
        text_ = copy;
    }

    // Takes over a block obtained from Realloc.
    void Adopt(Char* text) {
        Realloc(text_, 0);
        text_ = text;
    }

    const Char* Text() const { return text_; }

protected:
    Char* text_ = nullptr;
};

}  // namespace orblib::string
