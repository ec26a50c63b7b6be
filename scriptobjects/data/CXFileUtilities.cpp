/*
 * Gives scripts a toolbox of file and folder operations: program folders, path arithmetic, moving,
 * copying and deleting, searching, drive checks, shortcuts, and requests to open or reload
 * documents. Script arguments arrive through the dispatch map, become CStrings through Text or
 * CXFile::PathFromVariant, and go to the file system, the shell or the main window; answers go
 * back as BSTRs, BOOLs or VARIANTs. Searches and folder sizes walk the tree recursively and share
 * a set of visited folders, so links cannot make them loop. Apart from program-wide settings the
 * toolbox keeps no state between calls, and failures are reported by the returned value rather
 * than by a script error raised here.
 */
#include "scriptobjects/data/CXFileUtilities.h"

#include "scriptobjects/data/CXDocument.h"
#include "scriptobjects/data/ScriptResultVariants.h"

#include "app/documents/FileFormatChoice.h"
#include "app/layout/COleEditorsDoc.h"
#include "app/shared/CPathParts.h"
#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/mfc/CArchive.h"
#include "platform/base/path.h"
#include "platform/com/objbase.h"
#include "platform/com/shlobj.h"
#include "platform/com/DispatchTable.h"
#include "platform/win/shellapi.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXFindFile.h"
#include "scriptobjects/data/CXZip.h"

#include <set>
#include <sys/stat.h>
#include <utility>

// While this is nonzero, Accessible accepts existing paths on removable and CD-ROM drives. At zero
// a CD-ROM path is refused, and a removable one passes only when it lies on the same device as the
// installation folder.
int g_bAccessibleIncludesRemovable = 1;

// Declared up here because CreateShortcutFile calls it before its definition at the end of the
// file.
bool CreateShellShortcut(const CString& shortcutPath, const CString& target, const CString& arguments,
                         const CString& workingDirectory, const CString& description);

IMPLEMENT_DYNCREATE(CXFileUtilities, CCmdTarget)

namespace {
// The toolbox brings the file objects into the program: the script host's
// folder searches hand out FindFile objects from the start.
const bool g_fileObjectsRegistered = (CXFindFile::Register(), true);
} // namespace

// Arguments with a default are declared VTS_VARIANT and resolved inside the member: deleteFile
// uses the recycle bin unless told otherwise, search goes 2147483647 levels deep, and openAs is
// not read-only. Members that accept a File object as well as text also need VTS_VARIANT, since
// VTS_BSTR hands over text alone.
BEGIN_DISPATCH_MAP(CXFileUtilities, CCmdTarget)
    DISP_PROPERTY_EX(CXFileUtilities, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXFileUtilities, "getDataPath", GetDataPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getToolsPath", GetToolsPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getToolsIIPath", GetToolsIIPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getDocumentsPath", GetDocumentsPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getLibraryPath", GetLibraryPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getLayoutPath", GetLayoutPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getApplicationPath", GetApplicationPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "getRelativePath", GetRelativePathMember, VT_BSTR, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "setDirectory", SetDirectory, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "getDirectory", GetDirectory, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXFileUtilities, "move", Move, VT_BOOL, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "rename", Rename, VT_BOOL, VTS_VARIANT VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "copy", Copy, VT_BOOL, VTS_VARIANT VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "deleteFile", DeleteFileMember, VT_BOOL, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "mapToDriveBasedPath", MapToDriveBasedPathMember, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "abbreviatePath", AbbreviatePathMember, VT_BSTR, VTS_BSTR VTS_I4)
    DISP_FUNCTION(CXFileUtilities, "exists", Exists, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "getRelativeBackupPath", GetRelativeBackupPath, VT_BSTR, VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "isReadOnly", IsReadOnly, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "search", SearchMember, VT_VARIANT, VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "getFolderSize", GetFolderSize, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "getDriveType", GetDriveTypeMember, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "accessible", Accessible, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "open", Open, VT_VARIANT, VTS_BSTR VTS_BOOL)
    DISP_FUNCTION(CXFileUtilities, "openAs", OpenAs, VT_VARIANT, VTS_BSTR VTS_BSTR VTS_BOOL VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "newZip", NewZip, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "createShortcutFile", CreateShortcutFile, VT_BOOL,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "newDocument", NewDocument, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "getFullPath", GetFullPathMember, VT_BSTR, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "getUNCPath", GetUNCPath, VT_BSTR, VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "expandNamedDirectoryPath", ExpandNamedDirectoryPath, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "createNamedDirectoryPath", CreateNamedDirectoryPath, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXFileUtilities, "reload", Reload, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "addPaths", AddPaths, VT_BSTR, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXFileUtilities, "getFullPathFromEnvironmentPath", GetFullPathFromEnvironmentPath, VT_BSTR,
                  VTS_BSTR)
END_DISPATCH_MAP()

namespace {

// The view borrows the string's buffer and copies nothing. Passing a temporary, as in
// AllocBstr(Wide(Text(path))), works because the temporary lives until the full expression ends; a
// view kept in a variable would outlive it.
std::u16string_view Wide(const CString& text) { return text.View(); }

// Turns a null script string into an empty one, so the members can test IsEmpty and need no null
// check of their own.
CString Text(LPCTSTR text) { return text ? CString(text) : CString(); }

// True for files and folders alike. The empty test comes first, so an empty path is answered
// without asking the file system.
bool PathExists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsSeparator(TCHAR c) { return c == u'\\' || c == u'/'; }

// The open document of a path, asked of the main window; null without one.
CDocument* FindOpenDocument(const CString& path)
{
    // Without a main window no document counts as open: move, rename and delete then go ahead, and
    // Reload answers FALSE.
    if (!GetMainFrameWindow()) return nullptr;
    // The path travels as a bare pointer into the caller's string, and the message result is the
    // document's address carried as an integer, zero becoming null.
    return reinterpret_cast<CDocument*>(
        SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(path))));
}

// The device and inode of a folder, to enter each folder once however many
// links lead to it.
bool FolderIdentity(const CString& folder, std::pair<unsigned long long, unsigned long long>& id)
{
    std::string native;
    // The POSIX stat call needs a native narrow path, so the UTF-16 path is resolved first. When
    // either step fails there is no identity.
    if (!vesk::ResolvePath(std::u16string(static_cast<LPCTSTR>(folder)), native)) return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

using Visited = std::set<std::pair<unsigned long long, unsigned long long>>;

// Marks the folder as visited and returns true only the first time. A folder whose identity cannot
// be read also gives false, so the walks leave it out. Since the call records the folder, make it
// only when the folder will really be entered.
bool EnterFolder(const CString& folder, Visited& visited)
{
    std::pair<unsigned long long, unsigned long long> id;
    return FolderIdentity(folder, id) && visited.insert(id).second;
}

// Adds a slash only where none stands: "/a" and "b" give "/a/b", "/" and "b" give "/b". An empty
// folder would become the root, so Search and FolderSize refuse empty folders before any walk
// begins.
CString Joined(const CString& folder, const CString& name)
{
    CString path = folder;
    if (path.IsEmpty() || !IsSeparator(path[path.GetLength() - 1])) path += u"/";
    return path + name;
}

// Lists the entries of one folder and recurses into subfolders, adding matching files or matching
// folders to the list but never both. A depth of 1 covers this folder alone, and each level down
// passes on one less. The caller must have entered the folder into the visited set already.
void SearchFolder(const CString& folder, const CString& mask, bool files, long depth, CXList& out, Visited& visited)
{
    WIN32_FIND_DATA data{};
    HANDLE find = ::FindFirstFile(Joined(folder, u"*"), &data);
    // A folder that cannot be listed adds nothing and does not stop the rest of the search.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const CString name = data.cFileName;
        // These two entries name the folder itself and its parent; taking them would list both and
        // send the walk upwards.
        if (name == u"." || name == u"..") continue;
        const CString path = Joined(folder, name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const bool hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && g_bIgnoreHiddenFolders;
            // A matching folder is added before its contents and even when it is hidden: the
            // hidden-folder setting only prevents the descent below.
            if (!files && MatchWildcard(name, mask, false)) out.AddObject((new CXFile(path))->GetIDispatch(FALSE), false);
            // EnterFolder stands last so that a folder is marked as visited only when depth and
            // the hidden setting already allow the descent.
            if (depth >= 2 && !hidden && EnterFolder(path, visited))
                SearchFolder(path, mask, files, depth - 1, out, visited);
        } else if (files && MatchWildcard(name, mask, false)) {
            out.AddObject((new CXFile(path))->GetIDispatch(FALSE), false);
        }
    } while (::FindNextFile(find, &data));
    ::FindClose(find);
}

// Adds up the sizes of all files below the folder. Like SearchFolder it expects the caller to have
// entered the starting folder; a folder that cannot be listed counts as 0.
unsigned long long SizeBelow(const CString& folder, Visited& visited)
{
    unsigned long long sum = 0;
    WIN32_FIND_DATA data{};
    HANDLE find = ::FindFirstFile(Joined(folder, u"*"), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const CString name = data.cFileName;
        if (name == u"." || name == u"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A skipped hidden folder takes everything below it out of the sum, while hidden files
            // in visible folders still count.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && g_bIgnoreHiddenFolders) continue;
            const CString path = Joined(folder, name);
            if (EnterFolder(path, visited)) sum += SizeBelow(path, visited);
        } else {
            // The size comes in two 32-bit halves. The cast must precede the shift, because
            // shifting a 32-bit value by 32 is undefined. With high 1 and low 5 the file counts
            // 4294967301 bytes.
            sum += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        }
    } while (::FindNextFile(find, &data));
    ::FindClose(find);
    return sum;
}

// One shell operation with the program's flags; 0 on success.
int ShellOperation(UINT function, const CString& from, const CString& to)
{
    std::u16string source(static_cast<LPCTSTR>(from));
    // The shell reads a list of paths that ends with an empty one, so two terminators are needed:
    // this one and the one c_str() supplies. Without it the shell would read on past the buffer.
    source.push_back(0);
    std::u16string target(static_cast<LPCTSTR>(to));
    target.push_back(0);
    SHFILEOPSTRUCT op{};
    op.hwnd = GetMainFrameWindow();
    op.wFunc = function;
    op.pFrom = source.c_str();
    // A deletion has no target, so the shell gets null instead of an empty list.
    op.pTo = function == FO_DELETE ? nullptr : target.c_str();
    // The shell asks nothing and shows no progress, so the return value is the only report.
    // FOF_ALLOWUNDO sends deletions to the recycle bin, and FOF_RENAMEONCOLLISION gives the result
    // a new name when the target exists, so success need not mean the item has exactly the
    // requested name.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_SILENT;
    return SHFileOperation(&op);
}

// False, with the error line, when a document is open for the path.
bool RefusedWhileOpen(const CString& path, LPCTSTR opening)
{
    if (!FindOpenDocument(path)) return false;
    // The opening phrase ends with an opening quote and this text closes it, giving for example:
    // Error: Cannot move "/a/b.txt" because it is currently opened.
    WriteOutput(CString(opening) + path + u"\" because it is currently opened\r\n");
    return true;
}

// The type of the mount the path lies on: every path lies on some mount
// here, so the path itself (a file by its folder) names it.
UINT DriveTypeOf(const CString& path)
{
    const UINT type = ::GetDriveType(path);
    // The parent folder is asked only when the path itself has no drive type yet exists, as a file
    // may. A path that is not on disk keeps DRIVE_NO_ROOT_DIR, and comparing folder with path
    // avoids asking the same question twice.
    if (type != DRIVE_NO_ROOT_DIR || !PathExists(path)) return type;
    CString folder;
    return GetParentPath(path, folder) && folder != path ? ::GetDriveType(folder) : type;
}

// Compares the device numbers of two existing paths. If either cannot be resolved or read the
// answer is false, so an unknown device never counts as the same.
bool IsSameDevice(const CString& a, const CString& b)
{
    std::string na, nb;
    struct stat sa, sb;
    return vesk::ResolvePath(std::u16string(static_cast<LPCTSTR>(a)), na) &&
           vesk::ResolvePath(std::u16string(static_cast<LPCTSTR>(b)), nb) && ::stat(na.c_str(), &sa) == 0 &&
           ::stat(nb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

} // namespace

// CCmdTarget needs this call before it can supply an IDispatch, and without one scripts could not
// reach the object.
CXFileUtilities::CXFileUtilities() { EnableAutomation(); }

void CXFileUtilities::MakeBackupFileName(CString& result, LPCTSTR path)
{
    // The one rule of the program's backup names, which the archive command
    // and the layout documents use too.
    result = COleEditorsDoc::MakeBackupFileName(Text(path));
}

// Reading this property has a side effect: it records the object in the program-wide
// g_pLastTypedObject.
BSTR CXFileUtilities::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"FileUtilities");
}

BSTR CXFileUtilities::GetDataPath() { return AllocBstr(Wide(g_dataPath)); }
BSTR CXFileUtilities::GetToolsPath() { return AllocBstr(Wide(g_toolsPath)); }
BSTR CXFileUtilities::GetToolsIIPath() { return AllocBstr(u""); }
BSTR CXFileUtilities::GetDocumentsPath() { return AllocBstr(Wide(g_docsPath)); }
BSTR CXFileUtilities::GetLibraryPath() { return AllocBstr(Wide(g_libraryPath)); }
BSTR CXFileUtilities::GetLayoutPath() { return AllocBstr(u""); }
BSTR CXFileUtilities::GetApplicationPath() { return AllocBstr(Wide(g_installPath)); }

BSTR CXFileUtilities::GetRelativePathMember(LPCTSTR path, LPCTSTR basePath)
{
    const CString full = ExpandNamedPath(Text(path), 0);
    CString base = ExpandNamedPath(Text(basePath), 0);
    // A base with an extension is taken for a file and replaced by its folder, so "/a/b/page.htm"
    // counts as "/a/b". The text alone decides; the disk is not asked.
    if (FindFileExtension(base)) {
        CString parent;
        if (GetParentPath(base, parent)) base = parent;
    }
    CString relative;
    if (!base.IsEmpty() && GetRelativePath(base, full, relative)) {
        // One leading separator is dropped, since it would make the relative result look like a
        // path from the root.
        if (!relative.IsEmpty() && IsSeparator(relative[0])) relative = relative.Mid(1);
        return AllocBstr(Wide(relative));
    }
    // When no relative path can be formed, the script gets its own text back, not the expanded
    // form.
    return AllocBstr(Wide(Text(path)));
}

// Makes the folder named by text or by a File object the current directory. A file stands for its
// folder, and a path that does not exist falls back one level to its parent.
BOOL CXFileUtilities::SetDirectory(const VARIANT& value)
{
    CString path;
    if (CXFile* file = CXFile::FromVariant(value)) path = file->m_strPath;
    else path = StringFromVariant(value, u"").c_str();
    if (path.IsEmpty()) return FALSE;
    // On Windows a bare "C:" means the current folder of that drive; with the backslash it means
    // the root.
    if (path[path.GetLength() - 1] == u':') path += u"\\";
    const DWORD attributes = ::GetFileAttributes(path);
    const auto cutAtSeparator = [](CString& p) {
        // Taking the later of the two positions handles mixed separators: in "a\b/c" they are 1
        // and 3, so "a\b" remains. Without a separator both are -1 and the path stays whole.
        const int at = std::max(p.ReverseFind(u'\\'), p.ReverseFind(u'/'));
        if (at >= 0) p = p.Left(at);
    };
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing "/tmp/new.txt" becomes "/tmp" and then "/tmp/". Only this one level is tried;
        // if the parent is missing too, the answer is FALSE and the current directory stays as it
        // was.
        cutAtSeparator(path);
        if (path.IsEmpty() || !IsSeparator(path[path.GetLength() - 1])) path += u"/";
        if (path.IsEmpty() || !PathExists(path)) return FALSE;
        return ::SetCurrentDirectory(path);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) cutAtSeparator(path);
    // The cut leaves "/notes.txt" empty, and the added slash turns that into the root folder.
    if (path.IsEmpty() || !IsSeparator(path[path.GetLength() - 1])) path += u"/";
    return ::SetCurrentDirectory(path);
}

VARIANT CXFileUtilities::GetDirectory()
{
    TCHAR buffer[MAX_PATH] = {};
    const DWORD n = ::GetCurrentDirectory(MAX_PATH, buffer);
    // Zero means failure, and a count of MAX_PATH or more means the buffer was too small and holds
    // no usable path. Both give an empty value instead of a File object.
    if (n == 0 || n >= MAX_PATH) return EmptyVariant();
    return DispatchVariant(new CXFile(buffer));
}

// An open source is refused, with a line in the output, before the target is even read. An empty
// source or target fails without a message.
BOOL CXFileUtilities::Move(const VARIANT& from, const VARIANT& to)
{
    const CString source = CXFile::PathFromVariant(from);
    if (source.IsEmpty() || RefusedWhileOpen(source, u"Error: Cannot move \"")) return FALSE;
    const CString target = CXFile::PathFromVariant(to);
    if (target.IsEmpty()) return FALSE;
    return ShellOperation(FO_MOVE, source, target) == 0;
}

BOOL CXFileUtilities::Rename(const VARIANT& from, LPCTSTR newName)
{
    const CString source = CXFile::PathFromVariant(from);
    if (source.IsEmpty() || RefusedWhileOpen(source, u"Error: Cannot rename \"")) return FALSE;
    return ShellOperation(FO_RENAME, source, Text(newName)) == 0;
}

// Unlike Move, Rename and DeleteFileMember this does not ask whether the source is open, since a
// copy leaves the source at its path.
BOOL CXFileUtilities::Copy(const VARIANT& from, LPCTSTR to)
{
    const CString source = CXFile::PathFromVariant(from);
    if (source.IsEmpty()) return FALSE;
    return ShellOperation(FO_COPY, source, Text(to)) == 0;
}

BOOL CXFileUtilities::DeleteFileMember(const VARIANT& path, const VARIANT& toRecycleBin)
{
    const CString source = CXFile::PathFromVariant(path);
    if (source.IsEmpty() || RefusedWhileOpen(source, u"Error: Cannot delete \"")) return FALSE;
    // Only an explicit false bypasses the recycle bin. DeleteFile then removes the file for good
    // and fails on folders, whereas the shell operation also takes folders.
    if (!OptionalBoolParam(toRecycleBin, true)) return ::DeleteFile(source);
    return ShellOperation(FO_DELETE, source, u"") == 0;
}

VARIANT CXFileUtilities::MapToDriveBasedPathMember(LPCTSTR path)
{
    CString out;
    // A path that cannot be mapped, or maps to nothing, is answered unchanged, so the result is
    // empty only for empty input.
    if (!MapToDriveBasedPath(Text(path), out) || out.IsEmpty()) out = Text(path);
    VARIANT v;
    VariantInit(&v);
    SetVariantString(v, static_cast<LPCTSTR>(out));
    return v;
}

BSTR CXFileUtilities::AbbreviatePathMember(LPCTSTR path, long length)
{
    CString text = Text(path);
    AbbreviatePath(text, static_cast<int>(length));
    return AllocBstr(Wide(text));
}

BOOL CXFileUtilities::Exists(LPCTSTR path) { return PathExists(Text(path)); }

BSTR CXFileUtilities::GetRelativeBackupPath(const VARIANT& path)
{
    CString result;
    MakeBackupFileName(result, CXFile::PathFromVariant(path));
    return AllocBstr(Wide(result));
}

BOOL CXFileUtilities::IsReadOnly(const VARIANT& path)
{
    const CString file = CXFile::PathFromVariant(path);
    const DWORD attributes = file.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(file);
    // The first test is essential: INVALID_FILE_ATTRIBUTES has all bits set, so a missing file
    // would otherwise appear read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void CXFileUtilities::Search(const CString& folder, const CString& mask, long depth, CXList& out)
{
    // The walk needs a folder, a mask and at least one level; otherwise the list stays as the
    // caller passed it.
    if (folder.IsEmpty() || mask.IsEmpty() || depth < 1) return;
    CString start = folder;
    while (start.GetLength() > 1 && IsSeparator(start[start.GetLength() - 1])) start = start.Left(start.GetLength() - 1);
    Visited visited;
    // The starting folder is recorded first, so a link further down that leads back to it is not
    // followed. If its identity cannot be read, the search ends with nothing added.
    if (!EnterFolder(start, visited)) return;
    // A dot in the mask selects files, a mask without one selects folders: "*.txt" finds text
    // files, while "src*" or a plain "*" finds only folders.
    SearchFolder(start, mask, mask.Find(u'.') >= 0, depth, out, visited);
}

// The script receives a list in every case; it is empty when nothing matched or the arguments
// ruled out a search.
VARIANT CXFileUtilities::SearchMember(LPCTSTR folder, LPCTSTR mask, const VARIANT& depth)
{
    auto* list = new CXList;
    Search(Text(folder), Text(mask), OptionalIntParam(depth, 2147483647), *list);
    return DispatchVariant(list);
}

unsigned long long CXFileUtilities::FolderSize(const CString& folder)
{
    Visited visited;
    // An empty folder name, or one whose identity cannot be read, gives 0, the same answer as a
    // folder without files.
    if (folder.IsEmpty() || !EnterFolder(folder, visited)) return 0;
    return SizeBelow(folder, visited);
}

VARIANT CXFileUtilities::GetFolderSize(LPCTSTR folder)
{
    const unsigned long long size = FolderSize(Text(folder));
    VARIANT v;
    VariantInit(&v);
    // A sum past a 4-byte integer is answered as a double, never wrapped.
    if (size <= 0x7fffffffULL) {
        // The limit is the largest signed 32-bit number: 2147483647 bytes still come back as an
        // integer, 2147483648 as a double.
        V_VT(&v) = VT_I4;
        v.lVal = static_cast<LONG>(size);
    } else {
        V_VT(&v) = VT_R8;
        // A double holds whole numbers exactly up to 2 to the 53rd power; larger sums may be
        // rounded.
        v.dblVal = static_cast<double>(size);
    }
    return v;
}

BSTR CXFileUtilities::GetDriveTypeMember(LPCTSTR path)
{
    const CString p = Text(path);
    // "C:" is therefore unknown, while "C:\" is looked up. The test also guarantees that the two
    // characters read next exist.
    if (p.GetLength() <= 2) return AllocBstr(u"unknown");
    // Two leading separators mark a network path, which is answered from its text without a drive
    // lookup.
    if (IsSeparator(p[0]) && IsSeparator(p[1])) return AllocBstr(u"network");
    switch (DriveTypeOf(p)) {
    case DRIVE_NO_ROOT_DIR: return AllocBstr(u"nodirectory");
    case DRIVE_REMOVABLE: return AllocBstr(u"removable");
    case DRIVE_FIXED: return AllocBstr(u"fixed");
    case DRIVE_REMOTE: return AllocBstr(u"network");
    case DRIVE_CDROM: return AllocBstr(u"cdrom");
    case DRIVE_RAMDISK: return AllocBstr(u"ramdisk");
    default: return AllocBstr(u"unknown");
    }
}

BOOL CXFileUtilities::Accessible(LPCTSTR path)
{
    const CString p = Text(path);
    if (p.IsEmpty()) return FALSE;
    // Named-folder paths beginning with @ and network paths skip the drive type; for them
    // existence alone decides.
    if (p[0] == u'@' || (p.GetLength() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]))) return PathExists(p);
    switch (DriveTypeOf(p)) {
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK: // memory file systems (/tmp) are as near as fixed disks here
        return PathExists(p);
    case DRIVE_REMOVABLE:
        // The short circuit means the devices are compared only when removable drives are not
        // accepted in general.
        return (g_bAccessibleIncludesRemovable || IsSameDevice(p, g_installPath)) && PathExists(p);
    case DRIVE_CDROM: return g_bAccessibleIncludesRemovable && PathExists(p);
    default: return FALSE;
    }
}

VARIANT CXFileUtilities::Open(LPCTSTR path, BOOL addToRecent) { return OpenFileForScript(Text(path), addToRecent); }

// Packs the arguments into one FileFormatChoice and sends it as a request for a document. The
// flags are stored as 0 or 1, and the answer is an empty value whether or not a document came
// back.
VARIANT CXFileUtilities::OpenAs(LPCTSTR path, LPCTSTR fileType, BOOL addToRecent, const VARIANT& readOnly)
{
    FileFormatChoice choice;
    choice.makeVisible = addToRecent ? 1 : 0;
    choice.activate = 1;
    choice.viewState = 0;
    choice.path = Text(path);
    choice.extension = Text(fileType);
    choice.readOnly = OptionalBoolParam(readOnly, false) ? 1 : 0;
    CDocument* document = SendNewDocumentRequest(choice);
    if (document) SendToMainFrame(UM_GET_FIRST_VIEW, 0, reinterpret_cast<LPARAM>(document));
    // The editor's script object comes with the editor's script members.
    if (GetMainFrameWindow()) SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return EmptyVariant();
}

VARIANT CXFileUtilities::NewZip(LPCTSTR path)
{
    // The object is made only for a path that exists, so a script gets an empty value instead of a
    // zip object for a missing file.
    if (!PathExists(Text(path))) return EmptyVariant();
    return DispatchVariant(new CXZip(Text(path)));
}

BOOL CXFileUtilities::CreateShortcutFile(LPCTSTR shortcutPath, LPCTSTR target, LPCTSTR arguments,
                                         LPCTSTR workingDirectory, LPCTSTR description)
{
    return CreateShellShortcut(Text(shortcutPath), Text(target), Text(arguments), Text(workingDirectory),
                               Text(description));
}

VARIANT CXFileUtilities::NewDocument(LPCTSTR path)
{
    // Nothing opens: the object stands for the path.
    auto* document = new CXDocument;
    document->SetPathName(Text(path));
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_DISPATCH;
    result.pdispVal = document->GetIDispatch(FALSE); // the creator's reference passes to the result
    return result;
}

BSTR CXFileUtilities::GetFullPathMember(LPCTSTR basePath, LPCTSTR relativePath)
{
    const CString base = Text(basePath);
    const CString relative = Text(relativePath);
    CString lowerBase = base;
    lowerBase.MakeLower();
    // The comparison uses the lowered copy so that the scheme matches in any case, while the
    // result is built from the original text and keeps its spelling.
    if (lowerBase.Left(5) == u"http:" || lowerBase.Left(5) == u"file:" || lowerBase.Left(4) == u"ftp:") {
        // URLs: the relative text replaces the base's last element.
        const int slash = base.ReverseFind(u'/');
        // For a base ending in "/a/page.htm" and the relative text "\img\x.png", this keeps
        // everything up to "/a/"; the rest becomes "img/x.png" and the result ends in
        // "/a/img/x.png".
        CString url = slash >= 0 ? base.Left(slash + 1) : base + u"/";
        CString rest = relative;
        rest.Replace(u'\\', u'/');
        while (rest.Left(1) == u"/") rest = rest.Mid(1);
        return AllocBstr(Wide(url + rest));
    }
    CString folder;
    // For file paths the folder part of the base is the starting point. If no full path can be
    // formed from it, the relative text is returned as it came.
    GetFolderPart(base, folder);
    CString out;
    if (!GetFullPath(relative, out, folder)) out = relative;
    return AllocBstr(Wide(out));
}

BSTR CXFileUtilities::GetUNCPath(const VARIANT& path)
{
    const CString p = CXFile::PathFromVariant(path);
    if (p.IsEmpty()) return AllocBstr(u"");
    // A path that already begins with two backslashes is returned unchanged; others go through the
    // program's own conversion.
    if (p.Left(2) == u"\\\\") return AllocBstr(Wide(p));
    return AllocBstr(Wide(::GetUncPath(CPathParts(p))));
}

BSTR CXFileUtilities::ExpandNamedDirectoryPath(LPCTSTR path)
{
    const CString p = Text(path);
    const CString expanded = ExpandNamedPath(p, 0);
    // A name that no folder answers gives nothing.
    if (!p.IsEmpty() && p[0] == u'@' && !expanded.IsEmpty() && expanded[0] == u'@') return AllocBstr(u"");
    return AllocBstr(Wide(expanded));
}

BSTR CXFileUtilities::CreateNamedDirectoryPath(LPCTSTR path) { return AllocBstr(Wide(ToNamedPath(Text(path)))); }

// FALSE means that no open document has this path. TRUE means the reload was requested; the
// outcome of the message is not examined.
BOOL CXFileUtilities::Reload(const VARIANT& path)
{
    CDocument* document = FindOpenDocument(CXFile::PathFromVariant(path));
    if (!document) return FALSE;
    SendToMainFrame(UM_RELOAD_DOCUMENT, reinterpret_cast<WPARAM>(document), 1);
    return TRUE;
}

BSTR CXFileUtilities::AddPaths(const VARIANT& path, const VARIANT& name)
{
    CString joined = CXFile::PathFromVariant(path);
    // Both arguments pass through PathFromVariant, so a File object can supply either part. The
    // component is appended to the first path in place.
    AppendPathComponent(joined, CXFile::PathFromVariant(name));
    return AllocBstr(Wide(joined));
}

// Looks for the name in each folder of PATH, in order, and returns the first path that exists.
// Existence is the only test, so execute permission is not checked. An empty name, a missing PATH
// or no match gives an empty string.
BSTR CXFileUtilities::GetFullPathFromEnvironmentPath(LPCTSTR fileName)
{
    const CString name = Text(fileName);
    CString pathList;
    if (name.IsEmpty() || !GetEnvironmentString(u"PATH", pathList)) return AllocBstr(u"");
    CStringList folders;
    // PATH is split at colons, as on POSIX systems. Empty entries, such as the middle one in
    // "/bin::/usr/bin", are skipped below and do not stand for the current folder.
    SplitToStringList(pathList, u':', folders);
    for (POSITION pos = folders.GetHeadPosition(); pos;) {
        CString folder = folders.GetNext(pos);
        if (folder.IsEmpty()) continue;
        CString candidate;
        if (IsSeparator(name[0])) {
            // Exactly one separator has to remain at the joint: "/usr/bin/" and "/ls" give
            // "/usr/bin/ls". The other branch adds the slash when neither side has one.
            if (IsSeparator(folder[folder.GetLength() - 1])) folder = folder.Left(folder.GetLength() - 1);
            candidate = folder + name;
        } else {
            if (!IsSeparator(folder[folder.GetLength() - 1])) folder += u"/";
            candidate = folder + name;
        }
        if (PathExists(candidate)) return AllocBstr(Wide(candidate));
    }
    return AllocBstr(u"");
}

bool CreateShellShortcut(const CString& shortcutPath, const CString& target, const CString& arguments,
                         const CString& workingDirectory, const CString& description)
{
    // MAX_PATH is 260 and includes the terminator, so at most 259 characters are accepted. The
    // check precedes COM initialisation, so this early return has nothing to undo.
    if (shortcutPath.IsEmpty() || shortcutPath.GetLength() > MAX_PATH - 1) return false;
    // The thread may be a script's worker: it needs its own initialisation.
    const HRESULT initialised = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target);
        // Arguments, working directory and description are optional; an empty one is not set on
        // the link at all.
        if (!arguments.IsEmpty()) link->SetArguments(arguments);
        if (!workingDirectory.IsEmpty()) link->SetWorkingDirectory(workingDirectory);
        if (!description.IsEmpty()) link->SetDescription(description);
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            // The same COM object writes itself to disk through its IPersistFile interface.
            // Success of the whole function rests on this call; the results of the setters are not
            // examined.
            saved = SUCCEEDED(file->Save(shortcutPath, TRUE));
            file->Release();
        }
        link->Release();
    }
    // Each successful CoInitialize needs one CoUninitialize, including the S_FALSE answer of a
    // thread that was already initialised; a failed one must not be balanced. It comes after both
    // Release calls because the interfaces must be gone before COM shuts down on the thread.
    if (SUCCEEDED(initialised)) CoUninitialize();
    return saved;
}
