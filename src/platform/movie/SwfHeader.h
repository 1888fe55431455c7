#pragma once
// The facts a SWF file states in its first bytes, read without playing it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace launcher {

enum class SwfCompression { None, Zlib, Lzma };

struct SwfHeader {
    bool valid = false;
    std::string error;  // why the header is not usable; empty when valid
    SwfCompression compression = SwfCompression::None;
    int version = 0;
    std::uint32_t fileLength = 0;  // uncompressed length the header announces
    bool frameKnown = false;       // LZMA bodies are not unpacked: no frame facts
    // Frame rectangle in twips (1/20 pixel).
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double frameRate = 0;  // frames per second (8.8 fixed point in the file)
    int frameCount = 0;

    double WidthPixels() const { return (xMax - xMin) / 20.0; }
    double HeightPixels() const { return (yMax - yMin) / 20.0; }
};

// Checks the signature (FWS, CWS, ZWS), version and length; for FWS and CWS also the
// frame rectangle, rate and count (CWS bodies are inflated as far as needed).
SwfHeader ParseSwfHeader(const std::uint8_t* data, std::size_t size);

const char* SwfCompressionName(SwfCompression compression);

}  // namespace launcher
