/*
 * Implements a build: which source files belong to it, where their output goes, and how both are
 * stored in the solution file. Settings are looked up by keypath in the build, then the open
 * solution, then the default map; RefreshSettings caches the paths and file masks, so a changed
 * property reaches them only at the next refresh. The autoInclude setting splits most file
 * questions in two: either the source folder is walked and filtered, or a hand-kept set of paths
 * decides. Linked builds are found by name in the open solution and carry a reference that must be
 * released. Reading and writing the record follow one fixed order.
 */
#include "projects/CXBuild.h"

#include "projects/CBuildUnitTypeList.h"
#include "projects/CSolutionDoc.h"
#include "projects/DefaultSolutionMap.h"
#include "projects/SolutionValues.h"

#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileIdentity.h"
#include "app/documents/OpenDocRegistry.h"
#include "mainframe/MainFrameMessages.h"
#include "app/shared/CXList.h"
#include "app/shared/CXMap.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/VariantArchive.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "editor/search/FindInFiles.h"
#include "scripting/CBuildUnitType.h"
#include "scriptobjects/data/CXFile.h"
#include "scriptobjects/data/CXProperty.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scriptobjects/data/CXPropertyTreeItem.h"
#include "scriptobjects/data/JavaClassLookup.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <set>

// Versionable: a record of a newer schema reaches the reader, which says why it stops.
IMPLEMENT_SERIAL(CXBuild, IPackage, VERSIONABLE_SCHEMA | CXBuild::kSchema)

BEGIN_DISPATCH_MAP(CXBuild, IPackage)
    DISP_PROPERTY_EX(CXBuild, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "name", GetNameMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "title", GetNameMember, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "displayName", GetNameMember, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "rootKeypath", GetRootKeypathMember, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "packageType", GetPackageType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "sourcePath", GetSourcePathMember, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "destinationPath", GetDestinationPathMember, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "extraViewFileTypes", GetExtraViewFileTypes, SetIgnored, VT_BSTR)
    DISP_PROPERTY_EX(CXBuild, "includeInBuild", GetIncludeInBuildMember, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXBuild, "autoInclude", GetAutoIncludeMember, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXBuild, "includeSubdirectories", GetIncludeSubdirectoriesMember, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXBuild, "destinationNotSource", GetDestinationNotSource, SetNotSupported, VT_BOOL)
    DISP_PROPERTY_EX(CXBuild, "options", GetOptions, SetOptions, VT_I4)
    DISP_FUNCTION(CXBuild, "getSourceFileList", GetSourceFileList, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getBuildFileList", GetSourceFileList, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getDestinationFileList", GetDestinationFileList, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getDestinationFile", GetDestinationFileMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getDestinationPath", GetDestinationPathFor, VT_BSTR, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getFileList", GetFileListMember, VT_VARIANT, VTS_BOOL)
    DISP_FUNCTION(CXBuild, "excludeFile", ExcludeFileMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "includeFile", IncludeFileMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getProperty", GetProperty, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "setProperty", SetProperty, VT_BOOL, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "removeProperty", RemoveProperty, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXBuild, "forceUpdate", ForceUpdate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXBuild, "matchesType", MatchesType, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CXBuild, "isBuildable", IsBuildable, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXBuild, "isEqualTo", IsEqualToMember, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getConfiguration", GetConfiguration, VT_VARIANT, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "setConfiguration", SetConfiguration, VT_EMPTY, VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getLinkedBuilds", GetLinkedBuilds, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getScriptsFolder", GetScriptsFolder, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getUserData", GetUserData, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "sourceHasPackageStatement", SourceHasPackageStatement, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXBuild, "getJavaSourceClassPath", GetJavaSourceClassPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getJavaClassPath", GetJavaClassPath, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getSourceFileType", GetSourceFileType, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXBuild, "getDestinationFileType", GetDestinationFileType, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

namespace {

using solution_values::PropertyIn;
VARIANT EmptyVariant() { return solution_values::Empty(); }
VARIANT DispatchVariant(CCmdTarget* object) { return solution_values::Dispatch(object); }
CString VariantText(const VARIANT& value) { return solution_values::Text(value); }


constexpr const char16_t* kNewerRecord =
    u"This build was created by a newer version of this program. It cannot be opened by this version.";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool SameText(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

// Whether `path` begins with `folder` up to a separator (or is the folder):
// "/p/src2/a.java" is not below "/p/src".
bool StartsWithFolder(const CString& path, const CString& folder)
{
    // An empty folder holds every path, so a build without a source directory lets all paths
    // through this test.
    int n = folder.GetLength();
    if (n == 0) return true;
    // With folder "/p/src/" n drops from 7 to 6, so "/p/src" itself still counts as inside.
    // "/p/src2/a.java" agrees in the first 6 characters but has "2" at index 6 where a separator
    // must stand, and fails.
    if (IsSeparator(folder[n - 1])) --n;
    if (path.GetLength() < n || path.Left(n).CompareNoCase(folder.Left(n)) != 0) return false;
    return path.GetLength() == n || IsSeparator(path[n]);
}

// Only the attributes are asked for, so a folder passes as well as a file.
bool PathExists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

CString FileNameOf(const CString& path) { return path.Mid(LastSeparator(path) + 1); }

// Empty for a bare name, and also for an entry directly below the root: "/a" has its separator at
// 0.
CString ParentOf(const CString& path)
{
    const int separator = LastSeparator(path);
    return separator < 0 ? CString() : path.Left(separator);
}

// The new File object starts with one reference and GetIDispatch(FALSE) adds none; false hands
// that reference to the list.
void AddFile(CXList& list, LPCTSTR path) { list.AddObject((new CXFile(path))->GetIDispatch(FALSE), false); }

CString FilePathFromVariant(const VARIANT& value)
{
    // A File object with a path comes first. Other values, and a File object whose path is empty,
    // go through the text conversion, where a missing argument becomes an empty text that callers
    // treat as no file.
    if (const CXFile* file = CXFile::FromVariant(value)) {
        if (!file->m_strPath.IsEmpty()) return file->m_strPath;
    }
    std::u16string text;
    StringFromOptionalVariant(value, u"", text);
    return CString(text.c_str());
}

// The property map holds VARIANTs made with new, so two steps are needed: VariantClear lets go of
// the text or object inside, delete frees the structure. Null is accepted because a fresh map slot
// starts as null.
void FreeOwnedVariant(VARIANT* value)
{
    if (!value) return;
    VariantClear(value);
    delete value;
}

// The extension of the path's file name with its dot, or empty.
CString ExtensionOf(const CString& path)
{
    // Looking at the name alone keeps a dot in a folder from counting: "/a.b/c" has no extension.
    const CString name = FileNameOf(path);
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? CString() : name.Mid(dot);
}

} // namespace

// Splits at commas and semicolons, trims each piece and drops empty ones: "*.c, *.h;" yields "*.c"
// and "*.h". The loop also runs with start equal to the length, which handles a text ending in a
// separator without a special case.
std::vector<CString> ParseFileTypeList(const CString& text)
{
    CString all = text;
    all.Replace(u',', u';');
    std::vector<CString> out;
    int start = 0;
    while (start <= all.GetLength()) {
        int end = all.Find(u';', start);
        if (end < 0) end = all.GetLength();
        CString mask = all.Mid(start, end - start);
        mask.Trim();
        if (!mask.IsEmpty()) out.push_back(mask);
        start = end + 1;
    }
    return out;
}

// Only the file name is compared, so masks cannot refer to folders. An empty mask list matches
// nothing, which means a build without source file types has no typed files.
bool MatchesAnyFileType(const CString& path, const std::vector<CString>& masks)
{
    const CString name = FileNameOf(path);
    for (const CString& mask : masks)
        if (MatchesFileMask(name, mask)) return true;
    return false;
}

// What a walk collects: path texts or File objects.
struct CXBuild::WalkSink {
    // Callers set one of the two targets; if both were set, files would win.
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

// The builds one linked list has visited: a link back into the walk is
// skipped (and said once), so that cycles end.
struct CXBuild::LinkWalk {
    // Bare pointers without references, used only to compare identity; they are not to be called
    // through.
    std::set<CXBuild*> visited;
    bool warned = false;
};

// --- Life ----------------------------------------------------------------------------------------

CXBuild::CXBuild() { EnableAutomation(); }

// A null type falls back to the default type. From the source come the properties, the stored type
// name and the container folder, but not the included and excluded file sets.
CXBuild::CXBuild(CBuildUnitType* type, CXBuild* source) : m_type(type ? type : GetDefaultBuildType())
{
    EnableAutomation();
    if (source) {
        for (const auto& [key, value] : source->m_properties) {
            if (!value) continue;
            auto* copy = new VARIANT;
            VariantInit(copy);
            // For an object value VariantCopy adds a reference instead of cloning, so both builds
            // then hold the same property object, while plain values become independent.
            VariantCopy(copy, value);
            m_properties[key] = copy;
        }
        m_storedTypeName = source->m_storedTypeName;
        m_containerFolder = source->m_containerFolder;
    }
    // Must come last, since the cached paths and masks are read through the type and the
    // properties filled in above.
    RefreshSettings();
}

CXBuild::~CXBuild() { ClearProperties(); }

// The base call deletes the object, so everything that touches members has to happen before it.
// The destructor clears once more, by then on an empty map. The type is not owned and is merely
// forgotten.
void CXBuild::OnFinalRelease()
{
    ClearProperties();
    m_type = nullptr;
    CCmdTarget::OnFinalRelease();
}

void CXBuild::ClearProperties()
{
    for (auto& [key, value] : m_properties) FreeOwnedVariant(value);
    m_properties.clear();
}

// References taken through the package interface and through the script interface share one count,
// so either kind keeps the build alive.
ULONG CXBuild::AddRef() { return ExternalAddRef(); }
ULONG CXBuild::Release() { return ExternalRelease(); }

// Does nothing without an open solution or with a read-only one, so callers need not test for
// either.
void CXBuild::MarkSolutionModified()
{
    if (CSolutionDoc* solution = g_currentSolution; solution && !solution->IsReadOnly()) solution->SetModifiedFlag();
}

// --- Properties ----------------------------------------------------------------------------------

CString CXBuild::GetRootKeypath() const
{
    if (!m_storedTypeName.IsEmpty()) return m_storedTypeName;
    return m_type ? m_type->m_packageType : CString();
}

// The nearest level wins: the build's own property, then the solution's, then the default map's. A
// plain value stored under the key in the build is not a property object and does not stop the
// search; SettingValue deals with those before it comes here. The caller gets no reference for a
// property found in the build or the solution.
CXProperty* CXBuild::FindProperty(const CString& keypath)
{
    const auto it = m_properties.find(std::u16string(keypath.GetString()));
    if (it != m_properties.end())
        if (CXProperty* own = PropertyIn(it->second)) return own;
    if (CSolutionDoc* solution = g_currentSolution)
        if (CXProperty* found = solution->FindProperty(keypath)) return found;
    CXMapFile* map = GetDefaultSolutionMap();
    CXProperty* found = CXProperty::StoredIn(map, keypath);
    if (map) map->Release();
    return found;
}

// The property's owner decides the level it is stored at. A solution-owned property with no
// solution open falls through to the default map, like one of any other owner. Nothing is
// refreshed or marked modified here; that is left to the caller.
void CXBuild::StoreProperty(const CString& keypath, CXProperty* property)
{
    if (!property) return;
    const long owner = property->GetOwnerMember();
    if (owner == CXProperty::kBuild) {
        VARIANT value = DispatchVariant(property);
        // SetOwnValue makes its own copy and with it its own reference, so the caller's hold on
        // the property is unchanged.
        SetOwnValue(keypath, value);
        return;
    }
    if (owner == CXProperty::kSolution && g_currentSolution) {
        g_currentSolution->StoreProperty(property, keypath);
        return;
    }
    if (CXMapFile* map = GetDefaultSolutionMap()) {
        map->SetObject(keypath, property->GetIDispatch(FALSE));
        map->Release();
    }
}

void CXBuild::SetOwnValue(const CString& key, const VARIANT& value)
{
    auto* copy = new VARIANT;
    VariantInit(copy);
    // An omitted script argument arrives as VT_ERROR and is stored as an empty value. The copy is
    // made before the old value is freed, so passing in the value that currently sits in the slot
    // also works.
    if (value.vt != VT_ERROR) VariantCopy(copy, &value);
    VARIANT*& slot = m_properties[std::u16string(key.GetString())];
    FreeOwnedVariant(slot);
    slot = copy;
}

// Looks up a setting below the build's root keypath: for a root "java" and the subkey
// "build\autoInclude" the key is "java\build\autoInclude". On true the caller owns the value and
// must clear it; on false it is empty and needs nothing.
bool CXBuild::SettingValue(const CString& subkey, VARIANT& value)
{
    VariantInit(&value);
    const CString keypath = GetRootKeypath() + u"\\" + subkey;
    // A plain value a script set on the build itself counts as the build's
    // own setting, as it always has.
    const auto own = m_properties.find(std::u16string(keypath.GetString()));
    if (own != m_properties.end() && own->second && !PropertyIn(own->second)) {
        VariantCopy(&value, own->second);
        return true;
    }
    CXProperty* property = FindProperty(keypath);
    if (!property) return false;
    value = property->GetValue();
    return true;
}

CString CXBuild::GetPropertyText(const CString& subkey)
{
    VARIANT value;
    if (!SettingValue(subkey, value)) return CString();
    const CString text = VariantText(value);
    VariantClear(&value);
    return text;
}

// Same lookup as GetPropertyText, but folder names in the text are expanded, which every path
// needs before it is compared with another.
CString CXBuild::GetPropertyPath(const CString& subkey)
{
    VARIANT value;
    if (!SettingValue(subkey, value)) return CString();
    const CString text = VariantText(value);
    VariantClear(&value);
    return ExpandNamedPath(text, 0);
}

// An absent setting is false, yet one that is present counts as true unless it converts to false.
// Empty, null and the empty text are therefore true, and so is text that cannot be converted, such
// as "maybe", because flag keeps its starting value.
bool CXBuild::GetPropertyBool(const CString& subkey)
{
    VARIANT value;
    if (!SettingValue(subkey, value)) return false;
    bool flag = true;
    if (value.vt != VT_EMPTY && value.vt != VT_ERROR && value.vt != VT_NULL) {
        VARIANT converted = EmptyVariant();
        if (value.vt == VT_BSTR && (!value.bstrVal || !*value.bstrVal))
            flag = true;
        else if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BOOL)))
            flag = converted.boolVal != VARIANT_FALSE;
        VariantClear(&converted);
    }
    VariantClear(&value);
    return flag;
}

// Redirects a keypath written for another type to this build's own root. In a build with the root
// "java", "other\build\links" is cut at its first backslash and becomes "java\build\links". Paths
// without a "\build\" part are looked up unchanged.
CXProperty* CXBuild::FindPropertyByPath(const CString& path)
{
    const int at = path.Find(u"\\build\\");
    if (at < 0) return FindProperty(path);
    const int first = path.Find(u'\\');
    return FindProperty(GetRootKeypath() + path.Mid(first));
}

// A key with a leading backslash is relative to the build's root keypath. The mode text is
// appended without a separator, and that more specific key is tried first, so a value for the
// current mode hides the general one.
CXProperty* CXBuild::FindConfigurationProperty(const CString& keyText)
{
    const CString key = !keyText.IsEmpty() && keyText[0] == u'\\' ? GetRootKeypath() + keyText : keyText;
    CString target, mode;
    GetTargetConfiguration(target, mode);
    if (CXProperty* found = FindProperty(key + mode)) return found;
    return FindProperty(key);
}

// Rebuilds every cached setting from the property levels. Call it after any change to a property,
// the type or the stored type name; otherwise the file tests and destinations below go on using
// the old masks and paths.
void CXBuild::RefreshSettings()
{
    m_sourceFileTypesText = GetPropertyText(u"tool\\sourceFileTypes");
    m_sourceFileTypes = ParseFileTypeList(m_sourceFileTypesText);
    m_destinationFileTypesText = GetPropertyText(u"tool\\destinationFileTypes");
    m_destinationFileTypes = ParseFileTypeList(m_destinationFileTypesText);
    m_extraFileTypesText = GetPropertyText(u"tool\\extraFileTypes");
    m_extraFileTypes = ParseFileTypeList(m_extraFileTypesText);
    // The first destination mask supplies the extension, taken from its first dot with the
    // wildcards removed: "*.js?" gives ".js" and "*.min.js" gives ".min.js". Without a mask, or
    // without a dot in it, the extension is empty.
    m_destinationExtension.Empty();
    if (!m_destinationFileTypes.empty()) {
        const CString& first = m_destinationFileTypes.front();
        const int dot = first.Find(u'.');
        if (dot >= 0) {
            m_destinationExtension = first.Mid(dot);
            m_destinationExtension.Remove(u'*');
            m_destinationExtension.Remove(u'?');
        }
    }
    m_sourcePath = GetPropertyPath(u"build\\sourceDirectory");
    m_destinationPath = GetPropertyPath(u"build\\destinationDirectory");
}

// --- The file-set interface ------------------------------------------------------------------------

BOOL CXBuild::HasSourceControl() { return !GetPropertyText(u"build\\sourceControl").IsEmpty(); }
// These getters read the property on each call instead of a cached copy, so they follow a change
// at once.
BOOL CXBuild::HasIncludeFolders() { return !GetPropertyText(u"build\\includeFolders").IsEmpty(); }
BOOL CXBuild::IsAutoInclude() { return GetPropertyBool(u"build\\autoInclude"); }
CString CXBuild::GetSubdirectoryPath() { return GetPropertyText(u"build\\subdirectoryPath"); }
CString CXBuild::GetBuildName() { return GetPropertyText(u"build\\buildName"); }
CString CXBuild::GetName() { return GetBuildName(); }
CString CXBuild::GetBuildTypeName() { return GetRootKeypath(); }
CString CXBuild::GetSourceFileTypes() { return GetPropertyText(u"tool\\sourceFileTypes"); }
BOOL CXBuild::IsIncludedInBuild() { return GetPropertyBool(u"build\\includeInBuild"); }

// The sourceControl setting names a folder below "Source Control" in the tools folder, and the
// inDatabase.script there answers for the path. If the script does not run the answer is TRUE; if
// it runs but its result cannot be read as a flag, it is FALSE.
BOOL CXBuild::IsInSourceControl(LPCTSTR path)
{
    CString script = g_toolsPath;
    AppendPathComponent(script, u"Source Control");
    AppendPathComponent(script, GetPropertyText(u"build\\sourceControl"));
    AppendPathComponent(script, u"inDatabase.script");
    VARIANT argument = EmptyVariant();
    SetVariantString(argument, path ? path : u"");
    VARIANT result = EmptyVariant();
    const bool ran = RunEventScript(script, &result, &argument);
    // Cleared ahead of the early return so that the text is freed on both ways out.
    VariantClear(&argument);
    if (!ran) return TRUE;
    const bool flag = VariantToBool(result, false);
    VariantClear(&result);
    return flag ? TRUE : FALSE;
}

bool CXBuild::IsBelowSourceFolder(LPCTSTR path)
{
    return StartsWithFolder(ExpandNamedPath(path ? path : u"", 0), m_sourcePath);
}

// Decides for a folder, in this order: a hand-kept file list excludes no folder, an entry in the
// excluded set always does, and the source folder itself or anything outside it is not excluded
// here. Only then do the include and exclude patterns apply.
BOOL CXBuild::IsFolderExcluded(LPCTSTR folderText)
{
    if (!IsAutoInclude()) return FALSE;
    const CString folder = ExpandNamedPath(folderText ? folderText : u"", 0);
    void* unused = nullptr;
    if (m_excludedFiles.Lookup(folder, unused)) return TRUE;
    // The length test is what lets the source folder itself through, since StartsWithFolder also
    // accepts equality.
    if (folder.GetLength() <= m_sourcePath.GetLength() || !StartsWithFolder(folder, m_sourcePath)) return FALSE;
    CString rest = folder.Mid(m_sourcePath.GetLength());
    // Whether a separator is left over depends on how the source path ends. With "/p/src" the
    // folder "/p/src/a/b" leaves "/a/b", with "/p/src/" it leaves "a/b"; the patterns see "a/b" in
    // both cases.
    if (!rest.IsEmpty() && IsSeparator(rest[0])) rest = rest.Mid(1);
    if (rest.IsEmpty()) return FALSE;
    // The patterns see the relative path with the program's separator.
    rest.Replace(u'\\', u'/');
    const CString include = GetPropertyText(u"build\\includeFolders");
    // No include pattern means no subfolders at all, which is why HasIncludeFolders can answer for
    // includeSubdirectories. The exclude pattern only takes away from what was included.
    if (include.IsEmpty() || !WildcardMatch(rest, include)) return TRUE;
    const CString exclude = GetPropertyText(u"build\\excludeFolders");
    return !exclude.IsEmpty() && WildcardMatch(rest, exclude) ? TRUE : FALSE;
}

// The file itself need not exist: the test works on its parent folder and its name. It is false
// for hand-kept lists, which do not depend on the folder.
bool CXBuild::IsUnderSourceFolder(LPCTSTR pathText)
{
    if (!IsAutoInclude()) return false;
    const CString path = ExpandNamedPath(pathText ? pathText : u"", 0);
    const CString parent = ParentOf(path);
    if (!StartsWithFolder(parent, m_sourcePath)) return false;
    if (IsFolderExcluded(parent)) return false;
    return MatchesAnyFileType(path, m_sourceFileTypes);
}

// In both modes the file needs a source file type. A hand-kept list requires the path to be in the
// included set; with autoInclude an entry in the excluded set outweighs the folder rules. The sets
// are keyed by expanded paths, so the lookup must use the expanded form too.
bool CXBuild::IsInBuild(LPCTSTR pathText)
{
    const CString path = ExpandNamedPath(pathText ? pathText : u"", 0);
    void* unused = nullptr;
    if (!IsAutoInclude()) return m_includedFiles.Lookup(path, unused) && MatchesAnyFileType(path, m_sourceFileTypes);
    if (m_excludedFiles.Lookup(path, unused)) return false;
    return IsUnderSourceFolder(path) && MatchesAnyFileType(path, m_sourceFileTypes);
}

BOOL CXBuild::IsBuildFile(LPCTSTR pathText)
{
    const CString path = ExpandNamedPath(pathText ? pathText : u"", 0);
    void* unused = nullptr;
    // -1 is undecided, 0 is no and 1 is yes. An excluded file is settled at 0, while one that
    // neither the list nor the folder claims stays at -1 and gets a second chance through the
    // extra file types.
    int decided = -1;
    if (!IsAutoInclude()) {
        if (m_includedFiles.Lookup(path, unused)) decided = 1;
    } else if (m_excludedFiles.Lookup(path, unused)) {
        decided = 0;
    } else if (IsUnderSourceFolder(path)) {
        decided = 1;
    }
    if (decided < 0) {
        CString extension = ExtensionOf(path);
        // ".." stands for a file without an extension, so that the extra types can name such
        // files; it is turned back into an empty text for the template lookup.
        if (extension.IsEmpty()) extension = u"..";
        const CString extra = GetPropertyText(u"build\\extraFileTypes");
        // A ".*" among the extra types accepts any extension that has a document template. The
        // answer is kept per lower-case extension for the life of the build, so a template
        // registered later does not change one already looked up.
        if (extra.Find(u".*") >= 0) {
            CString key = extension;
            key.MakeLower();
            auto cached = m_knownExtensions.find(std::u16string(key.GetString()));
            if (cached == m_knownExtensions.end()) {
                auto* manager =
                    dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
                const bool known =
                    manager && manager->FindTemplateForExtension(extension == u".." ? u"" : extension.GetString());
                cached = m_knownExtensions.emplace(std::u16string(key.GetString()), known).first;
            }
            decided = cached->second ? 1 : 0;
        } else {
            decided = 0;
            // The masks are compared with the extension and its dot, ".txt" for "a.txt", and not
            // with the whole file name.
            for (const CString& mask : ParseFileTypeList(extra))
                if (MatchesFileMask(extension, mask)) decided = 1;
        }
    }
    if (decided != 1) return FALSE;
    // Even a file that was chosen must be on disk and not hidden, so a stale entry in the included
    // set answers FALSE.
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_HIDDEN);
}

BOOL CXBuild::ExcludeFile(LPCTSTR pathText)
{
    MarkSolutionModified();
    // Refreshing first makes the source folder test below use the current setting. A path outside
    // the source folder changes no set but still answers TRUE.
    RefreshSettings();
    const CString path = ExpandNamedPath(pathText ? pathText : u"", 0);
    if (!IsBelowSourceFolder(path)) return TRUE;
    if (!IsAutoInclude()) m_includedFiles.RemoveKey(path);
    // The exclusion is recorded in both modes, so it still holds if the build is switched to
    // autoInclude later.
    m_excludedFiles.ResetEntry(path);
    return TRUE;
}

BOOL CXBuild::IncludeFile(LPCTSTR pathText)
{
    const CString path = ExpandNamedPath(pathText ? pathText : u"", 0);
    // Unlike ExcludeFile, this answers FALSE for a path outside the source folder and leaves the
    // solution unmarked. The test uses the source path as of the last refresh.
    if (!IsBelowSourceFolder(path)) return FALSE;
    if (!IsAutoInclude()) m_includedFiles.ResetEntry(path);
    m_excludedFiles.RemoveKey(path);
    MarkSolutionModified();
    RefreshSettings();
    return TRUE;
}

// Compares by value and ignores case, and works with any package, not just a build. The script
// member isEqualTo is stricter: it wants the same type object and an exact name.
BOOL CXBuild::IsEqualTo(IPackage* other)
{
    if (!other) return FALSE;
    if (other == this) return TRUE;
    return SameText(GetBuildName(), other->GetBuildName()) && SameText(GetBuildTypeName(), other->GetBuildTypeName()) &&
                   SameText(GetSourcePath(), other->GetSourcePath()) &&
                   SameText(GetDestinationPath(), other->GetDestinationPath())
               ? TRUE
               : FALSE;
}

// Splits at semicolons only and does not trim, so "a; b" yields "a" and " b" with its blank. Empty
// pieces are dropped, which is why HasTarget finds nothing for a null or empty name.
void CXBuild::GetTargets(CStringList& list)
{
    const CString targets = GetPropertyText(u"build\\targets");
    int start = 0;
    while (start <= targets.GetLength()) {
        int end = targets.Find(u';', start);
        if (end < 0) end = targets.GetLength();
        const CString target = targets.Mid(start, end - start);
        if (!target.IsEmpty()) list.AddTail(target);
        start = end + 1;
    }
}

BOOL CXBuild::HasTarget(LPCTSTR target)
{
    CStringList targets;
    GetTargets(targets);
    for (POSITION position = targets.GetHeadPosition(); position;)
        if (SameText(targets.GetNext(position), target ? target : u"")) return TRUE;
    return FALSE;
}

void CXBuild::SetContainerPath(LPCTSTR path)
{
    CString folder;
    GetFolderPart(path ? path : u"", folder);
    CString mapped;
    // If the folder cannot be mapped to a drive-based path, it is kept as given.
    m_containerFolder = MapToDriveBasedPath(folder, mapped) ? mapped : folder;
}

// --- Destinations ------------------------------------------------------------------------------------

CString CXBuild::GetDestinationFile(LPCTSTR sourceText)
{
    const CString source = ExpandNamedPath(sourceText ? sourceText : u"", 0);
    // With autoInclude a source outside the build has no destination, and the empty text says so;
    // the list makers skip it. For a hand-kept list no such test is made.
    if (IsAutoInclude() && !IsUnderSourceFolder(source)) return CString();
    const CString typeName = GetRootKeypath();
    const CString name = FileNameOf(source);
    const int dot = name.ReverseFind(u'.');
    const CString title = dot < 0 ? name : name.Left(dot);
    const CString extension = dot < 0 ? CString() : name.Mid(dot);
    CString result = m_destinationPath;
    auto relativeTo = [&](const CString& base) {
        CString relative;
        // A source that has no path relative to the base falls back to its bare name and so lands
        // directly in the destination folder.
        if (base.IsEmpty() || !GetRelativePath(base, source, relative)) relative = name;
        while (!relative.IsEmpty() && IsSeparator(relative[0])) relative.Delete(0);
        return relative;
    };
    // Only the file name's extension changes: folders whose names hold the
    // same text stay as they are.
    auto withExtension = [](const CString& relative, const CString& newExtension) {
        // The dot counts only behind the last separator: "a.b/c.txt" has the stem "a.b/c", while
        // "a.b/c" is kept whole because its dot belongs to the folder.
        const int separator = LastSeparator(relative);
        const int dotAt = relative.ReverseFind(u'.');
        const CString stem = dotAt > separator ? relative.Left(dotAt) : relative;
        return stem + newExtension;
    };
    if (typeName.Find(u"java") >= 0) {
        std::u16string package;
        // The package statement outranks the folder the file lies in: "T.java" with package "a.b"
        // goes to a/b/T.class below the destination, wherever the source is.
        if (ReadJavaPackageName(source.GetString(), package) && !package.empty()) {
            CString folders(package.c_str());
            folders.Replace(u'.', u'/');
            AppendPathComponent(result, folders);
            AppendPathComponent(result, title + u".class");
            return result;
        }
        // Without a package the path relative to the class path root is kept, or relative to the
        // source folder when no root is set.
        CString base = GetPropertyPath(u"build\\sourceClasspath");
        if (base.IsEmpty()) base = m_sourcePath;
        AppendPathComponent(result, withExtension(relativeTo(base), u".class"));
        return result;
    }
    const CString relative = relativeTo(m_sourcePath);
    if (typeName.Find(u"dash") >= 0) {
        CString newExtension = extension;
        // The extension is kept except for a "-document" part: ".x-document" becomes ".x".
        newExtension.Replace(u"-document", u"");
        AppendPathComponent(result, withExtension(relative, newExtension));
        return result;
    }
    // For the remaining types the extension comes from the first destination mask: "lib/a.ts" with
    // the mask "*.js" becomes "lib/a.js". If that extension is empty, the result has none.
    AppendPathComponent(result, withExtension(relative, m_destinationExtension));
    return result;
}

BOOL CXBuild::SaveOpenFiles()
{
    CStringList paths;
    GetFileList(paths);
    for (POSITION position = paths.GetHeadPosition(); position;) {
        // Open documents are found by file identity instead of path text, so different spellings
        // of a path lead to the same document. Files without an identity are skipped, and the
        // outcome of a save does not affect the result.
        CString identity;
        if (!GetFileIdentity(paths.GetNext(position), identity) || identity.IsEmpty()) continue;
        if (CDocument* document = FindDocumentOfIdentity(identity))
            SendToMainFrame(UM_SAVE_DOCUMENT, reinterpret_cast<WPARAM>(document), 0);
    }
    return TRUE;
}

// --- Walks and lists -----------------------------------------------------------------------------------

void CXBuild::WalkFolder(const CString& start, Walk kind, WalkSink& sink)
{
    // A missing source folder, or a path that is not a folder, is reported in the output and
    // leaves the sink as it was; callers then return an empty list instead of failing.
    const DWORD startAttributes = start.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(start);
    if (startAttributes == INVALID_FILE_ATTRIBUTES || !(startAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WriteOutput(u"Warning: Source path \"" + start + u"\" not found for build \"" + GetName() +
                        u"\". No files will be included.\r\n",
                    -1, nullptr, 1, 1);
        return;
    }
    // An explicit stack replaces recursion, so the depth of the tree costs no call stack. The last
    // element is taken next, which is why subfolders are pushed in reverse order below.
    std::vector<CString> pending{start};
    while (!pending.empty()) {
        const CString folder = pending.back();
        pending.pop_back();
        std::vector<CString> subfolders;
        WIN32_FIND_DATA data{};
        CString pattern = folder;
        AppendPathComponent(pattern, u"*");
        HANDLE find = ::FindFirstFile(pattern, &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            const CString name = data.cFileName;
            // Following these two entries would lead the walk back to the same folder or its
            // parent, and it would not end.
            if (name == u"." || name == u"..") continue;
            CString path = folder;
            AppendPathComponent(path, name);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && g_bIgnoreHiddenFolders) continue;
                // The walk for left-out files must enter excluded folders, because the files in
                // them are part of its answer. The other walks skip the whole subtree here.
                if (kind != Walk::LeftOut && IsFolderExcluded(path)) continue;
                subfolders.push_back(path);
                continue;
            }
            // The name test comes first because it needs no settings lookup; IsInBuild reads
            // properties and expands the path again for each file.
            const bool typed = MatchesAnyFileType(name, m_sourceFileTypes);
            switch (kind) {
            case Walk::OutOfDate:
                // The find data of the source goes along for the comparison with its destination,
                // which saves another look at the disk.
                if (typed && IsInBuild(path) && IsFileOlderThan(GetDestinationFile(path), data)) sink.Add(path);
                break;
            case Walk::SourcePaths:
            // Both kinds select the same files; they differ only in the sink their callers pass,
            // path texts or File objects.
            case Walk::BuildFiles:
                if (typed && IsInBuild(path)) sink.Add(path);
                break;
            case Walk::LeftOut:
                if (typed && !IsInBuild(path)) sink.Add(path);
                break;
            case Walk::Destinations:
                if (typed && IsInBuild(path)) {
                    const CString destination = GetDestinationFile(path);
                    if (!destination.IsEmpty()) sink.Add(destination);
                }
                break;
            }
        } while (::FindNextFile(find, &data));
        ::FindClose(find);
        // Depth first, each folder's subfolders in the order found.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
}

void CXBuild::GetFileList(CStringList& list)
{
    if (IsAutoInclude()) {
        WalkSink sink{&list, nullptr};
        WalkFolder(m_sourcePath, Walk::SourcePaths, sink);
        return;
    }
    // The included set is taken as it stands: paths that no longer exist are left out, but the
    // source file types are not applied here.
    for (POSITION position = m_includedFiles.GetStartPosition(); position;) {
        CString path;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, path, unused);
        if (PathExists(path)) list.AddTail(path);
    }
}

// The caller receives the new list with its one reference. With a hand-kept list the age test
// still needs find data, hence FindFirstFile on a full path; only the first result matters, so the
// handle is closed at once.
CXList* CXBuild::OwnSourceFileList(bool outOfDateOnly)
{
    auto* list = new CXList;
    if (IsAutoInclude()) {
        WalkSink sink{nullptr, list};
        WalkFolder(m_sourcePath, outOfDateOnly ? Walk::OutOfDate : Walk::BuildFiles, sink);
        return list;
    }
    for (POSITION position = m_includedFiles.GetStartPosition(); position;) {
        CString path;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, path, unused);
        WIN32_FIND_DATA data{};
        HANDLE find = ::FindFirstFile(path, &data);
        if (find == INVALID_HANDLE_VALUE) continue;
        ::FindClose(find);
        if (!outOfDateOnly || IsFileOlderThan(GetDestinationFile(path), data)) AddFile(*list, path);
    }
    return list;
}

CXList* CXBuild::OwnDestinationFileList()
{
    auto* list = new CXList;
    if (IsAutoInclude()) {
        WalkSink sink{nullptr, list};
        WalkFolder(m_sourcePath, Walk::Destinations, sink);
        return list;
    }
    // For a hand-kept list, sources are not checked for existence, so a file that has been deleted
    // still contributes its destination.
    for (POSITION position = m_includedFiles.GetStartPosition(); position;) {
        CString path;
        void* unused = nullptr;
        m_includedFiles.GetNextAssoc(position, path, unused);
        const CString destination = GetDestinationFile(path);
        if (!destination.IsEmpty()) AddFile(*list, destination);
    }
    return list;
}

// Two of the four cases need a walk: the files in an autoInclude build and the files left out of a
// hand-kept one. In the other two the matching set is itself the answer, so with autoInclude the
// excluded list shows explicit entries only, not files dropped by folder patterns.
CXList* CXBuild::OwnFileList(bool excluded)
{
    auto* list = new CXList;
    WalkSink sink{nullptr, list};
    const bool automatic = IsAutoInclude();
    if (!excluded && automatic) {
        WalkFolder(m_sourcePath, Walk::BuildFiles, sink);
    } else if (excluded && !automatic) {
        WalkFolder(m_sourcePath, Walk::LeftOut, sink);
    } else {
        const CFileMap& set = excluded ? m_excludedFiles : m_includedFiles;
        for (POSITION position = set.GetStartPosition(); position;) {
            CString path;
            void* unused = nullptr;
            set.GetNextAssoc(position, path, unused);
            if (PathExists(path)) AddFile(*list, path);
        }
    }
    return list;
}

// Each build returned carries a reference that the caller must release or pass on. Names without a
// matching build are dropped silently, and without an open solution there are no links. Matching
// is left to FindBuild, where case counts.
std::vector<CXBuild*> CXBuild::ResolveLinks()
{
    std::vector<CXBuild*> builds;
    CSolutionDoc* solution = g_currentSolution;
    const CString links = GetPropertyText(u"build\\links");
    if (!solution || links.IsEmpty()) return builds;
    int start = 0;
    while (start <= links.GetLength()) {
        int end = links.Find(u';', start);
        if (end < 0) end = links.GetLength();
        CString name = links.Mid(start, end - start);
        name.Trim();
        if (!name.IsEmpty())
            if (CXBuild* build = solution->FindBuild(name)) builds.push_back(build);
        start = end + 1;
    }
    return builds;
}

void CXBuild::AppendLinked(LinkWalk& walk, bool destinations, bool excluded, CXList& out)
{
    // Entering the build itself first catches a direct link to itself. With A linked to B and B to
    // A, the walk from A holds A and B when B's link is reached, so A is skipped.
    walk.visited.insert(this);
    for (CXBuild* linked : ResolveLinks()) {
        // A build reached by a second route is skipped as well, not only a true cycle, so its
        // files appear once. The warning comes once per walk, but the reference must be released
        // each time.
        if (walk.visited.count(linked)) {
            if (!walk.warned) {
                WriteOutput(u"Warning: Build \"" + linked->GetName() + u"\" links back to itself; the link is ignored.\r\n",
                            -1, nullptr, 1, 1);
                walk.warned = true;
            }
            linked->Release();
            continue;
        }
        walk.visited.insert(linked);
        CXList* part = nullptr;
        // Destinations are collected one level deep: a linked build gives its own outputs and its
        // links are not followed.
        if (destinations) {
            part = linked->OwnDestinationFileList();
        } else {
            // A linked build that links on hands on its own links' files.
            std::vector<CXBuild*> further = linked->ResolveLinks();
            // The links are resolved only to learn whether there are any; AppendLinked resolves
            // them again, so these references are returned at once.
            const bool links = !further.empty();
            for (CXBuild* each : further) each->Release();
            if (links)
                linked->AppendLinked(walk, false, excluded, out);
            else
                part = linked->OwnFileList(excluded);
        }
        if (part) {
            for (POSITION position = part->GetHeadPosition(); position;) out.AddVariant(*part->GetNext(position));
            // The partial list was made for this step alone, and its only reference ends here.
            part->ExternalRelease();
        }
        linked->Release();
    }
}

// With links the result consists of the linked builds' files only; this build's own files are
// listed just when no link resolves.
CXList* CXBuild::GetLinkedFileList(bool excluded)
{
    std::vector<CXBuild*> links = ResolveLinks();
    if (links.empty()) return OwnFileList(excluded);
    for (CXBuild* each : links) each->Release();
    auto* list = new CXList;
    LinkWalk walk;
    AppendLinked(walk, false, excluded, *list);
    return list;
}

VARIANT CXBuild::GetSourceFileList(const VARIANT& outOfDateOnlyArg)
{
    // An omitted argument means out-of-date files only, so a script must pass false to get the
    // full list.
    const bool missing = outOfDateOnlyArg.vt == VT_ERROR || outOfDateOnlyArg.vt == VT_EMPTY;
    const bool outOfDateOnly = missing || VariantToBool(outOfDateOnlyArg, true);
    std::vector<CXBuild*> links = ResolveLinks();
    if (links.empty()) return DispatchVariant(OwnSourceFileList(outOfDateOnly));
    for (CXBuild* each : links) each->Release();
    auto* list = new CXList;
    LinkWalk walk;
    // For a build with links the sources are what the linked builds produce, so their destination
    // files are listed. The out-of-date flag has no effect on this path.
    AppendLinked(walk, true, false, *list);
    return DispatchVariant(list);
}

VARIANT CXBuild::GetDestinationFileList() { return DispatchVariant(OwnDestinationFileList()); }

VARIANT CXBuild::GetFileListMember(BOOL excluded) { return DispatchVariant(OwnFileList(excluded != FALSE)); }

// --- Script members ----------------------------------------------------------------------------------

BSTR CXBuild::GetType() { return AllocBstr(u"Build"); }
BSTR CXBuild::GetNameMember() { return AllocBstr(GetName().GetString()); }
BSTR CXBuild::GetRootKeypathMember() { return AllocBstr(GetRootKeypath().GetString()); }

BSTR CXBuild::GetPackageType()
{
    // A case-sensitive search for the same text that GetDestinationFile uses to choose the Java
    // rules, so the two agree on what counts as Java.
    return AllocBstr(GetRootKeypath().Find(u"java") >= 0 ? u"Java" : u"NA");
}

BSTR CXBuild::GetSourcePathMember() { return AllocBstr(m_sourcePath.GetString()); }
BSTR CXBuild::GetDestinationPathMember() { return AllocBstr(m_destinationPath.GetString()); }
BSTR CXBuild::GetExtraViewFileTypes() { return AllocBstr(GetPropertyText(u"tool\\extraFileTypes").GetString()); }
BOOL CXBuild::GetIncludeInBuildMember() { return IsIncludedInBuild(); }
BOOL CXBuild::GetAutoIncludeMember() { return IsAutoInclude(); }
BOOL CXBuild::GetIncludeSubdirectoriesMember() { return HasIncludeFolders(); }

// True when the build writes somewhere else than its sources, as the name
// says (and as the Package object's member of the same name answers).
BOOL CXBuild::GetDestinationNotSource() { return SameText(m_sourcePath, m_destinationPath) ? FALSE : TRUE; }

long CXBuild::GetOptions() { return m_type ? static_cast<long>(m_type->m_flags) : 0; }

void CXBuild::SetOptions(long options)
{
    // The options belong to the type: every build of it sees the change.
    if (m_type) m_type->m_flags = static_cast<DWORD>(options);
}

VARIANT CXBuild::GetDestinationFileMember(const VARIANT& file)
{
    const CString path = FilePathFromVariant(file);
    // No usable path gives an empty value, whereas a path without a destination still gives a File
    // object, one with an empty path.
    if (path.IsEmpty()) return EmptyVariant();
    return DispatchVariant(new CXFile(GetDestinationFile(path)));
}

BSTR CXBuild::GetDestinationPathFor(const VARIANT& file)
{
    const CString path = FilePathFromVariant(file);
    return AllocBstr(path.IsEmpty() ? u"" : GetDestinationFile(path).GetString());
}

// Shared by excludeFile and includeFile. A missing path raises a script error naming the member,
// so the file-set methods behind it always get a text that is not empty.
BOOL CXBuild::MoveFileMember(const VARIANT& file, bool exclude, const char16_t* member)
{
    const CString path = FilePathFromVariant(file);
    if (path.IsEmpty())
        throw DispatchException(1000, std::u16string(u"Error: Expecting either a valid file or valid path in call to ") +
                                          member);
    return exclude ? ExcludeFile(path) : IncludeFile(path);
}

BOOL CXBuild::ExcludeFileMember(const VARIANT& file) { return MoveFileMember(file, true, u"Build.excludeFile()"); }
BOOL CXBuild::IncludeFileMember(const VARIANT& file) { return MoveFileMember(file, false, u"Build.includeFile()"); }

VARIANT CXBuild::GetProperty(LPCTSTR keyText, const VARIANT& defaultValue)
{
    VARIANT out = EmptyVariant();
    const CString key = keyText ? keyText : u"";
    // An empty key answers a Map with copies of the build's own values, so replacing an entry
    // there does not alter the build. Neither this nor a single key looks at the solution or the
    // default map; getConfiguration does.
    if (key.IsEmpty()) {
        auto* map = new CXMap;
        for (const auto& [name, value] : m_properties) {
            if (!value) continue;
            auto* copy = new VARIANT;
            VariantInit(copy);
            VariantCopy(copy, value);
            map->Map().SetAt(name.c_str(), copy);
        }
        return DispatchVariant(map);
    }
    const auto it = m_properties.find(std::u16string(key.GetString()));
    if (it != m_properties.end() && it->second)
        VariantCopy(&out, it->second);
    else if (defaultValue.vt != VT_ERROR)
        VariantCopy(&out, &defaultValue);
    return out;
}

BOOL CXBuild::SetProperty(LPCTSTR keyText, const VARIANT& value)
{
    // Store first, then refresh: the new value may be a path or a file type list that the caches
    // have to pick up.
    SetOwnValue(keyText ? keyText : u"", value);
    MarkSolutionModified();
    RefreshSettings();
    return TRUE;
}

VARIANT CXBuild::RemoveProperty(LPCTSTR keyText)
{
    VARIANT out = EmptyVariant();
    const auto it = m_properties.find(keyText ? keyText : u"");
    if (it == m_properties.end()) return out;
    if (it->second) {
        out = *it->second; // taken over, not copied
        // Only the structure is deleted. A VariantClear here would free the text or object that
        // the result now holds.
        delete it->second;
    }
    m_properties.erase(it);
    MarkSolutionModified();
    // With the entry gone, the refresh finds the solution's or the default map's setting again, if
    // there is one.
    RefreshSettings();
    return out;
}

// Lets a script bring the cached settings up to date after a property changed without a refresh,
// for instance through setConfiguration.
void CXBuild::ForceUpdate()
{
    MarkSolutionModified();
    RefreshSettings();
}

// A prefix test on the type's name that ignores case. An empty text matches every build that has a
// type.
BOOL CXBuild::MatchesType(LPCTSTR text)
{
    if (!m_type) return FALSE;
    const CString prefix = text ? text : u"";
    return m_type->m_name.Left(prefix.GetLength()).CompareNoCase(prefix) == 0 ? TRUE : FALSE;
}

// Reads a bit of the same type flags that the options member sets, so a script changing the
// options can change this answer for all builds of the type.
BOOL CXBuild::IsBuildable() { return m_type && (m_type->m_flags & CBuildUnitType::kBuildable) ? TRUE : FALSE; }

BOOL CXBuild::IsEqualToMember(const VARIANT& buildArg)
{
    auto* other = dynamic_cast<CXBuild*>(VariantToObject(buildArg, RUNTIME_CLASS(CXBuild)));
    // Types are compared by address, which works because builds point to shared type objects
    // instead of holding copies.
    if (!other || other->m_type != m_type) return FALSE;
    if (other == this) return TRUE;
    return GetName() == other->GetName() && SameText(m_sourcePath, other->GetPropertyPath(u"build\\sourceDirectory")) &&
                   SameText(m_destinationPath, other->GetPropertyPath(u"build\\destinationDirectory"))
               ? TRUE
               : FALSE;
}

// Unlike getProperty, this searches all three levels and prefers the key with the current mode.
// The default is used only when no property object is found.
VARIANT CXBuild::GetConfiguration(LPCTSTR key, const VARIANT& defaultValue)
{
    VARIANT out = EmptyVariant();
    if (CXProperty* property = FindConfigurationProperty(key ? key : u"")) {
        out = property->GetTypedValue();
        return out;
    }
    if (defaultValue.vt != VT_ERROR) VariantCopy(&out, &defaultValue);
    return out;
}

// Changes an existing property and does not create one: a key that is found at no level is ignored
// without an error.
void CXBuild::SetConfiguration(LPCTSTR key, const VARIANT& value)
{
    if (CXProperty* property = FindConfigurationProperty(key ? key : u""))
        property->SetValueFromEditor(value, CXProperty::kBuild, nullptr);
}

VARIANT CXBuild::GetLinkedBuilds()
{
    std::vector<CXBuild*> links = ResolveLinks();
    // An empty value means that no links are set or no solution is open. Links that are set but
    // match no build give an empty List instead, so scripts can tell the two apart.
    if (GetPropertyText(u"build\\links").IsEmpty() || !g_currentSolution) {
        for (CXBuild* each : links) each->Release();
        return EmptyVariant();
    }
    auto* list = new CXList;
    // The references from ResolveLinks pass to the list, so there is no release after this.
    for (CXBuild* each : links) list->AddObject(each->GetIDispatch(FALSE), false);
    return DispatchVariant(list);
}

BSTR CXBuild::GetScriptsFolder() { return AllocBstr(m_type ? m_type->m_scriptsFolder.GetString() : u""); }

VARIANT CXBuild::GetUserData(const VARIANT&)
{
    VARIANT out = EmptyVariant();
    if (m_type) VariantCopy(&out, &m_type->m_targets);
    return out;
}

BOOL CXBuild::SourceHasPackageStatement(const VARIANT& file)
{
    const CString path = FilePathFromVariant(file);
    std::u16string package;
    return !path.IsEmpty() && ReadJavaPackageName(path.GetString(), package) ? TRUE : FALSE;
}

BSTR CXBuild::GetJavaSourceClassPath() { return AllocBstr(GetPropertyText(u"build\\sourceClasspath").GetString()); }

// Falls back to the source folder, the same base GetDestinationFile uses for a class without a
// package.
BSTR CXBuild::GetJavaClassPath()
{
    const CString path = GetPropertyText(u"build\\sourceClasspath");
    return AllocBstr(path.IsEmpty() ? m_sourcePath.GetString() : path.GetString());
}

BSTR CXBuild::GetSourceFileType() { return AllocBstr(GetPropertyText(u"tool\\sourceFileTypes").GetString()); }
BSTR CXBuild::GetDestinationFileType() { return AllocBstr(m_destinationExtension.GetString()); }

// --- The record ------------------------------------------------------------------------------------------

void CXBuild::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteRecord(ar);
        return;
    }
    // The archive hands out the schema once per object and answers -1 afterwards or when none was
    // read, so it is fetched a single time. Without one the current layout is assumed.
    UINT schema = ar.GetObjectSchema();
    if (schema == static_cast<UINT>(-1)) schema = kSchema;
    ReadRecord(ar, schema);
}

// Order of the record: type name, excluded paths, included paths, then pairs of key and value.
// Each of the three lists ends with an empty string. ReadRecord must follow any change to this
// order.
void CXBuild::WriteRecord(CArchive& ar)
{
    ar << GetRootKeypath();
    for (const CFileMap* set : {&m_excludedFiles, &m_includedFiles}) {
        for (POSITION position = set->GetStartPosition(); position;) {
            CString path;
            void* unused = nullptr;
            set->GetNextAssoc(position, path, unused);
            // An empty path would read as the end of the list, so it must not be written. Paths
            // that are gone from disk are dropped, and the rest go out in named form, which
            // ReadRecord expands again.
            if (!path.IsEmpty() && PathExists(path)) ar << ToNamedPath(path);
        }
        ar << CString();
    }
    for (const auto& [key, value] : m_properties) {
        // An empty key would end the list for the reader as well. A value set under one lives only
        // until the solution is closed.
        if (!value || key.empty()) continue;
        ar << CString(key.c_str());
        WriteVariant(*value, ar);
    }
    ar << CString();
}

void CXBuild::ReadRecord(CArchive& ar, UINT schema)
{
    // Stops before any field is read, since the layout of a newer record is unknown. The exception
    // ends the load after the user has been told why.
    if (schema > kSchema) {
        AfxMessageBox(kNewerRecord, MB_OK);
        AfxThrowUserException();
    }
    CString typeName;
    ar >> typeName;
    m_type = GetBuildUnitTypes().Find(typeName);
    m_storedTypeName.Empty();
    if (!m_type) {
        // The type's script may have failed at start-up: the build keeps
        // everything and writes the name back.
        m_type = AddErrorBuildType(typeName);
        m_storedTypeName = typeName;
    }
    // The sets must come in the order in which WriteRecord stores them, as nothing in the file
    // tells them apart.
    for (CFileMap* set : {&m_excludedFiles, &m_includedFiles}) {
        for (;;) {
            CString path;
            ar >> path;
            if (path.IsEmpty()) break;
            const CString expanded = ExpandNamedPath(path, 0);
            // A missing file or folder is reported and left out, and reading goes on with the next
            // path.
            if (!PathExists(expanded)) {
                WriteOutput(u"Item \"" + path + u"\" not found for build \"" + typeName +
                                u"\" Item has been removed from the file list.",
                            -2, nullptr, 1, 1);
                continue;
            }
            set->ResetEntry(expanded);
        }
    }
    ObjectsReadMap objectsRead;
    ReadNamedVariants(ar, objectsRead, [this](const CString& key, VARIANT* value) {
        // The map takes over the value that was read. If a key occurs twice the later value wins
        // and the earlier one is freed.
        VARIANT*& slot = m_properties[std::u16string(key.GetString())];
        FreeOwnedVariant(slot);
        slot = value;
    });
    // Comes before the refresh because it may replace property objects that the cached settings
    // are read from.
    CheckTypeVersion();
    RefreshSettings();
}

// Replaces outdated property objects by fresh ones from the type's definitions. Nothing happens
// without a settings tree, for a build whose type was not found, or when both versions are present
// and equal; a missing version on either side counts as a difference.
void CXBuild::CheckTypeVersion()
{
    if (!m_type || !m_type->m_settings || !m_storedTypeName.IsEmpty()) return;
    CXPropertyTree& tree = *m_type->m_settings;
    CString treeVersion;
    if (CXPropertyTreeItem* item = tree.GetChildItem(m_type->m_packageType, u"version"))
        treeVersion = VariantText(item->m_value);
    if (!m_type->m_version.IsEmpty() && !treeVersion.IsEmpty() && m_type->m_version == treeVersion) return;
    for (auto& [key, value] : m_properties) {
        CXProperty* old = PropertyIn(value);
        // Properties the user has set keep their value, and so do plain values, for which
        // PropertyIn answers null. Keys that the tree does not define are left alone too.
        if (!old || old->HasOption(CXProperty::USER_SET)) continue;
        CXPropertyTreeItem* definition = tree.FindItem(CString(key.c_str()));
        if (!definition) continue;
        CXProperty* fresh = CXProperty::FromDefinition(*definition, static_cast<int>(old->GetOwnerMember()));
        if (!fresh) continue;
        // This may drop the last reference to the old property, so its owner is read before, and
        // old must not be used from here on. The VARIANT itself is reused, which leaves the map
        // unchanged during the loop.
        VariantClear(value);
        value->vt = VT_DISPATCH;
        // The new property's first reference moves into the VARIANT, so none is added.
        value->pdispVal = fresh->GetIDispatch(FALSE);
    }
}
