#include "orblib/string/CWideString.h"

#include "orblib/string/TextConversion.h"

#include <cstring>
#include <string>

namespace orblib::string {

CAnsiString CWideString::ToAnsi() const {
    CAnsiString result;
    if (!text_ || !*text_) return result;
    // Sized by the converted text rather than two bytes per character: UTF-8 needs
    // three bytes for most CJK characters.
    const std::string narrow = Utf16ToUtf8Replacing(text_);
    auto* block = static_cast<char*>(result.Realloc(nullptr, narrow.size() + 1));
    std::memcpy(block, narrow.c_str(), narrow.size() + 1);
    result.Adopt(block);
    return result;
}

}  // namespace orblib::string
