#pragma once
// Builders for packaged executables: archives written by an independent ZIP writer
// (Python's zipfile), a synthetic PE image and a real ELF image.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace testing_support {

struct TestZipEntry {
    std::string name;
    std::string content;
    bool deflate = true;
};

// Archive bytes made by Python's zipfile from the entries; empty on failure.
std::string MakeZipWithPython(const std::vector<TestZipEntry>& entries, const std::string& workDir);

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// A 32-bit PE image whose section table lists `sections` sections; the last header's
// raw data lies at lastRawPointer and is lastRawSize bytes long. The image is exactly
// as long as the largest raw data end.
std::string MakePeImage(uint16_t sections, uint32_t lastRawPointer, uint32_t lastRawSize);

// A real ELF executable of this machine (its bytes, nothing appended).
std::string RealElfImage();

// A PNG-encoded picture whose pixel (x, y) is qRgba(x * 40, y * 40, 200, 100 + x).
std::string MakePng(int width, int height);

}  // namespace testing_support
