/*
 * Implements the script object "Package": the source files below one folder, the rule that maps
 * each source to its built file, and the record that keeps both in a project. Two path sets decide
 * membership, m_excludedFiles while inclusion is automatic and m_includedFiles while files are
 * listed, and the walks over sources and destinations ask IsBuildSourceFile, which picks the set
 * by m_bAutoInclude. The class root, the source type key and the extra extensions are derived
 * values, set up by the constructor with arguments and by ReadRecord. SetBaseFolder has to run
 * before a record is read or written, because the record's two folder paths are relative to that
 * base.
 */
#include "projects/CXPackage.h"
#include "projects/CPackage.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMap.h"
#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/workspace/ProjectHost.h"
#include "editor/search/FindInFiles.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/JavaClassLookup.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"

#include <deque>

// The schema number here is separate from the layout of the record: WriteRecord puts its own
// kRecordVersion first, and ReadRecord tells the layouts apart by that value.
IMPLEMENT_SERIAL(CXPackage, IPackage, 1)
// The classes older project files name for a package are registered with the
// package itself: a class is found by name only when its object file is
// linked, and wherever packages can be read, their records must be.
IMPLEMENT_SERIAL(CPackage, CCmdTarget, 1)
IMPLEMENT_SERIAL(CJavaApplicationPackage, CPackage, 1)
IMPLEMENT_SERIAL(CJavaAppletPackage, CPackage, 1)

BEGIN_DISPATCH_MAP(CXPackage, IPackage)
    DISP_PROPERTY_EX(CXPackage, "name", GetNameMember, SetNameMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "includeInBuild", GetIncludeInBuildMember, SetIncludeInBuildMember, VT_BOOL)
    DISP_PROPERTY_EX(CXPackage, "autoInclude", GetAutoIncludeMember, SetAutoIncludeMember, VT_BOOL)
    DISP_PROPERTY_EX(CXPackage, "includeSubdirectories", GetIncludeSubdirectoriesMember,
                     SetIncludeSubdirectoriesMember, VT_BOOL)
    DISP_PROPERTY_EX(CXPackage, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "packageType", GetPackageTypeMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "destinationNotSource", GetDestinationNotSourceMember, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXPackage, "title", GetTitleMember, SetTitleMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "extraViewFileTypes", GetExtraViewFileTypesMember, SetExtraViewFileTypesMember,
                     VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "destinationPath", GetDestinationPathMember, SetDestinationPathMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "sourcePath", GetSourcePathMember, SetSourcePathMember, VT_BSTR)
    DISP_PROPERTY_EX(CXPackage, "displayName", GetDisplayNameMember, SetDisplayNameMember, VT_BSTR)
    DISP_FUNCTION(CXPackage, "getBuildFileList", GetBuildFileListMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "excludeFile", ExcludeFileMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "includeFile", IncludeFileMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "getFileList", GetFileListMember, VT_VARIANT, VTS_BOOL)
    DISP_FUNCTION(CXPackage, "getJavaClassPath", GetJavaClassPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXPackage, "getDestinationFileList", GetDestinationFileListMember, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXPackage, "isEqualTo", IsEqualToMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "getProperty", GetPropertyMember, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "setProperty", SetPropertyMember, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "removeProperty", RemovePropertyMember, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXPackage, "getDestinationFile", GetDestinationFileMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "getDestinationPath", GetDestinationPathFor, VT_BSTR, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "sourceHasPackageStatement", SourceHasPackageStatement, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXPackage, "getJavaSourceClassPath", GetJavaSourceClassPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXPackage, "forceUpdate", ForceUpdate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXPackage, "getSourceFileType", GetSourceFileTypeMember, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXPackage, "getDestinationFileType", GetDestinationFileTypeMember, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// The variable exists for its initializer, which registers the name "Package" while static objects
// are set up; the comma operator then yields true.
const bool kRegistered = (RegisterHostTarget(u"Package"), true);

constexpr const char16_t* kNewerRecord =
    u"This project was created by a newer version of this program. It cannot be opened by this version.";
// The text a path equal to its base is stored as, so that it differs from an empty path.
constexpr const char16_t* kBaseItself = u"\n";

// Both slashes count, because GetDestinationFile joins its results with '/' while other paths
// carry '\'.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Ignores case and takes a null second text as empty.
bool SameText(const CString& a, LPCTSTR b) { return a.CompareNoCase(b ? b : u"") == 0; }

// Whether `path` is `folder` itself or lies below it.
bool IsAtOrBelow(const CString& path, const CString& folder)
{
    // The character after the prefix must be a separator, or a sibling would pass: with the folder
    // "C:\src" the path "C:\src2\a" shares the first six characters, but path[6] is '2'. The
    // folder has to come without a trailing separator, and an empty folder contains nothing.
    const int n = folder.GetLength();
    if (n == 0 || path.GetLength() < n || path.Left(n).CompareNoCase(folder) != 0) return false;
    return path.GetLength() == n || IsSeparator(path[n]);
}

// Whether `path` lies below `folder` (not the folder itself).
bool IsBelow(const CString& path, const CString& folder)
{
    // The extra 1 stands for the separator, so "C:\src\" does not count as lying below "C:\src":
    // its length 7 is not greater than 6 + 1.
    return path.GetLength() > folder.GetLength() + 1 && IsAtOrBelow(path, folder);
}

bool PathExists(LPCTSTR path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(LPCTSTR path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The extension of the path's own file name (dot included), or null.
LPCTSTR OwnExtension(const CString& path)
{
    // The search starts at the file name so that a dot in a folder name, as in "C:\lib.v2\readme",
    // is not taken for an extension. The result points into the path's own buffer, so that string
    // must stay alive and unchanged while the pointer is used; GetDestinationFile subtracts the
    // two pointers to get the length of the stem.
    int start = path.GetLength();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return FindFileExtension(path.GetString() + start);
}

void RemoveOneTrailingSeparator(CString& path)
{
    // Takes off one separator at most. IsAtOrBelow relies on folders stored without one.
    if (!path.IsEmpty() && IsSeparator(path[path.GetLength() - 1])) path.Delete(path.GetLength() - 1);
}

CWorkspaceDoc* WritableProject()
{
    // Null means either that no project is open or that its file is read-only; the editing members
    // use the result as their permission to change anything.
    CWorkspaceDoc* project = g_currentProject;
    return project && !project->IsReadOnlyFile() ? project : nullptr;
}

VARIANT EmptyVariant()
{
    VARIANT out;
    VariantInit(&out);
    return out;
}

VARIANT ListVariant(CXList* list)
{
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_DISPATCH;
    // FALSE adds no reference, so the one that came with creating the list passes to the VARIANT,
    // and whoever clears the VARIANT releases the list.
    out.pdispVal = list->GetIDispatch(FALSE);
    return out;
}

void AddFile(CXList& list, LPCTSTR path) { list.AddObject((new CXFile(path))->GetIDispatch(FALSE), false); }

// The path a file argument names: a File object's path first, then the text.
CString FilePathFromVariant(const VARIANT& value)
{
    // An argument that gives no text yields an empty path, which the callers have to test for.
    if (const CXFile* file = CXFile::FromVariant(value)) return file->m_strPath;
    std::u16string text;
    StringFromOptionalVariant(value, u"", text);
    return CString(text.c_str());
}

void FreeOwnedVariant(VARIANT* value)
{
    // Null is accepted because a slot newly made by operator[] in m_properties holds a null
    // pointer. VariantClear must come before delete, as delete alone would leak the string or
    // object that the VARIANT holds.
    if (!value) return;
    VariantClear(value);
    delete value;
}

} // namespace

// What a walk collects: full paths or File objects.
struct CXPackage::WalkSink {
    // Neither collector is owned. The walks fill this struct by position, {&list, nullptr} for
    // paths and {nullptr, list} for File objects, so the order of the two fields matters.
    CStringList* paths = nullptr;
    CXList* files = nullptr;
    void Add(LPCTSTR path)
    {
        if (files)
            AddFile(*files, path);
        else if (paths)
            paths->AddTail(path);
    }
};

CXPackage::CXPackage()
{
    // This constructor also serves IMPLEMENT_SERIAL when an object is made from an archive. The
    // start folder is then just a default, which ReadRecord replaces for records above version 0.
    EnableAutomation();
    GetDialogStartFolder(u"", u"", m_strSourcePath);
}

CXPackage::CXPackage(LPCTSTR packageType, LPCTSTR fileTypes, LPCTSTR sourcePath, LPCTSTR destinationPath,
                     LPCTSTR name, LPCTSTR extraViewFileTypes)
{
    EnableAutomation();
    SetExtraViewFileTypes(extraViewFileTypes);
    const CString source = sourcePath ? sourcePath : u"";
    const CString destination = destinationPath ? destinationPath : u"";
    m_strSourcePath = source;
    RemoveOneTrailingSeparator(m_strSourcePath);
    m_strPackageType = packageType ? packageType : u"";
    m_strName = name ? name : u"";
    ComputeSourceClassRoot();
    if (destination != source) {
        m_strDestinationPath = destination;
        m_bDestinationNotSource = TRUE;
    } else {
        m_bDestinationNotSource = FALSE;
        m_strDestinationPath = SameText(m_strPackageType, u"Java") ? m_strSourceClassRoot : destination;
    }
    RemoveOneTrailingSeparator(m_strDestinationPath);
    m_strFileTypes = fileTypes ? fileTypes : u"";
    // IsSourceFileType compares a lower-cased extension with a pattern cut from this text, so the
    // text has to be in lower case too.
    m_strFileTypes.MakeLower();
    DeriveSourceFileTypeKey();
}

CXPackage::~CXPackage() { ClearProperties(); }

void CXPackage::OnFinalRelease()
{
    // The base call comes last because the framework's final release deletes the object.
    // ClearProperties leaves the map empty, so its second run in the destructor finds nothing to
    // free.
    ClearProperties();
    IPackage::OnFinalRelease();
}

void CXPackage::ClearProperties()
{
    for (auto& [key, value] : m_properties) FreeOwnedVariant(value);
    m_properties.clear();
}

// AddRef and Release use the same count as references held by scripts, so the package lives until
// both its holder and the scripts have let go.
ULONG CXPackage::AddRef() { return ExternalAddRef(); }

ULONG CXPackage::Release() { return ExternalRelease(); }

// --- Derived values ----------------------------------------------------------------------------

void CXPackage::ComputeSourceClassRoot()
{
    m_strSourceClassRoot = m_strSourcePath;
    const int nameLength = m_strName.GetLength();
    const int pathLength = m_strSourcePath.GetLength();
    // The limit of 3 keeps start at 4 or more, so the read at start - 1 is in range and at least
    // three characters remain for the root. A package directly below a drive keeps its own folder:
    // for "C:\app" and "app", 3 >= 6 - 3 holds.
    if (nameLength == 0 || !SameText(m_strPackageType, u"Java") || nameLength >= pathLength - 3) return;
    const int start = pathLength - nameLength;
    for (int i = 0; i < nameLength; ++i) {
        const char16_t p = m_strSourcePath[start + i];
        const char16_t n = m_strName[i];
        if (n == u'.' ? !IsSeparator(p) : p != n) return;
    }
    // The folder above the package's own folders, which must begin at a separator.
    if (!IsSeparator(m_strSourcePath[start - 1])) return;
    m_strSourceClassRoot = m_strSourcePath.Left(start - 1);
}

void CXPackage::DeriveSourceFileTypeKey()
{
    // The file types are the source extension followed by the built one. ".java.class" has its
    // last dot at 5, so the key is ".java." and the built type ".class". A lone ".html" gives the
    // key ".html.", and GetDestinationFileType returns ".html" as well, so source and built file
    // share it. Text without a dot is all key and has no built type.
    const int last = m_strFileTypes.ReverseFind(u'.');
    if (last < 0)
        m_strSourceFileTypeKey = m_strFileTypes;
    else if (last == 0)
        m_strSourceFileTypeKey = m_strFileTypes + u".";
    else
        m_strSourceFileTypeKey = m_strFileTypes.Left(last + 1);
}

CString CXPackage::GetDestinationFileType() const
{
    // A text that ends in a dot, such as ".java.", leaves just "." here, which is then cut to an
    // empty type; GetDestinationFile keeps the source's file name in that case.
    const int last = m_strFileTypes.ReverseFind(u'.');
    if (last < 0) return CString();
    CString type = m_strFileTypes.Mid(last);
    if (type.GetLength() > 0 && type[type.GetLength() - 1] == u'.') type.Delete(type.GetLength() - 1);
    return type;
}

CString CXPackage::GetSourceFileType() const
{
    CString type = m_strSourceFileTypeKey;
    if (!type.IsEmpty() && type[type.GetLength() - 1] == u'.') type.Delete(type.GetLength() - 1);
    return type;
}

void CXPackage::SetExtraViewFileTypes(LPCTSTR text)
{
    CString normal = text ? text : u"";
    // Lists are written with separators and spaces ("*.gif; *.jpg"); the
    // stored form is the bare run of extensions.
    for (char16_t c : {u',', u';', u' ', u'\t'}) normal.Remove(c);
    // "*.gif; *.jpg" is "*.gif*.jpg" by now and becomes ".gif.jpg", from which the loop stores
    // ".gif" and ".jpg". "*.*" becomes ".*", the mark IsBuildFile looks for to accept any
    // extension that has a document template.
    normal.Replace(u"*.", u".");
    m_strExtraViewFileTypes = normal;
    m_extraViewExtensions.clear();
    int start = 0;
    // Tokenize sets start to -1 once no piece is left, which ends the loop; the empty piece of
    // that last call is dropped by the test below.
    while (start >= 0) {
        const CString piece = normal.Tokenize(u".", start);
        CString trimmed = piece;
        trimmed.Trim();
        if (!trimmed.IsEmpty()) m_extraViewExtensions.push_back(u"." + trimmed);
    }
}

// --- Tests of files ------------------------------------------------------------------------

bool CXPackage::IsSourceFileType(LPCTSTR pathText) const
{
    const CString path = pathText ? pathText : u"";
    LPCTSTR extension = OwnExtension(path);
    // For Java the extension alone decides, whatever m_strFileTypes holds. For other types a file
    // without an extension is tested as ".".
    if (SameText(m_strPackageType, u"Java")) return extension && SameText(CString(extension), u".java");
    CString lower = extension ? extension : u".";
    lower.MakeLower();
    return WildcardMatch(lower, GetSourceFileType());
}

bool CXPackage::IsInSourceScope(LPCTSTR pathText) const
{
    // Scope has a meaning with automatic inclusion only; listed files are found by look-up,
    // wherever they lie.
    if (!m_bAutoInclude) return false;
    const CString path = pathText ? pathText : u"";
    if (m_bIncludeSubdirectories) return IsBelow(path, m_strSourcePath);
    CString folder;
    GetParentPath(path, folder);
    // Without subfolders the file's parent must be the source folder itself. The length test
    // refuses a path whose parent comes back no shorter than the path.
    return folder.GetLength() < path.GetLength() && SameText(folder, m_strSourcePath);
}

BOOL CXPackage::IsBuildSourceFile(LPCTSTR path)
{
    // Each mode asks its own set and ignores the other. The disk is not consulted, so a file that
    // does not exist can still be a build source.
    void* unused = nullptr;
    if (m_bAutoInclude) {
        if (m_excludedFiles.Lookup(path, unused) || !IsInSourceScope(path)) return FALSE;
    } else if (!m_includedFiles.Lookup(path, unused)) {
        return FALSE;
    }
    return IsSourceFileType(path);
}

BOOL CXPackage::IsBuildFile(LPCTSTR pathText)
{
    const CString path = pathText ? pathText : u"";
    void* unused = nullptr;
    // -1 means undecided. An excluded file is settled as 0 and so cannot come back through the
    // extra view types, while a file that is simply not a source goes on to that test.
    int decided = -1;
    if (m_bAutoInclude) {
        if (m_excludedFiles.Lookup(path, unused))
            decided = 0;
        else if (IsInSourceScope(path) && IsSourceFileType(path))
            decided = 1;
    } else if (m_includedFiles.Lookup(path, unused)) {
        decided = 1;
    }
    if (decided < 0) {
        LPCTSTR own = OwnExtension(path);
        // ".." stands for a file without an extension. The stored entries hold one leading dot and
        // no other, so it equals none of them, and the template look-up below turns it back into
        // an empty text.
        CString extension = own ? own : u"..";
        extension.MakeLower();
        if (m_strExtraViewFileTypes.Find(u".*") >= 0) {
            // The document manager is asked once for each extension, and both yes and no answers
            // stay in m_knownTypeCache. Without a manager the answer is no.
            const std::u16string key(extension.GetString());
            auto cached = m_knownTypeCache.find(key);
            if (cached == m_knownTypeCache.end()) {
                auto* manager =
                    dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
                const bool known =
                    manager && manager->FindTemplateForExtension(extension == u".." ? u"" : extension.GetString());
                cached = m_knownTypeCache.emplace(key, known).first;
            }
            decided = cached->second ? 1 : 0;
        } else {
            decided = 0;
            for (const CString& entry : m_extraViewExtensions)
                if (SameText(entry, extension)) decided = 1;
        }
    }
    if (decided != 1) return FALSE;
    // Whatever the tests above decided, the file must exist and must not be hidden.
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_HIDDEN);
}

BOOL CXPackage::IsFolderExcluded(LPCTSTR folder)
{
    void* unused = nullptr;
    // Exclusion of a folder counts only with automatic inclusion, even though ExcludeFile records
    // it in both modes.
    return m_bAutoInclude && m_excludedFiles.Lookup(folder, unused);
}

// --- The destination of a source ----------------------------------------------------------------

CString CXPackage::GetDestinationFile(LPCTSTR pathText)
{
    // Returns an empty text when automatic inclusion does not reach the path. Otherwise the part
    // below the class root is kept: with the root "C:\src", the destination "C:\out" and types
    // ".htm.html", "C:\src\app\a.htm" gives below = "app\a.htm" and stem 5, hence
    // "C:\out/app\a.html". A path outside the root keeps its file name alone.
    const CString path = pathText ? pathText : u"";
    if (m_bAutoInclude && !IsInSourceScope(path)) return CString();
    CString result = m_strDestinationPath + u"/";
    // The part of the path below the class root, else the file name alone.
    CString below;
    if (IsBelow(path, m_strSourceClassRoot))
        below = path.Mid(m_strSourceClassRoot.GetLength() + 1);
    else
        GetFileNamePart(path, below);
    LPCTSTR own = OwnExtension(below);
    const int stem = own ? static_cast<int>(own - below.GetString()) : below.GetLength();
    // One sign is enough: the package type, ".class" among the file types, or a ".java" extension
    // on the file itself.
    const bool java = SameText(m_strPackageType, u"Java") || m_strFileTypes.Find(u".class") >= 0 ||
                      (own && SameText(CString(own), u".java"));
    if (java) {
        std::u16string package;
        CString title;
        // The package statement in the file outranks its place on disk: a Main.java that declares
        // app.ui goes to "app/ui/Main.class" below the destination, whatever folder holds it. When
        // no package name is read, the path below the class root is used instead.
        if (ReadJavaPackageName(path.GetString(), package) && GetFileTitlePart(path, title)) {
            CString folders(package.c_str());
            folders.Replace(u'.', u'/');
            return result + folders + u"/" + title + u".class";
        }
        return result + below.Left(stem) + u".class";
    }
    const CString type = GetDestinationFileType();
    // An empty type or one with wildcards cannot name a file, so the built file keeps the source's
    // full name.
    if (type.IsEmpty() || type.FindOneOf(u"*?") >= 0) return result + below;
    return result + below.Left(stem) + type;
}

// --- Folder walks ----------------------------------------------------------------------------------

void CXPackage::WalkFolder(LPCTSTR start, Walk kind, WalkSink& sink)
{
    // The folders still to visit are kept in a queue of their own, so a deep tree does not use up
    // the call stack.
    std::deque<CString> pending{CString(start ? start : u"")};
    // Depth first: the subfolders of a folder are walked, in order, after its own files.
    while (!pending.empty()) {
        const CString folder = pending.front();
        pending.pop_front();
        std::vector<CString> subfolders;
        WIN32_FIND_DATA data{};
        CString pattern = folder;
        AppendPathComponent(pattern, u"*");
        HANDLE find = ::FindFirstFile(pattern, &data);
        // A folder that is missing or cannot be read adds nothing and does not stop the walk.
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            const CString name = data.cFileName;
            // Following these two entries would keep the walk going round forever.
            if (name == u"." || name == u"..") continue;
            CString path = folder;
            AppendPathComponent(path, name);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && g_bIgnoreHiddenFolders) continue;
                // Skipping the folder is what keeps its files out, since IsBuildSourceFile looks
                // up a file's own path and not the folders above it.
                if (kind != Walk::LeftOut && IsFolderExcluded(path)) continue;
                // Subfolders are entered even when m_bIncludeSubdirectories is off. Source and
                // destination walks then lose their files to IsInSourceScope, while an ExtraView
                // walk makes no such test and takes them.
                subfolders.push_back(path);
                continue;
            }
            switch (kind) {
            case Walk::OutOfDate:
                // The find data of the source is handed to the age test, so the source need not be
                // looked up on disk a second time.
                if (IsSourceFileType(path) && IsBuildSourceFile(path) &&
                    IsFileOlderThan(GetDestinationFile(path), data))
                    sink.Add(path);
                break;
            case Walk::BuildSources:
                if (IsBuildSourceFile(path)) sink.Add(path);
                break;
            case Walk::LeftOut:
                if (IsSourceFileType(path) && !IsBuildSourceFile(path)) sink.Add(path);
                break;
            case Walk::Destinations:
                if (IsBuildSourceFile(path)) {
                    const CString destination = GetDestinationFile(path);
                    if (!destination.IsEmpty()) sink.Add(destination);
                }
                break;
            case Walk::ExtraView: {
                LPCTSTR own = FindFileExtension(name);
                if (!own) break;
                CString extension = own;
                extension.MakeLower();
                // The break inside this loop leaves the loop alone, so a file that fits several
                // entries is added once.
                for (const CString& entry : m_extraViewExtensions) {
                    if (MatchesFileMask(entry, extension)) {
                        sink.Add(path);
                        break;
                    }
                }
                break;
            }
            }
        } while (::FindNextFile(find, &data));
        ::FindClose(find);
        // Putting the subfolders at the front gives the depth-first order: if A holds B and C, and
        // B holds D, the files come from A, B, D and then C. Appending them would give A, B, C, D.
        pending.insert(pending.begin(), subfolders.begin(), subfolders.end());
    }
}

void CXPackage::GetFileList(CStringList& list)
{
    if (m_bAutoInclude) {
        WalkSink sink{&list, nullptr};
        WalkFolder(m_strSourcePath, Walk::BuildSources, sink);
        return;
    }
    POSITION position = m_includedFiles.GetStartPosition();
    while (position) {
        CString key;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, key, unused);
        // A listed path that is no longer on disk stays in the set but is left out of the result.
        if (PathExists(key)) list.AddTail(key);
    }
}

void CXPackage::CollectExtraViewFiles(CStringList& list) { CollectExtraViewFilesIn(m_strSourcePath, list); }

void CXPackage::CollectExtraViewFilesIn(LPCTSTR folder, CStringList& list)
{
    WalkSink sink{&list, nullptr};
    WalkFolder(folder, Walk::ExtraView, sink);
}

// --- The project around the package -----------------------------------------------------------------

void CXPackage::MarkProjectModified()
{
    if (CWorkspaceDoc* project = WritableProject()) project->SetModifiedFlag(TRUE);
}

void CXPackage::SetBaseFolder(LPCTSTR projectPath)
{
    CString folder;
    GetFolderPart(projectPath, folder);
    m_strBaseFolder.Empty();
    MapToDriveBasedPath(folder, m_strBaseFolder);
    // When the mapping gives no drive-based form, the folder is used as it came, so the base is
    // not left empty for want of a mapping.
    if (m_strBaseFolder.IsEmpty()) m_strBaseFolder = folder;
}

BOOL CXPackage::CheckPaths()
{
    const bool sourceExists = FolderExists(m_strSourcePath);
    if (!sourceExists)
        WriteOutput(u"Warning: Source path \"" + m_strSourcePath + u"\" not found for package \"" + m_strName +
                        u"\"\r\n",
                    -1, nullptr, 1, 1);
    if (!FolderExists(m_strDestinationPath))
        WriteOutput(u"Warning: Destination path \"" + m_strDestinationPath + u"\" not found for package \"" +
                        m_strName + u"\"\r\n",
                    -1, nullptr, 1, 1);
    // The result speaks for the source folder only: a missing destination brings a warning but
    // does not make the check fail.
    return sourceExists;
}

BOOL CXPackage::HasSourceControl()
{
    const CWorkspaceDoc* project = g_currentProject;
    return project && !project->GetSourceControl().IsEmpty();
}

BOOL CXPackage::IsInSourceControl(LPCTSTR path)
{
    CString script = g_toolsPath;
    AppendPathComponent(script, u"Source Control");
    AppendPathComponent(script, GetSourceControlName());
    AppendPathComponent(script, u"inDatabase.script");
    VARIANT argument = EmptyVariant();
    SetVariantString(argument, path ? path : u"");
    VARIANT result = EmptyVariant();
    const bool ran = RunEventScript(script, &result, &argument);
    VariantClear(&argument);
    // A script that did not run counts as yes, so the file is taken to be under source control; a
    // script that ran but returned nothing or an error value counts as no.
    if (!ran) return TRUE;
    const bool answer = result.vt != VT_EMPTY && result.vt != VT_ERROR && VariantToBool(result, false);
    VariantClear(&result);
    return answer;
}

CString CXPackage::GetSourceControlName() const
{
    const CWorkspaceDoc* project = g_currentProject;
    return project ? project->GetSourceControl() : CString();
}

void CXPackage::SetSourceControlName(LPCTSTR name)
{
    // The project tells the scripts itself when the name changes.
    if (CWorkspaceDoc* project = g_currentProject) project->SetSourceControl(name);
}

CString CXPackage::GetBuildName()
{
    if (!m_strDisplayName.IsEmpty()) return m_strDisplayName;
    return m_strName;
}

BOOL CXPackage::IsEqualTo(IPackage* other)
{
    if (!other) return FALSE;
    if (other == this) return TRUE;
    // The comparison goes through the shared interface, so another kind of IPackage can be the
    // other side. Names, type and the two folders decide, case ignored; file sets and properties
    // play no part.
    return SameText(GetBuildName(), other->GetBuildName()) &&
           SameText(GetBuildTypeName(), other->GetBuildTypeName()) &&
           SameText(GetSourcePath(), other->GetSourcePath()) &&
           SameText(GetDestinationPath(), other->GetDestinationPath());
}

BOOL CXPackage::ExcludeFile(LPCTSTR pathText)
{
    if (!WritableProject()) return FALSE;
    const CString path = pathText ? pathText : u"";
    // The source folder itself may be excluded, not just what lies below it. A path outside gives
    // FALSE here, where the script member throws.
    if (!IsAtOrBelow(path, m_strSourcePath)) return FALSE;
    MarkProjectModified();
    if (!m_bAutoInclude) m_includedFiles.RemoveKey(path);
    // The exclusion is recorded in list mode too, where IsBuildSourceFile does not look at it; it
    // takes effect once inclusion becomes automatic.
    m_excludedFiles.ResetEntry(path);
    return TRUE;
}

void CXPackage::SetTitle(LPCTSTR titleText)
{
    const CString title = titleText ? titleText : u"";
    // Leaving early on an unchanged title, case included, keeps the project from being marked
    // modified for nothing.
    if (title == m_strDisplayName) return;
    MarkProjectModified();
    m_strDisplayName = title;
    CWorkspaceDoc* project = g_currentProject;
    const ProjectHost& host = GetProjectHost();
    if (!project || !project->IsProjectPackage(this) || !host.hasProjectPanel || !host.hasProjectPanel()) return;
    // The views take the new title when the package comes back.
    if (host.removePackageItem) host.removePackageItem(*this);
    if (host.addPackageItem) host.addPackageItem(*this);
}

void CXPackage::SetAutoInclude(BOOL flag, BOOL quiet)
{
    m_bAutoInclude = flag ? TRUE : FALSE;
    // With quiet set, the flag alone changes; both file sets stay as they are and the project is
    // not marked.
    if (!quiet) SwitchAutoInclude();
}

void CXPackage::SwitchAutoInclude()
{
    // Expects m_bAutoInclude to hold the new mode already, and brings the file sets in line with
    // it.
    if (!WritableProject()) return;
    MarkProjectModified();
    if (m_bAutoInclude) {
        m_includedFiles.RemoveAll();
        return;
    }
    // The files the package had with automatic inclusion become its list.
    CStringList files;
    // With the flag off, IsBuildSourceFile would look in m_includedFiles, the very set being
    // built, so the flag goes back on for the length of the walk. Excluded files are therefore
    // missing from the new list as well.
    m_bAutoInclude = TRUE;
    WalkSink sink{&files, nullptr};
    WalkFolder(m_strSourcePath, Walk::BuildSources, sink);
    m_bAutoInclude = FALSE;
    m_includedFiles.RemoveAll();
    POSITION position = files.GetHeadPosition();
    while (position) m_includedFiles.ResetEntry(files.GetNext(position));
}

void CXPackage::SetSourcePath(LPCTSTR path)
{
    m_strSourcePath = path ? path : u"";
    m_bDestinationNotSource = !SameText(m_strSourcePath, m_strDestinationPath);
}

void CXPackage::SetDestinationPath(LPCTSTR path)
{
    m_strDestinationPath = path ? path : u"";
    m_bDestinationNotSource = !SameText(m_strSourcePath, m_strDestinationPath);
}

// --- Properties --------------------------------------------------------------------------------

const VARIANT* CXPackage::FindProperty(LPCTSTR key) const
{
    // The pointer still belongs to the map and is good only until the key is set or removed.
    const auto it = m_properties.find(key ? key : u"");
    return it == m_properties.end() ? nullptr : it->second;
}

void CXPackage::CopyPropertiesTo(PackagePropertyMap& map) const
{
    for (const auto& [key, value] : m_properties) {
        if (!value) continue;
        // A key new to the target gets a zeroed VARIANT, which is a valid empty one, so clearing
        // it first is harmless; for an existing key the clearing frees the old value. Keys the
        // target alone has are kept, and the copies belong to the target.
        VARIANT& slot = map[key];
        VariantClear(&slot);
        VariantInit(&slot);
        VariantCopy(&slot, value);
    }
}

void CXPackage::SetPropertiesFrom(const PackagePropertyMap& map)
{
    // Going through SetPropertyMember means that nothing is stored without a writable project and
    // that empty keys are passed over. Properties whose keys are not in the map stay.
    for (const auto& [key, value] : map) SetPropertyMember(key.c_str(), value);
}

// --- Script members ----------------------------------------------------------------------------

BSTR CXPackage::GetNameMember() { return AllocBstr(m_strName.GetString()); }
void CXPackage::SetNameMember(LPCTSTR name) { SetName(name); }
BOOL CXPackage::GetIncludeInBuildMember() { return m_bIncludeInBuild; }
void CXPackage::SetIncludeInBuildMember(BOOL flag) { m_bIncludeInBuild = flag ? TRUE : FALSE; }
BOOL CXPackage::GetAutoIncludeMember() { return m_bAutoInclude; }
void CXPackage::SetAutoIncludeMember(BOOL flag) { SetAutoInclude(flag, FALSE); }
BOOL CXPackage::GetIncludeSubdirectoriesMember() { return m_bIncludeSubdirectories; }

void CXPackage::SetIncludeSubdirectoriesMember(BOOL flag)
{
    m_bIncludeSubdirectories = flag ? TRUE : FALSE;
    // The flag changes the package's file set only while inclusion is automatic, so the project is
    // marked in that mode alone.
    if (m_bAutoInclude) MarkProjectModified();
}

BSTR CXPackage::GetType()
{
    // Reading the type has a side effect: the package is remembered as the last object asked for
    // its type, without a reference being taken.
    g_pLastTypedObject = this;
    return AllocBstr(u"Package");
}

BSTR CXPackage::GetPackageTypeMember() { return AllocBstr(m_strPackageType.GetString()); }
BOOL CXPackage::GetDestinationNotSourceMember() { return m_bDestinationNotSource; }
BSTR CXPackage::GetTitleMember() { return AllocBstr(m_strDisplayName.GetString()); }
void CXPackage::SetTitleMember(LPCTSTR title) { SetTitle(title); }
BSTR CXPackage::GetExtraViewFileTypesMember() { return AllocBstr(m_strExtraViewFileTypes.GetString()); }
void CXPackage::SetExtraViewFileTypesMember(LPCTSTR text) { SetExtraViewFileTypes(text); }
BSTR CXPackage::GetDestinationPathMember() { return AllocBstr(m_strDestinationPath.GetString()); }
void CXPackage::SetDestinationPathMember(LPCTSTR path) { SetDestinationPath(path); }
BSTR CXPackage::GetSourcePathMember() { return AllocBstr(m_strSourcePath.GetString()); }
void CXPackage::SetSourcePathMember(LPCTSTR path) { SetSourcePath(path); }
BSTR CXPackage::GetDisplayNameMember() { return AllocBstr(m_strDisplayName.GetString()); }

void CXPackage::SetDisplayNameMember(LPCTSTR name)
{
    // Unlike SetTitle, this marks the project even when the name stays the same, and it does not
    // refresh the project panel.
    MarkProjectModified();
    m_strDisplayName = name ? name : u"";
}

VARIANT CXPackage::GetBuildFileListMember(const VARIANT& outOfDateOnlyArg)
{
    // An omitted optional argument arrives as VT_ERROR and counts, like an empty one, as a request
    // for out-of-date files only.
    const bool missing = outOfDateOnlyArg.vt == VT_ERROR || outOfDateOnlyArg.vt == VT_EMPTY;
    const bool outOfDateOnly = missing || VariantToBool(outOfDateOnlyArg, true);
    auto* list = new CXList;
    if (m_bAutoInclude) {
        WalkSink sink{nullptr, list};
        WalkFolder(m_strSourcePath, outOfDateOnly ? Walk::OutOfDate : Walk::BuildSources, sink);
        return ListVariant(list);
    }
    POSITION position = m_includedFiles.GetStartPosition();
    while (position) {
        CString path;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, path, unused);
        WIN32_FIND_DATA data{};
        // This both drops listed files that are gone from disk and supplies the find data the age
        // test needs.
        HANDLE find = ::FindFirstFile(path, &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        ::FindClose(find);
        if (!outOfDateOnly || IsFileOlderThan(GetDestinationFile(path), data)) AddFile(*list, path);
    }
    return ListVariant(list);
}

BOOL CXPackage::MoveFileMember(const VARIANT& file, bool exclude, const char16_t* member)
{
    // The project is checked before the argument, so with a read-only project even a bad path
    // gives FALSE rather than an error.
    if (!WritableProject()) return FALSE;
    CString path = FilePathFromVariant(file);
    if (!IsAtOrBelow(path, m_strSourcePath)) {
        // A File object whose path is outside may still convert to a usable text.
        std::u16string text;
        StringFromOptionalVariant(file, u"", text);
        path = text.c_str();
    }
    if (path.IsEmpty() || !IsAtOrBelow(path, m_strSourcePath))
        throw DispatchException(1000, std::u16string(u"Error: Expecting either a valid file or valid path in call to ") +
                                          member);
    MarkProjectModified();
    // The two sets are changed together so that a path does not end up in both. With automatic
    // inclusion, taking a file out of the excluded set is enough, as scope and type then decide;
    // with a listed set it must also be entered.
    if (exclude) {
        m_includedFiles.RemoveKey(path);
        m_excludedFiles.ResetEntry(path);
    } else {
        if (!m_bAutoInclude) m_includedFiles.ResetEntry(path);
        m_excludedFiles.RemoveKey(path);
    }
    return TRUE;
}

BOOL CXPackage::ExcludeFileMember(const VARIANT& file) { return MoveFileMember(file, true, u"Package.excludeFile()"); }
BOOL CXPackage::IncludeFileMember(const VARIANT& file) { return MoveFileMember(file, false, u"Package.includeFile()"); }

VARIANT CXPackage::GetFileListMember(BOOL leftOut)
{
    auto* list = new CXList;
    WalkSink sink{nullptr, list};
    // There are four cases. The files of the build come from a walk or from the list. The files
    // left out are, in list mode, the sources on disk that are not listed, and with automatic
    // inclusion the excluded paths that still exist, which can be folders too.
    if (!leftOut) {
        if (m_bAutoInclude) {
            WalkFolder(m_strSourcePath, Walk::BuildSources, sink);
        } else {
            CStringList paths;
            GetFileList(paths);
            POSITION position = paths.GetHeadPosition();
            while (position) AddFile(*list, paths.GetNext(position));
        }
        return ListVariant(list);
    }
    if (!m_bAutoInclude) {
        WalkFolder(m_strSourcePath, Walk::LeftOut, sink);
        return ListVariant(list);
    }
    POSITION position = m_excludedFiles.GetStartPosition();
    while (position) {
        CString path;
        void* unused = nullptr;
        m_excludedFiles.GetNextAssoc(position, path, unused);
        if (PathExists(path)) AddFile(*list, path);
    }
    return ListVariant(list);
}

BSTR CXPackage::GetJavaClassPath() { return AllocBstr(m_strDestinationPath.GetString()); }

VARIANT CXPackage::GetDestinationFileListMember()
{
    auto* list = new CXList;
    if (m_bAutoInclude) {
        WalkSink sink{nullptr, list};
        WalkFolder(m_strSourcePath, Walk::Destinations, sink);
        return ListVariant(list);
    }
    POSITION position = m_includedFiles.GetStartPosition();
    while (position) {
        CString path;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, path, unused);
        // Neither the source nor the built file is looked for on disk; the result says where built
        // files belong, not which ones exist.
        const CString destination = GetDestinationFile(path);
        if (!destination.IsEmpty()) AddFile(*list, destination);
    }
    return ListVariant(list);
}

BOOL CXPackage::IsEqualToMember(const VARIANT& package)
{
    auto* other =
        static_cast<CXPackage*>(GetObjectParam(package, u"1", u"Package.isEqualTo()", RUNTIME_CLASS(CXPackage)));
    // IsEqualTo answers FALSE for null, so no test is needed here.
    return IsEqualTo(other);
}

VARIANT CXPackage::GetPropertyMember(LPCTSTR keyText, const VARIANT& defaultValue)
{
    VARIANT out = EmptyVariant();
    const CString key = keyText ? keyText : u"";
    if (key.IsEmpty()) {
        // A map of copies: a script changes the package through setProperty,
        // which knows about read-only projects, and the map may outlive the package.
        auto* map = new CXMap;
        for (const auto& [name, value] : m_properties) {
            if (!value) continue;
            // Each entry needs a VARIANT of its own on the heap, because the script map keeps the
            // pointer it is given.
            auto* copy = new VARIANT;
            VariantInit(copy);
            VariantCopy(copy, value);
            map->Map().SetAt(name.c_str(), copy);
        }
        out.vt = VT_DISPATCH;
        out.pdispVal = map->GetIDispatch(FALSE);
        return out;
    }
    // A key stored with an empty value counts as found, so the default is used only for a key that
    // is not there. Without a default either, the result is empty.
    if (const VARIANT* value = FindProperty(key))
        VariantCopy(&out, value);
    else if (defaultValue.vt != VT_ERROR)
        VariantCopy(&out, &defaultValue);
    return out;
}

BOOL CXPackage::SetPropertyMember(LPCTSTR keyText, const VARIANT& value)
{
    const CString key = keyText ? keyText : u"";
    if (!WritableProject() || key.IsEmpty()) return FALSE;
    // The copy is finished before the old value is freed, so a key can be set from its own stored
    // value. An omitted value is stored as an empty one, which keeps the key in place.
    auto* copy = new VARIANT;
    VariantInit(copy);
    if (value.vt != VT_ERROR) VariantCopy(copy, &value);
    VARIANT*& slot = m_properties[std::u16string(key.GetString())];
    FreeOwnedVariant(slot);
    slot = copy;
    MarkProjectModified();
    return TRUE;
}

VARIANT CXPackage::RemovePropertyMember(LPCTSTR keyText)
{
    VARIANT out = EmptyVariant();
    const auto it = m_properties.find(keyText ? keyText : u"");
    if (!WritableProject() || it == m_properties.end()) return out;
    if (it->second) {
        // The plain assignment hands the string or object over to the result. Only the VARIANT's
        // memory is deleted afterwards; clearing it as FreeOwnedVariant does would free what has
        // just been returned.
        out = *it->second;
        delete it->second;
    }
    m_properties.erase(it);
    MarkProjectModified();
    return out;
}

VARIANT CXPackage::GetDestinationFileMember(const VARIANT& file)
{
    VARIANT out = EmptyVariant();
    const CString path = FilePathFromVariant(file);
    if (path.IsEmpty()) return out;
    out.vt = VT_DISPATCH;
    // The result is a File object even for a source that has no destination; its path is then
    // empty.
    out.pdispVal = (new CXFile(GetDestinationFile(path)))->GetIDispatch(FALSE);
    return out;
}

BSTR CXPackage::GetDestinationPathFor(const VARIANT& file)
{
    const CString path = FilePathFromVariant(file);
    // The answer is empty when built files go beside their sources, so a caller can tell that no
    // separate folder applies.
    if (!m_bDestinationNotSource || path.IsEmpty()) return AllocBstr(u"");
    std::u16string package;
    // For a file with a package name the answer is the destination root, not the folder of the
    // class file: with "C:\out" and app.ui it is "C:\out". For other files it is the folder that
    // holds the built file.
    if (ReadJavaPackageName(path.GetString(), package)) return AllocBstr(m_strDestinationPath.GetString());
    CString folder;
    GetParentPath(GetDestinationFile(path), folder);
    return AllocBstr(folder.GetString());
}

BOOL CXPackage::SourceHasPackageStatement(const VARIANT& file)
{
    const CString path = FilePathFromVariant(file);
    std::u16string package;
    return !path.IsEmpty() && ReadJavaPackageName(path.GetString(), package);
}

BSTR CXPackage::GetJavaSourceClassPath() { return AllocBstr(m_strSourceClassRoot.GetString()); }
void CXPackage::ForceUpdate() { MarkProjectModified(); }
BSTR CXPackage::GetSourceFileTypeMember() { return AllocBstr(GetSourceFileType().GetString()); }
BSTR CXPackage::GetDestinationFileTypeMember() { return AllocBstr(GetDestinationFileType().GetString()); }

// --- The record --------------------------------------------------------------------------------

void CXPackage::WriteRelativePath(LPCTSTR base, LPCTSTR pathText, CArchive& ar)
{
    const CString path = pathText ? pathText : u"";
    // An empty path stays empty; only the base itself is the line feed.
    if (path.IsEmpty()) {
        ar << CString();
        return;
    }
    CString relative;
    GetRelativePath(base, path, relative);
    // An empty relative text means that the path is the base. Stored as it is, it would be read
    // back as no path, or inside a path list as the end of the list.
    ar << (relative.IsEmpty() ? CString(kBaseItself) : relative);
}

void CXPackage::ReadRelativePath(LPCTSTR base, CString& result, CArchive& ar)
{
    CString text;
    ar >> text;
    result.Empty();
    if (text.IsEmpty()) return;
    if (text == kBaseItself) {
        result = base ? base : u"";
        return;
    }
    GetFullPath(text, result, base);
}

void CXPackage::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteRecord(ar);
    else
        ReadRecord(ar);
}

void CXPackage::WritePathList(CArchive& ar, const CFileMap& set)
{
    POSITION position = set.GetStartPosition();
    while (position) {
        CString path;
        void* unused = nullptr;
        set.GetNextAssoc(position, path, unused);
        // Empty paths must not be written, because an empty string ends the list. Paths gone from
        // disk are dropped on saving.
        if (!path.IsEmpty() && PathExists(path)) WriteRelativePath(m_strSourcePath, path, ar);
    }
    ar << CString();
}

void CXPackage::WriteRecord(CArchive& ar)
{
    // The archive carries no field names, so order and widths must match ReadRecord exactly; the
    // flags are cast to DWORD because that is what it reads. A new field needs a higher
    // kRecordVersion and a matching version test there.
    ar << kRecordVersion << static_cast<DWORD>(m_bAutoInclude) << static_cast<DWORD>(m_bIncludeSubdirectories);
    ar << m_strPackageType << m_strName << m_strDisplayName;
    WriteRelativePath(m_strBaseFolder, m_strSourcePath, ar);
    WriteRelativePath(m_strBaseFolder, m_strDestinationPath, ar);
    ar << m_strFileTypes << static_cast<DWORD>(m_bIncludeInBuild);
    // Both lists are relative to the source path, so the source path has to stand earlier in the
    // record for a reader to resolve them.
    WritePathList(ar, m_excludedFiles);
    WritePathList(ar, m_includedFiles);
    for (const auto& [key, value] : m_properties) {
        if (!value) continue;
        ar << CString(key.c_str());
        WriteVariant(*value, ar);
    }
    // The empty key ends the property list. The code here does nothing with m_reserved except
    // carry it from a record that was read to the one that is written.
    ar << CString() << m_reserved << m_strExtraViewFileTypes;
}

void CXPackage::ReadPathList(CArchive& ar, CFileMap& set, DWORD version, const CString& owner)
{
    for (;;) {
        CString path;
        // From version 3 on, paths are relative to the source folder; older records hold full
        // paths. In both forms an empty string ends the list.
        if (version >= 3) {
            CString text;
            ar >> text;
            if (text.IsEmpty()) break;
            if (text == kBaseItself)
                path = m_strSourcePath;
            else
                GetFullPath(text, path, m_strSourcePath);
        } else {
            ar >> path;
            if (path.IsEmpty()) break;
        }
        // A refused path is reported and passed over, not a reason to stop: the remaining strings
        // must still be read, or the fields after the list would be read from the wrong place.
        if (!IsAtOrBelow(path, m_strSourcePath)) {
            WriteOutput(u"Item \"" + path + u"\" is outside the source folder of package \"" + owner +
                            u"\" Item has been removed from the file list.",
                        -2, nullptr, 1, 1);
            continue;
        }
        if (!PathExists(path)) {
            WriteOutput(u"Item \"" + path + u"\" not found for package \"" + owner +
                            u"\" Item has been removed from the file list.",
                        -2, nullptr, 1, 1);
            continue;
        }
        set.ResetEntry(path);
    }
}

void CXPackage::UpgradeOldType()
{
    if (m_strPackageType.IsEmpty()) return;
    static const struct {
        const char16_t* type;
        const char16_t* fileTypes;
    } kKnown[] = {
        {u"Java", u".java.class"}, {u"HTML", u".html.html"}, {u"HTM", u".htm.htm"}, {u"VRML", u".wrl.wrl"}};
    for (const auto& known : kKnown) {
        if (SameText(m_strPackageType, known.type)) {
            m_strFileTypes = known.fileTypes;
            DeriveSourceFileTypeKey();
            return;
        }
    }
    // Any other type names its own extension: ".Gif" and "gif" both become ".gif", which by the
    // rule for a lone extension serves as source and built type alike.
    m_strFileTypes = m_strPackageType[0] == u'.' ? m_strPackageType : u"." + m_strPackageType;
    m_strFileTypes.MakeLower();
    DeriveSourceFileTypeKey();
}

void CXPackage::ReadRecord(CArchive& ar)
{
    DWORD version = 0;
    ar >> version;
    // The version is tested before anything else is read, since the layout of a newer record is
    // unknown. The user has been told by the time the exception ends the load.
    if (version > kRecordVersion) {
        AfxMessageBox(kNewerRecord, MB_OK);
        AfxThrowUserException();
    }
    DWORD flag = 0;
    if (version >= 4) {
        ar >> flag;
        m_bAutoInclude = flag ? TRUE : FALSE;
    }
    if (version >= 10) {
        ar >> flag;
        m_bIncludeSubdirectories = flag ? TRUE : FALSE;
    } else {
        // Older records have no flag for subfolders, so it follows automatic inclusion.
        m_bIncludeSubdirectories = m_bAutoInclude;
    }
    if (version >= 5)
        ar >> m_strPackageType;
    else
        m_strPackageType = u"Java";
    // A version 0 record holds nothing after its version number.
    if (version > 0) {
        ar >> m_strName;
        if (version >= 11) ar >> m_strDisplayName;
        if (version >= 3) {
            ReadRelativePath(m_strBaseFolder, m_strSourcePath, ar);
            ReadRelativePath(m_strBaseFolder, m_strDestinationPath, ar);
        } else {
            ar >> m_strSourcePath >> m_strDestinationPath;
        }
        ar >> m_strFileTypes;
        // Has to run before the next step, which replaces a type such as ".gif" by "Custom" and so
        // loses the text the file types are made from.
        if (version < 9) UpgradeOldType();
        if (!m_strPackageType.IsEmpty() && m_strPackageType[0] == u'.') m_strPackageType = u"Custom";
        ar >> flag;
        m_bIncludeInBuild = flag ? TRUE : FALSE;
        if (version >= 2) ReadPathList(ar, m_excludedFiles, version, m_strName);
        if (version >= 6) ReadPathList(ar, m_includedFiles, version, m_strDisplayName);
        if (version >= 7) {
            ObjectsReadMap objectsRead;
            for (;;) {
                CString key;
                ar >> key;
                if (key.IsEmpty()) break;
                auto* value = new VARIANT;
                VariantInit(value);
                // The map does not own the value yet, so a failed read has to free it here before
                // the exception goes on.
                try {
                    ReadVariant(ar, *value, objectsRead);
                } catch (...) {
                    FreeOwnedVariant(value);
                    throw;
                }
                VARIANT*& slot = m_properties[std::u16string(key.GetString())];
                // If a key occurs twice in a record, the later value wins and the earlier one is
                // freed.
                FreeOwnedVariant(slot);
                slot = value;
            }
        }
        if (version >= 8) ar >> m_reserved;
        if (version >= 12) {
            CString extra;
            ar >> extra;
            SetExtraViewFileTypes(extra);
        }
        ComputeSourceClassRoot();
        if (!SameText(m_strDestinationPath, m_strSourcePath) && !SameText(m_strDestinationPath, m_strSourceClassRoot)) {
            m_bDestinationNotSource = TRUE;
        } else {
            m_bDestinationNotSource = FALSE;
            if (SameText(m_strPackageType, u"Java") || m_strFileTypes.Find(u".class") >= 0)
                m_strDestinationPath = m_strSourceClassRoot;
        }
    }
    // These two steps stand outside the version test, so the key is derived for a version 0 record
    // as well.
    m_strFileTypes.MakeLower();
    DeriveSourceFileTypeKey();
}

// --- Finding a package ------------------------------------------------------------------------

CXPackage* FindPackageForPath(LPCTSTR pathText, bool bySubfolder)
{
    // Answers with the first match in the project's order and adds no reference to it. With
    // bySubfolder, a package that takes subfolders matches any path at or below its source folder,
    // whatever the file's type and even if it is excluded, so it can win over a later package that
    // really builds the file.
    CWorkspaceDoc* project = g_currentProject;
    if (!project) return nullptr;
    const CString path = pathText ? pathText : u"";
    for (int i = 0; i < project->GetPackageCount(); ++i) {
        auto* package = dynamic_cast<CXPackage*>(project->GetPackage(i));
        if (!package) continue;
        if (package->IsBuildSourceFile(path)) return package;
        if (bySubfolder && package->GetIncludeSubdirectories() && IsAtOrBelow(path, package->GetSourcePath()))
            return package;
    }
    return nullptr;
}
