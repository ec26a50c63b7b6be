// The open solution: the document of a ".solution" file. It lists builds,
// keeps named values and property objects that scripts and the dialogs set,
// and the target configuration ("default[debug]"). At most one solution is
// open (g_currentSolution), and it replaces an open project; it has no views.
//
// The file is a framework archive, front to back:
//   int32 build count, then per build its class record ("CXBuild", schema 1)
//     and its build record
//   value entries: key (archive string, not empty), VARIANT record, ...,
//     ended by an empty string
//   target configuration (archive string)
// A class other than "CXBuild", damage or a build record of a newer schema
// fails the open; no solution stays open.
//
// Nothing is changed or written while the file is read-only (IsReadOnly).
//
// Threads: the document lives on the user-interface thread. Its builds and
// values are also read by script threads (the Solution and Build objects);
// every access to the two takes the document's lock.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDocument.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CArchive;
class CXBuild;
class CXProperty;
struct CPropertyValue;
class CSolutionDoc;

// The open solution, or null.
extern CSolutionDoc* g_currentSolution;

class CSolutionDoc : public CDocument {
    DECLARE_DYNCREATE(CSolutionDoc)
public:
    CSolutionDoc();
    ~CSolutionDoc() override;

    // --- The solution's life ---------------------------------------------------------
    // True when the file exists and carries the read-only attribute.
    bool IsReadOnly() const;
    // Makes a new solution at a path: the folder (and its parents) when
    // missing, an empty file when none exists; starts modified.
    bool OnNewSolution(LPCTSTR path);
    // Offers the open documents for saving, runs the close scripts and closes
    // (the document is destroyed); false when the user refuses.
    bool CloseSolution();

    void SetTitle(LPCTSTR lpszTitle) override;
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    // Always fails: a solution cannot exist without its file.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    // Saves silently when modified and writable; never asks.
    BOOL SaveModified() override;
    void DeleteContents() override;
    void Serialize(CArchive& ar) override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;

    void LoadSolution(CArchive& ar);
    void SaveSolution(CArchive& ar);

    // --- Builds (any thread) ----------------------------------------------------------
    // -1 when read-only or already present; else the index it took (a
    // negative or too large index appends).
    int AddBuild(CXBuild* build, int index = -1);
    // The former index, or -1 when read-only or not present.
    int RemoveBuild(CXBuild* build);
    // The first build whose name is the text (case counts); a new reference
    // for the caller, or null.
    CXBuild* FindBuild(const CString& name);
    int GetBuildCount() const;
    // The build at an index with a new reference for the caller, or null.
    CXBuild* GetBuildAt(int index) const;
    // Every build, each with a new reference for the caller.
    std::vector<CXBuild*> GetBuilds() const;
    // Releases every build (the project panel lets go of each).
    void ReleaseBuilds();

    // --- Values (user-interface thread) -------------------------------------------
    bool SetValue(const CPropertyValue& request);
    // An empty name answers a Map object over every value.
    bool GetProperty(CPropertyValue& request);
    bool RemoveValue(CPropertyValue& request);
    // The property object stored under the keypath (no reference), or null.
    CXProperty* FindProperty(const CString& keypath) const;
    // Stores the property under the keypath (a new reference), in place of
    // what was there; no read-only test, no modified mark.
    void StoreProperty(CXProperty* property, const CString& keypath);
    int GetValueCount() const { return static_cast<int>(m_values.size()); }

    const CString& GetTargetConfiguration() const { return m_targetConfiguration; }
    void SetTargetConfiguration(const CString& text) { m_targetConfiguration = text; }

private:
    void FreeValues();
    void StoreValue(const CString& key, VARIANT* value);
    void FinishClose();
    CXBuild* ReadBuild(CArchive& ar);

    mutable std::recursive_mutex m_lock;
    std::vector<CXBuild*> m_builds;
    // Keyed by name; in the order first stored so that a file read and saved
    // again keeps its bytes.
    std::vector<std::pair<CString, VARIANT*>> m_values;
    CString m_targetConfiguration;
};
