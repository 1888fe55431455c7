#pragma once
// The records of cg.txt's numbered sections. Text fields are fixed-size, zero
// terminated UTF-8; numbers are 32-bit; colours hold a colour value with red in the
// lowest byte, then green, then blue.
#include <cstdint>

struct LinkInfo {  // section "link%d"
    char url[256] = "_blank";
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = 0;  // 1 web link, 2 minimise, 3 close, 4 embedded page
};

struct MenuInfo {  // section "menu%d"
    char title[32] = "";
    int32_t type = 0;
};

struct GamePicInfo {  // section "gamePic%d": a rectangle of config/style.png
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t interval = 0;
    int32_t count = 0;
};

struct GameButtonInfo {  // section "gamebutton%d"
    int32_t x = 0;
    int32_t y = 0;
    int32_t type = 0;
    int32_t image = 0;
    uint32_t color = 16777215;
    char title[32] = "";
    char url[256] = "";
};

// Colour values store red in the lowest byte; Qt's 0xRRGGBB stores it in the highest.
constexpr uint32_t ColorValueToRgb(uint32_t color) {
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
