// The block in which a shortcut-bar list item travels in a drag: its text
// (UTF-16, zero-terminated), 4 bytes of item data, up to two image records
// (kind 0, list kind 0 normal or 1 small, byte length, bytes) and the
// owner's extra bytes. Reading checks every count and length against the
// block; a damaged block is refused whole.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <vector>

struct ShortcutItemImage {
    int nListKind = 0; // 0 normal (large), 1 small
    std::vector<BYTE> bytes;
};

struct ShortcutItemBlock {
    std::u16string text;
    DWORD dwItemData = 0;
    std::vector<ShortcutItemImage> images;
    std::vector<BYTE> extra;
};

std::vector<BYTE> WriteShortcutItemBlock(const ShortcutItemBlock& block);
// FALSE, with `block` left empty, when the bytes are cut, a count or length
// runs past the end, the text has no terminator on a character boundary or
// there are more than two records.
bool ReadShortcutItemBlock(const BYTE* data, size_t size, ShortcutItemBlock& block);
