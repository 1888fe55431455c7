/*
 * Holds a null-terminated narrow text in a heap block managed through Realloc. The text can be
 * moved but not copied.
 */
#include "orblib/string/CAnsiString.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace orblib::string {

CAnsiString::CAnsiString(const char* text)
{
    Assign(text);
}

// The moved-from string is left null, so its destructor frees nothing.
CAnsiString::CAnsiString(CAnsiString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

CAnsiString& CAnsiString::operator=(CAnsiString&& other) noexcept
{
    if (this != &other) {
        // Frees the current text before taking over the other's block.
        Assign(nullptr);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

void* CAnsiString::Realloc(void* pointer, size_t bytes)
{
    if (bytes == 0) {
        std::free(pointer);
        return nullptr;
    }
    return std::realloc(pointer, bytes);
}

CAnsiString::~CAnsiString()
{
    text_ = static_cast<char*>(CAnsiString::Realloc(text_, 0));
}

void CAnsiString::Assign(const char* text)
{
    if (!text) {
        text_ = static_cast<char*>(Realloc(text_, 0));
        return;
    }
    const size_t bytes = std::strlen(text) + 1;
    // The source may lie inside our own block, so copy before resizing.
    char* copy = static_cast<char*>(Realloc(nullptr, bytes));
    std::memcpy(copy, text, bytes);
    Realloc(text_, 0);
    text_ = copy;
}

// Frees the held text before taking the new block, which the destructor later releases through
// Realloc with free.
void CAnsiString::Adopt(char* text)
{
    Realloc(text_, 0);
    text_ = text;
}

} // namespace orblib::string
