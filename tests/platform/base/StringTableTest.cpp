/*
 * Checks loading strings by id from two tables that are registered once for the whole suite:
 * copying into a caller's buffer, the zero-size form that hands out a pointer, and the failures.
 * The second table repeats an id of the first, so the order of registration decides which text is
 * found.
 */
#include "platform/base/CString.h"
#include "platform/base/stringtable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr UINT kIdText = 40201;
constexpr UINT kIdEmpty = 40202;
constexpr UINT kIdReplaced = 40203;
const vesk::StringTableEntry kFirst[] = {
    {kIdText, u"Open file"},
    {kIdEmpty, u""},
    {kIdReplaced, u"old"},
};
const vesk::StringTableEntry kSecond[] = {
    {kIdReplaced, u"new"},
};

class StringTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vesk::RegisterStringTable(kFirst, 3);
        vesk::RegisterStringTable(kSecond, 1);
    }
};

} // namespace

TEST_F(StringTable, LoadStringCopiesAndTruncates)
{
    struct Case { int size; int result; std::u16string text; };
    const Case cases[] = {
        {63, 9, u"Open file"},
        {10, 9, u"Open file"},
        {9, 8, u"Open fil"},
        {2, 1, u"O"},
        {1, 0, u""},
    };
    for (const auto& c : cases) {
        char16_t buf[64];
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(LoadString(nullptr, kIdText, buf, c.size), c.result) << c.size;
        EXPECT_EQ(std::u16string(buf), c.text) << c.size;
        // This element is the first one beyond the size the call was given. The largest size, 63,
        // keeps the index inside the 64 elements.
        EXPECT_EQ(buf[c.size], u'#') << "wrote past " << c.size;
    }
}

TEST_F(StringTable, ReadOnlyPointerWithSizeZero)
{
    LPCWSTR text = nullptr;
    // With size 0 the buffer argument is the address of a pointer to fill in. The result is the
    // text's length, which bounds the comparison below.
    EXPECT_EQ(LoadString(nullptr, kIdText, reinterpret_cast<LPWSTR>(&text), 0), 9);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 9), u"Open file");
    EXPECT_EQ(LoadString(nullptr, 40299, reinterpret_cast<LPWSTR>(&text), 0), 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(StringTable, MissingAndInvalid)
{
    char16_t buf[8] = u"junk";
    SetLastError(0);
    EXPECT_EQ(LoadString(nullptr, 40299, buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(LoadString(nullptr, kIdEmpty, buf, 8), 0) << "an empty string counts as missing";
    SetLastError(0);
    EXPECT_EQ(LoadString(nullptr, kIdText, nullptr, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LoadString(nullptr, kIdText, buf, -1), 0);

    // A failed load must keep the CString's old text, while the raw buffer above has its first
    // element set to 0.
    CString s(u"kept");
    EXPECT_FALSE(s.LoadString(40299));
    EXPECT_EQ(s, u"kept");
    EXPECT_TRUE(s.LoadString(kIdText));
    EXPECT_EQ(s, u"Open file");
    EXPECT_TRUE(s.LoadString(kIdReplaced));
    EXPECT_EQ(s, u"new") << "a later registration wins";
}
