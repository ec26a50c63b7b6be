// The open project: the document of a ".pxv" file. It lists the packages of
// a piece of work, remembers which editor windows were open, keeps named
// properties that scripts set and names the project's source-control
// provider. At most one project is open (g_currentProject); it has no views
// of its own (the project panel shows it).
//
// The project file is a framework archive:
//   int32 version (8 when written; a file above 8 is refused)
//   int32 package count, then each package record       from version 1
//     (from version 5 a class reference "CXPackage" first; version 4 has
//     one that is read and ignored; before version 8 it may name one of the
//     earlier package classes, whose record is read into a CXPackage)
//   int32 maximised flag                                  from version 4
//   window entries: path (archive string), 64-byte view state, ...,
//     ended by an empty string                            from version 2
//   property entries: name, VARIANT record, ..., ended by an empty string
//                                                         from version 6
//   source-control name (archive string)                  from version 7
// An empty file is an empty project. Any damage, an unknown or foreign
// class, or a newer version fails the open with "Unexpected file format."
// (a package record of a newer version tells the user itself);
// a failed save leaves the previous file in place and the project modified.
//
// Nothing is changed while the project file is read-only (IsReadOnlyFile).
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDocument.h"

#include <vector>

class CArchive;
class CProjectPackage;
struct CPropertyValue;
class CWorkspaceDoc;

// The open project, or null. Read by worker threads of other subsystems;
// changed only on the user-interface thread.
extern CWorkspaceDoc* g_currentProject;
// While non-zero, restored editor and browser windows are placed maximised;
// set from a project file's flag while its window list is read.
extern int g_restoreMaximized;

class CWorkspaceDoc : public CDocument {
    DECLARE_DYNCREATE(CWorkspaceDoc)
public:
    static constexpr int kFileVersion = 8;

    CWorkspaceDoc();
    ~CWorkspaceDoc() override;

    // --- The project's life ------------------------------------------------------------
    // True when the project file exists and is read-only.
    bool IsReadOnlyFile() const;
    // Makes a new project at a path whose file does not exist yet: creates the
    // missing folders and an empty file; the project starts modified.
    bool CreateNewProject(LPCTSTR path);
    // Closes the project without saving it (after asking the open documents
    // to save theirs); false, and the project stays open, when one refuses.
    // On true the document no longer exists.
    bool CloseProject();
    // Saves the project (unless its file is read-only) and closes it. A failed
    // save has been reported and keeps the project open and modified (false).
    bool SaveAndCloseProject();

    void SetTitle(LPCTSTR lpszTitle) override;
    // The project never adds itself to the recent-file list here.
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // Always fails: a project cannot exist without its file.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    // Saves silently when modified; never asks.
    BOOL SaveModified() override;
    void DeleteContents() override;
    void Serialize(CArchive& ar) override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;

    bool ReadProjectFile(CArchive& ar);
    void WriteProjectFile(CArchive& ar);

    // --- Properties ------------------------------------------------------------------------
    bool SetProperty(const CPropertyValue& request);
    // A copy of the value into the record; false for an absent, empty or error value.
    bool GetProperty(CPropertyValue& request) const;
    // Hands the removed value back in the record.
    bool RemoveProperty(CPropertyValue& request);
    int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }

    // --- Packages -----------------------------------------------------------------------------
    bool AddProjectItem(CProjectPackage* package);
    bool RemoveProjectItem(CProjectPackage* package);
    bool IsProjectPackage(const CProjectPackage* package) const;
    // Releases every package (the panel drops each); the project is modified
    // when it had any.
    void ReleaseAllPackages();
    int GetPackageCount() const { return static_cast<int>(m_packages.size()); }
    // The package at an index; the framework's invalid-argument exception
    // for an index outside the list.
    CProjectPackage* GetPackage(int index) const;

    // --- Source control -------------------------------------------------------------------
    const CString& GetSourceControl() const { return m_sourceControl; }
    void SetSourceControl(LPCTSTR name);

private:
    struct Property {
        CString name;
        VARIANT* value;
    };
    Property* FindProperty(LPCTSTR name);
    const Property* FindProperty(LPCTSTR name) const;
    void StoreProperty(const CString& name, VARIANT* value);
    // Empties the three stores without telling anyone.
    void FreeContents();
    // The close steps after the save: reload path, close scripts, panel,
    // the framework's close (which destroys the document).
    void FinishClose();
    CProjectPackage* CreatePackage(CArchive& ar, int version);
    void ReadWindowList(CArchive& ar, int version);
    void WriteWindowList(CArchive& ar);

    CString m_sourceControl;
    std::vector<CProjectPackage*> m_packages;
    // In the order first stored, so that a file read and saved again keeps its bytes.
    std::vector<Property> m_properties;
};
