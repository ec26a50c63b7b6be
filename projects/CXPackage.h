// The script object "Package": one build unit of a project, a named set of
// source files of one kind below a source folder, with the folder that
// receives what is built from them, include and exclude lists, extra file
// types the project views show beside the sources, and script properties.
//
// Stored form (the package record, written at version 12; versions 0 to 11
// are read): version, autoInclude, includeSubdirectories (32 bits each),
// type, name, display name, source and destination relative to the project
// file's folder ("\n" for that folder itself), file types, includeInBuild,
// the excluded and the included paths relative to the source folder (each
// list ended by an empty string), the properties (key, VARIANT, ... ended by
// an empty key), a reserved 32-bit value and the extra view file types.
//
// Paths: a folder test accepts '\' and '/' as the separator and ignores
// case, as the file calls of the platform do.
//
// Changes made through the members that edit the file sets, the properties,
// the title, the display name and the inclusion switches mark the open
// project modified, never while its file is read-only; nothing is saved by
// the package itself.
#pragma once

#include "projects/IPackage.h"

#include "app/documents/CFileMap.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>
#include <vector>

class CArchive;
class CStringList;
class CXPackage;

// A copy of every property of a package, by key (the owner clears the values).
using PackagePropertyMap = std::map<std::u16string, VARIANT>;

// The first package of the open project that holds the file as a build
// source, or (with bySubfolder, for a package including subfolders) whose
// source folder is the path or holds it; null when none or no project is open.
CXPackage* FindPackageForPath(LPCTSTR path, bool bySubfolder);

class CXPackage : public IPackage {
    DECLARE_SERIAL(CXPackage)
public:
    static constexpr DWORD kRecordVersion = 12;

    // One reference, held by the creator. The default package (for the
    // project reader) has its source folder at the file dialogs' start folder.
    CXPackage();
    // A package of a type from the dialog's or a script's values: trailing
    // separators go, a Java package whose destination is its source builds
    // into its class root, the file types are kept in lower case.
    CXPackage(LPCTSTR packageType, LPCTSTR fileTypes, LPCTSTR sourcePath, LPCTSTR destinationPath, LPCTSTR name,
              LPCTSTR extraViewFileTypes);
    ~CXPackage() override;
    CXPackage(const CXPackage&) = delete;
    CXPackage& operator=(const CXPackage&) = delete;

    // --- The project's hold on the package --------------------------------------------
    ULONG AddRef() override;
    ULONG Release() override;
    void SetProjectFolder(LPCTSTR projectPath) override { SetBaseFolder(projectPath); }
    BOOL CheckPaths() override;
    // Writes the record, or reads one of any version up to the current; a
    // newer record tells the user and throws the framework's user exception.
    void Serialize(CArchive& ar) override;
    void OnFinalRelease() override;

    // --- The file-set interface -------------------------------------------------------
    BOOL IsBuildFile(LPCTSTR path) override;
    BOOL HasSourceControl() override;
    BOOL IsInSourceControl(LPCTSTR path) override;
    BOOL HasIncludeFolders() override { return m_bIncludeSubdirectories; }
    BOOL IsFolderExcluded(LPCTSTR folder) override;
    BOOL IsAutoInclude() override { return m_bAutoInclude; }
    CString GetSubdirectoryPath() override { return m_strSourceClassRoot; }
    CString GetSourcePath() override { return m_strSourcePath; }
    CString GetDestinationPath() override { return m_strDestinationPath; }
    CString GetBuildName() override;
    CString GetBuildTypeName() override { return m_strPackageType; }
    CString GetSourceFileTypes() override { return m_strSourceFileTypeKey; }
    BOOL ExcludeFile(LPCTSTR path) override;
    BOOL IsEqualTo(IPackage* other) override;
    void GetFileList(CStringList& list) override;

    // --- Own operations ----------------------------------------------------------------
    // The folder of the project file: the base of the stored source and destination.
    void SetBaseFolder(LPCTSTR projectPath);
    const CString& GetBaseFolder() const { return m_strBaseFolder; }
    // A path relative to `base` ("\n" for the base itself), and back.
    static void WriteRelativePath(LPCTSTR base, LPCTSTR path, CArchive& ar);
    static void ReadRelativePath(LPCTSTR base, CString& result, CArchive& ar);
    const CString& GetName() const { return m_strName; }
    void SetName(LPCTSTR name) { m_strName = name ? name : u""; }
    const CString& GetDisplayName() const { return m_strDisplayName; }
    const CString& GetPackageType() const { return m_strPackageType; }
    // The type text itself, for the dialogs to edit in place.
    CString& GetPackageTypeRef() { return m_strPackageType; }
    const CString& GetSourceClassRoot() const { return m_strSourceClassRoot; }
    bool GetDestinationNotSource() const { return m_bDestinationNotSource; }
    // Source type directly followed by destination type (".java.class").
    const CString& GetFileTypes() const { return m_strFileTypes; }
    // Stores the text as it is (the source type key stays as it was).
    void SetFileTypes(LPCTSTR text) { m_strFileTypes = text ? text : u""; }
    // The destination type (".class"), empty when the file types have no '.'.
    CString GetDestinationFileType() const;
    // The source type without its trailing '.' (".java").
    CString GetSourceFileType() const;
    const CString& GetExtraViewFileTypes() const { return m_strExtraViewFileTypes; }
    // Normalises ("*.gif; *.jpg" is ".gif.jpg") and splits the text.
    void SetExtraViewFileTypes(LPCTSTR text);
    const std::vector<CString>& GetExtraViewExtensions() const { return m_extraViewExtensions; }
    BOOL GetIncludeInBuild() const { return m_bIncludeInBuild; }
    void SetIncludeInBuild(BOOL flag) { m_bIncludeInBuild = flag; }
    BOOL GetIncludeSubdirectories() const { return m_bIncludeSubdirectories; }
    void SetIncludeSubdirectories(BOOL flag) { m_bIncludeSubdirectories = flag; }
    // Stores the flag; unless quiet, switching keeps the package's files the same.
    void SetAutoInclude(BOOL flag, BOOL quiet);
    // Source and destination as a script assigns them: stored as given,
    // destinationNotSource following whether they differ (case ignored).
    void SetSourcePath(LPCTSTR path);
    void SetDestinationPath(LPCTSTR path);
    // Stores the destination without touching destinationNotSource.
    void SetDestinationPathText(LPCTSTR path) { m_strDestinationPath = path ? path : u""; }
    // A new display name: marks the project modified and shows it in the panel.
    void SetTitle(LPCTSTR title);
    // The open project's source-control name; setting it tells the scripts.
    CString GetSourceControlName() const;
    void SetSourceControlName(LPCTSTR name);
    const CFileMap& GetExcludedFiles() const { return m_excludedFiles; }
    const CFileMap& GetIncludedFiles() const { return m_includedFiles; }

    // Whether the file is of the package's source type.
    bool IsSourceFileType(LPCTSTR path) const;
    // Whether automatic inclusion reaches the path.
    bool IsInSourceScope(LPCTSTR path) const;
    // Whether the file is one of the package's build sources.
    BOOL IsBuildSourceFile(LPCTSTR path);
    // Where the built file of a source goes; empty when the source is out of reach.
    CString GetDestinationFile(LPCTSTR path);
    // Full paths of the files of the extra view types below the source
    // folder or another folder.
    void CollectExtraViewFiles(CStringList& list);
    void CollectExtraViewFilesIn(LPCTSTR folder, CStringList& list);
    // Copies of the properties into a caller's map, and back through setProperty.
    void CopyPropertiesTo(PackagePropertyMap& map) const;
    void SetPropertiesFrom(const PackagePropertyMap& map);
    // The stored value of a property (not a copy), or null.
    const VARIANT* FindProperty(LPCTSTR key) const;

    // --- Script members -------------------------------------------------------------
    BSTR GetNameMember();
    void SetNameMember(LPCTSTR name);
    BOOL GetIncludeInBuildMember();
    void SetIncludeInBuildMember(BOOL flag);
    BOOL GetAutoIncludeMember();
    void SetAutoIncludeMember(BOOL flag);
    BOOL GetIncludeSubdirectoriesMember();
    void SetIncludeSubdirectoriesMember(BOOL flag);
    BSTR GetType();
    BSTR GetPackageTypeMember();
    BOOL GetDestinationNotSourceMember();
    BSTR GetTitleMember();
    void SetTitleMember(LPCTSTR title);
    BSTR GetExtraViewFileTypesMember();
    void SetExtraViewFileTypesMember(LPCTSTR text);
    BSTR GetDestinationPathMember();
    void SetDestinationPathMember(LPCTSTR path);
    BSTR GetSourcePathMember();
    void SetSourcePathMember(LPCTSTR path);
    BSTR GetDisplayNameMember();
    void SetDisplayNameMember(LPCTSTR name);
    VARIANT GetBuildFileListMember(const VARIANT& outOfDateOnly);
    BOOL ExcludeFileMember(const VARIANT& file);
    BOOL IncludeFileMember(const VARIANT& file);
    VARIANT GetFileListMember(BOOL leftOut);
    BSTR GetJavaClassPath();
    VARIANT GetDestinationFileListMember();
    BOOL IsEqualToMember(const VARIANT& package);
    VARIANT GetPropertyMember(LPCTSTR key, const VARIANT& defaultValue);
    BOOL SetPropertyMember(LPCTSTR key, const VARIANT& value);
    VARIANT RemovePropertyMember(LPCTSTR key);
    VARIANT GetDestinationFileMember(const VARIANT& file);
    BSTR GetDestinationPathFor(const VARIANT& file);
    BOOL SourceHasPackageStatement(const VARIANT& file);
    BSTR GetJavaSourceClassPath();
    void ForceUpdate();
    BSTR GetSourceFileTypeMember();
    BSTR GetDestinationFileTypeMember();
    DECLARE_DISPATCH_MAP()

private:
    enum class Walk { OutOfDate, BuildSources, LeftOut, Destinations, ExtraView };
    struct WalkSink;
    void WalkFolder(LPCTSTR folder, Walk kind, WalkSink& sink);
    void ComputeSourceClassRoot();
    void DeriveSourceFileTypeKey();
    void UpgradeOldType();
    void ReadRecord(CArchive& ar);
    void WriteRecord(CArchive& ar);
    void ReadPathList(CArchive& ar, CFileMap& set, DWORD version, const CString& owner);
    void WritePathList(CArchive& ar, const CFileMap& set);
    // Marks the open project modified unless its file is read-only.
    void MarkProjectModified();
    // Runs after autoInclude changed (see SetAutoInclude).
    void SwitchAutoInclude();
    // Shared body of the two script members that move a file between the lists.
    BOOL MoveFileMember(const VARIANT& file, bool exclude, const char16_t* member);
    void ClearProperties();

    CString m_strName;
    CString m_strDisplayName;
    CString m_strPackageType;
    CString m_strSourcePath;
    CString m_strDestinationPath;
    CString m_strSourceClassRoot;
    CString m_strFileTypes;
    CString m_strSourceFileTypeKey;
    CString m_strExtraViewFileTypes;
    CString m_strBaseFolder;
    std::vector<CString> m_extraViewExtensions;
    BOOL m_bDestinationNotSource = FALSE;
    BOOL m_bIncludeInBuild = TRUE;
    BOOL m_bAutoInclude = TRUE;
    BOOL m_bIncludeSubdirectories = TRUE;
    DWORD m_reserved = 0;
    CFileMap m_excludedFiles;
    CFileMap m_includedFiles;
    std::map<std::u16string, VARIANT*> m_properties;
    // Whether a document type exists for an extension (lower case).
    std::map<std::u16string, bool> m_knownTypeCache;
};
