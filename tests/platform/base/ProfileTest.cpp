/*
 * Writes INI files as exact bytes, runs the profile functions on them and compares either the
 * returned text or the bytes left on disk. Before each test the fixture drops the library's cache;
 * its members give the test a folder and point VESK_CONFIG_HOME into it. Put and Get go around the
 * library to the raw file, while Read goes through it, so a test can tell a wrong write from a
 * wrong read. The last tests let threads and processes write one file at the same time and then
 * look for each key.
 */
#include "platform/base/profile.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/platform/base/ChildProcesses.h"
#include "tests/platform/base/ScopedTestState.h"

namespace fs = std::filesystem;
using vesk::Utf8ToUtf16;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Keeps what the library remembers of a file from one test out of the next.
    void SetUp() override { vesk::ForgetProfileCache(); }

    std::string Path() const { return dir_ + "/test.ini"; }
    // Replaces the whole file; the temporary stream closes at the semicolon, so the bytes are
    // there for the next call. Binary mode keeps the line ends exactly as given.
    void Put(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
    // An empty path means test.ini. A file that cannot be opened gives an empty string.
    std::string Get(const std::string& path = {}) const
    {
        std::ifstream in(path.empty() ? Path() : path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::u16string Read(const char16_t* section, const char16_t* key, const char16_t* def = u"<none>")
    {
        char16_t buf[256];
        const DWORD n = GetPrivateProfileString(section, key, def, buf, 256, file_.c_str());
        return std::u16string(buf, n);
    }

    // The order of these members matters, as each is built from the ones above it: the folder, its
    // path, the setting that points into it, the file name. They go away in reverse, so the folder
    // is the last to go.
    TempFolder tmp_{"profile"};
    const std::string dir_ = tmp_.Path();
    ScopedEnv config_{"VESK_CONFIG_HOME", dir_ + "/config"};
    std::u16string file_ = Utf8ToUtf16(dir_ + "/test.ini");
};

// Comments, odd spacing, a repeated section, mixed line ends, a byte-order
// mark and no final line end: everything a write does not touch survives.
const std::string kFixture =
    "\xEF\xBB\xBF; settings\r\n"
    "[Main]\r\n"
    "  Name = \"Quoted value\"  \r\n"
    "Count=7\n"
    "junk line without equals\r\n"
    "[Colors\r\n"
    "\r\n"
    "# another comment\r\n"
    "[main]\r\n"
    "Extra= 'single'\r\n"
    "Width=10\r\n"
    "\r\n"
    "\r\n"
    "[Other]\r\n"
    "Key=v";

} // namespace

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes)
{
    Put(kFixture);
    struct Case { const char16_t* section; const char16_t* key; std::u16string expected; };
    // "[Colors" has no closing bracket, so it is a plain line within Main, and "Extra" and "Width"
    // belong to the second [main], which is read together with the first.
    const Case cases[] = {
        {u"Main", u"Name", u"Quoted value"},   // blanks trimmed, double quotes stripped
        {u"MAIN", u"name", u"Quoted value"},   // names ignore case
        {u"Main", u"Count", u"7"},
        {u"Main", u"Extra", u"single"},        // a repeated section reads as one
        {u"main", u"Width", u"10"},
        {u"Other", u"Key", u"v"},              // no final line end
        {u"Main", u"junk line without equals", u"<none>"},
        {u"Colors", u"anything", u"<none>"},   // unterminated header is no section
        {u"Main", u"# another comment", u"<none>"},
        {u"Missing", u"Key", u"<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.expected) << vesk::Utf16ToUtf8(c.section) << "/" << vesk::Utf16ToUtf8(c.key);
    EXPECT_EQ(Read(u"Missing", u"Key", u"def   "), u"def"); // the default loses trailing blanks
    // The default was used, and the last error says so, although the file itself exists.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A null default counts as an empty one.
    EXPECT_EQ(Read(u"Missing", u"Key", nullptr), u"");
}

TEST_F(ProfileTest, MissingFileReadsEmptyAndDeletesDoNotCreateIt)
{
    EXPECT_EQ(Read(u"S", u"K", u"d"), u"d");
    // A null key deletes the section and a null value deletes the key. With nothing to delete both
    // succeed, and no empty file may appear.
    EXPECT_TRUE(WritePrivateProfileString(u"S", nullptr, nullptr, file_.c_str()));
    EXPECT_TRUE(WritePrivateProfileString(u"S", u"K", nullptr, file_.c_str()));
    EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(ProfileTest, WritesChangeOnlyTheirOwnLines)
{
    struct Case {
        const char* what;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        std::string expected;
    };
    // Builds the expected file from the fixture by changing the first match only, so the rest is
    // compared byte for byte. The text must occur in the fixture, or replace throws.
    auto replace = [](std::string from, std::string to) {
        std::string s = kFixture;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // An update keeps what stands before the value, "  Name = ", and replaces the rest of the line
    // with its quotes and trailing blanks. A new key goes into the first part of a repeated
    // section, after its last line that is neither blank nor comment, here "[Colors". At the end
    // of the file "Key=v" first gets the line end it lacks. Deleting Main takes both of its parts
    // with the comments between them.
    const Case cases[] = {
        {"update keeps spacing and name case", u"main", u"NAME", u"new",
         replace("  Name = \"Quoted value\"  \r\n", "  Name = new\r\n")},
        {"update in the repeated part", u"MAIN", u"width", u"11", replace("Width=10", "Width=11")},
        {"new key before trailing blank and comment lines", u"Main", u"Added", u"1",
         replace("[Colors\r\n", "[Colors\r\nAdded=1\r\n")},
        {"new key in a last section without a line end", u"Other", u"New", u"x", kFixture + "\r\nNew=x\r\n"},
        {"new section at the end", u"Fresh", u"A", u"b", kFixture + "\r\n[Fresh]\r\nA=b\r\n"},
        {"delete a key", u"Main", u"Count", nullptr, replace("Count=7\n", "")},
        {"delete a section and all its parts", u"Main", nullptr, nullptr,
         "\xEF\xBB\xBF; settings\r\n[Other]\r\nKey=v"},
    };
    for (const auto& c : cases) {
        // Every case starts from the untouched fixture, so the cases do not build on each other.
        Put(kFixture);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file_.c_str())) << c.what;
        EXPECT_EQ(Get(), c.expected) << c.what;
    }
}

TEST_F(ProfileTest, NewKeyGoesBeforeTrailingBlankLines)
{
    Put("[A]\nk=1\n\n\n[B]\n");
    ASSERT_TRUE(WritePrivateProfileString(u"A", u"n", u"2", file_.c_str()));
    EXPECT_EQ(Get(), "[A]\nk=1\nn=2\n\n\n[B]\n"); // and takes the file's line end
}

TEST_F(ProfileTest, NewFileIsUtf8WithCrLf)
{
    // The first call creates the file and the section; the second adds its key to that section.
    // The file gets no byte-order mark, and the surrogate pair of U+1F600 is written as one
    // sequence of four bytes.
    ASSERT_TRUE(WritePrivateProfileString(u"Workspace", u"CodePage", u"65001", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString(u"Workspace", u"Name", u"caf\u00e9 \U0001F600", file_.c_str()));
    EXPECT_EQ(Get(), "[Workspace]\r\nCodePage=65001\r\nName=caf\xC3\xA9 \xF0\x9F\x98\x80\r\n");
    EXPECT_EQ(Read(u"Workspace", u"Name"), u"caf\u00e9 \U0001F600");
}

TEST_F(ProfileTest, Utf16FileStaysUtf16)
{
    const std::u16string text = u"[S]\r\nA=\u4e2d\r\n";
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the mark FF FE: U+4E2D becomes 2D 4E.
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    Put(bytes);
    EXPECT_EQ(Read(u"S", u"A"), u"\u4e2d");
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"B", u"x", file_.c_str()));
    const std::string out = Get();
    ASSERT_EQ(out.substr(0, bytes.size()), bytes);
    // The length is given because the text contains zeros. It is five characters of two bytes
    // each, with no second byte-order mark in front.
    EXPECT_EQ(out.substr(bytes.size()), std::string("B\0=\0x\0\r\0\n\0", 10));
}

TEST_F(ProfileTest, EightBitFileKeepsItsBytes)
{
    // Latin-1 text, as an 8-bit code page wrote it: not valid UTF-8.
    Put("[S]\r\nA=caf\xE9\r\nB=1\r\n");
    // The lone byte E9 is not valid UTF-8, so it is read as Latin-1, where it is U+00E9.
    EXPECT_EQ(Read(u"S", u"A"), u"caf\u00e9");
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"B", u"2", file_.c_str()));
    EXPECT_EQ(Get(), "[S]\r\nA=caf\xE9\r\nB=2\r\n");
    // A character beyond Latin-1 moves the file to UTF-8, keeping every character.
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"B", u"\u4e2d", file_.c_str()));
    // The untouched line changes too, from E9 to C3 A9, because a file has one encoding
    // throughout.
    EXPECT_EQ(Get(), "[S]\r\nA=caf\xC3\xA9\r\nB=\xE4\xB8\xAD\r\n");
}

TEST_F(ProfileTest, BufferContracts)
{
    Put("[Alpha]\r\nkey=abcdef\r\nk2=x\r\n[Beta]\r\n");
    struct Case { const char16_t* section; const char16_t* key; DWORD size; DWORD ret; std::u16string content; };
    // A single value ends in one zero, a list in two. The section list is "Alpha", zero, "Beta",
    // zero: 11 characters, and 12 with the final zero, so size 12 just holds it. With size 9 there
    // is room for 7 characters, "Alpha", zero, "B", and the two zeros. The returned count leaves
    // out the final zero, and for a cut list both of them.
    const Case cases[] = {
        {u"Alpha", u"key", 7, 6, std::u16string(u"abcdef\0", 7)},
        {u"Alpha", u"key", 6, 5, std::u16string(u"abcde\0", 6)},      // value truncated: size - 1
        {u"Alpha", u"key", 1, 0, std::u16string(u"\0", 1)},
        {nullptr, nullptr, 13, 11, std::u16string(u"Alpha\0Beta\0\0", 12)},
        {nullptr, nullptr, 12, 11, std::u16string(u"Alpha\0Beta\0\0", 12)},
        {nullptr, nullptr, 9, 7, std::u16string(u"Alpha\0B\0\0", 9)},  // list truncated: size - 2
        {u"Alpha", nullptr, 20, 7, std::u16string(u"key\0k2\0\0", 8)},
        {u"Alpha", nullptr, 5, 3, std::u16string(u"key\0\0", 5)},
        {u"Beta", nullptr, 5, 0, std::u16string(u"\0\0", 2)},
        {u"Gamma", nullptr, 5, 0, std::u16string(u"\0\0", 2)},
    };
    for (const auto& c : cases) {
        // Filled with '#', so the check of buf[size] sees a write beyond the stated size. The
        // sizes must therefore stay below 32.
        std::u16string buf(32, u'#');
        const DWORD n = GetPrivateProfileString(c.section, c.key, u"", buf.data(), c.size, file_.c_str());
        EXPECT_EQ(n, c.ret) << "size " << c.size;
        EXPECT_EQ(buf.substr(0, c.content.size()), c.content) << "size " << c.size;
        EXPECT_EQ(buf[c.size], u'#') << "wrote past the buffer, size " << c.size;
    }
    char16_t names[32];
    EXPECT_EQ(GetPrivateProfileSectionNames(names, 32, file_.c_str()), 11u);
    // A null buffer of size 0 is accepted and yields 0.
    EXPECT_EQ(GetPrivateProfileString(u"Alpha", u"key", u"", nullptr, 0, file_.c_str()), 0u);
}

TEST_F(ProfileTest, SectionsAsLists)
{
    Put("[S]\r\n a = 1 \r\n; note\r\nb=\"2\"\r\n[T]\r\nc=3\r\n");
    char16_t buf[64];
    const DWORD n = GetPrivateProfileSection(u"s", buf, 64, file_.c_str());
    // The count leaves out the final zero, hence n + 1. Blanks around a line are dropped but those
    // around '=' stay, the comment is skipped, and the quotes are kept, unlike when a single value
    // is read.
    EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"a = 1\0b=\"2\"\0\0", 13));

    // The zero that ends the literal serves as the second zero that closes the list.
    const char16_t lines[] = u"x=1\0y=2\0";
    ASSERT_TRUE(WritePrivateProfileSection(u"S", lines, file_.c_str()));
    // The new lines replace the whole body of the section, its comment included, while the next
    // section stays as it was.
    EXPECT_EQ(Get(), "[S]\r\nx=1\r\ny=2\r\n[T]\r\nc=3\r\n");
    ASSERT_TRUE(WritePrivateProfileSection(u"New", lines, file_.c_str()));
    EXPECT_EQ(Read(u"New", u"y"), u"2");
    // A null list removes the section.
    ASSERT_TRUE(WritePrivateProfileSection(u"S", nullptr, file_.c_str()));
    EXPECT_EQ(Read(u"S", u"x"), u"<none>");
}

TEST_F(ProfileTest, Integers)
{
    Put("[N]\r\na=42\r\nb=-6\r\nc=12abc\r\nd=abc\r\ne=0x10\r\nf=\r\ng= +5\r\n");
    struct Case { const char16_t* key; UINT expected; };
    // Reading stops at the first character that is no digit: "12abc" gives 12 and "0x10" gives 0.
    // A key that exists without a number gives 0; only a missing key gives the default. Negative
    // numbers come back wrapped, so -6 is 4294967290.
    const Case cases[] = {
        {u"a", 42}, {u"b", static_cast<UINT>(-6)}, {u"c", 12}, {u"d", 0},
        {u"e", 0},  // no hexadecimal prefix is interpreted
        {u"f", 0}, {u"g", 5}, {u"missing", static_cast<UINT>(-3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileInt(u"N", c.key, -3, file_.c_str()), c.expected) << vesk::Utf16ToUtf8(c.key);
}

TEST_F(ProfileTest, Structs)
{
    const BYTE data[] = {0x01, 0xAB, 0xFF};
    ASSERT_TRUE(WritePrivateProfileStruct(u"B", u"s", data, 3, file_.c_str()));
    // Two hexadecimal digits for each byte, then the low byte of their sum as a last pair.
    EXPECT_EQ(Read(u"B", u"s"), u"01ABFFAB"); // checksum 0x01+0xAB+0xFF = 0x1AB -> AB
    BYTE back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStruct(u"B", u"s", back, 3, file_.c_str()));
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));

    // The stored data is three bytes long; asking for two is an error, not a shortened copy.
    EXPECT_FALSE(GetPrivateProfileStruct(u"B", u"s", back, 2, file_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    // The same data with a checksum one too high, AC instead of AB, which must be noticed on
    // reading.
    ASSERT_TRUE(WritePrivateProfileString(u"B", u"s", u"01ABFFAC", file_.c_str()));
    EXPECT_FALSE(GetPrivateProfileStruct(u"B", u"s", back, 3, file_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(GetPrivateProfileStruct(u"B", u"none", back, 3, file_.c_str()));
}

TEST_F(ProfileTest, TextThatWouldCorruptTheFileIsRefused)
{
    Put("[S]\r\nk=v\r\n");
    struct Case { const char16_t* section; const char16_t* key; const char16_t* value; };
    // Each text would be read back as something else: a line break in the value could start a
    // section, '=' would end the key early, ']' would end the section name, a key with '[' in
    // front would look like a header, and a blank key has no name.
    const Case cases[] = {
        {u"S", u"k", u"line\r\n[Evil]"}, {u"S", u"k=x", u"v"}, {u"S]x", u"k", u"v"},
        {u"S", u"a\nb", u"v"}, {u"S", u"[k", u"v"}, {u"S", u"  ", u"v"},
    };
    for (const auto& c : cases) {
        // Cleared, so the error checked below must come from this very call.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file_.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Not one of the refused writes has touched the file.
    EXPECT_EQ(Get(), "[S]\r\nk=v\r\n");
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file_.c_str())); // flush only
}

TEST_F(ProfileTest, WriteIntoMissingFolderFails)
{
    // Missing folders in a given path are not created on the way.
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"v", Utf8ToUtf16(dir_ + "/no/such/x.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, WriteProtectedFileIsLeftAlone)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    Put("[S]\r\nk=v\r\n");
    // Replaces all permissions of the file with reading by its owner.
    fs::permissions(Path(), fs::perms::owner_read);
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"k", u"new", file_.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, ChangesByOthersAreSeen)
{
    Put("[S]\r\nk=one\r\n");
    // Lets the library remember the file, so the second read has to notice that its copy is out of
    // date.
    EXPECT_EQ(Read(u"S", u"k"), u"one");
    // Another program replaces the file (same size, so only the identity differs).
    const std::string other = dir_ + "/other.ini";
    std::ofstream(other, std::ios::binary) << "[S]\r\nk=two\r\n";
    fs::rename(other, Path());
    EXPECT_EQ(Read(u"S", u"k"), u"two");
}

TEST_F(ProfileTest, BareNamesAndTheUserProfileLiveInTheConfigFolder)
{
    // A name without a folder goes to the config folder, not to the working folder.
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"k", u"v", u"bare.ini"));
    EXPECT_EQ(Get(dir_ + "/config/bare.ini"), "[S]\r\nk=v\r\n");
    ASSERT_TRUE(WriteProfileString(u"Windows", u"Count", u"12"));
    // Section and key are found in other letter case here too.
    EXPECT_EQ(GetProfileInt(u"windows", u"count", 0), 12u);
    char16_t buf[8];
    EXPECT_EQ(GetProfileString(u"Windows", u"Count", u"", buf, 8), 2u);
    EXPECT_TRUE(fs::exists(dir_ + "/config/win.ini"));
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing)
{
    // Four threads with 25 keys each. Even and odd threads write to different sections, so two
    // threads meet in each section and all four in the file. A write that starts from an old copy
    // of the file would drop keys of the others.
    constexpr int kThreads = 4, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::u16string key = IndexedName('k', t, k);
                WritePrivateProfileString(t % 2 ? u"Odd" : u"Even", key.c_str(), u"1", file_.c_str());
                // Mixes reads among the writes; the result does not matter, since the key may not
                // be there yet.
                GetPrivateProfileInt(u"Odd", u"k1_0", 0, file_.c_str());
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            const std::u16string key = IndexedName('k', t, k);
            // Checked after all threads have ended, when each of the 100 keys must be there.
            EXPECT_EQ(GetPrivateProfileInt(t % 2 ? u"Odd" : u"Even", key.c_str(), 0, file_.c_str()), 1u);
        }
}

TEST_F(ProfileTest, WritersInSeveralProcessesLoseNothing)
{
    // Locks within one process do not help here: the writers share nothing but the file.
    constexpr int kProcesses = 3, kKeys = 15;
    EXPECT_TRUE(RunInChildProcesses(kProcesses, [this](int p) {
        bool ok = true;
        for (int k = 0; k < kKeys; ++k) {
            const std::u16string key = IndexedName('p', p, k);
            // The write stands before "&& ok", so it is still made after an earlier one has
            // failed.
            ok = WritePrivateProfileString(u"S", key.c_str(), u"1", file_.c_str()) && ok;
        }
        return ok;
    }));
    char16_t keys[4096];
    const DWORD n = GetPrivateProfileString(u"S", nullptr, u"", keys, 4096, file_.c_str());
    // Each name in the list ends in a zero that the count n includes, so the zeros give the number
    // of keys: 3 * 15 = 45.
    EXPECT_EQ(std::count(keys, keys + n, u'\0'), kProcesses * kKeys);
}

TEST_F(ProfileTest, ReplaceFileContentsKeepsModeAndFollowsLinks)
{
    Put("old");
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = dir_ + "/link.ini";
    fs::create_symlink(Path(), link);
    // Given the link, the call must change the file behind it; a plain rename onto the link would
    // put a regular file in its place.
    ASSERT_EQ(vesk::ReplaceFileContents(link, "new"), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(), "new");
    EXPECT_EQ(fs::status(Path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The two entries are test.ini and link.ini; a leftover temporary file would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2); // no temporary left
}
