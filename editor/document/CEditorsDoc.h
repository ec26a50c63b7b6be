// The base of every editor document: editing permission, the busy flags,
// named properties that scripts attach, backup copies that let automatic
// saves be undone, and keeping the file open to lock it against writers.
// The text itself is the derived document's.
#pragma once

#include "editor/lines/LineEnds.h"
#include "platform/base/collections.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDocument.h"

class CFile;

class CEditorsDoc : public CDocument {
    DECLARE_DYNCREATE(CEditorsDoc)
public:
    CEditorsDoc();
    ~CEditorsDoc() override;

    // --- Named properties (owned heap VARIANTs by name) -----------------------
    // Stores a copy; marks the document modified.
    BOOL SetPropertyValue(const CString& name, const VARIANT& value);
    // A copy of the stored value; false when there is none.
    BOOL GetPropertyValue(const CString& name, VARIANT& value) const;
    // Removes the property, giving its old value; false when there is none.
    BOOL RemovePropertyValue(const CString& name, VARIANT& old);

    // --- State -----------------------------------------------------------------------
    BOOL IsIdle() const { return m_bReady && !IsBusy(); }
    bool IsBusy() const { return m_bLoading || m_bSaving || m_bClosing || m_bCheckingOutsideChange; }
    BOOL IsReadOnly() const { return !m_bEditable; }
    void SetEditable(BOOL editable) { m_bEditable = editable; }
    BOOL IsEditable() const { return m_bEditable; }
    BOOL HasReadOnlyAttribute() const { return m_bReadOnlyAttribute; }
    virtual int GetLineEndType() const { return 0; }
    virtual void SetLineEndType(int) {}

    // --- Backups ---------------------------------------------------------------
    // Copies the file into the program's temporary folder when backups are
    // allowed (a file on a fixed drive of at most 4 MiB that can be read).
    void MakeBackup();
    void DeleteBackup();
    // Copies the backup over the document's file.
    BOOL RevertFromBackup();

    // --- Locking ------------------------------------------------------------------
    // Keeps the file open for reading and writing, denying writers.
    BOOL LockFile();
    BOOL UnlockFile();

    // --- Framework ----------------------------------------------------------------
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void OnCloseDocument() override;

    CFile* m_pKeptFile = nullptr;
    UINT m_nKeptFileFlags = 0;
    BOOL m_bFileLocked = FALSE;
    BOOL m_bEditable = TRUE;
    BOOL m_bBackupAllowed = TRUE;
    BOOL m_bOnFixedDrive = TRUE;
    BOOL m_bSavedOnce = FALSE;
    BOOL m_bNewDocument = FALSE;
    CString m_strPreviousPath;
    CString m_strMirrorTarget;
    CMapStringToPtr m_properties;
    BOOL m_bCheckingOutsideChange = FALSE;
    BOOL m_bLoading = FALSE;
    BOOL m_bSaving = FALSE;
    BOOL m_bClosing = FALSE;
    CEditorsDoc* m_pLinkedDocument = nullptr;
    ULONGLONG m_ftLastWrite = 0; // the file's last-write time, 100 ns units; 0 before one is known
    BOOL m_bReady = TRUE;        // outside-change checks and saves allowed
    int m_nDriveType = -1;
    DWORD m_dwLastReadOnlyCheck = 0;
    DWORD m_dwLastChangeCheck = 0; // tick count of the last outside-change check
    BOOL m_bReadOnlyAttribute = FALSE;
    CString m_strSavePromptSuffix;
    BOOL m_bUserModified = FALSE;
    BOOL m_bAutoSavedChanges = FALSE;
    BOOL m_bAutoSaving = FALSE;
    CString m_strBackupPath;
    int m_nLineEndType = LINE_END_CRLF;
};

// Preferences and settings the document base reads (the script host keeps them).
// "Auto save files".
extern bool g_bAutoSaveFiles;
// Backups are not made of files larger than this.
constexpr ULONGLONG kMaxBackupFileSize = 0x400000;
