/*
 * Checks CString's visible behaviour with small strings whose results can be worked out by hand.
 * Tests with many inputs put them in a local table and loop over it, labelling failures where the
 * input alone would not identify the row. Results pass through a helper that turns them into
 * UTF-8, so they compare with ordinary narrow literals. A small string table is registered during
 * static initialization, before a test can run, because construction and formatting by resource id
 * look their text up there. Otherwise each test builds its own strings and depends on no other
 * test.
 */
#include "platform/base/CString.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Id 40199 must stay out of this table: two tests use it as an id that has no text.
constexpr UINT kIdGreeting = 40101;
constexpr UINT kIdPattern = 40102;
const vesk::StringTableEntry kStrings[] = {
    {kIdGreeting, u"Hello from the table"},
    {kIdPattern, u"%d files in %s"},
};
// The comma expression makes registration a side effect of initializing this constant. The count 2
// must match the number of entries in kStrings.
const bool kRegistered = (vesk::RegisterStringTable(kStrings, 2), true);

} // namespace

TEST(CString, Construction)
{
    EXPECT_EQ(U8(CString(u"wide")), "wide");
    // Narrow text is read as UTF-8: C3 AF becomes one UTF-16 unit and comes back as the same two
    // bytes. Reading byte by byte would give two characters and a longer result.
    EXPECT_EQ(U8(CString("na\xC3\xAFve")), "na\xC3\xAFve");
    EXPECT_EQ(U8(CString(u"abcdef", 3)), "abc");
    EXPECT_EQ(U8(CString(u"abc", -2)), "");
    EXPECT_EQ(U8(CString(u'x', 3)), "xxx");
    EXPECT_EQ(U8(CString(u'x', -1)), "");
    // The casts choose between the wide and the narrow constructor, since a bare nullptr fits
    // both.
    EXPECT_TRUE(CString(static_cast<LPCTSTR>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    ASSERT_TRUE(kRegistered);
    // The id travels as a pointer value, so the constructor has to tell it from a real address and
    // load the table text instead of reading through it.
    EXPECT_EQ(U8(CString(MAKEINTRESOURCE(kIdGreeting))), "Hello from the table");
    EXPECT_TRUE(CString(MAKEINTRESOURCE(40199)).IsEmpty());
}

TEST(CString, CharactersOutsideTheStringAreHarmless)
{
    CString s(u"abc");
    EXPECT_EQ(s.GetAt(1), u'b');
    EXPECT_EQ(s[2], u'c');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    EXPECT_EQ(s[2u], u'c') << "unsigned and long indexes";
    EXPECT_EQ(s[std::size_t(3)], 0);
    EXPECT_EQ(s[-1L], 0);
    // The index must be checked at its full width. Cut to 32 bits, 0x100000000 becomes 0 and would
    // return 'a'.
    EXPECT_EQ(s[0x100000000LL], 0) << "an index beyond int";
    // Writes outside the string are dropped and do not lengthen it; only the write at 0 shows in
    // the result.
    s.SetAt(5, u'z');
    s.SetAt(-1, u'z');
    s.SetAt(0, u'A');
    EXPECT_EQ(U8(s), "Abc");
}

TEST(CString, ConcatenationAndComparison)
{
    CString a(u"ab");
    CString b = a + u"cd" + u'e' + CString(u"f");
    EXPECT_EQ(U8(b), "abcdef");
    EXPECT_EQ(U8(u"<" + a), "<ab");
    a += a; // appending itself
    EXPECT_EQ(U8(a), "abab");
    // The source points at the last "ab" of the string's own "abab". If growing the string
    // released the old text before copying, this would read freed memory.
    a += static_cast<LPCTSTR>(a) + 2; // a pointer into itself
    EXPECT_EQ(U8(a), "ababab");
    a += "x";
    EXPECT_EQ(U8(a), "abababx");

    EXPECT_TRUE(CString(u"abc") == u"abc");
    EXPECT_TRUE(u"abc" == CString(u"abc"));
    EXPECT_TRUE(CString(u"abc") != CString(u"abd"));
    EXPECT_TRUE(CString(u"B") < CString(u"a")) << "ordinal, upper case first";
    EXPECT_TRUE(CString(u"a") > u"B");
    EXPECT_TRUE(u"a" <= CString(u"a"));
    EXPECT_TRUE(CString() == static_cast<LPCTSTR>(nullptr));
    // Compare gives exactly -1, 0 or 1, whatever the distance between the characters.
    EXPECT_EQ(CString(u"abc").Compare(u"abd"), -1);
    EXPECT_EQ(CString(u"abd").Compare(u"abc"), 1);
    EXPECT_EQ(CString(u"ab").Compare(u"abc"), -1);
    EXPECT_EQ(CString(u"Hello").CompareNoCase(u"hELLO"), 0);
    EXPECT_LT(CString(u"apple").CompareNoCase(u"BANANA"), 0);
    EXPECT_EQ(CString(u"\u00C9T\u00C9").CompareNoCase(u"\u00E9t\u00E9"), 0);
    EXPECT_EQ(CString(u"b").Collate(u"a"), 1);
    EXPECT_EQ(CString(u"ABC").CollateNoCase(u"abc"), 0);
}

TEST(CString, ExtractionClampsToTheString)
{
    const CString s(u"abcdef");
    struct Case { CString got; const char* want; const char* what; };
    // A negative first index is raised to 0 with the count unchanged, so Mid(-3, 2) gives "ab" and
    // not an empty string. Negative counts act as 0.
    const Case cases[] = {
        {s.Mid(2), "cdef", "Mid to the end"},
        {s.Mid(2, 2), "cd", "Mid with count"},
        {s.Mid(4, 100), "ef", "count past the end"},
        {s.Mid(6), "", "first at the end"},
        {s.Mid(100, 2), "", "first past the end"},
        {s.Mid(-3, 2), "ab", "negative first"},
        {s.Mid(1, -5), "", "negative count"},
        {s.Left(3), "abc", "Left"},
        {s.Left(100), "abcdef", "Left past the end"},
        {s.Left(-1), "", "negative Left"},
        {s.Right(2), "ef", "Right"},
        {s.Right(100), "abcdef", "Right past the end"},
        {s.Right(-1), "", "negative Right"},
        {s.SpanIncluding(u"abx"), "ab", "SpanIncluding"},
        {s.SpanIncluding(u"z"), "", "SpanIncluding with no match"},
        {s.SpanExcluding(u"dc"), "ab", "SpanExcluding"},
        {s.SpanExcluding(u""), "abcdef", "SpanExcluding an empty set"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(c.got), c.want) << c.what;
}

TEST(CString, Searching)
{
    const CString s(u"one two one");
    EXPECT_EQ(s.Find(u'o'), 0);
    EXPECT_EQ(s.Find(u'o', 1), 6);
    EXPECT_EQ(s.Find(u'o', 11), -1) << "start at the end";
    EXPECT_EQ(s.Find(u'o', 500), -1);
    EXPECT_EQ(s.Find(u'o', -1), -1);
    EXPECT_EQ(s.Find(u"one", 1), 8);
    // The length is 11, so 11 is the last valid start and 12 is already outside, even for an empty
    // pattern.
    EXPECT_EQ(s.Find(u"", 11), 11) << "the empty string is found where the search starts";
    EXPECT_EQ(s.Find(u"", 12), -1);
    EXPECT_EQ(s.Find(u"one", 12), -1);
    EXPECT_EQ(s.Find(static_cast<LPCTSTR>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind(u'o'), 8);
    EXPECT_EQ(s.ReverseFind(u'z'), -1);
    // The earliest position in the string wins, not the order of the set: 't' at 4 comes before
    // 'w' at 5.
    EXPECT_EQ(s.FindOneOf(u"wt"), 4);
    EXPECT_EQ(s.FindOneOf(u""), -1);
    EXPECT_EQ(CString().Find(u'a'), -1);
}

TEST(CString, ReplaceRemoveInsertDelete)
{
    struct Case { const char16_t* text; const char16_t* from; const char16_t* to; int count; const char* want; };
    const Case cases[] = {
        {u"a-b-c", u"-", u"+-+", 2, "a+-+b+-+c"},
        {u"aaaa", u"aa", u"a", 2, "aa"},     // matches do not overlap
        {u"aaa", u"aa", u"b", 1, "ba"},
        {u"abc", u"", u"x", 0, "abc"},       // an empty pattern replaces nothing
        {u"abc", nullptr, u"x", 0, "abc"},
        {u"abcb", u"b", nullptr, 2, "ac"},   // NULL replacement removes
        {u"abc", u"abcd", u"x", 0, "abc"},
        {u"xx", u"x", u"xx", 2, "xxxx"},     // the replacement is not searched again
    };
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(U8(s), c.want) << vesk::Utf16ToUtf8(c.text);
    }
    CString s(u"banana");
    EXPECT_EQ(s.Replace(u'a', u'o'), 3);
    EXPECT_EQ(U8(s), "bonono");
    // Replacing a character by itself counts as no change, although the string holds three of
    // them.
    EXPECT_EQ(s.Replace(u'o', u'o'), 0);
    CString self(u"abab");
    // The pattern is the string's own tail "ab", so it must survive while the text it lies in is
    // rewritten.
    EXPECT_EQ(self.Replace(static_cast<LPCTSTR>(self) + 2, u"X"), 2) << "pattern inside the string itself";
    EXPECT_EQ(U8(self), "XX");

    EXPECT_EQ(s.Remove(u'o'), 3);
    EXPECT_EQ(U8(s), "bnn");
    // Insert and Delete return the new length. Positions outside are clamped: 100 appends, -4
    // inserts at the front, and Delete(-2, 1) removes the first character.
    EXPECT_EQ(s.Insert(1, u"ee"), 5);
    EXPECT_EQ(s.Insert(100, u'!'), 6);
    EXPECT_EQ(s.Insert(-4, u'^'), 7);
    EXPECT_EQ(U8(s), "^beenn!");
    EXPECT_EQ(s.Delete(1, 3), 4);
    EXPECT_EQ(U8(s), "^nn!");
    EXPECT_EQ(s.Delete(3, 100), 3);
    EXPECT_EQ(s.Delete(100, 1), 3);
    EXPECT_EQ(s.Delete(-2, 1), 2);
    EXPECT_EQ(s.Delete(0, -1), 2);
    EXPECT_EQ(U8(s), "nn");
}

TEST(CString, CaseAndReverse)
{
    CString s(u"Stra\u00DFe \u00C4pfel");
    // The sharp s stays as it is because its capital form "SS" would need two units. The literal
    // is split after \x9F because the following E would be read as another hex digit.
    EXPECT_EQ(U8(s.MakeUpper()), "STRA\xC3\x9F" "E \xC3\x84PFEL") << "one unit to one unit";
    EXPECT_EQ(U8(s.MakeLower()), "stra\xC3\x9F" "e \xC3\xA4pfel");
    EXPECT_EQ(U8(CString(u"abc").MakeReverse()), "cba");
}

TEST(CString, TokenizeSequences)
{
    struct Case { const char16_t* text; const char16_t* delimiters; std::vector<std::string> tokens; };
    const Case cases[] = {
        {u"a,b;;c", u",;", {"a", "b", "c"}},
        {u";;lead and trail;;", u";", {"lead and trail"}},
        {u"", u",", {}},
        {u",,,", u",", {}},
        {u"whole", u",", {"whole"}},
        {u"no delimiters given", u"", {"no delimiters given"}},
        {u"null delimiters", nullptr, {"null delimiters"}},
    };
    for (const auto& c : cases) {
        const CString s(c.text);
        std::vector<std::string> got;
        int pos = 0;
        // The guard ends the loop if Tokenize never reports the end; the check on pos below then
        // fails.
        for (int guard = 0; guard < 20; ++guard) {
            CString token = s.Tokenize(c.delimiters, pos);
            // The end is reported by a call that finds no token, not together with the last one:
            // "whole" comes back first, and only the next call sets pos to -1.
            if (pos == -1) {
                EXPECT_TRUE(token.IsEmpty());
                break;
            }
            got.push_back(U8(token));
        }
        EXPECT_EQ(got, c.tokens) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(pos, -1) << "ends: " << vesk::Utf16ToUtf8(c.text);
    }
    int pos = 0;
    const CString s(u"a b");
    EXPECT_EQ(U8(s.Tokenize(u" ", pos)), "a");
    // The position moves past the delimiter at index 1, ready for the next call.
    EXPECT_EQ(pos, 2);
    pos = 50;
    EXPECT_TRUE(s.Tokenize(u" ", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
    pos = -3;
    EXPECT_TRUE(s.Tokenize(u" ", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(CString, Trimming)
{
    struct Case { CString got; const char* want; };
    // The argument of Trim is a set of characters, not a prefix or suffix: "ab" also strips the
    // trailing "ba". Without one, the no-break and ideographic spaces count as blanks too.
    const Case cases[] = {
        {CString(u" \t\r\n x y \u00A0\u3000").Trim(), "x y"},
        {CString(u"  x  ").TrimLeft(), "x  "},
        {CString(u"  x  ").TrimRight(), "  x"},
        {CString(u"--x--").Trim(u'-'), "x"},
        {CString(u"--x--").TrimLeft(u'-'), "x--"},
        {CString(u"ab.xyba").Trim(u"ab"), ".xy"},
        {CString(u"ab.xyba").TrimRight(u"ab"), "ab.xy"},
        {CString(u"ab.xyba").TrimLeft(u"ba"), ".xyba"},
        {CString(u"abc").Trim(u""), "abc"},
        {CString(u"   ").Trim(), ""},
        {CString().Trim(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(c.got), c.want);
}

TEST(CString, Formatting)
{
    CString s;
    const CString name(u"report.txt");
    s.Format(u"%s has %d lines (%S)", name, 12, "narrow");
    EXPECT_EQ(U8(s), "report.txt has 12 lines (narrow)") << "a CString argument is passed as its text";
    // 1 << 33 does not fit in 32 bits, so a formatter that ignored I64 would lose the value.
    s.AppendFormat(u", %I64i bytes", LONGLONG(1) << 33);
    EXPECT_EQ(U8(s), "report.txt has 12 lines (narrow), 8589934592 bytes");
    // The result must be built before the old text is replaced, as the format is read from it.
    s.Format(s); // the format is the string itself
    EXPECT_EQ(U8(s), "report.txt has 12 lines (narrow), 8589934592 bytes");
    s.Format(kIdPattern, 3, u"src");
    EXPECT_EQ(U8(s), "3 files in src");
    s.Format(40199u, 1);
    EXPECT_EQ(U8(s), "3 files in src") << "unknown format id leaves the string";
    // Inserts are numbered from 1 and read as strings unless a type such as !d! follows.
    s.FormatMessage(u"%1 is %2!d! bytes", name, 42);
    EXPECT_EQ(U8(s), "report.txt is 42 bytes");
    s.FormatMessage(u"%2 before %1", u"one", u"two");
    EXPECT_EQ(U8(s), "two before one");
}

TEST(CString, BufferAccess)
{
    CString s(u"abc");
    LPTSTR p = s.GetBuffer(10);
    EXPECT_EQ(std::u16string(p), u"abc");
    // Six characters are copied, so the terminator goes too; ReleaseBuffer without an argument
    // finds the new length by it.
    for (int i = 0; i < 6; ++i) p[i] = u"hello"[i];
    s.ReleaseBuffer();
    EXPECT_EQ(U8(s), "hello");
    EXPECT_EQ(s.GetLength(), 5);

    p = s.GetBuffer(2); // smaller than the string: the string stays
    s.ReleaseBuffer();
    EXPECT_EQ(U8(s), "hello");

    p = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    p[0] = u'X';
    // An explicit length cuts without looking for a terminator: "hel" becomes "Xel", then "Xe".
    s.ReleaseBuffer(2);
    EXPECT_EQ(U8(s), "Xe");

    p = s.GetBuffer(8);
    p[0] = u'a';
    p[1] = u'b';
    p[2] = 0;
    // The length becomes 8 despite the zero at index 2; the -1 below then measures up to that zero
    // and gives "ab".
    s.ReleaseBuffer(100); // clamped to the buffer
    EXPECT_EQ(s.GetLength(), 8);
    s.ReleaseBuffer(-1);
    EXPECT_EQ(U8(s), "ab");

    LPTSTR locked = s.LockBuffer();
    EXPECT_EQ(locked, static_cast<LPCTSTR>(s));
    s.UnlockBuffer();
    CString empty;
    empty.GetBuffer(0)[0] = 0;
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CString, CopiesAreIndependent)
{
    CString a(u"shared text that is long enough to live on the heap");
    CString b = a;
    b.SetAt(0, u'S');
    // A write through the raw buffer must not reach a either, so b needs text of its own by the
    // time GetBuffer returns.
    b.GetBuffer(0)[1] = u'H';
    b.ReleaseBuffer();
    EXPECT_EQ(a.GetAt(0), u's');
    EXPECT_EQ(a.GetAt(1), u'h');
    EXPECT_NE(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b));

    // Copies of one string changed concurrently on many threads.
    const CString original(u"base");
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element without a lock and
    // nothing moves.
    std::vector<CString> results(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            CString mine = original;
            for (int i = 0; i < 2000; ++i) {
                CString copy = mine;
                copy += u'x';
                // The length cycles through 4, 5 and 6. The last turn has i = 1999, and 1999 % 3
                // is 1, so each thread ends with the five characters "basex".
                mine = copy.Left(4 + (i % 3));
            }
            mine.AppendFormat(u"-%d", t);
            results[static_cast<std::size_t>(t)] = mine;
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(U8(results[static_cast<std::size_t>(t)]), "basex-" + std::to_string(t));
    EXPECT_EQ(U8(original), "base");
}

TEST(CString, HashesByText)
{
    std::hash<CString> h;
    // Strings that compare equal must hash equally however they were built, or lookups in hashed
    // containers would miss them.
    EXPECT_EQ(h(CString(u"key")), h(CString(u"k") + u"ey"));
}
