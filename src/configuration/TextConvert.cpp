#include "configuration/TextConvert.h"

#include <cstring>
#include <vector>

#include <QString>

namespace {

std::vector<char16_t>& ConvertBuffer() {
    static std::vector<char16_t> buffer;
    return buffer;
}

}  // namespace

const char16_t* ConvertToWide(const char* text, bool /*isUtf8*/) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    // UTF-8 never needs more UTF-16 units than bytes; the headroom matches the
    // buffer contract callers were written against.
    const size_t needed = 2 * length + 2;
    auto& buffer = ConvertBuffer();
    if (buffer.size() < needed) buffer.resize(needed);

    const QString decoded = QString::fromUtf8(text, static_cast<qsizetype>(length));
    const size_t units = static_cast<size_t>(decoded.size());
    std::memcpy(buffer.data(), decoded.utf16(), units * sizeof(char16_t));
    buffer[units] = u'\0';
    return buffer.data();
}

void ReleaseConvertBuffer() { std::vector<char16_t>().swap(ConvertBuffer()); }
