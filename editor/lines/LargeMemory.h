// Memory for the large, long-lived buffers of documents: the text of a file
// and the blocks of the line pools. Taken from the system in whole pages,
// zero-filled. Small pages by default: a fresh huge page costs the system a
// compaction and the zeroing of 2 MB at its first touch, which made the first
// open of a large file in a process about twice as slow as with small pages.
#pragma once

#include <cstddef>
#include <memory>

// Null when the memory cannot be had.
void* MapLargeMemory(size_t bytes);
// Whether large memory asks the system for huge pages (off by default), for
// memory taken from here on; measurements compare both.
void SetLargeMemoryHugePages(bool on);
bool LargeMemoryHugePages();
void UnmapLargeMemory(void* memory, size_t bytes);

// Zero-filled memory: large blocks mapped (zeroed by the system, a page
// costing nothing until it is written), small ones from the heap. Null when
// it cannot be had. Freed with the size it was taken with.
void* AllocateZeroed(size_t bytes);
void FreeZeroed(void* memory, size_t bytes);
// The same memory at a new size, the bytes up to the smaller size kept and
// the rest zero; a large block grows by remapping, without a copy. Null (the
// old block still valid) when the memory cannot be had.
void* ResizeZeroed(void* memory, size_t oldBytes, size_t newBytes);

// Frees a text buffer by the way it was made: mapped (`bytes` set) or new[].
struct TextBufferDeleter {
    size_t bytes = 0;
    void operator()(char16_t* text) const;
};
using TextBuffer = std::unique_ptr<char16_t[], TextBufferDeleter>;

// Room for `characters` units and a zero after them; large buffers are
// mapped, small ones come from the heap. Empty when it cannot be had.
TextBuffer AllocateTextBuffer(size_t characters);

// The same for text of one byte per character.
struct NarrowBufferDeleter {
    size_t bytes = 0;
    void operator()(unsigned char* text) const;
};
using NarrowTextBuffer = std::unique_ptr<unsigned char[], NarrowBufferDeleter>;
NarrowTextBuffer AllocateNarrowBuffer(size_t characters);
