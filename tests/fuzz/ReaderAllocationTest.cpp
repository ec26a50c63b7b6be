// No reader allocates more than its input can justify: a small file that
// declares a huge count, length or size is refused before anything of that
// size is allocated.
#include "fuzz/FuzzEntries.h"

#include "tests/app/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The sanitizer allocator's hooks (present in the sanitized test build).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {

using namespace archive_bytes;

std::atomic<bool> g_watching {false};
std::atomic<std::size_t> g_largest {0};

void OnMalloc(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed)) return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

// The largest single allocation while the entry reads the input.
std::size_t LargestAllocation(const vesk::fuzz::Entry& entry, const Bytes& input)
{
    g_largest = 0;
    g_watching = true;
    entry.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    g_watching = false;
    return g_largest;
}

Bytes Saved(const std::string& target, const std::string& name)
{
    std::ifstream in(std::filesystem::path(VESK_FUZZ_SOURCE) / "regressions" / target / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 60-byte BMP file declaring a 32767 x 32767 picture at 32 bits.
Bytes HugeBmp()
{
    Bytes out = S({'B', 'M'}) + I32(60) + I32(0) + I32(54) + I32(40) + I32(32767) + I32(32767);
    out += S({1, 0, 32, 0}) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
    return out + I32(0x00FF00FF) + S({0, 0});
}

TEST(ReaderAllocation, SmallFilesDeclaringHugeSizesAreRefusedBeforeAllocation)
{
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitizer allocator";
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed);

    const Bytes hugeString = S({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    struct Case {
        const char* target;
        const char* what;
        Bytes input;
    } cases[] = {
        {"variant_archive", "a string value of 2 GB", S({0x08, 0x00}) + I32(0x7FFFFFF0) + "ab"},
        {"variant_archive", "a byte array of 2 G entries",
         S({0x09, 0x00}) + I32(1) + S({0xFF, 0xFF, 0, 0, 10, 0}) + "CByteArray" + S({0xFF, 0xFF}) + I32(0x7FFFFFFF)},
        {"map_file", "a key of 2 G characters", WStr(u"n") + hugeString},
        {"map_file", "a string value of 2 GB", WStr(u"n") + WStr(u"k") + S({0x08, 0x00}) + I32(0x7FFFFFF0)},
        {"project_file", "2 G packages", I32(8) + I32(0x7FFFFFFF) + I32(0)},
        {"project_file", "a window path of 2 G characters", I32(8) + I32(0) + I32(1) + hugeString},
        {"syntax_colors", "an element name of 2 G characters", I32(1) + hugeString},
        {"aux_info", "2 G auxiliary file entries", S({0xFF, 0xFF}) + I32(0x7FFFFFFF) + WStr(u"a")},
        {"marks_file", "a bookmark name of 2 G characters", I32(1) + hugeString},
        {"outline_block", "a folding block of 2 GB", Saved("outline_block", "huge-byte-count")},
        {"image_file", "a PNG chunk of 2 GB", Saved("image_file", "png-huge-chunk")},
        {"image_file", "a PNG of 32767 x 32767", Saved("image_file", "png-huge-dimensions")},
        {"image_file", "a BMP of 32767 x 32767", HugeBmp()},
        {"image_file", "an icon of 65535 entries", S({0, 0, 1, 0, 0xFF, 0xFF}) + Bytes(16, '\x01')},
    };
    constexpr std::size_t kJustified = 1 << 20;
    for (const Case& c : cases) {
        const vesk::fuzz::Entry* entry = vesk::fuzz::FindEntry(c.target);
        ASSERT_NE(entry, nullptr) << c.target;
        ASSERT_LT(c.input.size(), 256u) << c.what;
        EXPECT_LT(LargestAllocation(*entry, c.input), kJustified) << c.target << ": " << c.what;
    }
}

} // namespace
