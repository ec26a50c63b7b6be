// Page pictures for tests: the Customize dialog loads a page's picture
// through the image resource look-up, which a test points at a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace customize_test {

// A 32x32 24-bit bitmap file of one colour.
inline void WriteBitmap(const std::filesystem::path& path, uint8_t r, uint8_t g, uint8_t b)
{
    const int side = 32;
    const uint32_t row = side * 3;
    const uint32_t data = row * side;
    std::vector<uint8_t> file(54 + data);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    file[26] = 1;
    file[28] = 24;
    put32(34, data);
    for (uint32_t i = 54; i < file.size(); i += 3) {
        file[i] = b;
        file[i + 1] = g;
        file[i + 2] = r;
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                 static_cast<std::streamsize>(file.size()));
}

} // namespace customize_test
