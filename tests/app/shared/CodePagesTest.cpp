/*
 * Checks the default code page, the names of pages, the page recorded for each file, and the
 * conversions between bytes and UTF-16. The default page, the file records and the message box
 * handler are state of the whole process, so the fixture resets them around each test. A test that
 * records a page passes the path through Track, which lets TearDown remove the record again.
 */
#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "platform/base/wstring.h"
#include "tests/platform/base/TempTree.h"

#include <string>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

class CodePageTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Page 0 asks for the default of the locale, which these tests expect to be 65001, UTF-8.
        InitDefaultCodePage(0);
    }
    void TearDown() override
    {
        // A page of -1 deletes the record, and false keeps the call from asking about it.
        for (const auto& p : recorded_) SetFileCodePage(-1, p.c_str(), false);
        AppServices::SetMessageBoxHandler({});
        InitDefaultCodePage(0);
        TempTree::TearDown();
    }
    // A path whose record is removed after the test.
    std::u16string Track(std::u16string path)
    {
        recorded_.push_back(path);
        return path;
    }
    std::vector<std::u16string> recorded_;
};

TEST_F(CodePageTest, DefaultCodePageComesFromTheLocale)
{
    EXPECT_EQ(g_defaultCodePage, 65001);
    InitDefaultCodePage(1252);
    EXPECT_EQ(g_defaultCodePage, 1252);
    CString name;
    GetCodePageName(1252, name);
    // The name starts with the page number, and _wtoi stops at the first character that is not a
    // digit. The check therefore holds whatever words follow.
    EXPECT_EQ(_wtoi(name), 1252);
    // Page 0 is named as 65001 although g_defaultCodePage is 1252 by now, so the name does not
    // follow that variable.
    GetCodePageName(0, name);
    EXPECT_EQ(_wtoi(name), 65001) << U8(name);
    GetCodePageName(20127, name);
    EXPECT_EQ(_wtoi(name), 20127) << U8(name);
    GetCodePageName(1257, name);
    EXPECT_FALSE(name.IsEmpty());
    GetCodePageName(4242, name);
    EXPECT_EQ(U8(name), "4242") << "an unknown page gives its digits alone";
    GetCodePageName(-3, name);
    EXPECT_EQ(U8(name), "-3");

    // GetCodePageName has just named page 1252, but this lookup finds only what SetCodePageName
    // has stored.
    EXPECT_FALSE(LookupCodePageName(1252, name));
    SetCodePageName(1252, u"Western");
    EXPECT_TRUE(LookupCodePageName(1252, name));
    EXPECT_EQ(U8(name), "Western");
    EXPECT_FALSE(LookupCodePageName(1251, name)) << "no fall-back to the system's name";
}

TEST_F(CodePageTest, RecordsPerFileWithNormalisedKeys)
{
    Track(u"C:/Src/A.java");
    int cp = 0;
    // Without a record the call returns false and still fills in the default page. The path
    // differs from the tracked one in case and slashes, yet both lead to the same record.
    EXPECT_FALSE(GetFileCodePage(cp, u"c:\\src\\a.java"));
    EXPECT_EQ(cp, 65001);
    // The return value is the page that applied before the call, here the default.
    EXPECT_EQ(SetFileCodePage(1251, u"C:/Src/A.java", false), 65001);
    EXPECT_TRUE(GetFileCodePage(cp, u"c:\\src\\a.java"));
    EXPECT_EQ(cp, 1251);
    // Setting the default removes the record.
    SetFileCodePage(65001, u"C:/Src/A.java", false);
    EXPECT_FALSE(GetFileCodePage(cp, u"C:/Src/A.java"));
    EXPECT_EQ(cp, 65001);
    SetFileCodePage(1251, u"C:/Src/A.java", false);
    SetFileCodePage(-1, u"c:/src/a.JAVA", false);
    EXPECT_FALSE(GetFileCodePage(cp, u"C:/Src/A.java"));
    int none = 0;
    EXPECT_FALSE(GetFileCodePage(none, nullptr));
}

TEST_F(CodePageTest, AskingBeforeAChange)
{
    MakeFile("a.txt");
    const std::u16string file = Track(P("a.txt"));
    std::vector<std::string> questions;
    // The handler captures this variable by reference, so a later assignment changes the answer it
    // gives.
    int answer = IDNO;
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT type) {
        questions.push_back(U8(text));
        EXPECT_EQ(type & MB_TYPEMASK, MB_YESNO);
        return answer;
    });
    // A question needs three things: a file that exists, a record for it, and a different new
    // page. The calls below leave out one of them at a time.
    EXPECT_EQ(SetFileCodePage(1252, file.c_str(), true), 65001) << "no record: stored without a question";
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(SetFileCodePage(1252, file.c_str(), true), 1252) << "the same page: no question";
    EXPECT_TRUE(questions.empty());

    // The result is the earlier page, 1252, so it does not tell whether the change was made. The
    // record has to be read back for that.
    EXPECT_EQ(SetFileCodePage(1251, file.c_str(), true), 1252);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Do you want to change the code page of " + N("a.txt") + " from 1252 to 1251");
    int cp = 0;
    GetFileCodePage(cp, file.c_str());
    EXPECT_EQ(cp, 1252) << "No keeps the record";
    answer = IDYES;
    SetFileCodePage(1251, file.c_str(), true);
    GetFileCodePage(cp, file.c_str());
    EXPECT_EQ(cp, 1251);

    const std::u16string fresh = Track(P("new.txt"));
    questions.clear();
    SetFileCodePage(1251, fresh.c_str(), true);
    SetFileCodePage(1250, fresh.c_str(), true);
    EXPECT_TRUE(questions.empty()) << "a file not made yet is never asked about";
    GetFileCodePage(cp, fresh.c_str());
    EXPECT_EQ(cp, 1250);

    // Without a handler the box answers its default button: Yes.
    AppServices::SetMessageBoxHandler({});
    SetFileCodePage(1252, file.c_str(), true);
    GetFileCodePage(cp, file.c_str());
    EXPECT_EQ(cp, 1252);
}

TEST_F(CodePageTest, ConversionsTakeAnyInput)
{
    struct ToWideCase {
        std::string bytes;
        // A count of -1 reads up to the terminating zero, while 0 and other negative counts give
        // nothing. A positive count is in bytes and may run across a zero.
        int count;
        std::string utf8; // the UTF-16 result, shown as UTF-8
    } toWide[] = {
        {"caf\xc3\xa9", -1, "caf\xc3\xa9"},
        {"caf\xc3\xa9", 3, "caf"},
        {"a\xff" "b", -1, "a\xef\xbf\xbd" "b"},   // an invalid byte
        {"a\xe4\xb8", -1, "a\xef\xbf\xbd\xef\xbf\xbd"}, // a truncated sequence, per byte
        {"\xc0\xaf", -1, "\xef\xbf\xbd\xef\xbf\xbd"}, // an overlong form
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
        {"x", 0, ""},
        {"x", -2, ""},
    };
    for (const auto& c : toWide) {
        // The default page is UTF-8 here, so both functions must agree on each case.
        EXPECT_EQ(U8(MultiByteToNewWide(c.bytes.c_str(), c.count)), c.utf8) << c.bytes;
        EXPECT_EQ(U8(Utf8ToNewWide(c.bytes.c_str(), c.count)), c.utf8) << c.bytes;
    }
    EXPECT_EQ(U8(MultiByteToNewWide(nullptr, -1)), "");

    // 0xDC00 is the second half of a surrogate pair without its first half. It becomes U+FFFD, the
    // bytes EF BF BD.
    const char16_t lone[] = {u'a', 0xDC00, u'b', 0};
    EXPECT_EQ(WideToNewMultiByte(lone, -1), "a\xef\xbf\xbd" "b");
    // The count is in UTF-16 units, not bytes: two units give the three bytes C3 A9 74.
    EXPECT_EQ(WideToNewMultiByte(u"\u00e9t\u00e9", 2), "\xc3\xa9t");
    EXPECT_EQ(WideToNewMultiByte(u"x", -7), "");
    EXPECT_EQ(WideToNewMultiByte(nullptr, 5), "");

    // In a single-byte default page: what it has, and '?' for what it lacks.
    InitDefaultCodePage(1252);
    // Page 1252 has E9 for the first character and 80 for the euro sign, but nothing for the
    // Chinese one between them.
    EXPECT_EQ(WideToNewMultiByte(u"\u00e9\u4e2d\u20ac", -1), "\xe9?\x80");
    EXPECT_EQ(U8(MultiByteToNewWide("\xe9\x80", -1)), "\xc3\xa9\xe2\x82\xac");
    // C3 A9 goes through UTF-16 to E9. The invalid FF has no counterpart in page 1252 and ends as
    // a question mark.
    EXPECT_EQ(Utf8ToNewMultiByte("\xc3\xa9\xff", -1), "\xe9?");
    // A default page the system does not know converts nothing rather than fail.
    InitDefaultCodePage(4242);
    EXPECT_EQ(WideToNewMultiByte(u"abc", -1), "");
    EXPECT_EQ(U8(MultiByteToNewWide("abc", -1)), "");
}

} // namespace
