/*
 * Checks the path helpers in two groups. The first feeds tables of strings to the routines that
 * work on text, with drive, network and slash-rooted paths and both separators mixed, and compares
 * results and output strings even where a call fails. The second builds real files, folders and
 * links in a temporary tree and checks what the helpers find or change there. Registered
 * extensions, the network mapping flag, the registry and the tab size handler are process-wide, so
 * the tests that set them also reset them.
 */
#include "app/shared/AppServices.h"
#include "app/shared/CPathParts.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/registry.h"
#include "platform/base/wintime.h"
#include "platform/base/wstring.h"
#include "tests/platform/base/ScopedTestState.h"
#include "tests/platform/base/TempTree.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }
// Null prints as "(null)", which keeps "no result" apart from an empty string in comparisons and
// lets null table entries be printed.
std::string U8(LPCTSTR s) { return s ? vesk::Utf16ToUtf8(s) : "(null)"; }

// --- Text-only routines: one table each -------------------------------------

TEST(PathText, FindFileExtension)
{
    // Registration is global, so both extensions are taken out again at the end; the last check
    // shows that "a.b.c" then falls back to ".c".
    RegisterFileExtension(u".b.c");
    RegisterFileExtension(u".tar.gz");
    struct Case {
        LPCTSTR name;
        LPCTSTR ext; // null: none
    } cases[] = {
        {u"a.b.c", u".b.c"},      // a registered compound extension wins
        {u"A.B.C", u".B.C"},      // in any letter case
        {u"x.y.c", u".c"},        // otherwise the last dot
        {u"dir/pkg.tar.gz", u".tar.gz"},
        {u"C:\\dir.x\\file", nullptr},
        {u"C:/dir.x/file", nullptr},
        {u".project", u".project"}, // a leading dot is the whole extension
        {u"dir\\.project", u".project"},
        {u"./src", nullptr}, // ... of the file name, not of a relative path
        {u"../a.txt", u".txt"},
        {u"name.", u"."},
        {u"name", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        LPCTSTR got = FindFileExtension(c.name);
        EXPECT_EQ(U8(got), U8(c.ext)) << U8(c.name);
        if (got) {
            // The result is a pointer into the caller's string, not a copy, so it lives no longer
            // than that string. It also has to lie before the terminator: for "name." it points at
            // the final dot.
            EXPECT_TRUE(got >= c.name && got < c.name + lstrlen(c.name)) << "points into the name";
        }
    }
    EXPECT_EQ(FindFileExtension(nullptr), nullptr);
    UnregisterFileExtension(u".b.c");
    UnregisterFileExtension(u".tar.gz");
    EXPECT_EQ(U8(FindFileExtension(u"a.b.c")), ".c");
}

TEST(PathText, ExtensionTitleAndNameParts)
{
    // The extension comes without its dot here, unlike the result of FindFileExtension. For
    // "/src/.project" the name is ".project", the extension "project" and the title empty, so the
    // title call returns false while the other two succeed.
    struct Case {
        LPCTSTR path;
        bool nameOk;
        const char* name;
        const char* title;
        bool extOk;
        const char* ext;
    } cases[] = {
        {u"C:\\src\\Main.java", true, "Main.java", "Main", true, "java"},
        {u"/src/Main.java", true, "Main.java", "Main", true, "java"},
        {u"mixed\\dir/archive.tar", true, "archive.tar", "archive", true, "tar"},
        {u"/src/Makefile", true, "Makefile", "Makefile", false, ""},
        {u"/src/.project", true, ".project", "", true, "project"},
        {u"/src/", false, "", "", false, ""},
        {u"", false, "", "", false, ""},
    };
    for (const auto& c : cases) {
        CString name, title, ext;
        EXPECT_EQ(GetFileNamePart(c.path, name), c.nameOk) << U8(c.path);
        EXPECT_EQ(U8(name), c.name) << U8(c.path);
        // No separate flag is kept for the title: the call has to return true exactly when the
        // title is not empty.
        EXPECT_EQ(GetFileTitlePart(c.path, title), *c.title != 0) << U8(c.path);
        EXPECT_EQ(U8(title), c.title) << U8(c.path);
        EXPECT_EQ(GetExtensionPart(c.path, ext), c.extOk) << U8(c.path);
        EXPECT_EQ(U8(ext), c.ext) << U8(c.path);
    }
    // SplitFileName leaves the extension alone when there is none.
    CString title, ext = u"keep";
    // The return value speaks for the title alone: true here without an extension, false below
    // where an extension exists but no title does.
    EXPECT_TRUE(SplitFileName(u"/src/Makefile", title, ext));
    EXPECT_EQ(U8(title), "Makefile");
    EXPECT_EQ(U8(ext), "keep");
    EXPECT_FALSE(SplitFileName(u"/src/.project", title, ext)) << "no title";
}

TEST(PathText, ParentsAndSeparators)
{
    // The parent routines differ on a trailing separator. For "C:\a\b\" GetParentPath cuts at the
    // last separator, index 6, and gives "C:\a\b", while GetParentFolder passes over that
    // separator first and gives "C:\a". They also differ on a bare "name": the first hands it back
    // unchanged with true, the second returns false with an empty result. In "/x" the cut falls at
    // index 0, so nothing remains and both fail.
    struct Case {
        LPCTSTR path;
        const char* parentPath; // GetParentPath ("" when false)
        const char* parentFolder;
        const char* truncated;
        const char* noTrailing;
        bool endsSep, endsBackslash;
        // Index of the last separator of either sort, or -1 when there is none.
        int lastSeparator;
    } cases[] = {
        {u"C:\\a\\b", "C:\\a", "C:\\a", "C:\\a", "C:\\a\\b", false, false, 4},
        {u"C:\\a\\b\\", "C:\\a\\b", "C:\\a", "C:\\a\\b", "C:\\a\\b", true, true, 6},
        {u"/a/b/", "/a/b", "/a", "/a/b", "/a/b", true, false, 4},
        {u"/a\\b", "/a", "/a", "/a", "/a\\b", false, false, 2},
        {u"a\\b/c", "a\\b", "a\\b", "a\\b", "a\\b/c", false, false, 3},
        {u"name", "name", "", "name", "name", false, false, -1},
        {u"/x", "", "", "", "/x", false, false, 0},
        {u"", "", "", "", "", false, false, -1},
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_EQ(GetParentPath(c.path, out), *c.parentPath != 0) << U8(c.path);
        EXPECT_EQ(U8(out), c.parentPath) << U8(c.path);
        // The same string is passed again on purpose: for "name" it still holds "name" from the
        // call before, and a failing GetParentFolder has to empty it.
        EXPECT_EQ(GetParentFolder(c.path, out), *c.parentFolder != 0) << U8(c.path);
        EXPECT_EQ(U8(out), c.parentFolder) << U8(c.path);
        // TruncateAtLastSeparator and RemoveTrailingSeparator edit their argument in place, so
        // they get copies of their own.
        CString t(c.path);
        EXPECT_EQ(TruncateAtLastSeparator(t), *c.truncated != 0) << U8(c.path);
        EXPECT_EQ(U8(t), c.truncated) << U8(c.path);
        CString r(c.path);
        RemoveTrailingSeparator(r);
        EXPECT_EQ(U8(r), c.noTrailing) << U8(c.path);
        EXPECT_EQ(EndsWithSeparator(c.path), c.endsSep) << U8(c.path);
        EXPECT_EQ(EndsWithBackslash(c.path), c.endsBackslash) << U8(c.path);
        EXPECT_EQ(LastSeparator(c.path), c.lastSeparator) << U8(c.path);
    }
    EXPECT_FALSE(EndsWithSeparator(nullptr));
    // Relative folder paths of either separator as package names.
    EXPECT_EQ(U8(SeparatorsToDots(u"com/acme\\util")), "com.acme.util");
    EXPECT_EQ(U8(SeparatorsToDots(u"")), "");
}

TEST(PathText, AppendPathComponent)
{
    // Exactly one separator ends up between the two parts. One that is already there keeps its
    // form, as in "C:\a\" plus "\b", and a missing one is added as a slash, so "C:\a" plus "b"
    // gives "C:\a/b". An empty name appends nothing and even takes the trailing separator off the
    // path.
    struct Case {
        LPCTSTR path, name;
        const char* result;
    } cases[] = {
        {u"C:\\a\\", u"\\b", "C:\\a\\b"}, {u"C:\\a", u"b", "C:\\a/b"},  {u"C:\\a\\", u"", "C:\\a"},
        {u"/a/", u"b", "/a/b"},           {u"/a", u"/b", "/a/b"},       {u"/a/", u"/b", "/a/b"},
        {u"/a", u"b/c.txt", "/a/b/c.txt"}, {u"/a", nullptr, "/a"},
    };
    for (const auto& c : cases) {
        CString p(c.path);
        AppendPathComponent(p, c.name);
        EXPECT_EQ(U8(p), c.result) << U8(c.path) << " + " << U8(c.name);
    }
}

TEST(PathText, TextClassesAndSolutionPath)
{
    // The two classes are not opposites: control characters such as \x01 are neither blank nor
    // visible. A no-break space counts as blank, and so does the empty string.
    struct Case {
        LPCTSTR text;
        bool blank, visible;
    } cases[] = {
        {u"", true, false},     {u" \t\r\n", true, false}, {u"\x01\x02", false, false},
        {u" x ", false, true},  {u"\u00a0", true, false},  {u"\u00e9", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlankText(c.text), c.blank) << U8(c.text);
        EXPECT_EQ(HasVisibleText(c.text), c.visible) << U8(c.text);
    }
    CString out;
    EXPECT_TRUE(MakeSolutionPath(u"/s/", u"Web", out));
    EXPECT_EQ(U8(out), "/s/Web.solution");
    // The folder and name are joined with one separator whichever side brings it, and the
    // extension is added.
    EXPECT_TRUE(MakeSolutionPath(u"C:\\s", u"\\Web", out));
    EXPECT_EQ(U8(out), "C:\\s\\Web.solution");
}

TEST(PathText, GetFullPath)
{
    // A relative path is resolved element by element on the base and joined with slashes: "..\x"
    // on "C:\a\b\" drops "b" and gives "C:/a/x". Paths with a drive, a scheme or a leading slash
    // come back untouched, backslashes included. A leading backslash, in contrast, marks a path
    // relative to the base. Single dots are kept, and climbing past the root returns false with an
    // empty result.
    struct Case {
        LPCTSTR relative, base;
        bool ok;
        const char* result;
    } cases[] = {
        {u"..\\x", u"C:\\a\\b\\", true, "C:/a/x"},
        {u"D:\\y", u"C:\\a", true, "D:\\y"},             // a drive stands as it is
        {u"/abs/p", u"/base", true, "/abs/p"},           // so does an absolute path
        {u"//srv/share/x", u"/base", true, "//srv/share/x"},
        {u"HTTP://host/a", u"/base", true, "HTTP://host/a"},
        {u"file:///x", u"/base", true, "file:///x"},
        {u"ftp:x", u"/base", true, "ftp:x"},
        {u"\\..\\lib\\a.jar", u"/p/src", true, "/p/lib/a.jar"}, // the form GetRelativePath gives
        {u"\\src/A.java", u"/p/", true, "/p/src/A.java"},
        {u"a//b/", u"/p/", true, "/p/a/b"},               // empty elements add nothing
        {u"src/./a", u"/p", true, "/p/src/./a"},
        {u"../../..", u"/a/b", false, ""},                // above the root: nothing left
        {u"", u"/p/", true, "/p"},
        {u"", u"", false, ""},
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_EQ(GetFullPath(c.relative, out, c.base), c.ok) << U8(c.relative) << " on " << U8(c.base);
        EXPECT_EQ(U8(out), c.result) << U8(c.relative) << " on " << U8(c.base);
    }
}

TEST(PathText, GetRelativePathAndBack)
{
    // The shared leading elements are dropped, each base element left over becomes "..", and the
    // rest of the target follows. From "/p/src" to "/p/lib/a.jar" the shared part is "/p", "src"
    // turns into "..", and the result is "\../lib/a.jar". The leading backslash is what makes
    // GetFullPath read it as relative.
    struct Case {
        LPCTSTR base, target;
        bool ok;
        const char* result;
        // Elements are matched without regard to letter case and the shared ones are taken from
        // the base on the way back, so "/p/src/x/" returns as "/P/Src/x".
        const char* back; // GetFullPath of the result against the base
    } cases[] = {
        {u"C:\\a", u"D:\\b", true, "D:/b", "D:/b"},   // different drives: the target
        {u"C:\\a\\b", u"C:\\a\\b", false, "", ""},    // the same folder: nothing
        {u"C:\\p\\src", u"C:\\p\\lib\\a.jar", true, "\\../lib/a.jar", "C:/p/lib/a.jar"},
        {u"/p/src", u"/p/lib/a.jar", true, "\\../lib/a.jar", "/p/lib/a.jar"},
        {u"/p", u"/p/src/A.java", true, "\\src/A.java", "/p/src/A.java"},
        {u"/P/Src/", u"/p/src/x/", true, "\\x", "/P/Src/x"}, // letter case and trailing separators
        {u"/p/a/b", u"/p", true, "\\../..", "/p"},
        {u"/home/u/p", u"/opt/q", true, "\\../../../opt/q", "/opt/q"},
        {u"//srv/share/a", u"/p", true, "/p", "/p"},   // a network root differs from the local one
        {u"//SRV/share/a", u"//srv/share/b", true, "\\../b", "//SRV/share/b"},
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_EQ(GetRelativePath(c.base, c.target, out), c.ok) << U8(c.base) << " -> " << U8(c.target);
        EXPECT_EQ(U8(out), c.result) << U8(c.base) << " -> " << U8(c.target);
        // The same folder on both sides gives false and an empty string, which leaves nothing to
        // resolve back.
        if (!c.ok) continue;
        CString back;
        GetFullPath(out, back, c.base);
        EXPECT_EQ(U8(back), c.back) << U8(out);
    }
    CString appended = u"x";
    // The output string is not cleared first, so a caller that wants the bare relative path has to
    // pass an empty one.
    GetRelativePath(u"/p", u"/p/q", appended);
    EXPECT_EQ(U8(appended), "x\\q") << "appends to what the caller passed";
}

TEST(PathText, ElementsPartsAndNetworkForms)
{
    // The four parts put together spell the path again without loss: the folder keeps its
    // separators on both sides and the extension keeps its dot. The title ends at the last dot, so
    // "a.b.txt" splits into "a.b" and ".txt".
    struct Split {
        LPCTSTR path;
        const char *root, *folder, *title, *ext;
    } splits[] = {
        {u"C:\\src\\Main.java", "C:", "\\src\\", "Main", ".java"},
        {u"//server/share/dir/a.b.txt", "//server/share", "/dir/", "a.b", ".txt"},
        {u"@Tools/EventHandlers/x.script", "@Tools", "/EventHandlers/", "x", ".script"},
        {u"/home/u/.bashrc", "", "/home/u/", "", ".bashrc"},
        {u"name", "", "", "name", ""},
        {u"", "", "", "", ""},
    };
    for (const auto& s : splits) {
        CPathParts parts(s.path);
        EXPECT_EQ(U8(parts.root), s.root) << U8(s.path);
        EXPECT_EQ(U8(parts.folder), s.folder) << U8(s.path);
        EXPECT_EQ(U8(parts.title), s.title) << U8(s.path);
        EXPECT_EQ(U8(parts.extension), s.ext) << U8(s.path);
        EXPECT_EQ(U8(GetUncPath(parts)), U8(s.path)) << "the network form is the path itself";
    }

    LPCTSTR p = u"\\a\\\\bc/d";
    CString e;
    // The returned position is that of the separator that ended the element, and the next call
    // starts there and skips it. In this text of 8 characters the positions are 2, 3, 6 and 8. An
    // empty element can therefore occur in the middle, and a loop has to stop on the position
    // reaching the length, not on an empty element.
    int pos = NextPathElement(p, 0, e);
    EXPECT_EQ(U8(e), "a");
    EXPECT_EQ(pos, 2);
    pos = NextPathElement(p, pos, e);
    EXPECT_EQ(U8(e), "") << "one separator is skipped, the second ends an empty element";
    pos = NextPathElement(p, pos, e);
    EXPECT_EQ(U8(e), "bc");
    pos = NextPathElement(p, pos, e);
    EXPECT_EQ(U8(e), "d");
    EXPECT_EQ(pos, lstrlen(p));
    // A start beyond the end is brought back to the length, and the element is emptied.
    EXPECT_EQ(NextPathElement(p, 99, e), lstrlen(p));
    EXPECT_EQ(U8(e), "");

    // Server and share count as one element, so the position is that of the separator after
    // "share", index 11.
    EXPECT_EQ(UncRootElement(u"\\\\srv\\share\\x", 0, e), 11);
    EXPECT_EQ(U8(e), "\\\\srv\\share");
    CString r = u"/a/b\\c";
    RemoveLastElement(r);
    EXPECT_EQ(U8(r), "/a/b");

    CString out;
    // With mapping off, a network path passes through unchanged and counts as success.
    g_bMapUncPaths = 0;
    EXPECT_TRUE(MapToDriveBasedPath(u"//srv/share/x", out));
    EXPECT_EQ(U8(out), "//srv/share/x");
    g_bMapUncPaths = 1;
    // With mapping on, false reports that no drive path was found, but the output still holds the
    // original path, for a local path as well.
    EXPECT_FALSE(MapToDriveBasedPath(u"//srv/share/x", out)) << "no drive maps a network folder here";
    EXPECT_EQ(U8(out), "//srv/share/x");
    EXPECT_FALSE(MapToDriveBasedPath(u"/local", out));
    EXPECT_EQ(U8(out), "/local");
    g_bMapUncPaths = 0;

    // A root comes back with a closing separator: the one in the path where there is one,
    // otherwise an added slash, as for "\\srv\share". A relative path has no root, which gives
    // false and an empty string.
    struct Root {
        LPCTSTR path;
        const char* root;
    } roots[] = {
        {u"C:\\x\\y", "C:\\"}, {u"c:/x", "c:/"}, {u"//srv/share/x", "//srv/share/"},
        {u"\\\\srv\\share", "\\\\srv\\share/"}, {u"/home/u", "/"}, {u"rel/x", ""}, {u"", ""},
    };
    for (const auto& rt : roots) {
        EXPECT_EQ(GetPathRoot(rt.path, out), *rt.root != 0) << U8(rt.path);
        EXPECT_EQ(U8(out), rt.root) << U8(rt.path);
    }
}

TEST(PathText, ReadTextLineEndsLinesWithOneLineFeed)
{
    const char bytes[] = "x\r\ny\rz\n\nlast";
    // The size leaves out the terminating zero, which would otherwise be read as a byte of the
    // last line.
    FILE* f = fmemopen(const_cast<char*>(bytes), sizeof bytes - 1, "rb");
    ASSERT_NE(f, nullptr);
    char buf[16];
    std::vector<std::string> lines;
    while (ReadTextLine(buf, sizeof buf, f)) lines.push_back(buf);
    std::fclose(f);
    // "\r\n" and a lone "\r" both become one "\n", while "\n\n" gives an extra empty line. The
    // last line has no line end in the data and gets none.
    EXPECT_EQ(lines, (std::vector<std::string>{"x\n", "y\n", "z\n", "\n", "last"}));

    // A line longer than the buffer comes in pieces of size-1 bytes.
    const char longLine[] = "abcdefgh\n";
    f = fmemopen(const_cast<char*>(longLine), sizeof longLine - 1, "rb");
    lines.clear();
    while (ReadTextLine(buf, 4, f)) lines.push_back(buf);
    std::fclose(f);
    // With a size of 4 there is room for three bytes and the terminator. Only the piece that
    // reaches the end of the line carries the line feed, which lets a caller tell a partial line
    // from a finished one.
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "def", "gh\n"}));
    // Both calls have to give up before they read, or the test could wait on standard input.
    EXPECT_EQ(ReadTextLine(buf, 1, stdin), nullptr) << "no room for a byte";
    EXPECT_EQ(ReadTextLine(nullptr, 4, stdin), nullptr);
}

// --- Routines that look at the disk ---------------------------------------------

class PathDisk : public TempTree {};

TEST_F(PathDisk, NamesAsTheFolderListingSpellsThem)
{
    MakeFile("Src/MainApp.Java");
    CString name;
    // The path is written in lower case although the file is not, so the name in the result has to
    // come from the disk and not from the argument.
    ASSERT_TRUE(GetFileNamePart(P("src/mainapp.java").c_str(), name));
    EXPECT_EQ(U8(name), "MainApp.Java");
    CString path(P("Src/mainapp.java").c_str());
    EXPECT_TRUE(CorrectFileNameCase(path));
    EXPECT_EQ(U8(path), N("Src/MainApp.Java"));
    CString missing(P("Src/none.txt").c_str());
    EXPECT_TRUE(CorrectFileNameCase(missing));
    EXPECT_EQ(U8(missing), N("Src/none.txt")) << "a missing name stays as written";
    CString noName = u"/dir/";
    EXPECT_FALSE(CorrectFileNameCase(noName));

    CString disk;
    // GetOnDiskPath corrects the folder names too, but keeps the separators as the caller wrote
    // them, here one backslash after "Src".
    EXPECT_TRUE(GetOnDiskPath(P("SRC\\mainAPP.java").c_str(), disk));
    EXPECT_EQ(U8(disk), root() + "/Src\\MainApp.Java");
    EXPECT_TRUE(GetOnDiskPath((u"file://" + P("src/mainapp.java")).c_str(), disk));
    EXPECT_EQ(U8(disk), N("Src/MainApp.Java"));
    // Unlike CorrectFileNameCase, this one needs the file to exist.
    EXPECT_FALSE(GetOnDiskPath(P("src/gone.java").c_str(), disk));
    EXPECT_TRUE(ToLongPathName(P("src").c_str(), disk));
    EXPECT_EQ(U8(disk), N("Src"));

    CString folder;
    EXPECT_TRUE(SplitDirectoryAndName(P("src/mainapp.java").c_str(), folder, name));
    EXPECT_EQ(U8(folder), N("Src"));
    EXPECT_EQ(U8(name), "MainApp.Java");
    EXPECT_FALSE(SplitDirectoryAndName(u"plain", folder, name));

    CString full;
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_TRUE(GetFullLongPath(full, u"src/../SRC/mainapp.java"));
    char cwd[4096];
    // The expected paths are built on getcwd rather than root(), because the system may report the
    // folder under another name when a link lies on the way.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(U8(full), std::string(cwd) + "/Src/MainApp.Java");
    EXPECT_TRUE(GetFullLongPath(full, u"new.txt")) << "a file not made yet still has a full path";
    EXPECT_EQ(U8(full), std::string(cwd) + "/new.txt");
    EXPECT_FALSE(GetFullLongPath(full, u""));
}

TEST_F(PathDisk, FolderQuestions)
{
    MakeDir("src.d");
    MakeFile("src.d/a.txt");
    // The text alone would give ".d"; the lookup on disk is what rules it out.
    EXPECT_EQ(FindFileExtension(P("src.d").c_str()), nullptr) << "an existing folder has no extension";
    CString out;
    // An existing folder is its own folder part, while for a file the name is cut off. Both calls
    // give the same folder.
    EXPECT_TRUE(GetFolderPart(P("src.d").c_str(), out));
    EXPECT_EQ(U8(out), N("src.d"));
    EXPECT_TRUE(GetFolderPart(P("src.d/a.txt").c_str(), out));
    EXPECT_EQ(U8(out), N("src.d"));
    EXPECT_FALSE(GetFolderPart(u"plain", out));
    // The output held a path from the call before, so this also shows that failure clears it.
    EXPECT_EQ(U8(out), "");
}

TEST_F(PathDisk, CreateDirectoryPathSucceedsOnlyWhenTheFolderIsThere)
{
    EXPECT_TRUE(CreateDirectoryPath(P("a/b/c").c_str())) << "three missing levels";
    EXPECT_TRUE(Exists("a/b/c"));
    EXPECT_TRUE(CreateDirectoryPath(P("a/b/c").c_str())) << "an existing folder";
    EXPECT_TRUE(CreateDirectoryPath((P("x\\y") + u"\\").c_str())) << "backslashes and a trailing separator";
    EXPECT_TRUE(Exists("x/y"));

    MakeFile("file.txt");
    // Finding that the name exists already is not enough for success; it has to be a folder. The
    // content is read afterwards to show that the file was left alone.
    EXPECT_FALSE(CreateDirectoryPath(P("file.txt").c_str())) << "a file of that name is no folder";
    EXPECT_FALSE(CreateDirectoryPath(P("file.txt/sub").c_str())) << "a file in the way";
    EXPECT_EQ(Read("file.txt"), "data");

    MakeDir("locked");
    chmod(N("locked").c_str(), 0555);
    // The superuser is not bound by permission bits, so the refusal can be tested just for other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(CreateDirectoryPath(P("locked/sub").c_str())) << "refused permission";
    }
    chmod(N("locked").c_str(), 0755);

    const std::u16string tooLong = P(std::string(5000, 'n'));
    EXPECT_FALSE(CreateDirectoryPath(tooLong.c_str()));
    EXPECT_FALSE(CreateDirectoryPath(u""));
    EXPECT_FALSE(CreateDirectoryPath(nullptr));
}

TEST_F(PathDisk, TouchSetsTheTimeAndKeepsTheContent)
{
    MakeFile("t.txt", "content\n");
    // Both times, access and modification, are set far into the past, so the later comparisons do
    // not depend on how fast the test runs.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, N("t.txt").c_str(), old, 0), 0);
    WIN32_FIND_DATA fd {};
    // The last write time is the one field filled in, and it is what the file's own time is
    // compared with.
    GetSystemTimeAsFileTime(&fd.ftLastWriteTime);
    EXPECT_TRUE(IsFileOlderThan(P("t.txt").c_str(), fd));

    EXPECT_TRUE(TouchFile(P("t.txt").c_str()));
    EXPECT_EQ(Read("t.txt"), "content\n");
    EXPECT_FALSE(IsFileOlderThan(P("t.txt").c_str(), fd));
    struct stat st;
    ASSERT_EQ(stat(N("t.txt").c_str(), &st), 0);
    // Reads the time straight from the system, so the check does not rest on IsFileOlderThan
    // alone.
    EXPECT_GT(st.st_mtime, 1000000000);

    EXPECT_FALSE(TouchFile(P("missing.txt").c_str()));
    EXPECT_FALSE(Exists("missing.txt")) << "touching never creates";
    // A file that cannot be found counts as older than whatever it is compared with.
    EXPECT_TRUE(IsFileOlderThan(P("missing.txt").c_str(), fd));
    MakeFile("ro.txt", "x", 0444);
    if (geteuid() != 0) {
        EXPECT_FALSE(TouchFile(P("ro.txt").c_str())) << "read-only";
    }
    EXPECT_FALSE(TouchFile(u""));
}

TEST_F(PathDisk, ShortcutsAreLinksNamedLnk)
{
    MakeFile("real/Target.txt");
    ASSERT_EQ(symlink(N("real/Target.txt").c_str(), N("Target.lnk").c_str()), 0);
    // A relative link target is resolved from the folder that holds the link, so this one leads to
    // "real" in the same tree.
    ASSERT_EQ(symlink("real", N("Folder.LNK").c_str()), 0); // relative, to a folder
    ASSERT_EQ(symlink(N("gone").c_str(), N("Broken.lnk").c_str()), 0);
    char real[PATH_MAX];
    // The resolved path has the links in its parent folders followed too, so the expected text is
    // built from realpath and not from N().
    ASSERT_NE(realpath(N("real").c_str(), real), nullptr);

    // The link on disk is "Target.lnk"; the name is found in spite of the different letter case.
    CString path(P("target.lnk").c_str());
    EXPECT_TRUE(ResolveShortcut(path));
    EXPECT_EQ(U8(path), std::string(real) + "/Target.txt");
    path = P("Folder.LNK").c_str();
    EXPECT_TRUE(ResolveShortcut(path));
    EXPECT_EQ(U8(path), real);
    path = P("Broken.lnk").c_str();
    EXPECT_FALSE(ResolveShortcut(path));
    EXPECT_EQ(U8(path), N("Broken.lnk")) << "unchanged on failure";
    path = P("real/Target.txt").c_str();
    EXPECT_FALSE(ResolveShortcut(path)) << "not a shortcut name";
}

TEST_F(PathDisk, EnvironmentRegistryAndTabWidth)
{
    const std::string big(1000, 'v');
    ScopedEnv small("VESK_PATHTEST_SMALL", "value");
    ScopedEnv large("VESK_PATHTEST_BIG", big);
    // A null value removes the variable for the length of the test. Together with the empty
    // variable below it shows that the return value tells "not set" from "set to nothing".
    ScopedEnv gone("VESK_PATHTEST_GONE", nullptr);
    CString out;
    EXPECT_TRUE(GetEnvironmentString(u"VESK_PATHTEST_SMALL", out));
    EXPECT_EQ(U8(out), "value");
    EXPECT_TRUE(GetEnvironmentString(u"VESK_PATHTEST_BIG", out)) << "longer than the first try";
    EXPECT_EQ(U8(out), big);
    EXPECT_FALSE(GetEnvironmentString(u"VESK_PATHTEST_GONE", out));
    ScopedEnv empty("VESK_PATHTEST_EMPTY", "");
    EXPECT_TRUE(GetEnvironmentString(u"VESK_PATHTEST_EMPTY", out)) << "set, though empty";
    EXPECT_EQ(U8(out), "");

    ScopedEnv config("VESK_CONFIG_HOME", N("config"));
    // The reset comes after the configuration folder has been moved into the temporary tree, so
    // the first query starts with no command stored.
    vesk::ResetRegistryForTests();
    EXPECT_FALSE(GetHtmlOpenCommand(out));
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", REG_SZ, u"browser \"%1\"", 0),
              ERROR_SUCCESS);
    EXPECT_TRUE(GetHtmlOpenCommand(out));
    EXPECT_EQ(U8(out), "browser \"%1\"");
    // Keeps the command set above from being seen by later tests.
    vesk::ResetRegistryForTests();

    // The handler is asked by extension, dot included, and a file without one, such as Makefile,
    // is asked for as ".". No value means the handler has no opinion, and the default width is
    // used.
    AppServices::SetTabSizeHandler([](const CString& ext) -> std::optional<int> {
        if (ext == u".java") return 2;
        if (ext == u".") return 8;
        return std::nullopt;
    });
    // The letter case of the extension does not matter: "A.JAVA" gets the 2 given for ".java".
    EXPECT_EQ(GetTabSizeForFile(u"/src/A.JAVA"), 2);
    EXPECT_EQ(GetTabSizeForFile(u"/src/Makefile"), 8);
    EXPECT_EQ(GetTabSizeForFile(u"/src/a.txt"), AppServices::DefaultTabWidth());
    AppServices::SetTabSizeHandler({});
    EXPECT_EQ(GetTabSizeForFile(u"/src/A.java"), 4);
}

TEST_F(PathDisk, OverLongAndInvalidPathsFailCleanly)
{
    const std::u16string tooLong = P(std::string(5000, 'x') + "/a.txt");
    CString out, folder, name;
    EXPECT_FALSE(SplitDirectoryAndName(tooLong.c_str(), folder, name));
    EXPECT_FALSE(GetOnDiskPath(tooLong.c_str(), out));
    EXPECT_FALSE(ToLongPathName(tooLong.c_str(), out));
    EXPECT_FALSE(TouchFile(tooLong.c_str()));
    // The time passed in is zero, so no real file could be older; true comes from the failed
    // lookup, not from a comparison.
    EXPECT_TRUE(IsFileOlderThan(tooLong.c_str(), WIN32_FIND_DATA {}));
    CString shortcut((tooLong + u".lnk").c_str());
    EXPECT_FALSE(ResolveShortcut(shortcut));
    // 0xD800 is the first half of a surrogate pair with no second half after it, so this is not
    // valid UTF-16 and has no proper UTF-8 form to hand to the system.
    const char16_t lone[] = {u'/', 0xD800, u'x', 0};
    EXPECT_FALSE(GetOnDiskPath(lone, out));
    EXPECT_FALSE(CreateDirectoryPath(lone));
    EXPECT_TRUE(GetFileNamePart(lone, out)) << "the text part still answers";
}

} // namespace
