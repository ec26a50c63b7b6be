/*
 * Gives scripts an object for one file or folder path: its parts, attributes and times, its text,
 * and actions such as copying, opening and deleting. The state is the single string m_strPath;
 * nothing read from disk is cached, so members that need the disk ask it on each call. The setters
 * for name, directory, title, fileType and path build a new path and pass it to RenameTo, which
 * also moves an existing file. Opening and read-only changes go through messages to the main
 * frame, which knows the open documents. Most failures come back as FALSE or an empty variant, but
 * a failed rename throws.
 */
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/ScriptResultVariants.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "editor/document/CEditorsDoc.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/stdiofile.h"
#include "platform/base/utf.h"
#include "platform/mfc/CArchive.h"
#include "platform/base/wintime.h"
#include "platform/com/DispatchTable.h"
#include "platform/win/shellapi.h"

#include <cmath>
#include <cstdio>
#include <ctime>

// The type codes of an entry must agree with the C++ signature of its method, because arguments
// and result are passed according to them. SetNotSupported marks the properties a script can read
// but not assign.
IMPLEMENT_SERIAL(CXFile, CCmdTarget, 1)

BEGIN_DISPATCH_MAP(CXFile, CCmdTarget)
    DISP_PROPERTY_EX(CXFile, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "created", GetCreated, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY_EX(CXFile, "name", GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "directory", GetDirectory, SetDirectory, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "title", GetTitle, SetTitle, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "urlpath", GetUrlPath, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "fileType", GetFileType, SetFileType, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "path", GetPath, SetPath, VT_BSTR)
    DISP_PROPERTY_EX(CXFile, "readOnly", GetReadOnly, SetReadOnly, VT_BOOL)
    DISP_PROPERTY_EX(CXFile, "hidden", GetHidden, SetHidden, VT_BOOL)
    DISP_PROPERTY_EX(CXFile, "lastModified", GetLastModified, SetLastModified, VT_VARIANT)
    DISP_FUNCTION(CXFile, "open", Open, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXFile, "exists", Exists, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXFile, "newType", NewType, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXFile, "setPathFromQuotedPath", SetPathFromQuotedPath, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXFile, "getQuotedPath", GetQuotedPath, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXFile, "getRelativePath", GetRelativePathMember, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(CXFile, "isDirectory", IsDirectory, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXFile, "create", Create, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXFile, "copyTo", CopyTo, VT_VARIANT, VTS_BSTR VTS_BOOL)
    DISP_FUNCTION(CXFile, "touch", Touch, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXFile, "toString", ToString, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXFile, "openTextFile", OpenTextFile, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXFile, "createDirectory", CreateDirectoryMember, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXFile, "writeText", WriteText, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXFile, "readText", ReadText, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXFile, "remove", Remove, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// The view borrows the string's characters. Calls such as AllocBstr(Wide(path.Mid(n))) work
// because the temporary lives until the whole expression ends; don't keep the view in a variable.
std::u16string_view Wide(const CString& text) { return text.View(); }
std::u16string_view Wide(LPCTSTR text) { return text ? text : u""; }

// True for folders as well as files. An empty path is answered without asking the system.
bool PathExists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// If either conversion fails, the variant stays VT_EMPTY from VariantInit. The date is in UTC,
// since FileTimeToSystemTime applies no time zone.
VARIANT DateVariant(const FILETIME& time)
{
    VARIANT v;
    VariantInit(&v);
    SYSTEMTIME st{};
    double date = 0;
    if (::FileTimeToSystemTime(&time, &st) && SystemTimeToVariantTime(&st, &date)) {
        V_VT(&v) = VT_DATE;
        v.date = date;
    }
    return v;
}

// Reads times from the directory entry without opening the file, so a file locked by another
// program can still be asked. The search handle is closed at once because only the first result is
// used.
bool FindEntry(const CString& path, WIN32_FIND_DATA& data)
{
    if (path.IsEmpty()) return false;
    HANDLE find = ::FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    return true;
}

} // namespace

CXFile::CXFile() { EnableAutomation(); }

CXFile::CXFile(LPCTSTR path) : m_strPath(ExpandNamedPath(path ? path : u"", 0))
{
    EnableAutomation();
    // ExpandNamedPath writes '/' separators; a path without a named folder
    // stays as the caller spelled it.
    if (!path || path[0] != u'@') m_strPath = path ? path : u"";
}

CXFile* CXFile::FromVariant(const VARIANT& value)
{
    return static_cast<CXFile*>(VariantToObject(value, RUNTIME_CLASS(CXFile)));
}

// Text wins; the value is tried as a CXFile object only when it gave no text. A value that is
// neither yields an empty path, so callers test for that.
CString CXFile::PathFromVariant(const VARIANT& value)
{
    CString text = StringFromVariant(value, u"").c_str();
    if (text.IsEmpty())
        if (CXFile* file = FromVariant(value)) text = file->m_strPath;
    return text;
}

// Only the path is stored. Loading replaces it directly and does not go through RenameTo, so no
// file on disk is moved.
void CXFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_strPath;
    else ar >> m_strPath;
}

BSTR CXFile::GetType()
{
    // Reading this property has a side effect: the object becomes g_pLastTypedObject. It can't be
    // treated as a plain constant.
    g_pLastTypedObject = this;
    return AllocBstr(u"File");
}

// A missing file gives an empty variant here, while GetLastModified gives a number for the same
// case.
VARIANT CXFile::GetCreated()
{
    WIN32_FIND_DATA data{};
    return FindEntry(m_strPath, data) ? DateVariant(data.ftCreationTime) : EmptyVariant();
}

BSTR CXFile::GetName()
{
    const int slash = LastSeparator(m_strPath);
    return AllocBstr(Wide(slash < 0 ? m_strPath : m_strPath.Mid(slash + 1)));
}

// Replaces everything after the last separator, extension included: "C:\a\b.txt" with "c.md"
// becomes "C:\a\c.md". An existing file is renamed on disk.
void CXFile::SetName(LPCTSTR name)
{
    const int slash = LastSeparator(m_strPath);
    RenameTo((slash < 0 ? CString() : m_strPath.Left(slash + 1)) + name, u" in call to SetName to ");
}

BSTR CXFile::GetDirectory()
{
    CString folder;
    GetFolderPart(m_strPath, folder);
    return AllocBstr(Wide(folder));
}

void CXFile::SetDirectory(LPCTSTR folder)
{
    const int slash = LastSeparator(m_strPath);
    CString newPath = m_strPath;
    if (slash >= 0) {
        CString expanded = folder ? folder : u"";
        if (!expanded.IsEmpty() && expanded[0] == u'@') expanded = ExpandNamedPath(expanded, 0);
        if (expanded.FindOneOf(u"\\/") >= 0) {
            // Trailing separators are cut so that exactly one, taken from the old path, joins
            // folder and name: "D:\x\" with "C:\a\b.txt" gives "D:\x" + "\" + "b.txt". A root such
            // as "D:\" shrinks to "D:" and gets its separator back the same way.
            while (!expanded.IsEmpty() && (expanded.Right(1) == u"\\" || expanded.Right(1) == u"/"))
                expanded = expanded.Left(expanded.GetLength() - 1);
            newPath = expanded + m_strPath.Mid(slash, 1) + m_strPath.Mid(slash + 1);
        } else {
            newPath = expanded;
        }
    }
    RenameTo(newPath, u" in call to SetDirectory to ");
}

BSTR CXFile::GetTitle()
{
    const int slash = LastSeparator(m_strPath);
    CString name = slash < 0 ? m_strPath : m_strPath.Mid(slash + 1);
    // The found dot points into name's own buffer, so the pointer difference is the number of
    // characters before it: for "b.txt" it is 1, leaving "b". The name must not change between the
    // search and the subtraction.
    if (LPCTSTR dot = FindFileExtension(name)) name = name.Left(static_cast<int>(dot - static_cast<LPCTSTR>(name)));
    return AllocBstr(Wide(name));
}

// Keeps folder and extension and swaps what lies between. A title with its own extension therefore
// gets a second one: "c.md" on "b.txt" gives "c.md.txt".
void CXFile::SetTitle(LPCTSTR title)
{
    const int slash = LastSeparator(m_strPath);
    const CString name = slash < 0 ? m_strPath : m_strPath.Mid(slash + 1);
    LPCTSTR dot = FindFileExtension(name);
    const CString extension = dot ? CString(dot) : CString();
    RenameTo((slash < 0 ? CString() : m_strPath.Left(slash + 1)) + title + extension, u" in call to SetTitle to ");
}

// Only turns backslashes into slashes; no scheme is added and no character is escaped, so "C:\a b"
// gives "C:/a b".
BSTR CXFile::GetUrlPath()
{
    CString url = m_strPath;
    url.Replace(u'\\', u'/');
    return AllocBstr(Wide(url));
}

// The extension comes without its dot ("b.txt" gives "txt"), and a path without one gives an empty
// string.
BSTR CXFile::GetFileType()
{
    LPCTSTR dot = FindFileExtension(m_strPath);
    return AllocBstr(Wide(dot ? dot + 1 : u""));
}

// Accepts the extension with or without its dot: for "a.txt", "md" keeps Left(2) and ".md" keeps
// Left(1), and both give "a.md". A path without an extension gets one appended. `out` is filled
// even when the result is too long, so callers must test the return value before using it.
bool CXFile::ChangeExtension(const CString& path, LPCTSTR extension, CString& out)
{
    const CString e = extension ? extension : u"";
    LPCTSTR dot = FindFileExtension(path);
    if (dot) {
        const int at = static_cast<int>(dot - static_cast<LPCTSTR>(path));
        out = (!e.IsEmpty() && e[0] == u'.') ? path.Left(at) + e : path.Left(at + 1) + e;
    } else {
        out = (!e.IsEmpty() && e[0] == u'.') ? path + e : path + u"." + e;
    }
    // The result must fit a buffer of 260 characters with its terminator.
    return out.GetLength() <= MAX_PATH - 1;
}

void CXFile::SetFileType(LPCTSTR extension)
{
    // Changes an extension but does not add one, although ChangeExtension could. A result that is
    // too long is dropped silently as well.
    if (!FindFileExtension(m_strPath)) return;
    CString newPath;
    if (!ChangeExtension(m_strPath, extension, newPath)) return;
    RenameTo(newPath, u" in call to SetPath to ");
}

BSTR CXFile::GetPath() { return AllocBstr(Wide(m_strPath)); }

// Assigning the path moves the file when the old path exists; otherwise only the object is pointed
// elsewhere. SetPathFromQuotedPath is the member that changes the path without touching the disk.
void CXFile::SetPath(LPCTSTR path)
{
    CString newPath = path ? path : u"";
    if (!newPath.IsEmpty() && newPath[0] == u'@') newPath = ExpandNamedPath(newPath, 0);
    RenameTo(newPath, u" in call to SetPath to ");
}

// Shared end of all the renaming setters. `phrase` is the middle of the error text, between the
// old and new path. When nothing exists at the old path, storing the new one is the whole job.
void CXFile::RenameTo(const CString& newPath, LPCTSTR phrase)
{
    const CString oldPath = m_strPath;
    m_strPath = newPath;
    if (!PathExists(oldPath)) return;
    // SHFileOperation takes lists of names that end with two NULs. The pushed one and the
    // terminator from c_str() make the pair; without it the shell would read on past the name.
    std::u16string from(static_cast<LPCTSTR>(oldPath));
    from.push_back(0);
    std::u16string to(static_cast<LPCTSTR>(newPath));
    to.push_back(0);
    SHFILEOPSTRUCT op{};
    op.hwnd = GetMainFrameWindow();
    op.wFunc = FO_RENAME;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    // The mappings tell the name the file got when the asked one was taken.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_SILENT | FOF_WANTMAPPINGHANDLE;
    if (SHFileOperation(&op) != 0) {
        // The old path is put back before the throw, so the object still names the file where it
        // is.
        m_strPath = oldPath;
        throw DispatchException(1000, std::u16string((u"Cannot rename file " + oldPath + phrase + newPath).View()));
    }
    // The handle is set only when the shell had to choose another name, and the caller must free
    // it. One file was renamed, so the first mapping is the one that counts.
    if (auto* mappings = static_cast<SHNAMEMAPPINGHANDLE*>(op.hNameMappings)) {
        if (mappings->uNumberOfMappings > 0) m_strPath = mappings->lpSHNameMapping[0].pszNewPath;
        SHFreeNameMappings(mappings);
    }
}

BOOL CXFile::GetReadOnly()
{
    const DWORD attributes = m_strPath.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(m_strPath);
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the mask; otherwise
    // a missing file would look read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Handles three cases: a file not open in an editor just gets the attribute, a modified open
// document is refused with a warning, and an unmodified one is changed together with its file.
void CXFile::SetReadOnly(BOOL readOnly)
{
    const DWORD attributes = m_strPath.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(m_strPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        WriteOutput(u"Warning: the read only status for file \"" + m_strPath +
                    u"\" can not be set for an invalid path.\r\n");
        return;
    }
    // Only the read-only bit changes; the file's other attributes are written back as they were.
    const DWORD wanted = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
    // Without a main window the file counts as not open. The message result is an integer holding
    // a CDocument pointer, so it must be cast to exactly that type before dynamic_cast can test
    // for an editor document.
    auto* document = GetMainFrameWindow()
                         ? reinterpret_cast<CDocument*>(SendToMainFrame(
                               UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(m_strPath))))
                         : nullptr;
    auto* editorDocument = dynamic_cast<CEditorsDoc*>(document);
    if (!editorDocument) {
        ::SetFileAttributes(m_strPath, wanted);
        return;
    }
    // Returning before SetFileAttributes leaves file, document and main window in agreement.
    if (editorDocument->IsModified()) {
        WriteOutput(u"Warning: the read only status of the modified file \"" + m_strPath +
                    u"\" can not be changed.\r\n");
        return;
    }
    ::SetFileAttributes(m_strPath, wanted);
    editorDocument->SetEditable(!readOnly);
    SendToMainFrame(UM_SET_READONLY_STATE, readOnly ? 1 : 0, reinterpret_cast<LPARAM>(document));
}

BOOL CXFile::GetHidden()
{
    // Here a file is hidden by its name: one that begins with a dot.
    if (!PathExists(m_strPath)) return FALSE;
    CString name;
    // Works on a copy, so m_strPath keeps its trailing separator. Without the trim, ".git\" would
    // leave an empty name after the last separator.
    RemoveTrailingSeparator(name = m_strPath);
    const int slash = LastSeparator(name);
    name = slash < 0 ? name : name.Mid(slash + 1);
    // The length test excludes "." and the last test excludes "..", which begin with a dot but
    // name the current and parent folder.
    return name.GetLength() > 1 && name[0] == u'.' && name != u"..";
}

void CXFile::SetHidden(BOOL)
{
    // The hidden state is the name's leading dot; it is not changed by
    // renaming behind the script's back.
    if (!PathExists(m_strPath))
        WriteOutput(u"Warning: the hidden status for file \"" + m_strPath +
                    u"\" can not be set for an invalid path.\r\n");
}

// mktime reads the fields as local time, so the result is local midnight of 1 January 1970 and not
// zero everywhere: at UTC-5 it is 18000000. The -1 lets the library decide about daylight saving
// time.
double CXFile::LocalEpochMilliseconds()
{
    std::tm local{};
    local.tm_year = 70;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return static_cast<double>(std::mktime(&local)) * 1000.0;
}

VARIANT CXFile::GetLastModified()
{
    WIN32_FIND_DATA data{};
    if (FindEntry(m_strPath, data)) return DateVariant(data.ftLastWriteTime);
    // A missing file answers a number, never a date.
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    v.dblVal = LocalEpochMilliseconds();
    return v;
}

// Takes milliseconds since 1970 in UTC. A value that is no finite number, or a file that can't be
// opened, leaves everything unchanged and raises no error.
void CXFile::SetLastModified(const VARIANT& value)
{
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) return;
    const double milliseconds = number.dblVal;
    if (!std::isfinite(milliseconds)) return;
    // Share mode 0 asks for exclusive use, so the call fails while another program has the file
    // open. A folder can't be opened this way either.
    HANDLE file = ::CreateFile(m_strPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME created{}, accessed{}, written{};
    // All three times are read first so that creation and access time are written back unchanged.
    if (::GetFileTime(file, &created, &accessed, &written)) {
        // Whole seconds since 1970, as 100-ns units since 1601.
        const long long seconds = static_cast<long long>(std::trunc(milliseconds / 1000.0));
        // For 1000 ms, seconds is 1 and ticks is 11644473601 * 10000000 = 116444736010000000. The
        // sum is made in signed arithmetic so that dates before 1970 work too; the two halves then
        // go into the FILETIME.
        const unsigned long long ticks =
            static_cast<unsigned long long>(seconds + 11644473600LL) * 10000000ULL;
        written.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffu);
        written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        ::SetFileTime(file, &created, &accessed, &written);
    }
    ::CloseHandle(file);
}

VARIANT OpenFileForScript(const CString& path, bool addToRecent)
{
    (void)addToRecent; // the recent-file list is the open road's own concern
    VARIANT result;
    VariantInit(&result);
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path);
    // Missing files and folders are not opened, but the idle update below still runs for them.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Options and path are passed as pointers to data owned by this call. The message must be
        // fully handled before SendToMainFrame returns, so it can't be turned into a posted one.
        OpenDocumentOptions options;
        options.makeVisible = 1;
        options.activate = 1;
        options.viewState = 0;
        auto* document = reinterpret_cast<CDocument*>(SendToMainFrame(
            UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options), reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(path))));
        if (document) SendToMainFrame(UM_GET_FIRST_VIEW, 0, reinterpret_cast<LPARAM>(document));
        // The editor's script object comes with the editor's script members;
        // until then a script gets an empty value for the opened file.
    }
    if (GetMainFrameWindow()) SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return result;
}

VARIANT CXFile::Open(const VARIANT& addToRecent)
{
    return OpenFileForScript(m_strPath, VariantToBool(addToRecent, false));
}

BOOL CXFile::Exists() { return PathExists(m_strPath); }

// Touches no file: it makes a second object for the changed path, and this one keeps its own.
// Unlike SetFileType it also works on a path without an extension.
VARIANT CXFile::NewType(LPCTSTR extension)
{
    CString newPath;
    if (!ChangeExtension(m_strPath, extension, newPath)) return EmptyVariant();
    return DispatchVariant(new CXFile(newPath));
}

// Doubles backslashes and adds the outer quotes, so C:\a becomes "C:\\a". UnquotePath reverses it.
CString CXFile::QuotePath(const CString& text)
{
    CString out = u"\"";
    for (int i = 0; i < text.GetLength(); ++i) {
        out += text[i];
        if (text[i] == u'\\') out += u'\\';
    }
    return out + u"\"";
}

// Lenient inverse of QuotePath: the outer quotes are optional, a pair of backslashes becomes one,
// and a single backslash stays. A quote ends the text only as the last character; elsewhere it is
// kept. Looking at p[1] stays in bounds because *p is not the terminator.
CString CXFile::UnquotePath(LPCTSTR quoted)
{
    CString out;
    if (!quoted) return out;
    LPCTSTR p = quoted;
    if (*p == u'"') ++p;
    for (; *p; ++p) {
        if (*p == u'\\' && p[1] == u'\\') {
            out += u'\\';
            ++p;
        } else if (*p == u'"' && p[1] == 0) {
            break;
        } else {
            out += *p;
        }
    }
    return out;
}

// The path is replaced even when the answer is FALSE; the result only tells whether something
// exists there.
BOOL CXFile::SetPathFromQuotedPath(LPCTSTR quoted)
{
    m_strPath = UnquotePath(quoted);
    return PathExists(m_strPath);
}

VARIANT CXFile::GetQuotedPath(const VARIANT& basePath)
{
    std::u16string base;
    StringFromOptionalVariant(basePath, u"", base);
    CString text = m_strPath;
    CString relative;
    if (!base.empty() && GetRelativePath(base.c_str(), m_strPath, relative)) {
        // The leading separator goes so the result reads as relative. The length test keeps a lone
        // separator, which GetRelativePathMember would reduce to an empty string.
        if (relative.GetLength() > 1 && (relative[0] == u'\\' || relative[0] == u'/')) relative = relative.Mid(1);
        text = relative;
    }
    VARIANT v;
    VariantInit(&v);
    SetVariantString(v, static_cast<LPCTSTR>(QuotePath(text)));
    return v;
}

// A base with an extension is taken for a file, by spelling alone, and its folder is used:
// "C:\p\main.c" counts as "C:\p". When no relative path can be made, the full path is returned.
BSTR CXFile::GetRelativePathMember(LPCTSTR basePath)
{
    CString base = basePath ? basePath : u"";
    if (FindFileExtension(base)) {
        CString parent;
        if (GetParentPath(base, parent)) base = parent;
    }
    CString relative;
    if (!base.IsEmpty() && GetRelativePath(base, m_strPath, relative)) {
        if (!relative.IsEmpty() && (relative[0] == u'\\' || relative[0] == u'/')) relative = relative.Mid(1);
        return AllocBstr(Wide(relative));
    }
    return AllocBstr(Wide(m_strPath));
}

BOOL CXFile::IsDirectory()
{
    const DWORD attributes = m_strPath.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(m_strPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An existing file or folder counts as success and is left alone. Missing parent folders are made
// before the extension is checked, so they can remain even when the answer is FALSE.
BOOL CXFile::Create()
{
    if (m_strPath.IsEmpty()) return FALSE;
    if (PathExists(m_strPath)) return TRUE;
    CString parent;
    // Comparing the parent with the path itself stops a path that is its own parent from being
    // created as a folder.
    if (GetParentPath(m_strPath, parent) && parent != m_strPath && !PathExists(parent)) CreateDirectoryPath(parent);
    // A path without an extension is taken for a folder name: not created.
    if (!FindFileExtension(m_strPath)) return FALSE;
    // OPEN_ALWAYS with append access does not truncate, so a file that appeared since the check
    // above keeps its contents.
    HANDLE file = ::CreateFile(m_strPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    ::CloseHandle(file);
    return TRUE;
}

// The result is a new object for the copy; this one keeps its path. The target's parent folder is
// made before the copy, so it stays if the copy then fails, for instance because failIfExists is
// set and the target is there.
VARIANT CXFile::CopyTo(LPCTSTR newPath, BOOL failIfExists)
{
    const CString target = newPath ? newPath : u"";
    if (target.IsEmpty() || !PathExists(m_strPath)) return EmptyVariant();
    CString parent;
    if (GetParentPath(target, parent) && parent != target && !PathExists(parent)) CreateDirectoryPath(parent);
    if (!::CopyFile(m_strPath, target, failIfExists)) return EmptyVariant();
    return DispatchVariant(new CXFile(target));
}

// A missing path stops at the first test, so TouchFile runs only for something that exists.
BOOL CXFile::Touch() { return PathExists(m_strPath) && TouchFile(m_strPath); }

BSTR CXFile::ToString() { return AllocBstr(u""); }

// Replaces the whole file with the text as UTF-8, without a byte order mark or line-end
// translation. Conversion comes before the open, because "wb" empties the file and a value that
// can't be converted must not cost the old contents.
BOOL CXFile::WriteText(const VARIANT& text)
{
    if (m_strPath.IsEmpty() || IsDirectory()) return FALSE;
    // The whole string, NUL characters included.
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &text, 0, VT_BSTR))) return FALSE;
    const std::string bytes =
        vesk::Utf16ToUtf8(std::u16string_view(V_BSTR(&converted), SysStringLen(V_BSTR(&converted))));
    // The bytes are already a separate copy, so the converted string can be freed before writing.
    VariantClear(&converted);
    FILE* file = _wfopen(m_strPath, u"wb");
    if (!file) return FALSE;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered data may only reach the disk then.
    return std::fclose(file) == 0 && written;
}

// An empty file gives an empty string, while a missing file, a folder or a read error gives an
// empty variant, so a script can tell them apart.
VARIANT CXFile::ReadText()
{
    FILE* file = m_strPath.IsEmpty() || IsDirectory() ? nullptr : _wfopen(m_strPath, u"rb");
    if (!file) return EmptyVariant();
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    // fread returns 0 both at the end and on an error; only ferror separates the two, and it must
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return EmptyVariant();
    VARIANT out;
    VariantInit(&out);
    V_VT(&out) = VT_BSTR;
    // Decoding waits until all blocks are joined, because a multi-byte character may straddle a
    // 65536-byte boundary.
    const std::u16string text = vesk::Utf8ToUtf16(bytes);
    V_BSTR(&out) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return out;
}

// Folders are refused. The file is deleted directly and does not go to the recycle bin.
BOOL CXFile::Remove() { return !m_strPath.IsEmpty() && !IsDirectory() && ::DeleteFile(m_strPath); }

VARIANT CXFile::OpenTextFile(const VARIANT& addToRecent)
{
    // Only a type whose documents open in a text editor; other known types
    // are left alone.
    CString extension;
    if (LPCTSTR dot = FindFileExtension(m_strPath)) extension = dot;
    // The lookup key is the lower-case extension with its dot, so "B.TXT" is looked up as ".txt".
    extension.MakeLower();
    void* found = nullptr;
    if (!extension.IsEmpty() && g_templateByExtension.Lookup(extension, found) && found) {
        // The map holds untyped pointers, so the value is cast to CDocTemplate first; dynamic_cast
        // needs a class type to start from. An extension that isn't in the map, or no extension at
        // all, skips this check and is opened.
        auto* userTemplate = dynamic_cast<CUserMultiDocTemplate*>(static_cast<CDocTemplate*>(found));
        if (!userTemplate || !userTemplate->IsTextType()) return EmptyVariant();
    }
    return Open(addToRecent);
}

BOOL CXFile::CreateDirectoryMember()
{
    if (m_strPath.IsEmpty()) return FALSE;
    // A folder that is already there counts as success, so a script can call this repeatedly.
    if (IsDirectory()) return TRUE;
    // True only when the folder is there afterwards.
    return CreateDirectoryPath(m_strPath);
}
