// The script object "Build": one build of a solution (or a project), made of
// a registered build type, its own option values by keypath
// ("java\build\buildName"), and two sets of files: the ones left out of a
// build that takes every source below its folder, and the ones that make up
// a build that lists its files.
//
// Settings are property objects found in three places, the first hit
// winning: the build's own map, the open solution's values, the default
// solution map (the tool level). A plain value a script stored in the
// build's own map under a setting's keypath is that build's setting too. The folders, file types and destination
// extension are read from them into a cache by RefreshSettings.
//
// Stored form (class "CXBuild", schema 1): the type name, the excluded paths
// and the included paths (archive strings, each list ended by an empty
// string, paths below a named folder in "@Folder" form), then the properties
// (keypath, VARIANT, ..., ended by an empty keypath).
//
// A build whose type is not registered keeps its values and type name; it
// shows as the type "Error[name]" and cannot be built.
#pragma once

#include "projects/IPackage.h"

#include "app/documents/CFileMap.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>
#include <vector>

class CArchive;
class CBuildUnitType;
class CStringList;
class CXList;
class CXProperty;

class CXBuild : public IPackage {
    DECLARE_SERIAL(CXBuild)
public:
    static constexpr UINT kSchema = 1;
    using PropertyMap = std::map<std::u16string, VARIANT*>;

    // Made by class when a record is read: no type until the record names one.
    CXBuild();
    // One reference, held by the creator. No type: the "Error" type. With a
    // source build, its values are copied (property objects are shared).
    explicit CXBuild(CBuildUnitType* type, CXBuild* source = nullptr);
    ~CXBuild() override;
    CXBuild(const CXBuild&) = delete;
    CXBuild& operator=(const CXBuild&) = delete;

    // --- The holder's hold on the build ----------------------------------------------
    ULONG AddRef() override;
    ULONG Release() override;
    void SetProjectFolder(LPCTSTR path) override { SetContainerPath(path); }
    BOOL CheckPaths() override { return TRUE; }
    // Writes or reads the build record. A record of a newer schema tells the
    // user and throws the framework's user exception.
    void Serialize(CArchive& ar) override;
    void OnFinalRelease() override;

    // --- The file-set interface ------------------------------------------------------
    BOOL IsBuildFile(LPCTSTR path) override;
    BOOL HasSourceControl() override;
    BOOL IsInSourceControl(LPCTSTR path) override;
    BOOL HasIncludeFolders() override;
    BOOL IsFolderExcluded(LPCTSTR folder) override;
    BOOL IsAutoInclude() override;
    CString GetSubdirectoryPath() override;
    CString GetSourcePath() override { return m_sourcePath; }
    CString GetDestinationPath() override { return m_destinationPath; }
    CString GetBuildName() override;
    CString GetBuildTypeName() override;
    CString GetSourceFileTypes() override;
    BOOL ExcludeFile(LPCTSTR path) override;
    BOOL IsEqualTo(IPackage* other) override;
    void GetFileList(CStringList& list) override;

    // --- The build's own operations -------------------------------------------------
    virtual void RefreshSettings();
    virtual CString GetName();
    // The linked builds' file lists when the build links to others, else its own.
    virtual CXList* GetLinkedFileList(bool excluded);
    virtual void GetTargets(CStringList& list);
    virtual BOOL HasTarget(LPCTSTR target);
    virtual CBuildUnitType* GetBuildType() const { return m_type; }
    virtual BOOL IsIncludedInBuild();
    // The folder of the solution or project file that holds the build.
    virtual void SetContainerPath(LPCTSTR path);
    virtual BOOL IncludeFile(LPCTSTR path);
    // Where the built file of a source goes; empty when it has none.
    virtual CString GetDestinationFile(LPCTSTR source);
    virtual BOOL OnLoaded() { return TRUE; }
    // Saves every open editor document of the build's files.
    virtual BOOL SaveOpenFiles();

    // --- Properties -------------------------------------------------------------------
    // The build type's name ("" without a type): the root of every keypath.
    CString GetRootKeypath() const;
    // The type name a record gave when that type is not registered; the
    // build shows the "Error" placeholder and writes this name back.
    const CString& GetStoredTypeName() const { return m_storedTypeName; }
    // The first property found for the keypath in the build, the open
    // solution and the default solution map (no reference added), or null.
    CXProperty* FindProperty(const CString& keypath);
    // Stores by the property's owner: 3 in the build, 2 in the open solution,
    // else the default solution map.
    void StoreProperty(const CString& keypath, CXProperty* property);
    // Typed look-ups of "<type name>\<subkey>".
    CString GetPropertyText(const CString& subkey);
    CString GetPropertyPath(const CString& subkey);
    bool GetPropertyBool(const CString& subkey);
    // "x\build\y" is looked up as "<type name>\build\y".
    CXProperty* FindPropertyByPath(const CString& path);
    // The key with the current target's mode appended first, then the key.
    CXProperty* FindConfigurationProperty(const CString& key);
    // The build's own values (owned VARIANTs; null pointers may occur).
    const PropertyMap& GetProperties() const { return m_properties; }
    // Replaces the own value under the key with a copy (no marks, no refresh).
    void SetOwnValue(const CString& key, const VARIANT& value);

    // --- File-set tests -----------------------------------------------------------------
    bool IsBelowSourceFolder(LPCTSTR path);
    bool IsUnderSourceFolder(LPCTSTR path);
    bool IsInBuild(LPCTSTR path);
    const CFileMap& GetExcludedFiles() const { return m_excludedFiles; }
    const CFileMap& GetIncludedFiles() const { return m_includedFiles; }
    const CString& GetContainerFolder() const { return m_containerFolder; }
    const CString& GetDestinationExtension() const { return m_destinationExtension; }

    // --- Script members -------------------------------------------------------------
    BSTR GetType();
    BSTR GetNameMember();
    void SetIgnored(LPCTSTR) {}
    BSTR GetRootKeypathMember();
    BSTR GetPackageType();
    BSTR GetSourcePathMember();
    BSTR GetDestinationPathMember();
    BSTR GetExtraViewFileTypes();
    BOOL GetIncludeInBuildMember();
    BOOL GetAutoIncludeMember();
    BOOL GetIncludeSubdirectoriesMember();
    BOOL GetDestinationNotSource();
    long GetOptions();
    void SetOptions(long options);
    VARIANT GetSourceFileList(const VARIANT& outOfDateOnly);
    VARIANT GetDestinationFileList();
    VARIANT GetDestinationFileMember(const VARIANT& file);
    BSTR GetDestinationPathFor(const VARIANT& file);
    VARIANT GetFileListMember(BOOL excluded);
    BOOL ExcludeFileMember(const VARIANT& file);
    BOOL IncludeFileMember(const VARIANT& file);
    VARIANT GetProperty(LPCTSTR key, const VARIANT& defaultValue);
    BOOL SetProperty(LPCTSTR key, const VARIANT& value);
    VARIANT RemoveProperty(LPCTSTR key);
    void ForceUpdate();
    BOOL MatchesType(LPCTSTR text);
    BOOL IsBuildable();
    BOOL IsEqualToMember(const VARIANT& build);
    VARIANT GetConfiguration(LPCTSTR key, const VARIANT& defaultValue);
    void SetConfiguration(LPCTSTR key, const VARIANT& value);
    VARIANT GetLinkedBuilds();
    BSTR GetScriptsFolder();
    VARIANT GetUserData(const VARIANT&);
    BOOL SourceHasPackageStatement(const VARIANT& file);
    BSTR GetJavaSourceClassPath();
    BSTR GetJavaClassPath();
    BSTR GetSourceFileType();
    BSTR GetDestinationFileType();
    DECLARE_DISPATCH_MAP()

private:
    enum class Walk { OutOfDate, SourcePaths, BuildFiles, LeftOut, Destinations };
    struct WalkSink;
    struct LinkWalk;
    void WalkFolder(const CString& folder, Walk kind, WalkSink& sink);
    void AppendLinked(LinkWalk& walk, bool destinations, bool excluded, CXList& out);
    std::vector<CXBuild*> ResolveLinks();
    CXList* OwnSourceFileList(bool outOfDateOnly);
    CXList* OwnDestinationFileList();
    CXList* OwnFileList(bool excluded);
    void ReadRecord(CArchive& ar, UINT schema);
    void WriteRecord(CArchive& ar);
    void CheckTypeVersion();
    // The value of "<type name>\<subkey>": a plain own value, else the
    // value of the property found in the three places; false when none.
    bool SettingValue(const CString& subkey, VARIANT& value);
    void ClearProperties();
    BOOL MoveFileMember(const VARIANT& file, bool exclude, const char16_t* member);
    // Marks the open solution modified unless its file is read-only.
    static void MarkSolutionModified();

    CBuildUnitType* m_type = nullptr; // not owned
    CString m_storedTypeName;
    PropertyMap m_properties;
    std::map<std::u16string, bool> m_knownExtensions;
    CString m_sourcePath;
    CString m_destinationPath;
    CString m_sourceFileTypesText;
    std::vector<CString> m_sourceFileTypes;
    CString m_destinationFileTypesText;
    std::vector<CString> m_destinationFileTypes;
    CString m_extraFileTypesText;
    std::vector<CString> m_extraFileTypes;
    CString m_destinationExtension;
    CFileMap m_excludedFiles;
    CFileMap m_includedFiles;
    CString m_containerFolder;
};

// Splits a file-type list at ';' (',' counts as ';'), dropping empty masks.
std::vector<CString> ParseFileTypeList(const CString& text);
// Whether the file name of the path matches one of the masks (case ignored).
bool MatchesAnyFileType(const CString& path, const std::vector<CString>& masks);
