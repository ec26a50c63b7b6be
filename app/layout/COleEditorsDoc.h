// The document base of editors whose documents hold embedded items (the
// layout document): a read-only state taken from the file, a modified flag
// that also marks the document as changed since its last backup, and
// backups of the document's content into a backup folder, a temporary copy
// of the file as it was opened or last saved by the user, and a look at the
// file's read-only attribute while the program is idle.
#pragma once

#include "platform/mfc/CDocument.h"

class CCmdUI;

class COleEditorsDoc : public CDocument {
    DECLARE_DYNAMIC(COleEditorsDoc)
public:
    COleEditorsDoc() = default;
    // The temporary copy goes with the document.
    ~COleEditorsDoc() override;

    BOOL IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    // Ignored while read-only; otherwise also the changed-since-backup mark.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    // The type's opened script, with the view's script object: run by the
    // template once the document's window is up.
    void RunOpenedScript();
    // After a save the type's saved script runs, with the view's script
    // object, when the view is shown.
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    // The type's close script runs first while the view is shown.
    void OnCloseDocument() override;

    // The backup file of a name: the last '.' becomes '_', a leading "\\" and
    // a leading '/' go, the drive colon goes, ".bak" is appended.
    static CString MakeBackupFileName(const CString& name);
    // Backs the document up under `folder` when it changed since the last
    // backup; the backup file is read-only. True when a backup was written.
    BOOL BackUpTo(LPCTSTR folder);
    // Writes the document's content (what saving would write) to `path`.
    virtual BOOL WriteBackup(LPCTSTR path);

    // Saves the document (asking for a name when it has none); `automatic`
    // for the program's own saves, `showSaved` to announce the save. After
    // a user's save the temporary copy is taken anew. True when it saved.
    virtual BOOL SaveDocument(BOOL automatic, BOOL showSaved);
    // Whether the save running is an automatic one.
    BOOL IsSavingAutomatically() const { return m_bSavingAutomatically; }
    BOOL WasLastSaveAutomatic() const { return m_bLastSaveAutomatic; }

    // The copy of the file in the data folder's Temp folder, taken when the
    // document is opened for editing: what the file can be put back to.
    // The copy's path, empty without one.
    const CString& GetTempCopy() const { return m_strTempCopy; }
    // Copies the document's file to a new name there; false (and no copy)
    // when it cannot.
    virtual BOOL MakeTempCopy();
    // Copies the temporary copy back over the document's file; false
    // without a copy or when the copy fails.
    virtual BOOL RevertToTempCopy();
    // Deletes the temporary copy, if any.
    virtual void DeleteTempCopy();
    // The folder the temporary copies go to (the data folder's Temp).
    static CString TempCopyFolder();

    // At most once per read-only update interval: a file whose read-only
    // attribute no longer matches the document's is reported to the main
    // window (its reload request), which brings the document up to date.
    void OnIdle() override;
    // The document takes the file's read-only attribute (a missing file
    // counts as read-only).
    void TakeReadOnlyAttribute();

    BOOL m_bChangedSinceBackup = FALSE;

protected:
    BOOL m_bReadOnly = FALSE;
    DWORD m_nLastReadOnlyPoll = 0;
    afx_msg void OnSaveCommand();
    afx_msg void OnUpdateSaveCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
    BOOL m_bLastSaveAutomatic = FALSE;
    BOOL m_bSavingAutomatically = FALSE;
    CString m_strTempCopy;
};
