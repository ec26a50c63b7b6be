/*
 * Checks the UTF-8, UTF-16 and UTF-32 conversions and their handling of malformed input, then how
 * handles behave once closed or made up. Bad units come out of a conversion as U+FFFD rather than
 * as an error, and the IsValid functions are the separate way to detect them. The handle test
 * counts close notifications through Probe.
 */
#include "platform/base/utf.h"
#include "platform/base/handle.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(Utf, RoundTripsAllPlanes)
{
    const std::u32string text = U"a\u00e9\u4e2d\U0001F600z";
    EXPECT_EQ(Utf16ToUtf32(Utf8ToUtf16(Utf32ToUtf8(text))), text);
    EXPECT_EQ(Utf32ToUtf16(text).size(), 6u); // the emoji is a surrogate pair
}

TEST(Utf, InvalidInputBecomesReplacementCharacters)
{
    struct Case { std::string in; std::u16string out; };
    // Each bad byte in these rows gives one U+FFFD, so the four bytes beyond U+10FFFF give four.
    // The second literal is split because the b would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"\xC3", u"\uFFFD"},                    // truncated two-byte sequence
        {"a\x80" "b", u"a\uFFFDb"},             // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << "input of " << c.in.size() << " bytes";
        EXPECT_FALSE(IsValidUtf8(c.in));
    }
    // EF BF BD is U+FFFD itself and valid as input, so finding it in a result does not prove that
    // the input was bad.
    EXPECT_TRUE(IsValidUtf8("plain \xE2\x82\xAC \xEF\xBF\xBD"));
}

TEST(Utf, LoneSurrogatesInUtf16)
{
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"x") + char16_t(0xD800)), "x\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"y"), "\xEF\xBF\xBDy");
    EXPECT_FALSE(IsValidUtf16(std::u16string(1, char16_t(0xDBFF))));
    EXPECT_TRUE(IsValidUtf16(u"\U0001F600"));
}

namespace {
struct Probe : KernelObject {
    explicit Probe(int* closes) : closes(closes) {}
    void OnHandleClosed() override { ++*closes; }
    int* closes;
};
} // namespace

TEST(Handle, StaleAndBogusHandlesFailCleanly)
{
    int closes = 0;
    HANDLE h = RegisterHandle(std::make_shared<Probe>(&closes));
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_NE(LookupHandleAs<Probe>(dup), nullptr); // the duplicate keeps the object
    EXPECT_TRUE(CloseHandle(dup));
    // One notification for h and one for dup; the failed second close of h adds none.
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x12345)));
    EXPECT_EQ(LookupHandle(nullptr), nullptr);
}
