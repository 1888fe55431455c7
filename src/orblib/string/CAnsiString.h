#pragma once

#include <cstddef>

namespace orblib::string {

// A heap narrow (UTF-8) text that may be null.
class CAnsiString {
public:
    CAnsiString() = default;
    explicit CAnsiString(const char* text);
    CAnsiString(const CAnsiString&) = delete;
    CAnsiString& operator=(const CAnsiString&) = delete;
    CAnsiString(CAnsiString&& other) noexcept;
    CAnsiString& operator=(CAnsiString&& other) noexcept;

    virtual void* Realloc(void* pointer, size_t bytes);
    virtual ~CAnsiString();

    // Copies the text with its terminator; null frees the text.
    void Assign(const char* text);
    // Takes over a block obtained from Realloc.
    void Adopt(char* text);

    const char* Text() const { return text_; }

private:
    char* text_ = nullptr;
};

} // namespace orblib::string
