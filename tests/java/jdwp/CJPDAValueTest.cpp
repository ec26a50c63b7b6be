// The texts of values and array elements, and readable type signatures.
#include "java/jdwp/CJPDAValue.h"

#include "java/jdwp/CJPDAFrame.h"
#include "java/jdwp/CJPDAToStringValueFor.h"
#include "java/jdwp/JDWPPacketReader.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the bytes as they would follow a tag in a packet, with the tag given apart. The check is
// an EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a function
// that returns one.
CJPDAValue Value(char tag, std::vector<std::uint8_t> bytes)
{
    CJPDAValue v;
    JDWPPacketReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(v.ReadUntagged(reader, std::uint8_t(tag))) << tag;
    return v;
}

std::string Text(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// The two texts differ only for I, S and J, where an array element shows its hex form before the
// decimal one. Bytes come in network order: FF FF FF FE D5 FA 0E 00 is 0xfffffffed5fa0e00, which
// is -5000000000 as a signed 64-bit number. An int's hex digits are padded to eight with blanks, a
// long's to sixteen with zeros.
TEST(CJPDAValue, ValueAndElementTexts)
{
    const struct {
        char tag;
        std::vector<std::uint8_t> bytes;
        const char* value;
        const char* element;
    } cases[] = {
        {'I', {0xFF, 0xFF, 0xFF, 0xFF}, "-1", "0xffffffff - -1"},
        {'I', {0, 0, 0, 7}, "7", "0x       7 - 7"},
        {'S', {0xFF, 0xFF}, "-1", "0xffff - -1"},
        {'B', {0x41}, "0x41 - A", "0x41 - A"},
        {'J', {0, 0, 0, 0, 0, 0, 0, 1}, "1", "0x0000000000000001 - 1"},
        {'J', {0xFF, 0xFF, 0xFF, 0xFE, 0xD5, 0xFA, 0x0E, 0x00}, "-5000000000", "0xfffffffed5fa0e00 - -5000000000"},
        {'D', {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, "       0.5", "       0.5"},
        {'F', {0x3F, 0xC0, 0, 0}, "       1.5", "       1.5"},
        {'Z', {1}, "true", "true"},
        {'Z', {0}, "false", "false"},
        {'C', {0, 0x78}, "0x78 - x", "0x78 - x"},
    };
    for (const auto& k : cases) {
        const CJPDAValue v = Value(k.tag, k.bytes);
        EXPECT_EQ(Text(FormatValueText(v)), k.value) << k.tag;
        EXPECT_EQ(Text(FormatArrayElementText(v)), k.element) << k.tag;
    }
    // Only the tag is set here, nothing is read: it alone decides these texts.
    CJPDAValue v;
    v.m_tag = 'L';
    EXPECT_EQ(Text(FormatValueText(v)), "{...}");
    v.m_tag = '[';
    EXPECT_EQ(Text(FormatValueText(v)), "[...]");
    v.m_tag = 'V';
    EXPECT_EQ(Text(FormatArrayElementText(v)), "void");
}

// An int needs four bytes. The first reader holds two; the second has one left once the tag is
// taken.
TEST(CJPDAValue, AValueRunningPastThePacketIsRefused)
{
    const std::uint8_t two[] = {0, 1};
    CJPDAValue v;
    JDWPPacketReader reader(two, sizeof two);
    EXPECT_FALSE(v.ReadUntagged(reader, 'I'));
    const std::uint8_t tagOnly[] = {'I', 0};
    JDWPPacketReader tagged(tagOnly, sizeof tagOnly);
    EXPECT_FALSE(v.ReadTagged(tagged)) << "a tag without its value";
}

// Each leading bracket becomes a trailing pair, so "[[I" gives "int[][]". The lone "s" is the
// protocol's tag for a string, not a class file signature.
TEST(CJPDAValue, TypeSignatures)
{
    const struct {
        const char* signature;
        const char* text;
    } cases[] = {{"I", "int"},
                 {"Z", "boolean"},
                 {"V", "void"},
                 {"Ljava/util/Date;", "java.util.Date"},
                 {"[[I", "int[][]"},
                 {"[Ljava/lang/String;", "java.lang.String[]"},
                 {"s", "java.lang.String"}};
    for (const auto& k : cases) EXPECT_EQ(FormatTypeSignature(k.signature), k.text) << k.signature;
}

// The header takes the first line. In a list each comma ends a line, and the blank after it stays
// behind the tab, hence "\t 2". The last item gets a comma too, and an inner list goes one tab
// deeper.
TEST(CJPDAValue, DumpTextsLayListsOutOneItemALine)
{
    const struct {
        const char16_t* value;
        const char* text;
    } cases[] = {
        {u"plain text", "H\r\nplain text\r\n"},
        {u"[1, 2]", "H\r\n\r\n[\r\n\t1,\r\n\t 2,\r\n]\r\n"},
        {u"[a, [b, c]]", "H\r\n\r\n[\r\n\ta,\r\n\t \r\n\t[\r\n\t\tb,\r\n\t\t c,\r\n\t]\r\n]\r\n"},
    };
    for (const auto& k : cases) EXPECT_EQ(Text(FormatDumpText(u"H", k.value)), k.text) << Text(k.value);
}

} // namespace
