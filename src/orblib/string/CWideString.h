#pragma once

#include "orblib/string/CAnsiString.h"

#include <cstddef>

namespace orblib::string {

// A heap UTF-16 text that may be null.
class CWideString {
public:
    CWideString() = default;
    explicit CWideString(const char16_t* text);
    CWideString(const CWideString&) = delete;
    CWideString& operator=(const CWideString&) = delete;
    CWideString(CWideString&& other) noexcept;
    CWideString& operator=(CWideString&& other) noexcept;

    // Resizes a block of this string's storage; 0 bytes frees it and yields null.
    virtual void* Realloc(void* pointer, size_t bytes);
    virtual ~CWideString();

    void Assign(const char16_t* text);
    // The text in the narrow code page; empty text or a failed conversion gives a
    // null text.
    CAnsiString ToAnsi() const;

    const char16_t* Text() const { return text_; }

private:
    char16_t* text_ = nullptr;
};

} // namespace orblib::string
