// The value box's texts: each kind in Chr, Dec and Hex, single values and
// lists of array elements, the default formats and enabled buttons.
#include "java/MsjDebugValueFormat.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks how raw value bytes become text, with plain UTF-8 literals as expectations. Bytes lays
// typed values end to end in memory; Single and List hand that memory to MsjDebugValueFormat and
// convert the UTF-16 answer. Two of the tests run a table with a row for each kind or value, the
// other covers joined lists. The tests share no state, so they can run in any order.
template <typename T>
std::vector<std::uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::size_t at = 0;
    for (T v : values) {
        // memcpy keeps the machine's own byte order and needs no alignment; three 32-bit values
        // land at offsets 0, 4 and 8.
        std::memcpy(out.data() + at, &v, sizeof v);
        at += sizeof v;
    }
    return out;
}

std::string Single(MsjKind kind, int format, const std::vector<std::uint8_t>& bytes)
{
    // No length goes along with the pointer, so the vector must hold at least one whole value of
    // the kind.
    return vesk::Utf16ToUtf8(MsjDebugValueFormat::Single(kind, format, bytes.data()));
}

std::string List(MsjKind kind, int format, const std::vector<std::uint8_t>& bytes, bool more = false)
{
    // The element count comes from the byte count: 12 bytes of a 4-byte kind make 3 elements. The
    // division drops a partial element at the end.
    const std::size_t count = bytes.size() / MsjDebugValueFormat::Width(kind);
    return vesk::Utf16ToUtf8(MsjDebugValueFormat::List(kind, format, bytes.data(), count, more));
}

TEST(MsjDebugValueFormatTest, SingleValuesInEachFormat)
{
    using enum MsjKind;
    // A negative Byte or Short keeps its sign when widened for Hex, so -2 gives 0xfffffffe, while
    // Chr takes the byte -1 as character U+00FF, which is C3 BF in UTF-8. Float and Double show
    // their bit pattern in Hex. An empty chr means that the kind has no Chr text.
    const struct {
        MsjKind kind;
        std::vector<std::uint8_t> value;
        const char* chr;
        const char* dec;
        const char* hex;
    } cases[] = {
        {Boolean, {1}, "true", "1", "0x01"},
        {Boolean, {0}, "false", "0", "00"},
        {Byte, Bytes<std::int8_t>({-1}), "\"\xC3\xBF\"", "-1", "0xffffffff"},
        {Byte, Bytes<std::int8_t>({65}), "\"A\"", "65", "0x41"},
        {Char, Bytes<char16_t>({u'z'}), "\"z\"", "122", "0x007a"},
        {Short, Bytes<std::int16_t>({-2}), "", "-2", "0xfffffffe"},
        {Int, Bytes<std::int32_t>({42}), "", "42", "0x0000002a"},
        {Int, Bytes<std::int32_t>({-42}), "", "-42", "0xffffffd6"},
        {Float, Bytes<float>({1.0f}), "", "1", "0x3f800000"},
        {Float, Bytes<float>({0.1f}), "", "0.1", "0x3dcccccd"},
        {Double, Bytes<double>({2.5}), "", "2.5", "0x4004000000000000"},
        {Double, Bytes<double>({1.0 / 3}), "", "0.333333333333", "0x3fd5555555555555"},
        // Every digit of a long, past what a double holds.
        {Long, Bytes<std::int64_t>({1234567890123456789LL}), "", "1234567890123456789", "0x112210f47de98115"},
        {Long, Bytes<std::int64_t>({-1}), "", "-1", "0xffffffffffffffff"},
    };
    for (const auto& c : cases) {
        // The rows share the same three checks, so a failure needs the kind and the decimal text
        // to tell which row it came from.
        SCOPED_TRACE(vesk::Utf16ToUtf8(MsjDebugValueFormat::Name(c.kind)) + " " + c.dec);
        EXPECT_EQ(Single(c.kind, kMsjChr, c.value), c.chr);
        EXPECT_EQ(Single(c.kind, kMsjDec, c.value), c.dec);
        EXPECT_EQ(Single(c.kind, kMsjHex, c.value), c.hex);
    }
}

TEST(MsjDebugValueFormatTest, ListsJoinTheElements)
{
    using enum MsjKind;
    EXPECT_EQ(List(Int, kMsjDec, Bytes<std::int32_t>({3, 4, 5})), "3, 4, 5");
    EXPECT_EQ(List(Int, kMsjHex, Bytes<std::int32_t>({3, 255})), "0x00000003, 0x000000ff");
    EXPECT_EQ(List(Boolean, kMsjChr, {1, 0, 1}), "true, false, true");
    EXPECT_EQ(List(Boolean, kMsjDec, {1, 0}), "1, 0");
    // Bytes and chars in Chr are one text that ends at the first zero.
    EXPECT_EQ(List(Byte, kMsjChr, {'h', 'i', 0, 'x'}), "\"hi\"");
    EXPECT_EQ(List(Char, kMsjChr, Bytes<char16_t>({u'o', u'k'})), "\"ok\"");
    EXPECT_EQ(List(Char, kMsjDec, Bytes<char16_t>({u'o', u'k'})), "111, 107");
    // Each float of a list in Hex is its bit pattern, as a single float is.
    EXPECT_EQ(List(Float, kMsjHex, Bytes<float>({1.5f, 1.0f})), "0x3fc00000, 0x3f800000");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would end
    // in 992.
    EXPECT_EQ(List(Long, kMsjDec, Bytes<std::int64_t>({9007199254740993LL, 1})), "9007199254740993, 1");
    EXPECT_EQ(List(Double, kMsjDec, Bytes<double>({0.5, 2})), "0.5, 2");
    // A list cut short says so.
    EXPECT_EQ(List(Int, kMsjDec, Bytes<std::int32_t>({1, 2}), true), "1, 2, ...");
    // Numbers have no Chr form.
    EXPECT_EQ(List(Int, kMsjChr, Bytes<std::int32_t>({1, 2})), "");
}

TEST(MsjDebugValueFormatTest, DefaultFormatsAndButtons)
{
    using enum MsjKind;
    // Char is the one kind whose two defaults differ: Dec for a single value, Chr for an array
    // element. The buttons are format bits joined with OR, and the kinds without a Chr text lack
    // the Chr bit.
    const struct {
        MsjKind kind;
        int single;
        int element;
        int buttons;
    } cases[] = {
        {Boolean, kMsjChr, kMsjChr, kMsjChr | kMsjDec | kMsjHex},
        {Byte, kMsjDec, kMsjDec, kMsjChr | kMsjDec | kMsjHex},
        {Char, kMsjDec, kMsjChr, kMsjChr | kMsjDec | kMsjHex},
        {Double, kMsjDec, kMsjDec, kMsjDec | kMsjHex},
        {Float, kMsjDec, kMsjDec, kMsjDec | kMsjHex},
        {Int, kMsjDec, kMsjDec, kMsjDec | kMsjHex},
        {Long, kMsjDec, kMsjDec, kMsjDec | kMsjHex},
        {Short, kMsjDec, kMsjDec, kMsjDec | kMsjHex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(MsjDebugValueFormat::Name(c.kind)));
        EXPECT_EQ(MsjDebugValueFormat::DefaultFormat(c.kind, false), c.single);
        EXPECT_EQ(MsjDebugValueFormat::DefaultFormat(c.kind, true), c.element);
        EXPECT_EQ(MsjDebugValueFormat::EnabledFormats(c.kind), c.buttons);
    }
}

} // namespace
