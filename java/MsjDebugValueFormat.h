// The texts the VM debugger panel's value box shows for primitive values:
// one value, or a list of array elements, in a kind's Chr, Dec or Hex form.
// Values come as the VM hands them over: little-endian bytes of the kind's
// width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Element kinds, numbered as the panel numbers them.
enum class MsjKind { None = 0, Boolean, Byte, Char, Double, Float, Int, Long, Short };

// Format values, also a mask of the format buttons.
constexpr int kMsjChr = 1;
constexpr int kMsjDec = 2;
constexpr int kMsjHex = 4;

class MsjDebugValueFormat {
public:
    // Bytes of one value of the kind (0 for None).
    static std::size_t Width(MsjKind kind);
    // The kind's name ("boolean", ...; "none" for None).
    static const char16_t* Name(MsjKind kind);
    // The format a value shows in first: Chr for booleans (and for chars
    // that are array elements), Dec for the others.
    static int DefaultFormat(MsjKind kind, bool arrayElement);
    // The format buttons the kind enables: Chr, Dec and Hex for boolean,
    // byte and char, Dec and Hex for the others.
    static int EnabledFormats(MsjKind kind);
    // One value; empty where the kind has no such form (Chr of a number).
    static std::u16string Single(MsjKind kind, int format, const std::uint8_t* value);
    // `count` values in a row, joined by ", " (bytes and chars in Chr as one
    // quoted text that ends at the first zero). `more` ends the list with
    // ", ..." when elements beyond these were not read.
    static std::u16string List(MsjKind kind, int format, const std::uint8_t* values, std::size_t count,
                               bool more = false);
};
