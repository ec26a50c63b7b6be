/*
 * Checks wildcard folder search against a small real tree: which names a pattern finds, in what
 * order, and with which records and errors. SetUp builds the tree before a test body runs, and
 * FindAll drives a whole search from open to close and flattens it to one string. Tests that need
 * a record or a handle call the find functions directly, while MatchingRules hands names straight
 * to MatchesFilePattern with no folder involved. Errors come through GetLastError, so they are
 * read before another call can replace them.
 */
#include "platform/base/findfile.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/utf.h"
#include "tests/platform/base/TempTree.h"

using namespace vesk;

namespace {

class FindFileTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // B.TXT and aXc tell a caseless sort from a byte-order one, which would put both ahead of
        // abc.
        for (const char* f : {"a.txt", "B.TXT", "abc", "aXc", "ac", "noext", "c.java", "a.txt.bak"}) MakeFile(f);
        // The five bytes of content are the size that RecordsCarryAttributesSizeAndTimes expects.
        MakeFile("Sub/inner.txt", "12345");
        MakeFile(".hidden");
    }

    // Every name the search reports, space-separated, with the error that ended it.
    std::string FindAll(const std::u16string& pattern, DWORD* error = nullptr,
                        FINDEX_SEARCH_OPS op = FindExSearchNameMatch)
    {
        WIN32_FIND_DATA d;
        HANDLE h = FindFirstFileEx(pattern.c_str(), FindExInfoStandard, &d, op, nullptr, 0);
        if (h == INVALID_HANDLE_VALUE) {
            if (error) *error = GetLastError();
            return "";
        }
        // Opening the search already delivers the first record, so it is taken before the loop
        // asks for the next.
        std::string out = Utf16ToUtf8(d.cFileName);
        while (FindNextFile(h, &d)) out += " " + Utf16ToUtf8(d.cFileName);
        // Read before FindClose, which could set an error of its own.
        if (error) *error = GetLastError();
        EXPECT_TRUE(FindClose(h));
        return out;
    }
};

TEST_F(FindFileTest, PatternsListSortedMatches)
{
    struct Case { const char* pattern; const char* names; };
    // The list is compared as one string, so a row fixes the order as well as the names. "ab*.*"
    // finds abc although it has no dot, and "*." leaves out .hidden, whose leading dot counts as
    // an extension.
    const Case cases[] = {
        {"*.txt", "a.txt B.TXT"},
        {"*.TXT", "a.txt B.TXT"},
        {"a?c", "abc aXc"},
        {"*.*", ". .. .hidden a.txt a.txt.bak abc ac aXc B.TXT c.java noext Sub"},
        {"*", ". .. .hidden a.txt a.txt.bak abc ac aXc B.TXT c.java noext Sub"},
        {"*.", ". .. abc ac aXc noext Sub"}, // names without an extension
        {"a.*", "a.txt a.txt.bak"},
        {"ab*.*", "abc"},
        {"A.TXT", "a.txt"},                 // no wildcard: that one entry, in its own case
        {"sub", "Sub"},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        const std::string got = FindAll(P(c.pattern), &error);
        EXPECT_EQ(got, c.names) << c.pattern;
        // A search that found something ends by running out of names; a row with an empty list
        // would expect the open itself to fail.
        EXPECT_EQ(error, *c.names ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND) << c.pattern;
    }
}

TEST_F(FindFileTest, MatchingRules)
{
    struct Case { const char16_t* pattern; const char16_t* name; bool match; };
    // In the middle of a name '?' must take one character, and that may not be a dot, so a?c
    // matches neither ac nor a.c. The last row has no b to find: a matcher that tried every way to
    // share the a's among the stars would take very long to say no.
    const Case cases[] = {
        {u"*.txt", u"a.txt", true},
        {u"*.txt", u"a.txt.bak", false},
        {u"*.java", u"Foo.java.bak", false},
        {u"*.bak", u"a.txt.bak", true},
        {u"foo.*", u"foo", true},     // a trailing ".*" also matches no extension
        {u"foo.*", u"foo.c.d", true},
        {u"*.*", u"noext", true},
        {u"*.", u"a.b", false},
        {u"*.", u"ab", true},
        {u"a?c", u"ac", false},
        {u"a?c", u"a.c", false},
        {u"a??", u"a", true},         // '?' may match nothing at the end
        {u"?.txt", u".txt", true},    // and before a dot
        {u"\u00C9T\u00C9.*", u"\u00E9t\u00E9.txt", true}, // case folding beyond ASCII
        {u"**a*b*c*", u"xxaxxbxxc", true},
        {u"*a*a*a*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases) {
        const std::u16string p = c.pattern, n = c.name;
        EXPECT_EQ(MatchesFilePattern(p.data(), p.size(), n.data(), n.size()), c.match)
            << Utf16ToUtf8(p) << " vs " << Utf16ToUtf8(n);
    }
    // The final true asks for exact case, so A* no longer matches abc.
    const std::u16string p = u"A*", n = u"abc";
    EXPECT_FALSE(MatchesFilePattern(p.data(), p.size(), n.data(), n.size(), true));
}

TEST_F(FindFileTest, Errors)
{
    DWORD error = 0;
    // The error tells which part failed: a folder that cannot be entered gives
    // ERROR_PATH_NOT_FOUND, while a good folder with no matching name gives ERROR_FILE_NOT_FOUND.
    // "Sub/" falls in the second group, as no name follows the slash.
    EXPECT_EQ(FindAll(P("nosuch/*"), &error), "");
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindAll(P("a.txt/*"), &error), ""); // a file is no folder
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindAll(P("*.none"), &error), "");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindAll(P("Sub/"), &error), "");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

    WIN32_FIND_DATA d;
    EXPECT_EQ(FindFirstFile(nullptr, &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindFirstFileEx(P("*").c_str(), FindExInfoStandard, &d, FindExSearchLimitToDevices, nullptr, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A valid handle of another kind: the find calls must refuse it and leave it open for
    // CloseHandle.
    HANDLE file = CreateFile(P("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(FindClose(file)); // not a search
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFile(file, &d));
    CloseHandle(file);

    HANDLE h = FindFirstFile(P("*.txt").c_str(), &d);
    ASSERT_TRUE(FindClose(h));
    // The first close ended the search, so the same handle must now fail in both calls.
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFile(h, &d));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindFileTest, RecordsCarryAttributesSizeAndTimes)
{
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(P("SUB\\INNER.TXT").c_str(), &d); // the folder part resolves without case too
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The record lives in the caller's d, so it can be read after the search is closed.
    FindClose(h);
    EXPECT_EQ(Utf16ToUtf8(d.cFileName), "inner.txt");
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // The high half counts units of 2^32 * 100 ns, about 429 seconds, since 1601, so a real file
    // time cannot leave it zero.
    EXPECT_NE(d.ftLastWriteTime.dwHighDateTime, 0u);

    h = FindFirstFile(P(".hidden").c_str(), &d);
    FindClose(h);
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);

    h = FindFirstFile(P("Sub/*").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Utf16ToUtf8(d.cFileName), ".");
    EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
}

TEST_F(FindFileTest, LimitToDirectoriesAndTheRoot)
{
    EXPECT_EQ(FindAll(P("*"), nullptr, FindExSearchLimitToDirectories), ". .. Sub");
    // The root has no "." or "..".
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(u"/*", &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The first record is already in d, hence the test at the bottom of the loop.
    do {
        const std::string name = Utf16ToUtf8(d.cFileName);
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    } while (FindNextFile(h, &d));
    FindClose(h);
}

TEST_F(FindFileTest, RelativePatternsUseTheCurrentFolder)
{
    // chdir acts on the whole process, so the searches below start in the test folder. "C:"
    // without a slash after it means that same folder.
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_EQ(FindAll(u"*.java"), "c.java");
    EXPECT_EQ(FindAll(u"C:*.java"), "c.java");
    EXPECT_EQ(FindAll(u"sub\\*.txt"), "inner.txt");
}

} // namespace
