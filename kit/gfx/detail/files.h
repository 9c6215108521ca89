#pragma once
// Whole-file reads and writes for the kit's own readers and writers (BMP).
#include <cstdint>
#include <string>
#include <vector>

namespace kit::gfx::detail {

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes);
bool WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes);

} // namespace kit::gfx::detail
