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

// The allocator hooks see every allocation in the process, so this flag limits the measurement to
// the time an entry is running.
std::atomic<bool> g_watching {false};
// Holds the biggest single request, not a running total: many small allocations do not add up
// here.
std::atomic<std::size_t> g_largest {0};

// Runs inside the allocator, on whichever thread allocates. It must not allocate itself, or it
// would re-enter the hook, so it touches nothing but the two atomics.
void OnMalloc(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed)) return;
    std::size_t seen = g_largest.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen` with the stored value, so the loop ends once this size is
    // stored or a larger one is found. With seen 100 and size 500, if another thread stores 800
    // first, the exchange fails, seen becomes 800 and the loop stops without lowering the maximum.
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

// The hooks are installed as a pair, and frees have no bearing on the largest request.
void OnFree(const volatile void*) {}

// The largest single allocation while the entry reads the input.
std::size_t LargestAllocation(const vesk::fuzz::Entry& entry, const Bytes& input)
{
    // Reset before watching starts, so the maximum of the previous case does not carry over.
    g_largest = 0;
    g_watching = true;
    // The input was built before watching began, so its own buffer is not counted, only what the
    // reader requests.
    entry.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    g_watching = false;
    return g_largest;
}

// Returns the file's raw bytes. A file that cannot be opened gives an empty result rather than an
// error.
Bytes Saved(const std::string& target, const std::string& name)
{
    std::ifstream in(std::filesystem::path(VESK_FUZZ_SOURCE) / "regressions" / target / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 60-byte BMP file declaring a 32767 x 32767 picture at 32 bits.
Bytes HugeBmp()
{
    // The file header takes 14 bytes and the info header 40, hence the pixel offset of 54. Six
    // bytes follow, making 60, while the declared picture would need 32767 * 32767 * 4 bytes, just
    // under 4 GB.
    Bytes out = S({'B', 'M'}) + I32(60) + I32(0) + I32(54) + I32(40) + I32(32767) + I32(32767);
    // Two 16-bit fields, low byte first: 1 plane and 32 bits per pixel.
    out += S({1, 0, 32, 0}) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
    return out + I32(0x00FF00FF) + S({0, 0});
}

// Low byte first, so 20 becomes 14 00 in hex; bits above the lowest sixteen are dropped.
Bytes I16(int v) { return S({v & 0xFF, (v >> 8) & 0xFF}); }

// A zip archive of one stored entry whose directory records `declared` as
// its size, whatever its few bytes are.
Bytes ZipDeclaring(const std::string& name, const Bytes& content, unsigned declared)
{
    const int n = static_cast<int>(name.size()), c = static_cast<int>(content.size());
    // Checksum, packed size and unpacked size, in the order both zip headers use. The packed size
    // is the true one and only the unpacked size is `declared`; sharing the run keeps the two
    // headers in agreement.
    const Bytes sizes = I32(0) + I32(c) + I32(static_cast<int>(declared));
    const Bytes local = I32(0x04034b50) + I16(20) + I16(0) + I16(0) + I16(0) + I16(0) + sizes + I16(n) + I16(0) + name + content;
    // The directory record repeats the local header's fields. Its last 32-bit zero is the offset
    // of the local header, which starts the archive.
    const Bytes central = I32(0x02014b50) + I16(20) + I16(20) + I16(0) + I16(0) + I16(0) + I16(0) + sizes + I16(n) + I16(0) +
                          I16(0) + I16(0) + I16(0) + I32(0) + I32(0) + name;
    // The end record gives one entry, the directory's size and its offset. The offset equals
    // local.size() because the directory follows the local part directly, so these three pieces
    // must be joined in this order.
    const Bytes end = I32(0x06054b50) + I16(0) + I16(0) + I16(1) + I16(1) + I32(static_cast<int>(central.size())) +
                      I32(static_cast<int>(local.size())) + I16(0);
    return local + central + end;
}

TEST(ReaderAllocation, SmallFilesDeclaringHugeSizesAreRefusedBeforeAllocation)
{
    // The hook installer is a weak symbol: without a sanitizer runtime its address is null and
    // calling it would crash, so the test is skipped.
    if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the sanitizer allocator";
    // A static, so repeating the test in one process does not install the hooks again. The
    // installer returns 0 on failure.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed);

    // Each length field holds its largest value to pass on to a wider one: after the wide-string
    // mark FF FE FF, the byte FF leads to the 16-bit FF FF, and that to the 32-bit length
    // 0x7FFFFFFF.
    const Bytes hugeString = S({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    // The comparison below is strict, so a request of exactly 1 MB already fails this limit. The
    // larger limit adds 4096 bytes to let such a buffer through.
    constexpr std::size_t kJustified = 1 << 20;
    // The document a folding file belongs to is read through a buffer of 1 MB.
    constexpr std::size_t kWithDocument = kJustified + 4096;
    struct Case {
        const char* target;
        const char* what;
        Bytes input;
        // Applies to each row that gives no fourth value; only the lines_file row does.
        std::size_t justified = kJustified;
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
        {"dib_calls", "a DIB section of 65535 x 65535 at 32 bits",
         I32(40) + I32(65535) + I32(65535) + S({1, 0, 32, 0}) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0)},
        {"prop_file", "a property name of 2 G characters", I32(1) + hugeString},
        {"prop_file", "a property value of 2 GB", I32(1) + WStr(u"k") + S({0x08, 0x00}) + I32(0x7FFFFFF0)},
        {"lines_file", "a folding file of 2 GB", Saved("outline_block", "huge-byte-count"), kWithDocument},
        {"class_file", "a constant pool of 32767 entries", S({0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52, 0x7F, 0xFF, 1, 0, 0})},
        {"zip_archive", "a class of 256 MB in an entry of 4 bytes",
         ZipDeclaring("A.class", S({0xCA, 0xFE, 0xBA, 0xBE}), 0x0FFFFFFF)},
        {"zip_archive", "a class of 4 GB in an entry of 4 bytes",
         ZipDeclaring("A.class", S({0xCA, 0xFE, 0xBA, 0xBE}), 0xFFFFFFFF)},
        {"vbs_interpreter", "a text of 2 G characters", "s = Space(2147483647) & String(2147483647, \"x\")"},
        {"vbs_interpreter", "an array of 2 G elements", "ReDim a(2147483647)\nDim b(100000000)"},
    };
    for (const Case& c : cases) {
        const vesk::fuzz::Entry* entry = vesk::fuzz::FindEntry(c.target);
        ASSERT_NE(entry, nullptr) << c.target;
        // Keeps the rows honest: with fewer than 256 bytes of input, a request near the limit
        // cannot be explained by the input's real size.
        ASSERT_LT(c.input.size(), 256u) << c.what;
        EXPECT_LT(LargestAllocation(*entry, c.input), c.justified) << c.target << ": " << c.what;
    }
}

} // namespace
