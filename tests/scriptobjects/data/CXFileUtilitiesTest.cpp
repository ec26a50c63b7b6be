// The script object "File" (the toolbox): searches by mask and depth past
// hidden folders and link loops, folder sizes past 4 bytes, backup names,
// shell operations into the trash and onto taken names, refusals for open
// documents, shortcuts read back, drive types and PATH lookups.
#include "scriptobjects/data/CXFileUtilities.h"

#include "app/shared/CXList.h"
#include "app/shell/AppSettings.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/com/shlobj.h"
#include "scriptobjects/data/CXFile.h"
#include "tests/app/TestMainFrame.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// Each test gets its own tree under /tmp: work holds the files a test makes, and the data folder
// with the trash lies beside it, so trashed files never show up in a search or a folder size of
// work. The object is mostly driven through IDispatch, as a script would call it, and results are
// then checked on disk with std::filesystem and Read.
class CXFileUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so the pattern must be a
        // writable array and not a literal.
        char pattern[] = "/tmp/vesk-fileutil-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // The text is copied because the pointer from getenv may no longer hold once setenv
        // changes the same variable. An unset variable is kept apart from one set to an empty
        // text.
        savedDataHome = dataHome ? std::optional<std::string>(dataHome) : std::nullopt;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        work = root + "/work";
        fs::create_directories(work);
        // FALSE asks for no extra reference, so the one Release in TearDown gives back the
        // reference made by new.
        utilities = (new CXFileUtilities)->GetIDispatch(FALSE);
        // The flag is a global of the whole process. The search test changes it for each case, so
        // it is put back in TearDown, or later tests would run with the last case's value.
        savedHidden = g_bIgnoreHiddenFolders;
    }
    void TearDown() override
    {
        g_bIgnoreHiddenFolders = savedHidden;
        RestoreDataHome();
        utilities->Release();
        fs::remove_all(root);
    }
    // Names are relative to the work folder, and parent folders are made as needed, so
    // "src/deep/c.JAVA" needs no setup. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk when Write returns.
    void Write(const std::string& name, const std::string& text = "x")
    {
        fs::create_directories(fs::path(work + "/" + name).parent_path());
        std::ofstream(work + "/" + name) << text;
    }
    // A file that can't be opened gives an empty text. Comparing with a text that isn't empty
    // therefore also proves that the file exists.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The paths of a list of File objects, relative to the work folder, in list order.
    std::vector<std::string> Paths(const Outcome& list)
    {
        std::vector<std::string> out;
        // Goes from the dispatch pointer back to the C++ list behind it, so items are read without
        // more script calls. A result that isn't a list fails the test here and comes back as no
        // paths.
        auto* items = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(list.Object()));
        EXPECT_NE(items, nullptr);
        if (!items) return out;
        for (int i = 0; i < items->GetCount(); ++i) {
            CXFile* file = CXFile::FromVariant(*items->GetAt(i));
            EXPECT_NE(file, nullptr);
            if (file) out.push_back(vesk::Utf16ToUtf8(file->m_strPath.View()).substr(work.size() + 1));
        }
        return out;
    }
    std::string root, work;
    void RestoreDataHome()
    {
        // A variable that was not set is removed again and not set to an empty text, since
        // programs can tell the two apart.
        if (savedDataHome) setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    std::optional<std::string> savedDataHome;
    IDispatch* utilities = nullptr;
    int savedHidden = 0;
};

TEST_F(CXFileUtilitiesTest, SearchesFollowMaskAndDepthSkipHiddenFoldersAndEnterEachFolderOnce)
{
    Write("a.java");
    Write("notes.txt");
    Write("src/b.java");
    Write("src/deep/c.JAVA");
    Write("src/deep/src/d.java");
    Write(".hidden/h.java");
    Write(".hidden/src/e.java");
    // The link makes a cycle: work/src/loop is work again. Without a record of folders already
    // entered, a search with no depth limit would find a.java again as src/loop/a.java and go
    // round once more.
    fs::create_directory_symlink(work, work + "/src/loop"); // back to the top
    // A mask without a dot, such as src or *, looks for folders, so {"*", 1} leaves out a.java and
    // notes.txt. That case also shows that a hidden folder is still listed when hidden ones are
    // ignored; it just isn't entered, which is why .hidden/src is missing from the first src case.
    struct Case {
        const char* mask;
        // Depth 1 covers the start folder alone and each further step adds one level. At depth 2
        // src/b.java is found, but src/deep/c.JAVA would need 3. With 0 the argument isn't passed
        // at all and the search has no limit.
        long depth; // 0: left out
        bool ignoreHidden;
        // A set, because the order of entries in a folder is up to the file system.
        std::set<std::string> found;
    } cases[] = {
        {"*.java", 0, true, {"a.java", "src/b.java", "src/deep/c.JAVA", "src/deep/src/d.java"}},
        {"*.java", 1, true, {"a.java"}},
        {"*.java", 2, true, {"a.java", "src/b.java"}},
        {"*.java", 0, false,
         {"a.java", "src/b.java", "src/deep/c.JAVA", "src/deep/src/d.java", ".hidden/h.java", ".hidden/src/e.java"}},
        {"src", 0, true, {"src", "src/deep/src"}},
        {"src", 0, false, {"src", "src/deep/src", ".hidden/src"}},
        {".hidden", 0, false, {}}, // a mask with a dot looks for files
        {"*", 1, true, {"src", ".hidden"}},
        {"", 0, true, {}},
        {"*.none", 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " depth " + std::to_string(c.depth));
        g_bIgnoreHiddenFolders = c.ignoreHidden;
        std::vector<VARIANT> args = {Str(U(work)), Str(U(c.mask))};
        if (c.depth) args.push_back(Int(c.depth));
        const Outcome list = Call(utilities, u"search", args);
        const std::vector<std::string> paths = Paths(list);
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), c.found);
        // Each folder is entered once, however many links lead to it.
        EXPECT_EQ(paths.size(), c.found.size());
    }
    // Matches inside a folder stand where its entry was met: depth first.
    g_bIgnoreHiddenFolders = 1;
    std::vector<std::string> order;
    // Gives the position of a path in the result, or order.size() when the path is missing.
    const auto at = [&](const std::string& p) { return static_cast<long>(std::find(order.begin(), order.end(), p) - order.begin()); };
    // The search now starts at src and not at work, so work itself has not been entered when the
    // link is met.
    order = Paths(Call(utilities, u"search", {Str(U(work + "/src")), Str(u"*.java")}));
    // The link back to the top leads to the one folder not entered yet.
    ASSERT_EQ(order.size(), 4u);
    // Through the link the search enters work and reports a.java under the link's path. There it
    // passes over src, already entered, and .hidden, ignored, so the four results are b.java,
    // c.JAVA, d.java and this one.
    EXPECT_NE(at("src/loop/a.java"), static_cast<long>(order.size()));
    // The folder deep holds c.JAVA and src. Whichever is listed first, a depth-first walk puts the
    // two matches side by side, so the distance is 1 but its sign is open.
    EXPECT_EQ(std::abs(at("src/deep/c.JAVA") - at("src/deep/src/d.java")), 1);
    // A missing start folder, or a file given in its place, still yields a list object, just an
    // empty one. Paths would report a failure if no list came back.
    for (const char* missing : {"/none", "/a.java"})
        EXPECT_TRUE(Paths(Call(utilities, u"search", {Str(U(work + missing)), Str(u"*.java")})).empty());
    // A name of 300 characters is longer than the 255 bytes a Linux file name can have. It must
    // end in an empty list too.
    EXPECT_TRUE(Paths(Call(utilities, u"search", {Str(U(work + "/" + std::string(300, 'q'))), Str(u"*")})).empty());
}

TEST_F(CXFileUtilitiesTest, FolderSizesPastFourBytesAreADoubleAndLoopsCountOnce)
{
    Write("one.txt", std::string(1000, 'a'));
    Write("sub/two.txt", std::string(24, 'b'));
    fs::create_directory_symlink(work, work + "/sub/loop");
    const Outcome size = Call(utilities, u"getFolderSize", {Str(U(work))});
    ASSERT_EQ(size.value.vt, VT_I4);
    // 1000 + 24 = 1024: files alone count, the folder entries add nothing, and work reached again
    // through sub/loop isn't added a second time. A total this small comes back as a 4-byte
    // integer.
    EXPECT_EQ(size.value.lVal, 1024);
    // A sparse file of 5 GB takes no room but counts in full.
    {
        // Creates the empty file, which must exist before resize_file can extend it. The block
        // closes the stream first.
        std::ofstream(work + "/huge.bin");
    }
    fs::resize_file(work + "/huge.bin", 5000000000ULL);
    const Outcome huge = Call(utilities, u"getFolderSize", {Str(U(work))});
    ASSERT_EQ(huge.value.vt, VT_R8);
    // 5000000000 + 1024. The sum doesn't fit in 4 bytes, so the type changes to double. A double
    // holds whole numbers exactly up to 2^53, so comparing for equality is sound here.
    EXPECT_EQ(huge.value.dblVal, 5000001024.0);
    // A missing folder counts as 0 and isn't an error.
    EXPECT_EQ(Call(utilities, u"getFolderSize", {Str(U(root + "/none"))}).Long(), 0);
}

TEST_F(CXFileUtilitiesTest, BackupNamesFollowTheProgramsOneRule)
{
    // The drive colon and leading separators go, the last dot of the file name turns into an
    // underscore, and .bak is added. So a.b.txt becomes a.b_txt.bak, while the dot in dir.d stays
    // because it belongs to a folder and not to the file name.
    struct Case {
        const char16_t* path;
        const char16_t* backup;
    } cases[] = {
        {u"C:\\src\\app.java", u"C\\src\\app_java.bak"},
        {u"\\\\server\\share\\a.txt", u"server\\share\\a_txt.bak"},
        {u"/home/me/a.b.txt", u"home/me/a.b_txt.bak"},
        {u"plain", u"plain.bak"},
        {u"dir.d/file", u"dir.d/file.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.path));
        EXPECT_EQ(Call(utilities, u"getRelativeBackupPath", {Str(c.path)}).Text(), c.backup);
        CString direct;
        // The same rule called directly from C++. Both ways must give the same name, or a backup
        // made by one would not be found by the other.
        CXFileUtilities::MakeBackupFileName(direct, c.path);
        EXPECT_EQ(std::u16string(direct.View()), c.backup);
    }
}

TEST_F(CXFileUtilitiesTest, ShellOperationsTrashRenameOnCollisionAndRefuseOpenDocuments)
{
    TestMainFrame frame;
    // Just a marker that isn't zero. No document stands at this address, so the code under test
    // may compare the pointer but must not follow it.
    CDocument* openDocument = reinterpret_cast<CDocument*>(0x1000);
    // Plays the program's main window: for this one message lParam points to the path text, and
    // the result is the open document or 0. open.txt is the one file reported as open.
    frame.handler = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg != UM_FIND_OPEN_DOCUMENT) return false;
        result = std::u16string(reinterpret_cast<LPCTSTR>(lParam)) == U(work + "/open.txt")
                     ? reinterpret_cast<LRESULT>(openDocument)
                     : 0;
        return true;
    };
    Write("open.txt", "open");
    Write("a.txt", "a");
    Write("b.txt", "b");
    Write("gone.txt", "g");
    struct Refusal {
        const char16_t* member;
        std::string line;
    } refusals[] = {
        {u"move", "Error: Cannot move \""},
        {u"rename", "Error: Cannot rename \""},
        {u"deleteFile", "Error: Cannot delete \""},
    };
    for (const Refusal& r : refusals) {
        // Forgets the texts of the previous case, so that the count of 1 below belongs to this
        // call alone.
        frame.Clear();
        EXPECT_FALSE(Call(utilities, r.member, {Str(U(work + "/open.txt")), Str(U(work + "/x.txt"))}).Bool());
        ASSERT_EQ(frame.Texts().size(), 1u);
        // The whole line is compared, with the path in quotes and the line end, as in: Error:
        // Cannot move "/tmp/x/work/open.txt" because it is currently opened.
        EXPECT_EQ(frame.Texts()[0], r.line + work + "/open.txt\" because it is currently opened\r\n");
    }
    // Three refused calls later the file is still in place with its text.
    EXPECT_EQ(Read(work + "/open.txt"), "open");

    // A taken name gives a free one.
    EXPECT_TRUE(Call(utilities, u"rename", {Str(U(work + "/a.txt")), Str(U(work + "/b.txt"))}).Bool());
    // The call returned true although the file landed under another name than asked. A script
    // can't learn the final name from the result.
    EXPECT_EQ(Read(work + "/b (2).txt"), "a");
    EXPECT_EQ(Read(work + "/b.txt"), "b");
    // A File object names the source as well as a string does.
    IDispatch* file = (new CXFile(U(work + "/b.txt").c_str()))->GetIDispatch(FALSE);
    // The folder copies does not exist yet, so the copy has to create it.
    EXPECT_TRUE(Call(utilities, u"copy", {Obj(file), Str(U(work + "/copies/b.txt"))}).Bool());
    EXPECT_EQ(Read(work + "/copies/b.txt"), "b");
    fs::create_directories(work + "/moved");
    // The target is an existing folder, so the file goes into it and keeps its name. That is why
    // moved is created first.
    EXPECT_TRUE(Call(utilities, u"move", {Obj(file), Str(U(work + "/moved"))}).Bool());
    EXPECT_EQ(Read(work + "/moved/b.txt"), "b");
    // Here the target doesn't exist, so its last part is taken as the new file name.
    EXPECT_TRUE(Call(utilities, u"move", {Str(U(work + "/moved/b.txt")), Str(U(work + "/renamed.txt"))}).Bool());
    EXPECT_EQ(Read(work + "/renamed.txt"), "b");
    file->Release();
    // An empty source and a missing source are both reported as false.
    EXPECT_FALSE(Call(utilities, u"move", {Str(u""), Str(U(work + "/moved"))}).Bool());
    EXPECT_FALSE(Call(utilities, u"copy", {Str(U(work + "/none.txt")), Str(U(work + "/c.txt"))}).Bool());

    // Deleting goes to the trash unless told otherwise.
    EXPECT_TRUE(Call(utilities, u"deleteFile", {Str(U(work + "/gone.txt"))}).Bool());
    // SetUp pointed XDG_DATA_HOME at root/data, so the trash is here and not the user's own. The
    // trash layout keeps the file under files and its record under info, with .trashinfo added to
    // the name.
    EXPECT_EQ(Read(root + "/data/Trash/files/gone.txt"), "g");
    EXPECT_TRUE(fs::exists(root + "/data/Trash/info/gone.txt.trashinfo"));
    // A false second argument removes the file outright. The next two checks see that it left its
    // place and did not turn up in the trash.
    EXPECT_TRUE(Call(utilities, u"deleteFile", {Str(U(work + "/b (2).txt")), Bool(false)}).Bool());
    EXPECT_FALSE(fs::exists(work + "/b (2).txt"));
    EXPECT_FALSE(fs::exists(root + "/data/Trash/files/b (2).txt"));
    EXPECT_FALSE(Call(utilities, u"deleteFile", {Str(U(work + "/none.txt")), Bool(false)}).Bool());
}

TEST_F(CXFileUtilitiesTest, AShortcutReadsBackItsTarget)
{
    Write("target.txt", "t");
    const std::string shortcut = work + "/link.lnk";
    EXPECT_TRUE(Call(utilities, u"createShortcutFile",
                     {Str(U(shortcut)), Str(U(work + "/target.txt")), Str(u""), Str(u""), Str(u"")})
                    .Bool());
    // Opening the shortcut gives the target's own text, so plain file calls see through it to
    // target.txt.
    EXPECT_EQ(Read(shortcut), "t");
    // COM must be started on this thread before CoCreateInstance, and it is shut down below once
    // both interfaces are released.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* persist = nullptr;
    // The second interface comes from the same object on purpose: Load fills the object through
    // IPersistFile, and GetPath then reads that state through IShellLinkW. Each pointer holds its
    // own reference and needs its own Release.
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(persist->Load(U(shortcut).c_str(), STGM_READ), S_OK);
    char16_t target[260] = {};
    EXPECT_EQ(link->GetPath(target, 260, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(target), U(work + "/target.txt"));
    persist->Release();
    link->Release();
    CoUninitialize();
    // No target, or a shortcut path past the limit: nothing is written.
    EXPECT_FALSE(Call(utilities, u"createShortcutFile", {Str(U(work + "/empty.lnk")), Str(u""), Str(u""), Str(u""),
                                                         Str(u"")})
                     .Bool());
    EXPECT_FALSE(fs::exists(work + "/empty.lnk"));
    EXPECT_FALSE(Call(utilities, u"createShortcutFile",
                      {Str(U(work + "/" + std::string(300, 'l') + ".lnk")), Str(U(work + "/target.txt")), Str(u""),
                       Str(u""), Str(u"")})
                     .Bool());
}

TEST_F(CXFileUtilitiesTest, DriveTypesPathsAndEnvironmentLookups)
{
    Write("bin1/tool", "first");
    Write("bin2/tool", "second");
    Write("bin2/only", "only");
    // A drive letter has no meaning on this platform and gives unknown. Two leading separators of
    // either kind mean a network path, and a path that doesn't exist gives nodirectory.
    struct DriveCase {
        std::u16string path;
        std::u16string type;
    } drives[] = {
        {u"C:", u"unknown"},
        {u"//server/share", u"network"},
        {u"\\\\server\\share", u"network"},
        {U(work + "/none/deeper"), u"nodirectory"},
    };
    for (const DriveCase& d : drives) EXPECT_EQ(Call(utilities, u"getDriveType", {Str(d.path)}).Text(), d.type);
    const std::u16string here = Call(utilities, u"getDriveType", {Str(U(work))}).Text();
    // The temporary folder may lie on a disk or in memory, depending on the machine, so both
    // answers are right.
    EXPECT_TRUE(here == u"fixed" || here == u"ramdisk") << vesk::Utf16ToUtf8(here);
    EXPECT_TRUE(Call(utilities, u"accessible", {Str(U(work + "/bin1/tool"))}).Bool());
    EXPECT_FALSE(Call(utilities, u"accessible", {Str(U(work + "/none"))}).Bool());

    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // The second folder ends in a slash on purpose: the path built from it must still have just
    // one slash before the name.
    setenv("PATH", (work + "/bin1:" + work + "/bin2/").c_str(), 1);
    // Both folders hold a file called tool, and the first folder in PATH wins.
    EXPECT_EQ(Call(utilities, u"getFullPathFromEnvironmentPath", {Str(u"tool")}).Text(), U(work + "/bin1/tool"));
    EXPECT_EQ(Call(utilities, u"getFullPathFromEnvironmentPath", {Str(u"only")}).Text(), U(work + "/bin2/only"));
    // A leading slash doesn't make the name absolute here. It is still looked up in the PATH
    // folders.
    EXPECT_EQ(Call(utilities, u"getFullPathFromEnvironmentPath", {Str(u"/only")}).Text(), U(work + "/bin2/only"));
    EXPECT_EQ(Call(utilities, u"getFullPathFromEnvironmentPath", {Str(u"none")}).Text(), u"");
    EXPECT_EQ(Call(utilities, u"getFullPathFromEnvironmentPath", {Str(u"")}).Text(), u"");
    setenv("PATH", saved.c_str(), 1);

    EXPECT_EQ(Call(utilities, u"type").Text(), u"FileUtilities");
    // An unknown folder name gives an empty text, not a path with the name left in it.
    EXPECT_EQ(Call(utilities, u"expandNamedDirectoryPath", {Str(u"@NoSuchFolder/x")}).Text(), u"");
    EXPECT_EQ(Call(utilities, u"addPaths", {Str(U(work + "/")), Str(u"x.txt")}).Text(), U(work + "/x.txt"));
    // The base names a document, so its last part is dropped before joining: b.html goes and a/ +
    // c/d.dtd remains. The file path below follows the same rule, with .. taken out.
    EXPECT_EQ(Call(utilities, u"getFullPath", {Str(u"http://host/a/b.html"), Str(u"c/d.dtd")}).Text(),
              u"http://host/a/c/d.dtd");
    EXPECT_EQ(Call(utilities, u"getFullPath", {Str(U(work + "/bin1/tool")), Str(u"../bin2/only")}).Text(),
              U(work + "/bin2/only"));
    // The way back: the first path as seen from the folder of the second. From bin1 one step up
    // leads to work, then down to bin2/only.
    EXPECT_EQ(Call(utilities, u"getRelativePath", {Str(U(work + "/bin2/only")), Str(U(work + "/bin1/x.txt"))}).Text(),
              u"../bin2/only");
    EXPECT_TRUE(Call(utilities, u"exists", {Str(U(work + "/bin1"))}).Bool());
    EXPECT_FALSE(Call(utilities, u"exists", {Str(u"")}).Bool());
    EXPECT_FALSE(Call(utilities, u"exists", {Str(U(work + "/" + std::string(300, 'e')))}).Bool());

    // The current folder: a file's folder, then read back.
    char previous[4096];
    // The current folder belongs to the whole process. It is remembered here because the test
    // moves it into the temporary tree.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // Given a file, the call goes to the folder that holds it, here bin1.
    EXPECT_TRUE(Call(utilities, u"setDirectory", {Str(U(work + "/bin1/tool"))}).Bool());
    Outcome current = Call(utilities, u"getDirectory");
    ASSERT_NE(current.Object(), nullptr);
    EXPECT_EQ(Call(current.Object(), u"path").Text(), U(work + "/bin1"));
    EXPECT_FALSE(Call(utilities, u"setDirectory", {Str(u"")}).Bool());
    // Must happen before TearDown deletes bin1, or the process would be left in a folder that no
    // longer exists.
    ASSERT_EQ(chdir(previous), 0);

    // A Document for the path; nothing opens.
    const Outcome newDocument = Call(utilities, u"newDocument", {Str(U(work + "/none.txt"))});
    ASSERT_NE(newDocument.Object(), nullptr);
    EXPECT_EQ(Call(newDocument.Object(), u"type").Text(), u"Document");
    EXPECT_EQ(Call(newDocument.Object(), u"path").Text(), U(work + "/none.txt"));
    EXPECT_FALSE(Call(newDocument.Object(), u"exists").Bool());
    // Unlike newDocument, newZip gives an empty value and no object when the file is missing.
    EXPECT_EQ(Call(utilities, u"newZip", {Str(U(work + "/none.zip"))}).value.vt, VT_EMPTY);
}

} // namespace
