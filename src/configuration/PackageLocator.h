#pragma once
// Where the configuration archive starts inside a packaged executable: right behind
// the executable's own image. Shared by start-up and the packing tool, so that
// repacking cuts a launcher at exactly the place start-up reads from.
#include <cstdint>
#include <span>

namespace launcher {

// Returns the offset at which the appended archive starts; everything from there to
// the end of the file is the archive. ELF images end at the largest of the section
// header table's end, every non-NOBITS section's end and every program header's file
// end. Any other file is read as a PE image: the archive starts behind the raw data of
// the last section header. A value at or beyond the file size means nothing is
// appended; that is also the answer for headers that cannot be read.
uint64_t FindPackageStart(std::span<const uint8_t> image);

}  // namespace launcher
