// Sites.bin byte for byte, and what a damaged file leaves defined.
#include "projects/ftp/SiteTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

// Builds the bytes of Sites.bin by hand, apart from SiteTable, so that both directions are checked
// against a layout written down here. U32, U16 and Str encode the single values, low byte first,
// and Encode strings them together for one Record. The tests compare what Save writes with such
// bytes, or write whole, old and cut files and look at what Load keeps. The last tests cover the
// password scrambling and the lookup by name, which need no file.
Bytes U32(unsigned v) { return Bytes{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; }
Bytes U16(unsigned v) { return Bytes{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// An archive string: the UTF-16 marker, a one-byte length, the units.
Bytes Str(const std::u16string& s)
{
    Bytes out = "\xFF\xFE\xFF";
    // Good for strings below 255 units only: 0xFF in this byte announces a wider length, which the
    // huge string length case below makes use of.
    out += char(s.size());
    for (char16_t c : s) out += U16(c);
    return out;
}

// Holds a site as the file has it, not as the program does. The defaults describe an empty
// version-2 record with a saved password of no units.
struct Record {
    unsigned version = 2;
    std::u16string name, remote, address, user, proxy, bypass;
    unsigned port = 0, save = 1, passive = 0, last = 0;
    Bytes password; // the scrambled units, as stored
    std::u16string local, post;
};

// The order of the terms is the file layout and differs from the order of the fields in Record, so
// a change here changes what every test expects.
Bytes Encode(const Record& r)
{
    Bytes out = U32(r.version) + Str(r.name) + Str(r.remote) + Str(r.address) + Str(r.user) + Str(r.proxy) +
                Str(r.bypass) + U16(r.port) + U32(r.save) + U32(r.passive) + U32(r.last);
    // The length counts 16-bit units, not bytes: "pw" is 4 bytes and is stored as 2. With the save
    // flag at 0 even the length is left out.
    if (r.save) out += U32(unsigned(r.password.size() / 2)) + r.password;
    // Version 1 ends before the local directory and the script.
    if (r.version >= 2) out += Str(r.local) + Str(r.post);
    return out;
}

Record Named(std::u16string name, std::u16string remote = {}, std::u16string address = {}, std::u16string user = {})
{
    Record r;
    r.name = std::move(name);
    r.remote = std::move(remote);
    r.address = std::move(address);
    r.user = std::move(user);
    return r;
}

// A record with an empty name ends the file. It cannot be mistaken for a site, because the table
// does not store one without a name.
const Bytes kEnd = Encode(Record());

class SiteTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/vesk-sites.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    CString Path() const { return CString(vesk::Utf8ToUtf16((folder_ / "Sites.bin").string()).c_str()); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a Load after it sees all the bytes.
    void Write(const Bytes& bytes) { std::ofstream(folder_ / "Sites.bin", std::ios::binary) << bytes; }
    Bytes Read() const
    {
        std::ifstream in(folder_ / "Sites.bin", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Names(const SiteTable& t) const
    {
        std::vector<std::string> out;
        for (const auto& s : t.Sites()) out.push_back(vesk::Utf16ToUtf8(std::u16string(s.m_strName.View())));
        return out;
    }
    fs::path folder_;
};

SiteSessionData Web()
{
    SiteSessionData s;
    s.m_strName = u"web";
    s.m_strRemoteDirectory = u"/docs";
    s.m_strAddress = u"127.0.0.1";
    s.m_strUserName = u"bob";
    s.m_strPassword = u"pw";
    s.m_nPort = 2121;
    s.m_bLastUsed = TRUE;
    s.m_strLocalDirectory = u"/home/bob/web";
    return s;
}

} // namespace

TEST_F(SiteTableTest, WritesTheStatedLayoutOwnerReadableOnly)
{
    SiteTable table;
    table.Put(Web());
    SiteSessionData hidden = Web();
    hidden.m_strName = u"hidden";
    hidden.m_bSavePassword = FALSE;
    // Set in memory although it is not to be saved, so that its absence from the file shows that
    // Save leaves it out.
    hidden.m_strPassword = u"secret";
    table.Put(hidden);
    ASSERT_TRUE(table.Save(Path()));

    Record web = Named(u"web", u"/docs", u"127.0.0.1", u"bob");
    web.port = 2121;
    web.last = 1;
    // 'p' with the table's last entry, 'w' with its first.
    web.password = U16(u'p' ^ 0xCB50) + U16(u'w' ^ 0x3A71);
    web.local = u"/home/bob/web";
    Record noPassword = Named(u"hidden", u"/docs", u"127.0.0.1", u"bob");
    noPassword.port = 2121;
    noPassword.save = 0;
    noPassword.last = 1;
    noPassword.local = u"/home/bob/web";
    // "hidden" was put in second but is written first, as the sites go out sorted by name. The
    // leading 2 is the file's own version, ahead of the records.
    EXPECT_EQ(Read(), U32(2) + Encode(noPassword) + Encode(web) + kEnd);
    // The length 5 is passed because the text has zero bytes in it and would otherwise end after
    // the "s". It is the start of "secret" in UTF-16.
    EXPECT_EQ(Read().find("s\0e\0c", 0, 5), Bytes::npos);
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "Sites.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The temporary file beside the real one must be gone once Save has succeeded.
    EXPECT_FALSE(fs::exists(folder_ / "Sites.bin.tmp"));

    SiteTable again;
    ASSERT_TRUE(again.Load(Path()));
    SiteSessionData read;
    ASSERT_TRUE(again.Find(u"@web", read));
    EXPECT_EQ(read.m_strPassword, CString(u"pw"));
    EXPECT_EQ(read.m_nPort, 2121);
    EXPECT_TRUE(read.m_bLastUsed);
    EXPECT_EQ(read.m_strLocalDirectory, CString(u"/home/bob/web"));
    ASSERT_TRUE(again.Find(u"hidden", read));
    EXPECT_EQ(read.m_strPassword, CString(u""));
    EXPECT_EQ(read.m_strUserName, CString(u"bob"));
    EXPECT_FALSE(again.Find(u"Web", read)); // names compare exactly
}

TEST_F(SiteTableTest, ReadsOlderAndOddFiles)
{
    Record v1 = Named(u"old", u"/", u"h", u"u");
    v1.version = 1;
    v1.passive = 1;
    v1.password = U16(u'x' ^ 0xCB50);
    const Record a = Named(u"a", u"/1"), dupe = Named(u"a", u"/2");
    Record b = Named(u"b");
    b.save = 0;
    Record v1End;
    v1End.version = 1;
    // In the last two rows a length claims far more than the file holds: the record it belongs to
    // is dropped and "a" before it stays.
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"a version-1 record", U32(2) + Encode(v1) + kEnd, {"old"}},
        {"no end record", U32(2) + Encode(a) + Encode(b), {"a", "b"}},
        {"a later duplicate wins", U32(2) + Encode(a) + Encode(dupe) + kEnd, {"a"}},
        {"version-1 end", U32(1) + Encode(v1) + Encode(v1End), {"old"}},
        {"empty file", "", {}},
        {"a huge string length", U32(2) + Encode(a) + U32(2) + "\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF", {"a"}},
        {"a huge password length",
         U32(2) + Encode(a) + U32(2) + Str(u"c") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + Str(u"") + U16(0) +
             U32(1) + U32(0) + U32(0) + U32(0x7FFFFFFF),
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        SiteTable table;
        // Damage is no failure: Load answers true even for an empty file and keeps the records it
        // could read whole. The missing file at the end of this test gives false.
        ASSERT_TRUE(table.Load(Path()));
        EXPECT_EQ(Names(table), c.names);
    }
    Write(U32(2) + Encode(v1) + kEnd);
    SiteTable table;
    table.Load(Path());
    SiteSessionData old;
    ASSERT_TRUE(table.Find(u"old", old));
    EXPECT_EQ(old.m_strPassword, CString(u"x"));
    EXPECT_TRUE(old.m_bPassive);
    EXPECT_TRUE(old.m_strLocalDirectory.IsEmpty());
    EXPECT_TRUE(old.m_strPostSaveScript.IsEmpty());

    // A record cut at any byte: the records before it stay, it does not.
    const Bytes head = U32(2) + Encode(a);
    // Every string is filled and the password has two units, so the cuts below fall inside each
    // kind of field.
    Record full = Named(u"w", u"/r", u"h", u"u");
    full.proxy = u"p";
    full.bypass = u"q";
    full.port = 21;
    full.passive = full.last = 1;
    full.password = U16(1) + U16(2);
    full.local = u"l";
    full.post = u"s";
    const Bytes second = Encode(full);
    // Cut 0 leaves only "a" with no end record. The full size is not tried, because "w" would then
    // be complete and would be kept.
    for (size_t cut = 0; cut < second.size(); ++cut) {
        Write(head + second.substr(0, cut));
        SiteTable cutTable;
        cutTable.Load(Path());
        ASSERT_EQ(Names(cutTable), std::vector<std::string>{"a"}) << "cut at " << cut;
    }
    SiteTable missing;
    EXPECT_FALSE(missing.Load(CString(u"/nonexistent/Sites.bin")));
}

TEST(SiteSessionData, ScramblingUndoesItself)
{
    const CString plain = u"p\u00e4ssw\u00f6rd with a long tail that wraps past nothing in particular";
    const CString scrambled = ScrambleSitePassword(plain);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(scrambled.GetLength(), plain.GetLength());
    EXPECT_EQ(ScrambleSitePassword(scrambled), plain);
    CString wraps;
    // The scrambling table has 192 entries, so 400 units go through it twice and 16 units into a
    // third round.
    for (int i = 0; i < 400; ++i) wraps += char16_t(u'a' + i % 26);
    EXPECT_EQ(ScrambleSitePassword(ScrambleSitePassword(wraps)), wraps);
    // The 1st and the 193rd unit use the same entry (191); the 2nd another.
    const CString same = ScrambleSitePassword(CString(u'a', 194));
    EXPECT_EQ(same[0], same[192]);
    EXPECT_NE(same[0], same[1]);
}

TEST(SiteTable, LookupsIgnoreOneLeadingAt)
{
    SiteTable table;
    table.Put(Web());
    SiteSessionData empty;
    table.Put(empty); // a site without a name is never stored
    EXPECT_TRUE(table.Contains(u"web"));
    EXPECT_TRUE(table.Contains(u"@web"));
    // Only one '@' is taken off: "@@web" becomes "@web", which is not the stored "web".
    EXPECT_FALSE(table.Contains(u"@@web"));
    EXPECT_FALSE(table.Contains(u"WEB"));
    EXPECT_EQ(table.Sites().size(), 1u);
    table.Remove(u"@web");
    EXPECT_TRUE(table.Sites().empty());
    // A site whose own name begins with '@' is one site with "web" too.
    SiteSessionData at = Web();
    at.m_strName = u"@web";
    table.Put(at);
    // Less its '@' the earlier name is "web" as well, so this lands on the same entry and the size
    // stays 1.
    table.Put(Web());
    SiteSessionData found;
    EXPECT_TRUE(table.Find(u"web", found));
    EXPECT_EQ(table.Sites().size(), 1u);
}
