// Listing lines as real servers send them.
#include "platform/net/FtpListingParser.h"

#include <gtest/gtest.h>

namespace {

// Runs the listing parser over single lines in Unix, DOS and MLSD form, over whole listings and
// over file name patterns, and compares each field with a table or a literal. Utc builds the
// expected times with timegm, which takes the fields as UTC, so the results do not depend on the
// machine's time zone. The current time is a parameter of the parser, which keeps the guessed
// years the same on whatever day the tests run.
std::time_t Utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

} // namespace

TEST(FtpListingParser, ListLinesTable)
{
    // Seen from this noon, Dec 20 without a year would lie four days ahead and becomes 2025, while
    // Jan 5 stays in 2026.
    const std::time_t now = Utc(2026, 12, 16, 12, 0);
    struct Case {
        const char* line;
        // The name is the rest of the line, so the double blank in "my file  name.txt" survives.
        // For a link it ends before the arrow, and the target is dropped.
        const char* name;
        bool directory, link;
        uint64_t size;
        // A line with a year but no time means midnight. In the DOS form 12:05AM is 00:05 and
        // 01:42PM is 13:42.
        std::time_t modified;
        // The nine permission letters as an octal number, or -1 for the DOS form, which has none.
        int mode;
    } cases[] = {
        {"-rw-r--r--   1 bob      staff        6 Dec 16 11:42 a.txt", "a.txt", false, false, 6, Utc(2026, 12, 16, 11, 42), 0644},
        {"drwxr-xr-x   2 bob      staff     4096 Mar  3  2019 sub", "sub", true, false, 4096, Utc(2019, 3, 3, 0, 0), 0755},
        // A date without a year that would lie ahead is last year's.
        {"-rw-r--r--   1 bob staff 1 Dec 20 08:00 late.txt", "late.txt", false, false, 1, Utc(2025, 12, 20, 8, 0), 0644},
        {"-rw-r--r--   1 bob staff 12 Jan  5 10:00 my file  name.txt", "my file  name.txt", false, false, 12,
         Utc(2026, 1, 5, 10, 0), 0644},
        {"lrwxrwxrwx   1 bob staff 3 Dec 16 11:42 up -> ../x", "up", false, true, 3, Utc(2026, 12, 16, 11, 42), 0777},
        {"-rwxr-xr-x 1 bob staff 5368709120 Dec 16 11:42 big.iso", "big.iso", false, false, 5368709120ULL,
         Utc(2026, 12, 16, 11, 42), 0755},
        // No group column, a numeric owner.
        {"-rw-------   1 1001  77 Jun 30  2021 secret", "secret", false, false, 77, Utc(2021, 6, 30, 0, 0), 0600},
        {"-rw-r--r-- 1 bob staff 9 Dec 16 11:42 caf\xc3\xa9.html", "caf\xc3\xa9.html", false, false, 9,
         Utc(2026, 12, 16, 11, 42), 0644},
        {"12-16-26  01:42PM       <DIR>          Old Stuff", "Old Stuff", true, false, 0, Utc(2026, 12, 16, 13, 42), -1},
        {"01-02-1999  12:05AM             1234 readme.txt", "readme.txt", false, false, 1234, Utc(1999, 1, 2, 0, 5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto e = FtpListingParser::ParseListLine(c.line, now);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->name, c.name);
        EXPECT_EQ(e->directory, c.directory);
        EXPECT_EQ(e->link, c.link);
        EXPECT_EQ(e->size, c.size);
        EXPECT_EQ(e->modified, c.modified);
        EXPECT_EQ(e->unixMode, c.mode);
    }
    // One flaw each: a summary line, an empty line, free text, a size that is no number, an
    // unknown month name and a month 13. None may yield an entry with made-up fields.
    for (const char* junk : {"total 12", "", "garbage line", "-rw-r--r-- 1 bob staff x Dec 16 11:42 a",
                             "-rw-r--r-- 1 bob staff 1 Foo 16 11:42 a", "13-45-26  01:42PM  <DIR> x"}) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(FtpListingParser::ParseListLine(junk, now).has_value());
    }
}

TEST(FtpListingParser, MlsdLinesAndWholeListings)
{
    // The facts end at the first blank and the rest is the name, so the blank inside "run me.sh"
    // belongs to it.
    auto file = FtpListingParser::ParseMlsdLine(
        "modify=20261216134219;perm=adfrw;size=5368709120;type=file;UNIX.mode=0755;UNIX.owner=0; run me.sh");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, "run me.sh");
    EXPECT_FALSE(file->directory);
    EXPECT_EQ(file->size, 5368709120ULL);
    EXPECT_EQ(file->modified, Utc(2026, 12, 16, 13, 42, 19));
    EXPECT_EQ(file->unixMode, 0755);
    auto dir = FtpListingParser::ParseMlsdLine("type=dir;modify=20200101000000; sub");
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(dir->directory);
    // The value of this type has an equals sign of its own, so the fact must not be split there.
    auto link = FtpListingParser::ParseMlsdLine("type=OS.unix=slink:/x;size=1; ln");
    ASSERT_TRUE(link.has_value());
    EXPECT_TRUE(link->link);
    // The folder's own entry, a line without a blank before the name and a line without a type are
    // all refused.
    EXPECT_FALSE(FtpListingParser::ParseMlsdLine("type=cdir; .").has_value());
    EXPECT_FALSE(FtpListingParser::ParseMlsdLine("size=3;nospace").has_value());
    EXPECT_FALSE(FtpListingParser::ParseMlsdLine("size=3; untyped").has_value());

    // Of the five lines only a and b remain. The last one ends in a bare LF, so both line ends
    // have to work, and one bad line does not spoil the others. The flag true chooses the MLSD
    // form.
    const auto entries = FtpListingParser::Parse("type=cdir; .\r\ntype=pdir; ..\r\ntype=file;size=1; a\r\n"
                                                 "rubbish\r\ntype=dir; b\n",
                                                 true, 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[1].name, "b");
    // The dates all carry a year, so the 0 given as the current time has no effect. The two dot
    // entries are well-formed lines and still have to be left out.
    const auto listed = FtpListingParser::Parse(
        "total 8\r\ndrwxr-xr-x 2 a b 4096 Jan  1  2020 .\r\ndrwxr-xr-x 2 a b 4096 Jan  1  2020 ..\r\n"
        "-rw-r--r-- 1 a b 3 Jan  1  2020 x\r\n",
        false, 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "x");
}

TEST(FtpListingParser, PatternMatching)
{
    // A pattern must cover the whole name, and case counts. The question mark stands for exactly
    // one character, so "a?c" does not match "ac", while an asterisk may stand for none.
    struct Case {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"*", "anything", true},       {"*.html", "index.html", true}, {"*.html", "index.htm", false},
        {"a?c", "abc", true},          {"a?c", "ac", false},           {"*a*b*", "xxaxxbxx", true},
        {"*.HTML", "index.html", false}, {"exact", "exact", true},     {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FtpListingParser::Matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
