// The screenshot reader the program checks judge pictures with: counting
// the colours of a picture or an area of it. A wrong count would make a
// blank window pass for a painted one (every program start waits on it).
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

void Put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void PutChunk(std::string& out, const std::string& type, const std::string& body)
{
    Put32(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = type + body;
    out += typed;
    Put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// An 8-bit RGB PNG of `width` columns whose pixels are 0xRRGGBB values, row by row.
fs::path WritePng(const fs::path& path, int width, const std::vector<std::uint32_t>& pixels)
{
    const int height = static_cast<int>(pixels.size()) / width;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[size_t(y) * width + x];
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    PutChunk(png, "IEND", "");
    WriteFileText(path, png);
    return path;
}

TEST(ImageTest, DistinctColoursCountsEachColourOnceInThePictureOrTheArea)
{
    const fs::path folder = fs::temp_directory_path() / ("vesk-image-test-" + std::to_string(::getpid()));
    // Colours next to each other in value (one apart, on both sides of a
    // multiple of 64 and of 2^16), the extremes, and repeats.
    const std::vector<std::uint32_t> pixels = {
        0x000000, 0x000001, 0x00003f, 0x000040, //
        0x00ffff, 0x010000, 0xffffff, 0xfffffe, //
        0x000000, 0x000001, 0x000000, 0xffffff, //
    };
    const auto image = Image::LoadPng(WritePng(folder / "colours.png", 4, pixels));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 4);
    ASSERT_EQ(image->Height(), 3);
    struct Case {
        Rect area;
        int colours;
    };
    const Case cases[] = {
        {{}, 8},              // the whole picture
        {{0, 0, 4, 1}, 4},    // the first row
        {{0, 2, 4, 1}, 3},    // the last row repeats colours of the others
        {{0, 0, 2, 3}, 4},    // two columns: black, 0x000001, 0x00ffff, 0x010000
        {{3, 1, 1, 2}, 2},    // one column's lower part
        {{2, 2, 1, 1}, 1},    // one pixel
        {{2, 1, 10, 10}, 3},  // an area past the corner is clipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->DistinctColours(c.area), c.colours)
            << "area " << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height;

    const auto grey = Image::LoadPng(WritePng(folder / "grey.png", 3, std::vector<std::uint32_t>(6, 0x808080)));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->DistinctColours(), 1);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace
