#include "orblib/string/CWideString.h"

#include "orblib/string/TextConversion.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace orblib::string {

CWideString::CWideString(const char16_t* text)
{
    Assign(text);
}

CWideString::CWideString(CWideString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    if (this != &other) {
        Assign(nullptr);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

void* CWideString::Realloc(void* pointer, size_t bytes)
{
    if (bytes == 0) {
        std::free(pointer);
        return nullptr;
    }
    return std::realloc(pointer, bytes);
}

CWideString::~CWideString()
{
    text_ = static_cast<char16_t*>(CWideString::Realloc(text_, 0));
}

void CWideString::Assign(const char16_t* text)
{
    if (!text) {
        text_ = static_cast<char16_t*>(Realloc(text_, 0));
        return;
    }
    const size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(Realloc(nullptr, bytes));
    std::memcpy(copy, text, bytes);
    Realloc(text_, 0);
    text_ = copy;
}

CAnsiString CWideString::ToAnsi() const
{
    CAnsiString result;
    if (!text_ || !*text_)
        return result;
    // Sized by the converted text rather than two bytes per character: UTF-8 needs
    // three bytes for most CJK characters.
    const std::string narrow = Utf16ToUtf8(text_);
    auto* block = static_cast<char*>(result.Realloc(nullptr, narrow.size() + 1));
    std::memcpy(block, narrow.c_str(), narrow.size() + 1);
    result.Adopt(block);
    return result;
}

} // namespace orblib::string
