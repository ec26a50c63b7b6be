// The icons of a file: an icon file holds one, made in the large and the
// small size; other files and missing ones hold none.
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/shellapi.h"
#include "platform/win/sysparams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A 16 x 16 32-bit icon file, opaque blue.
void WriteIcon(const std::string& path)
{
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // Writes the low byte first, as the format wants, whatever the byte order of the machine.
    auto put16 = [&](uint16_t v) { ico.insert(ico.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { ico.insert(ico.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    // The size of the image: a header of 40 bytes, 1024 of pixels and 64 of mask, 1128 together.
    put32(40 + 16 * 16 * 4 + 16 * 4);
    // Where the image starts: the 14 bytes above and these two 4-byte values make 22.
    put32(22);
    put32(40);
    put32(16);
    // Twice the real height, because an icon's bitmap header counts the colour rows and the mask
    // rows together.
    put32(32);
    put16(1);
    put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    // Each pixel is stored as blue, green, red and alpha.
    for (int i = 0; i < 256; ++i) ico.insert(ico.end(), {255, 0, 0, 255});
    // A mask row needs 16 bits but is padded to 4 bytes. Zero bits leave the pixels opaque.
    ico.insert(ico.end(), 16 * 4, 0);
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
}

int IconWidth(HICON icon)
{
    ICONINFO info{};
    // No real width is -1, so a failure cannot pass the comparisons below.
    if (!GetIconInfo(icon, &info)) return -1;
    BITMAP bm{};
    // An icon without a colour bitmap is measured by its mask.
    GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    // GetIconInfo makes new bitmaps that belong to the caller.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

TEST(ExtractIconEx, CountsAndMakesTheIconsOfAFile)
{
    // The process id keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("xicon-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string ico = (dir / "a.ico").string(), text = (dir / "a.txt").string(), cut = (dir / "cut.ico").string();
    WriteIcon(ico);
    {
        // The header says one image, but its directory entry is cut.
        const char header[10] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0};
        std::ofstream(cut, std::ios::binary).write(header, sizeof header);
    }
    std::ofstream(text) << "plain text, long enough to have a header\n";
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };

    struct Case {
        const char* what;
        std::u16string file;
        UINT count;
    };
    const Case cases[] = {
        {"an icon file", wide(ico), 1},
        {"a text file", wide(text), 0},
        {"an icon file cut in its directory", wide(cut), 0},
        {"no such file", wide((dir / "none.ico").string()), 0},
        {"no name", u"", 0},
    };
    // Index -1 without arrays asks only for the number of icons.
    for (const Case& c : cases) EXPECT_EQ(ExtractIconEx(c.file.c_str(), -1, nullptr, nullptr, 0), c.count) << c.what;

    HICON large = nullptr, small = nullptr;
    // The file's single 16-pixel image has to serve both sizes, yet the pair counts as one icon.
    EXPECT_EQ(ExtractIconEx(wide(ico).c_str(), 0, &large, &small, 1), 1u);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(IconWidth(large), GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(IconWidth(small), GetSystemMetrics(SM_CXSMICON));
    // The extracted icons belong to the caller.
    DestroyIcon(large);
    DestroyIcon(small);

    HICON none = nullptr;
    // Indices start at 0, so 1 is already outside a file with one icon, and the output stays null.
    EXPECT_EQ(ExtractIconEx(wide(ico).c_str(), 1, &none, nullptr, 1), 0u) << "past the last icon";
    EXPECT_EQ(none, nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
