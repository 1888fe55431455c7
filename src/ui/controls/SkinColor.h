#pragma once
// Colours in the skin files are stored as packed 0x00BBGGRR numbers (red in the
// lowest byte), the layout the skin tools of the operators write.
#include <cstdint>

#include <QColor>

namespace launcher {

inline QColor ColorFromColorRef(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline std::uint32_t ColorRefFromColor(const QColor& color) {
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
           (std::uint32_t(color.blue()) << 16);
}

}  // namespace launcher
