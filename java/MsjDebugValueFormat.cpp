/*
 * Turns raw value bytes into display text. Single switches on the kind, reads the bytes at that
 * kind's width and prints them through snprintf; List repeats it over consecutive elements,
 * stepping by Width. An empty text means the kind has no such form, and List passes that on for
 * the whole list. DefaultFormat and EnabledFormats tell a caller which format values fit a kind.
 */
#include "java/MsjDebugValueFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

template <typename T>
T Read(const std::uint8_t* bytes)
{
    // Copying avoids an aligned read, since an element may start at any byte. The bytes are taken
    // in the host's own order, so the host must be little-endian too.
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::u16string Widen(const char* text)
{
    std::u16string out;
    // Going through unsigned char keeps a code above 127 from being sign-extended into a wrong
    // UTF-16 unit.
    for (const char* c = text; *c; ++c) out += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return out;
}

template <typename... Args>
std::u16string Printf(const char* pattern, Args... args)
{
    // Every pattern used here gives well under 64 characters; a longer text would be cut by
    // snprintf, not overflow.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return Widen(buffer);
}

// A byte in Chr: the character of that code in the Latin-1 range.
char16_t ByteCharacter(std::uint8_t b) { return static_cast<char16_t>(b); }

// Bytes or chars as one quoted text, ending at the first zero.
std::u16string QuotedText(MsjKind kind, const std::uint8_t* values, std::size_t count)
{
    std::u16string out = u"\"";
    for (std::size_t i = 0; i < count; ++i) {
        // The count is in elements, so a char sits at twice its index while a byte sits at the
        // index itself.
        const char16_t c = kind == MsjKind::Byte ? ByteCharacter(values[i]) : Read<char16_t>(values + 2 * i);
        if (c == 0) break;
        out += c;
    }
    return out + u"\"";
}

} // namespace

std::size_t MsjDebugValueFormat::Width(MsjKind kind)
{
    switch (kind) {
    case MsjKind::Boolean:
    case MsjKind::Byte: return 1;
    case MsjKind::Char:
    case MsjKind::Short: return 2;
    case MsjKind::Float:
    case MsjKind::Int: return 4;
    case MsjKind::Double:
    case MsjKind::Long: return 8;
    case MsjKind::None: break;
    }
    return 0;
}

const char16_t* MsjDebugValueFormat::Name(MsjKind kind)
{
    // Indexed by the enum's number, so the order must follow MsjKind exactly; a number outside the
    // table reads as "none".
    static constexpr const char16_t* kNames[] = {u"none",  u"boolean", u"byte", u"char", u"double",
                                                 u"float", u"int",     u"long", u"short"};
    const int index = static_cast<int>(kind);
    return index >= 0 && index < 9 ? kNames[index] : kNames[0];
}

int MsjDebugValueFormat::DefaultFormat(MsjKind kind, bool arrayElement)
{
    return kind == MsjKind::Boolean || (arrayElement && kind == MsjKind::Char) ? kMsjChr : kMsjDec;
}

int MsjDebugValueFormat::EnabledFormats(MsjKind kind)
{
    switch (kind) {
    case MsjKind::Boolean:
    case MsjKind::Byte:
    case MsjKind::Char: return kMsjChr | kMsjDec | kMsjHex;
    case MsjKind::None: return 0;
    default: return kMsjDec | kMsjHex;
    }
}

std::u16string MsjDebugValueFormat::Single(MsjKind kind, int format, const std::uint8_t* value)
{
    // Anything that is neither Dec nor Hex takes the Chr branch of each kind.
    const bool dec = format == kMsjDec;
    const bool hex = format == kMsjHex;
    switch (kind) {
    case MsjKind::Boolean:
        if (dec) return Printf("%u", unsigned(value[0]));
        // The # flag adds 0x only to nonzero values: 1 prints as 0x01, but 0 as 00.
        if (hex) return Printf("%#.2x", unsigned(value[0]));
        return value[0] ? u"true" : u"false";
    case MsjKind::Byte: {
        // Bytes are signed in Java, so 0xF0 shows as -16 in Dec.
        const int v = static_cast<std::int8_t>(value[0]);
        if (dec) return Printf("%i", v);
        if (hex) return Printf("%#.2x", static_cast<unsigned>(v));
        return QuotedText(kind, value, 1);
    }
    case MsjKind::Char: {
        // Chars are unsigned: the letter A gives 65 in Dec and 0x0041 in Hex.
        const unsigned v = Read<std::uint16_t>(value);
        if (dec) return Printf("%u", v);
        if (hex) return Printf("%#.4x", v);
        return QuotedText(kind, value, 1);
    }
    case MsjKind::Short: {
        const int v = Read<std::int16_t>(value);
        if (dec) return Printf("%i", v);
        if (hex) return Printf("%#.2x", static_cast<unsigned>(v));
        return {};
    }
    case MsjKind::Int: {
        const int v = Read<std::int32_t>(value);
        if (dec) return Printf("%i", v);
        if (hex) return Printf("%#.8x", static_cast<unsigned>(v));
        return {};
    }
    case MsjKind::Float:
        if (dec) return Printf("%.6g", static_cast<double>(Read<float>(value)));
        // Hex shows the stored bit pattern, not the number: 1.0 gives 0x3f800000.
        if (hex) return Printf("%#.8x", static_cast<unsigned>(Read<std::uint32_t>(value)));
        return {};
    case MsjKind::Double:
        if (dec) return Printf("%.12g", Read<double>(value));
        if (hex) return Printf("%#.16" PRIx64, Read<std::uint64_t>(value));
        return {};
    case MsjKind::Long:
        // Every digit: through a double a long past 2^53 would lose its last ones.
        if (dec) return Printf("%" PRId64, Read<std::int64_t>(value));
        if (hex) return Printf("%#.16" PRIx64, Read<std::uint64_t>(value));
        return {};
    case MsjKind::None: break;
    }
    return {};
}

std::u16string MsjDebugValueFormat::List(MsjKind kind, int format, const std::uint8_t* values, std::size_t count,
                                         bool more)
{
    // A quoted text needs no separators, and the mark for unread elements goes after the closing
    // quote, as in "ab", ...
    if ((kind == MsjKind::Byte || kind == MsjKind::Char) && format != kMsjDec && format != kMsjHex)
        return QuotedText(kind, values, count) + (more ? u", ..." : u"");
    const std::size_t width = Width(kind);
    std::u16string out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string one = Single(kind, format, values + i * width);
        // One element without this form empties the whole list. It also covers None, whose width
        // of 0 would keep every step on the first byte.
        if (one.empty()) return {};
        if (i) out += u", ";
        out += one;
    }
    // With no elements shown the mark is left out too, so the result stays empty.
    if (more && !out.empty()) out += u", ...";
    return out;
}
