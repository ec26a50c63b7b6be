// The script object "File": renames by every setter (a name taken on disk
// gives the free name the shell chose), extension changes with their limit,
// the quoted form, times and attributes of missing files, and the read-only
// rule for a document open in an editor.
#include "scriptobjects/data/CXFile.h"

#include "editor/document/CEditorsDoc.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "tests/app/TestMainFrame.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

// Script strings and CXFile paths are UTF-16 while the tests build paths as UTF-8 std::string, so
// every path under the work folder goes through this before it is passed or compared.
std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// SetUp only makes the unique root and names the work folder; the folder itself does not exist
// until Reset runs. A test that needs files on disk must therefore call Reset first, while tests
// on pure path text can skip it.
class CXFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vesk-cxfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        work = root + "/work";
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // optional keeps "not set" apart from "set to an empty string", which RestoreDataHome
        // needs to put back the exact state.
        savedDataHome = dataHome ? std::optional<std::string>(dataHome) : std::nullopt;
        // Anything stored under the data home during a test lands inside root and disappears with
        // it in TearDown.
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        RestoreDataHome();
        fs::remove_all(root);
    }
    // Rebuilds the same tree each time: a.txt is the file the tests move, and the two taken files
    // occupy names it may collide with. Their differing contents let a test tell which file ended
    // up where.
    void Reset()
    {
        fs::remove_all(work);
        fs::create_directories(work + "/dir");
        Write("a.txt", "source");
        Write("taken.txt", "other");
        Write("taken.js", "other js");
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk when
    // this returns.
    void Write(const std::string& name, const std::string& text) { std::ofstream(work + "/" + name) << text; }
    // A file that can't be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file exists.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A File object for a path, owned by the returned dispatch.
    static IDispatch* Make(const std::string& path) { return (new CXFile(U(path).c_str()))->GetIDispatch(FALSE); }
    std::string root, work;
    // Unsets the variable when it was absent before, since setting it to an empty string would
    // leave a different environment for later tests.
    void RestoreDataHome()
    {
        if (savedDataHome) setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    std::optional<std::string> savedDataHome;
};

TEST_F(CXFileTest, EverySetterRenamesAndACollisionLeavesTheObjectOnTheNameTheFileGot)
{
    // Each row starts with a.txt. Setting title to "taken" keeps the extension and aims at
    // taken.txt, which exists, so the object ends on "taken (2).txt". A leading dot in fileType
    // and a trailing slash in directory make no difference to the result.
    struct Case {
        const char16_t* member;
        std::string value;    // "@" stands for the work folder
        std::string expected; // the object's path afterwards, under the work folder
    } cases[] = {
        {u"name", "b.txt", "/b.txt"},
        {u"name", "taken.txt", "/taken (2).txt"},
        {u"title", "c", "/c.txt"},
        {u"title", "taken", "/taken (2).txt"},
        {u"fileType", "js", "/a.js"},
        {u"fileType", ".md", "/a.md"},
        {u"fileType", "js", "/a.js"},
        {u"directory", "@/dir", "/dir/a.txt"},
        {u"directory", "@/dir/", "/dir/a.txt"},
        {u"path", "@/dir/p.txt", "/dir/p.txt"},
        {u"path", "@/taken.js", "/taken (2).js"},
    };
    for (const Case& c : cases) {
        // Each char16_t is narrowed to a char for the label, which works because the member names
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.member, c.member + std::char_traits<char16_t>::length(c.member)) + " " + c.value);
        // The previous row has renamed a.txt away, so each row needs a fresh tree.
        Reset();
        IDispatch* file = Make(work + "/a.txt");
        std::string value = c.value;
        // The work folder is only known at run time, so the table writes "@": "@/dir" becomes the
        // work path followed by "/dir".
        if (value[0] == '@') value = work + value.substr(1);
        const Outcome put = Put(file, c.member, Str(U(value)));
        EXPECT_EQ(put.hr, S_OK);
        EXPECT_EQ(Call(file, u"path").Text(), U(work + c.expected));
        // The content shows that the original file itself was moved to the new name, not that some
        // file merely exists there.
        EXPECT_EQ(Read(work + c.expected), "source");
        EXPECT_FALSE(fs::exists(work + "/a.txt"));
        // A collision must never overwrite the file that already holds the name.
        EXPECT_EQ(Read(work + "/taken.txt"), "other");
        EXPECT_EQ(Read(work + "/taken.js"), "other js");
        file->Release();
    }
}

TEST_F(CXFileTest, AFailedRenameRaisesTheScriptErrorAndKeepsTheOldPath)
{
    Reset();
    IDispatch* file = Make(work + "/a.txt");
    // Two parent levels are absent and the path setter does not create them, which makes the
    // rename fail.
    const std::string target = work + "/missing/deeper/x.txt";
    const Outcome put = Put(file, u"path", Str(U(target)));
    // The failure reaches the script as an exception with code 1000 and a message naming both the
    // old and the wanted path.
    EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(put.code, 1000);
    EXPECT_EQ(put.error, U("Cannot rename file " + work + "/a.txt in call to SetPath to " + target));
    // The stored path may change only after the disk rename succeeded; otherwise the object would
    // point at a file that isn't there.
    EXPECT_EQ(Call(file, u"path").Text(), U(work + "/a.txt"));
    EXPECT_TRUE(fs::exists(work + "/a.txt"));

    // A file that is not there only changes the stored path.
    file->Release();
    file = Make(work + "/ghost.txt");
    EXPECT_EQ(Put(file, u"name", Str(u"other.txt")).hr, S_OK);
    EXPECT_EQ(Call(file, u"path").Text(), U(work + "/other.txt"));
    // Only the object's path moved: no file appears under the new name.
    EXPECT_FALSE(fs::exists(work + "/other.txt"));
    EXPECT_TRUE(fs::exists(work + "/a.txt"));
    // Without a separator the name is the whole path, and a folder change keeps it.
    Put(file, u"path", Str(u"plain.txt"));
    EXPECT_EQ(Call(file, u"name").Text(), u"plain.txt");
    Put(file, u"directory", Str(U(work)));
    EXPECT_EQ(Call(file, u"path").Text(), u"plain.txt");
    file->Release();
}

TEST_F(CXFileTest, ExtensionChangesAndTheirLimit)
{
    // With 250 letters, ".abcd" gives 255 characters and still fits, while ".abcdefghijk" gives
    // 262 and is refused. The 300-letter name is too long before anything is added.
    const std::string longName(250, 'n');
    // Only the part after the last dot is replaced, and a name without one gets the extension
    // appended. An empty extension keeps the dot, so "/x/a.b.txt" becomes "/x/a.b.".
    struct Case {
        std::u16string path, extension;
        bool fits;
        std::u16string result;
    } cases[] = {
        {u"a.txt", u"js", true, u"a.js"},
        {u"a.txt", u".js", true, u"a.js"},
        {u"readme", u"js", true, u"readme.js"},
        {u"readme", u".js", true, u"readme.js"},
        {u"/x/a.b.txt", u"", true, u"/x/a.b."},
        {U(longName + ".txt"), u"abcd", true, U(longName + ".abcd")},
        {U(longName + ".txt"), u"abcdefghijk", false, u""},
        {U(std::string(300, 'p')), u"js", false, u""},
    };
    for (const Case& c : cases) {
        // The label is cut to 20 characters to keep the very long paths out of the failure output.
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.path.substr(0, 20)) + " " + vesk::Utf16ToUtf8(c.extension));
        CString out;
        EXPECT_EQ(CXFile::ChangeExtension(c.path.c_str(), c.extension.c_str(), out), c.fits);
        if (c.fits) EXPECT_EQ(std::u16string(out), c.result);
        IDispatch* file = (new CXFile(c.path.c_str()))->GetIDispatch(FALSE);
        // newType answers a second File object carrying the changed path, and file keeps its own.
        Outcome made = Call(file, u"newType", {Str(c.extension)});
        if (c.fits) {
            ASSERT_NE(made.Object(), nullptr);
            EXPECT_EQ(Call(made.Object(), u"path").Text(), c.result);
        } else {
            // A result over the limit gives the script an empty value and raises no error.
            EXPECT_EQ(made.value.vt, VT_EMPTY);
        }
        // The setter refuses the long result and keeps the path.
        EXPECT_EQ(Put(file, u"fileType", Str(c.extension)).hr, S_OK);
        // The setter differs from newType for a path without an extension: "readme" stays "readme"
        // here, though newType gave "readme.js". Refused lengths also report S_OK, so the
        // unchanged path is the only sign of refusal.
        if (!c.fits || c.path == u"readme") EXPECT_EQ(Call(file, u"path").Text(), c.path);
        file->Release();
    }
}

TEST_F(CXFileTest, QuotedFormRoundTripsAndPathsAnswerTheirParts)
{
    IDispatch* file = Make("C:\\a b\\c.txt");
    const Outcome quoted = Call(file, u"getQuotedPath");
    // Without the C++ escapes, the text is the path in double quotes with each backslash doubled.
    EXPECT_EQ(quoted.Text(), u"\"C:\\\\a b\\\\c.txt\"");
    IDispatch* other = Make("");
    // The answer is false even though the path is taken over, as the next check shows, so the
    // return value says nothing about success.
    EXPECT_FALSE(Call(other, u"setPathFromQuotedPath", {Str(quoted.Text())}).Bool());
    EXPECT_EQ(Call(other, u"path").Text(), u"C:\\a b\\c.txt");
    EXPECT_EQ(Call(file, u"urlpath").Text(), u"C:/a b/c.txt");
    EXPECT_EQ(Call(file, u"name").Text(), u"c.txt");
    EXPECT_EQ(Call(file, u"title").Text(), u"c");
    EXPECT_EQ(Call(file, u"fileType").Text(), u"txt");
    EXPECT_EQ(Call(file, u"toString").Text(), u"");
    EXPECT_EQ(Call(file, u"type").Text(), u"File");

    Reset();
    IDispatch* inner = Make(work + "/dir/x.txt");
    EXPECT_EQ(Call(inner, u"getQuotedPath", {Str(U(work))}).Text(), u"\"dir/x.txt\"");
    // The argument here is a file and the result is relative to its folder, whereas getQuotedPath
    // above was given the folder itself.
    EXPECT_EQ(Call(inner, u"getRelativePath", {Str(U(work + "/a.txt"))}).Text(), u"dir/x.txt");
    EXPECT_EQ(Call(inner, u"directory").Text(), U(work + "/dir"));
    file->Release();
    other->Release();
    inner->Release();
}

TEST_F(CXFileTest, MissingFilesAnswerFalseEmptyOrANumberAndWarnOnAttributeChanges)
{
    // The frame has to exist before the calls below, since it collects the warnings they print.
    TestMainFrame frame;
    Reset();
    IDispatch* missing = Make(work + "/none.txt");
    const Outcome modified = Call(missing, u"lastModified");
    ASSERT_EQ(modified.value.vt, VT_R8);
    // A missing file answers a plain number where an existing one answers a VT_DATE. The exact
    // comparison holds only because the function returns the same value on both calls.
    EXPECT_EQ(modified.value.dblVal, CXFile::LocalEpochMilliseconds());
    EXPECT_EQ(Call(missing, u"created").value.vt, VT_EMPTY);
    EXPECT_FALSE(Call(missing, u"readOnly").Bool());
    EXPECT_FALSE(Call(missing, u"hidden").Bool());
    EXPECT_FALSE(Call(missing, u"exists").Bool());
    EXPECT_FALSE(Call(missing, u"touch").Bool());
    EXPECT_EQ(Call(missing, u"open").value.vt, VT_EMPTY);
    // Opening a missing file must not create it.
    EXPECT_FALSE(fs::exists(work + "/none.txt"));
    EXPECT_EQ(Call(missing, u"copyTo", {Str(U(work + "/copy.txt")), Bool(false)}).value.vt, VT_EMPTY);
    Put(missing, u"readOnly", Bool(true));
    Put(missing, u"hidden", Bool(true));
    const auto texts = frame.Texts();
    // Exactly two texts means that only the two attribute changes warn; the queries, touch, open
    // and copyTo before them stay silent.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Warning: the read only status for file \"" + work +
                            "/none.txt\" can not be set for an invalid path.\r\n");
    EXPECT_EQ(texts[1], "Warning: the hidden status for file \"" + work +
                            "/none.txt\" can not be set for an invalid path.\r\n");

    // An existing file: its time set to 1971-01-01 reads back as that date.
    IDispatch* real = Make(work + "/a.txt");
    // 365 days of 86400000 ms, plus 999 ms that must be dropped: the date read back is whole,
    // 25569 + 365 = 25934, where 25569 is 1970-01-01 counted in days as a VT_DATE.
    Put(real, u"lastModified", Dbl(365.0 * 86400000.0 + 999));
    const Outcome date = Call(real, u"lastModified");
    ASSERT_EQ(date.value.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(date.value.date, 25569.0 + 365.0);
    // Text that is no number is ignored, leaving the earlier time in place.
    Put(real, u"lastModified", Str(u"not a number"));
    EXPECT_DOUBLE_EQ(Call(real, u"lastModified").value.date, 25569.0 + 365.0);
    EXPECT_EQ(Call(real, u"created").value.vt, VT_DATE);
    // Hidden is the name's leading dot; setting it renames nothing.
    Write(".secret", "s");
    IDispatch* dotted = Make(work + "/.secret");
    EXPECT_TRUE(Call(dotted, u"hidden").Bool());
    EXPECT_FALSE(Call(real, u"hidden").Bool());
    Put(real, u"hidden", Bool(true));
    EXPECT_TRUE(fs::exists(work + "/a.txt"));
    missing->Release();
    real->Release();
    dotted->Release();
}

// The editor is played by the frame's handler: it answers the lookup for an open document and
// records the state messages. The same setter is then tried with the document modified,
// unmodified, and on a file that no editor holds.
TEST_F(CXFileTest, ReadOnlyOfADocumentOpenInAnEditorChangesOnlyWhileItIsUnmodified)
{
    TestMainFrame frame;
    Reset();
    CEditorsDoc document;
    document.SetEditable(TRUE);
    std::vector<std::pair<WPARAM, LPARAM>> states;
    // Returning true marks the message as handled and result carries its answer; other messages
    // return false. The lambda captures by reference, so it sees later changes to document and
    // states.
    frame.handler = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg == UM_FIND_OPEN_DOCUMENT) {
            // lParam is the path being looked up. The answer is the document's address for a.txt
            // and 0 for every other path, meaning that no editor holds it.
            result = std::u16string(reinterpret_cast<LPCTSTR>(lParam)) == U(work + "/a.txt")
                         ? reinterpret_cast<LRESULT>(&document)
                         : 0;
            return true;
        }
        if (msg == UM_SET_READONLY_STATE) {
            states.emplace_back(wParam, lParam);
            return true;
        }
        return false;
    };
    IDispatch* file = Make(work + "/a.txt");
    document.SetModifiedFlag(TRUE);
    Put(file, u"readOnly", Bool(true));
    // With unsaved changes the file on disk stays writable, no state message is sent, and the only
    // effect is one warning.
    EXPECT_FALSE(Call(file, u"readOnly").Bool());
    EXPECT_TRUE(states.empty());
    ASSERT_EQ(frame.Texts().size(), 1u);
    EXPECT_EQ(frame.Texts()[0],
              "Warning: the read only status of the modified file \"" + work + "/a.txt\" can not be changed.\r\n");

    document.SetModifiedFlag(FALSE);
    Put(file, u"readOnly", Bool(true));
    EXPECT_TRUE(Call(file, u"readOnly").Bool());
    // For an unmodified document the file attribute and the document's editable flag change
    // together.
    EXPECT_FALSE(document.IsEditable());
    ASSERT_EQ(states.size(), 1u);
    // wParam is 1 for read-only and lParam is the document concerned.
    EXPECT_EQ(states[0].first, 1u);
    EXPECT_EQ(states[0].second, reinterpret_cast<LPARAM>(&document));
    Put(file, u"readOnly", Bool(false));
    EXPECT_FALSE(Call(file, u"readOnly").Bool());
    EXPECT_TRUE(document.IsEditable());

    // A file that no editor holds just changes.
    IDispatch* other = Make(work + "/taken.txt");
    Put(other, u"readOnly", Bool(true));
    EXPECT_TRUE(Call(other, u"readOnly").Bool());
    // The two entries come from switching a.txt on and off; taken.txt added none because its
    // lookup answered 0.
    EXPECT_EQ(states.size(), 2u);
    Put(other, u"readOnly", Bool(false));
    file->Release();
    other->Release();
}

TEST_F(CXFileTest, CreateCopyAndCreateDirectoryAnswerWhatHappened)
{
    Reset();
    // Unlike the rename table, these rows share one tree. "/x/y" is not created, yet its parent
    // folder "/x" is, and creating the existing a.txt answers true.
    struct Case {
        std::string path;
        bool created;
        bool folderMade; // for create: the parent exists afterwards
    } cases[] = {
        {"/new/deep/n.txt", true, true},
        {"/x/y", false, true},
        {"/a.txt", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        IDispatch* file = Make(work + c.path);
        EXPECT_EQ(Call(file, u"create").Bool(), c.created);
        EXPECT_EQ(fs::exists(work + c.path), c.created);
        EXPECT_EQ(fs::is_directory(fs::path(work + c.path).parent_path()), c.folderMade);
        file->Release();
    }
    // Calling create on an existing file must leave its content alone.
    EXPECT_EQ(Read(work + "/a.txt"), "source");

    // createDirectory answers whether the folder is there afterwards.
    IDispatch* folder = Make(work + "/made/inner");
    EXPECT_TRUE(Call(folder, u"createDirectory").Bool());
    EXPECT_TRUE(Call(folder, u"isDirectory").Bool());
    // The parent is a regular file, so no folder can be made beneath it.
    IDispatch* underFile = Make(work + "/a.txt/sub");
    EXPECT_FALSE(Call(underFile, u"createDirectory").Bool());
    IDispatch* empty = Make("");
    EXPECT_FALSE(Call(empty, u"createDirectory").Bool());
    EXPECT_FALSE(Call(empty, u"create").Bool());

    IDispatch* source = Make(work + "/a.txt");
    // The target folder "c" doesn't exist yet; copyTo makes it and answers a File object for the
    // copy.
    Outcome copy = Call(source, u"copyTo", {Str(U(work + "/c/copy.txt")), Bool(true)});
    ASSERT_NE(copy.Object(), nullptr);
    EXPECT_EQ(Call(copy.Object(), u"path").Text(), U(work + "/c/copy.txt"));
    EXPECT_EQ(Read(work + "/c/copy.txt"), "source");
    // An existing target is refused with an empty value, even though the flag is the same as in
    // the successful copy, and its content stays.
    EXPECT_EQ(Call(source, u"copyTo", {Str(U(work + "/taken.txt")), Bool(true)}).value.vt, VT_EMPTY);
    EXPECT_EQ(Read(work + "/taken.txt"), "other");
    folder->Release();
    underFile->Release();
    empty->Release();
    source->Release();
}

TEST_F(CXFileTest, TextIsWrittenAndReadWholeAsUtf8AndTheFileRemoved)
{
    Reset();
    IDispatch* file = Make(work + "/page.html");
    // NUL characters and a character beyond the first plane survive both ways.
    using namespace std::string_literals;
    // The s suffix keeps the length, which a plain literal pointer would lose at the NUL. The text
    // is 17 UTF-16 units, the last character before the closing tag taking two, and 20 bytes in
    // UTF-8.
    const std::u16string text = u"<p>a\0b \u00e9 \U0001F600</p>\r\n"s;
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    // Allocated by length, because a copy that looks for the terminator would stop after "<p>a".
    V_BSTR(&value) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    EXPECT_TRUE(Call(file, u"writeText", {value}).Bool());
    // Binary mode keeps the CR LF pair as written, so the comparison is byte for byte.
    std::ifstream in(work + "/page.html", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), vesk::Utf16ToUtf8(text));
    Outcome read = Call(file, u"readText");
    ASSERT_EQ(read.value.vt, VT_BSTR);
    // SysStringLen reads the stored length, so the part after the NUL is compared too.
    EXPECT_EQ(std::u16string(read.value.bstrVal, SysStringLen(read.value.bstrVal)), text);

    // Bytes that are no UTF-8 read as replacement characters, not as an error.
    std::ofstream(work + "/bad.txt", std::ios::binary) << "a\xff\xfe" << "b";
    IDispatch* bad = Make(work + "/bad.txt");
    // The two invalid bytes 0xFF and 0xFE each become one U+FFFD, and the valid letters around
    // them are kept.
    EXPECT_EQ(Call(bad, u"readText").Text(), u"a\uFFFD\uFFFDb");

    // A folder is neither written, read nor removed; a missing file reads empty.
    IDispatch* folder = Make(work + "/dir");
    EXPECT_FALSE(Call(folder, u"writeText", {Str(u"x")}).Bool());
    EXPECT_EQ(Call(folder, u"readText").value.vt, VT_EMPTY);
    EXPECT_FALSE(Call(folder, u"remove").Bool());
    EXPECT_TRUE(fs::is_directory(work + "/dir"));
    EXPECT_TRUE(Call(file, u"remove").Bool());
    EXPECT_FALSE(fs::exists(work + "/page.html"));
    // The first remove deleted the file, so a second one has nothing to remove and answers false.
    EXPECT_FALSE(Call(file, u"remove").Bool());
    EXPECT_EQ(Call(file, u"readText").value.vt, VT_EMPTY);
    file->Release();
    bad->Release();
    folder->Release();
}

TEST_F(CXFileTest, TheArchiveRecordIsThePathAsAnArchiveString)
{
    CXFile file(u"/p/ä.txt");
    CMemFile memory;
    {
        // The inner scope ends the archive, which flushes its buffer into memory before the bytes
        // are examined.
        CArchive ar(&memory, CArchive::store);
        file.Serialize(ar);
    }
    memory.SeekToBegin();
    const auto length = static_cast<UINT>(memory.GetLength());
    std::vector<unsigned char> bytes(length);
    memory.Read(bytes.data(), length);
    // FF FE FF marks a Unicode string, 8 is its length in characters, and each character follows
    // as two bytes, low byte first: 3 + 1 + 16 = 20 bytes. A change here would make stored records
    // unreadable.
    const std::vector<unsigned char> expected = {0xFF, 0xFE, 0xFF, 8,   '/', 0, 'p', 0, '/', 0, 0xE4, 0,
                                                 '.',  0,    't',  0,   'x', 0, 't', 0};
    EXPECT_EQ(bytes, expected);
    // The raw read above left the position at the end, so loading needs another rewind.
    memory.SeekToBegin();
    CXFile back;
    {
        CArchive ar(&memory, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(std::u16string(back.m_strPath), u"/p/ä.txt");
}

} // namespace

namespace {

TEST(CXFileArchiveTest, AFileStoredAsAScriptValueReadsBackAsAFileOnce)
{
    // Two values holding the same File object: the archive stores it once
    // and reads back one object for both.
    IDispatch* file = (new CXFile(u"/x/y.txt"))->GetIDispatch(FALSE);
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        VARIANT v = Obj(file);
        WriteVariant(v, ar);
        // Writing the same object again is the point of the test: the second record must refer
        // back to the first.
        WriteVariant(v, ar);
        VariantClear(&v);
    }
    file->Release();
    memory.SeekToBegin();
    VARIANT first, second;
    VariantInit(&first);
    VariantInit(&second);
    {
        CArchive ar(&memory, CArchive::load);
        // One map serves both reads, because the second value is resolved through the object the
        // first one registered.
        ObjectsReadMap objects;
        ReadVariant(ar, first, objects);
        ReadVariant(ar, second, objects);
    }
    ASSERT_EQ(first.vt, VT_DISPATCH);
    ASSERT_EQ(second.vt, VT_DISPATCH);
    // Equal pointers prove a shared object; two separate files with equal paths would fail here.
    EXPECT_EQ(first.pdispVal, second.pdispVal);
    CXFile* back = CXFile::FromVariant(first);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->m_strPath.View()), u"/x/y.txt");
    // Clearing comes last because back points into the object that these variants keep alive.
    VariantClear(&first);
    VariantClear(&second);
}

} // namespace

#include "app/documents/CExpressDocManager.h"

namespace {

TEST_F(CXFileTest, OpeningAsksTheMainWindowForExistingFilesOnlyAndThenForIdleWork)
{
    TestMainFrame frame;
    Reset();
    std::vector<std::pair<UINT, std::u16string>> asked;
    // Records both messages in one list, so the test checks their order as well as their presence.
    frame.handler = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg == UM_OPEN_DOCUMENT) {
            asked.emplace_back(msg, reinterpret_cast<LPCTSTR>(lParam));
            result = 0; // nothing opened
            return true;
        }
        if (msg == UM_RUN_IDLE_UPDATE) {
            asked.emplace_back(msg, u"");
            return true;
        }
        return false;
    };
    // A missing file, a folder and an empty path must not reach the main window as open requests.
    // openTextFile sends the same message as open.
    struct Case {
        std::string path; // under the work folder; "" for an empty path
        const char16_t* member;
        bool opens;
    } cases[] = {
        {"/a.txt", u"open", true},
        {"/none.txt", u"open", false},
        {"/dir", u"open", false},
        {"", u"open", false},
        {"/a.txt", u"openTextFile", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + vesk::Utf16ToUtf8(c.member));
        asked.clear();
        // An empty path must stay empty; prefixed with the work folder it would name a real
        // directory and test another case.
        IDispatch* file = Make(c.path.empty() ? "" : work + c.path);
        // The handler answers 0 to the open request, so even an existing file gives the script an
        // empty value.
        EXPECT_EQ(Call(file, c.member, {Bool(true)}).value.vt, VT_EMPTY);
        std::vector<std::pair<UINT, std::u16string>> expected;
        if (c.opens) expected.emplace_back(UM_OPEN_DOCUMENT, U(work + c.path));
        // Idle work is requested in every case, after the open request if there was one.
        expected.emplace_back(UM_RUN_IDLE_UPDATE, u"");
        EXPECT_EQ(asked, expected);
        file->Release();
    }
    EXPECT_FALSE(fs::exists(work + "/none.txt"));
}

} // namespace
