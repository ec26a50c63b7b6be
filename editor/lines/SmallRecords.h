// Memory for the small records that come and go by the hundred thousand
// while a document is coloured: tags, their handles and the rare-field
// records of lines. Blocks of a size are kept in free lists by size (8-byte
// steps) and cut from large slabs, so a record costs its own size and no
// heap allocation; freed blocks wait for the next record of their size.
#pragma once

#include <cstddef>

// A block of at least `size` bytes, aligned for any record of that size.
void* TakeSmallRecord(size_t size);
// Gives back a block of TakeSmallRecord for the same `size`; null is ignored.
void GiveSmallRecord(void* block, size_t size);
