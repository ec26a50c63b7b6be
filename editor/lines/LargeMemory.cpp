/*
 * Hands out memory from the heap below 4 MB and from anonymous mappings from there on. The way to
 * free a block is not recorded in it: FreeZeroed and ResizeZeroed derive it from the size passed
 * in, and the buffer deleters carry that size along with the pointer.
 */
#include "editor/lines/LargeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a buffer comes from the heap: mapping costs more than it saves.
constexpr size_t kMappedFrom = size_t(4) << 20;

bool g_hugePages = false;

} // namespace

void SetLargeMemoryHugePages(bool on) { g_hugePages = on; }
bool LargeMemoryHugePages() { return g_hugePages; }

void* MapLargeMemory(size_t bytes)
{
    if (bytes == 0) return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
    // Only a hint: without huge pages the memory is as good.
    if (g_hugePages && bytes >= kHugePage) ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void UnmapLargeMemory(void* memory, size_t bytes)
{
    if (memory) ::munmap(memory, bytes);
}

void* AllocateZeroed(size_t bytes)
{
    // A size of 0 still asks for one byte, so null means failure and nothing else.
    if (bytes < kMappedFrom) return std::calloc(bytes ? bytes : 1, 1);
    return MapLargeMemory(bytes);
}

void FreeZeroed(void* memory, size_t bytes)
{
    // Must be the same test as in AllocateZeroed: a size from the other side of the limit would
    // hand a mapping to free, or a heap block to munmap.
    if (bytes < kMappedFrom) std::free(memory);
    else UnmapLargeMemory(memory, bytes);
}

void* ResizeZeroed(void* memory, size_t oldBytes, size_t newBytes)
{
    if (!memory) return AllocateZeroed(newBytes);
    if (oldBytes >= kMappedFrom && newBytes >= kMappedFrom) {
        // The pages move as they are: no copy, and never both sizes resident.
        void* moved = ::mremap(memory, oldBytes, newBytes, MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : moved;
    }
    // At least one of the sizes is below the limit here, so the contents are copied. The old block
    // is freed last, which keeps it valid if this allocation fails.
    void* resized = AllocateZeroed(newBytes);
    if (!resized) return nullptr;
    std::memcpy(resized, memory, oldBytes < newBytes ? oldBytes : newBytes);
    FreeZeroed(memory, oldBytes);
    return resized;
}

void TextBufferDeleter::operator()(char16_t* text) const
{
    if (bytes) UnmapLargeMemory(text, bytes);
    else delete[] text;
}

TextBuffer AllocateTextBuffer(size_t characters)
{
    // Keeps the size below from overflowing when 1 is added and the sum doubled.
    if (characters > SIZE_MAX / 2 - 1) return TextBuffer();
    const size_t bytes = (characters + 1) * sizeof(char16_t);
    // Heap text is left uninitialised, unlike mapped text, and `bytes` stays 0 to mark it as
    // new[]. The first count to be mapped is 2,097,151 characters, which with the terminator make
    // exactly 4 MB.
    if (bytes < kMappedFrom) return TextBuffer(new (std::nothrow) char16_t[characters + 1]);
    return TextBuffer(static_cast<char16_t*>(MapLargeMemory(bytes)), TextBufferDeleter{bytes});
}

void NarrowBufferDeleter::operator()(unsigned char* text) const { FreeZeroed(text, bytes); }

NarrowTextBuffer AllocateNarrowBuffer(size_t characters)
{
    if (characters > SIZE_MAX - 1) return NarrowTextBuffer();
    const size_t bytes = characters + 1;
    return NarrowTextBuffer(static_cast<unsigned char*>(AllocateZeroed(bytes)), NarrowBufferDeleter{bytes});
}
