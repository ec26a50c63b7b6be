// The document of a file edited through a page (a custom editor). The page
// in the document's web-edit view reads and writes the file; the document
// owns the file's state (path, title, modified and auto-saved state,
// read-only state, file time, a backup copy) and the rules for saving and
// for changes made outside the program.
#pragma once

#include "platform/mfc/CDocument.h"

class CWebEdit;

class CWebDoc : public CDocument {
    DECLARE_DYNCREATE(CWebDoc)
public:
    CWebDoc() = default;
    ~CWebDoc() override;

    // Looks for changes made outside the program: forced, the page reloads
    // the file; else a changed read-only state is told to the page and a
    // newer file brings the reload question. Answers 1 after a forced reload.
    virtual int CheckOutsideChange(BOOL force);
    // While its view is the active one, the document has its file looked at
    // now and then (as the text editors do), so that a change made outside
    // shows without the user switching windows.
    void OnIdle() override;
    // Closing may go on (always); the page is told once.
    virtual BOOL BeforeClose();
    // A save of the user (autoSave false) or an automatic one: a read-only
    // file is left alone, an untitled one is not saved automatically.
    virtual BOOL Save(BOOL autoSave, BOOL showMessage);
    // Records the file's time for its own path and tells the main window;
    // "<path> saved" in the status bar when asked.
    virtual void OnFileSaved(LPCTSTR path, BOOL showMessage);
    virtual BOOL IsReadOnly();
    BOOL GetStoredReadOnly() const { return m_bStoredReadOnly; }

    // The names the document manager and older callers use.
    BOOL RunCloseScript() { return BeforeClose(); }
    BOOL SaveDocument(BOOL bAutomatic, BOOL bNotify) { return Save(bAutomatic, bNotify); }

    void SetTitle(LPCTSTR lpszTitle) override;
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL IsModified() override { return m_bModified || m_bAutoSaved; }
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    void Serialize(CArchive&) override {}

    CWebEdit* GetWebEdit() const;
    const CString& GetBackupPath() const { return m_strBackupPath; }
    BOOL WasSavedAs() const { return m_bSavedAs; }
    BOOL HasAutoSavedChanges() const { return m_bAutoSaved; }

    // The title for a path, as the text editors' (see
    // CEditorsDoc::CaptionOfFile), "*" when modified.
    static CString BuildTitle(const CString& path, BOOL modified);
    // The backup's name in `tempFolder` for a file: title + "_" + extension
    // + a running hexadecimal number + ".tmp", the first that no file has.
    static CString BackupName(const CString& tempFolder, const CString& path);

protected:
    void RenewBackup();
    void DeleteBackup();
    void ClosePageOnce();
    void ReloadFromDisk();
    void RebuildTitle();

    BOOL m_bClosed = FALSE;
    BOOL m_bAutoSaving = FALSE;
    BOOL m_bSavedAs = FALSE;
    BOOL m_bAutoSaved = FALSE;
    BOOL m_bStoredReadOnly = FALSE;
    CString m_strBackupPath;
    unsigned long long m_fileTime = 0;
    DWORD m_dwLastIdleCheck = 0;
    DECLARE_MESSAGE_MAP()
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    afx_msg void OnFileSaveCopyAs();
    afx_msg void OnUpdateNever(CCmdUI* pCmdUI);
};
