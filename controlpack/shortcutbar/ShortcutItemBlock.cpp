/*
 * Flattens a ShortcutItemBlock into bytes and rebuilds it. The writer appends the fields in one
 * fixed order and the reader takes them back in that order through a cursor that tracks the bytes
 * left, so a change on one side needs the same change on the other. Reading fills a local block
 * and moves it to the caller's once the last field has passed.
 */
#include "controlpack/shortcutbar/ShortcutItemBlock.h"


namespace {

void PutU32(std::vector<BYTE>& out, DWORD v)
{
    // Lowest byte first on any host: 0x12345678 goes out as 78 56 34 12, the order Reader::U32
    // expects.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Reads forward through the block; every read checks what is left.
struct Reader {
    const BYTE* p;
    size_t left;
    bool U32(DWORD& v)
    {
        if (left < 4) return false;
        v = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
        p += 4;
        left -= 4;
        return true;
    }
    bool Bytes(size_t n, std::vector<BYTE>& out)
    {
        // Tested before the copy, so a length such as 0xFFFFFFFF is refused before anything is
        // allocated.
        if (n > left) return false;
        out.assign(p, p + n);
        p += n;
        left -= n;
        return true;
    }
};

} // namespace

std::vector<BYTE> WriteShortcutItemBlock(const ShortcutItemBlock& block)
{
    std::vector<BYTE> out;
    for (char16_t c : block.text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    // The reader stops at the first zero character, so block.text must not hold one itself.
    out.push_back(0);
    out.push_back(0);
    PutU32(out, block.dwItemData);
    PutU32(out, static_cast<DWORD>(block.images.size()));
    for (const ShortcutItemImage& image : block.images) {
        PutU32(out, 0);
        PutU32(out, static_cast<DWORD>(image.nListKind));
        PutU32(out, static_cast<DWORD>(image.bytes.size()));
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    }
    PutU32(out, static_cast<DWORD>(block.extra.size()));
    out.insert(out.end(), block.extra.begin(), block.extra.end());
    return out;
}

bool ReadShortcutItemBlock(const BYTE* data, size_t size, ShortcutItemBlock& block)
{
    block = ShortcutItemBlock{};
    if (!data) return false;
    ShortcutItemBlock read;
    // The text ends at the first zero character on a 2-byte boundary.
    size_t end = 0;
    for (;; end += 2) {
        // For 41 00 00 00 the first pass stores "A", the second finds the terminator at offset 2,
        // and the cursor starts at offset 4.
        if (end + 2 > size) return false;
        if (data[end] == 0 && data[end + 1] == 0) break;
        read.text.push_back(static_cast<char16_t>(data[end] | data[end + 1] << 8));
    }
    Reader r{data + end + 2, size - end - 2};
    DWORD count = 0;
    if (!r.U32(read.dwItemData) || !r.U32(count) || count > 2) return false;
    for (DWORD i = 0; i < count; ++i) {
        DWORD kind = 0, listKind = 0, length = 0;
        if (!r.U32(kind) || !r.U32(listKind) || !r.U32(length)) return false;
        ShortcutItemImage image;
        // The bytes are consumed before the kind is judged, so a skipped record still leaves the
        // cursor at the next one.
        if (!r.Bytes(length, image.bytes)) return false;
        // Records of another kind or list kind are skipped.
        if (kind != 0 || listKind > 1) continue;
        image.nListKind = static_cast<int>(listKind);
        read.images.push_back(std::move(image));
    }
    DWORD extra = 0;
    if (!r.U32(extra) || !r.Bytes(extra, read.extra)) return false;
    block = std::move(read);
    return true;
}
