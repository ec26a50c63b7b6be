// The base of every editor document: editing permission, the busy flags,
// named properties that scripts attach, backup copies that let automatic
// saves be undone, and keeping the file open to lock it against writers.
// The text itself is the derived document's.
#pragma once

#include "editor/lines/LineEnds.h"
#include "framework/docking/COXDockDocument.h"
#include "platform/base/collections.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDocument.h"

class CCmdUI;
class CFile;

// File commands of the editor documents besides the framework's Save and Save As.
constexpr UINT ID_FILE_SAVE_COPY_AS_EDITOR = 57611;
constexpr UINT ID_EDITOR_OPEN_CONTAINING_FOLDER = 40289;
constexpr UINT ID_EDITOR_SHADOW_COPY = 40681;
constexpr UINT ID_EDITOR_EDIT_AS = 40695;

// The line ends a new document starts with (LINE_END_*): LF, as files are
// written on this system, unless the settings name another.
extern int g_nInitialLineEndType;

class CEditorsDoc : public COXDockDocument {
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
    // Output panel
    // The read-only state as the main window is told it.
    void SetReadOnlyAttribute(BOOL readOnly) { m_bReadOnlyAttribute = readOnly; }
    // Output panel end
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

    // --- Opening ------------------------------------------------------------------
    // What opening a file decides before its text is read: the read-only
    // attribute (a missing file counts as read-only), whether backups are
    // allowed, and whether the file can be edited: one that another program
    // holds open for writing opens disabled for editing, with a warning.
    void BeginOpen(LPCTSTR path);
    // Tells the event handlers that the user opened the file: the type's
    // (else the common) onFileOpened script, then the configure-files script
    // of the file's folder, both with the first view's script object. Only
    // once the first view's window exists; nothing without one.
    void RunFileOpenedScripts();

    // --- Event handlers ------------------------------------------------------------
    // The first view's script object with one reference for the caller, made
    // when missing; null unless the first view is an editor view whose window
    // exists (and, with `visibleOnly`, is visible).
    IDispatch* FirstViewScriptObject(bool visibleOnly);

    // --- Saving -------------------------------------------------------------------
    // The one save entry of editor documents (File/Save, save-all, automatic
    // saves): TRUE when the file was written. An automatic save never
    // prompts, writes only a titled document on a fixed drive whose backups
    // are allowed, and leaves the document marked modified.
    BOOL AfterSave(BOOL automatic, BOOL announce);
    // Takes the file's last-write time when `path` is the document's path.
    void OnFileSaved(LPCTSTR path, BOOL announce);
    // Writes a shadow copy of a document with unsaved changes under `folder`.
    void PrepareUntitled(LPCTSTR folder);
    // Writes the document's text into `file`; the text is the derived
    // document's, so nothing here.
    virtual BOOL SaveAuxFiles(LPCTSTR file);
    // Runs after every successful DoSave.
    virtual void Preprocess() {}
    // The title by the title rule: the file title or the shortened path, and
    // "*" while modified.
    CString BuildTitle();
    // The caption of a file's window: its file title (in the case on disk)
    // when "MaxCaptionAbbreviatedNameLength" is below 9, else its path
    // shortened to that many characters; "*" appended when modified.
    static CString CaptionOfFile(const CString& path, BOOL modified);
    // The last-write time of a file in 100 ns units, 0 when it is missing.
    static ULONGLONG FileWriteTime(const CString& path);

    // --- Idle checks -------------------------------------------------------------------
    void OnIdle() override;

    // --- Framework ----------------------------------------------------------------
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void SetTitle(LPCTSTR title) override;
    void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE) override;
    BOOL DoSave(LPCTSTR path, BOOL replace = TRUE) override;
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
    // The extra caption text some document types give a document ("[name]");
    // empty for most. Documents with one are not counted among the user's
    // open files.
    CString m_strAlias;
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
    // Tick count of the idle pass's last request for that check. Kept apart
    // from the check's own stamp: a request that stamped it would find the
    // check refusing it as a repeat within the second.
    DWORD m_dwLastChangeRequest = 0;
    BOOL m_bReadOnlyAttribute = FALSE;
    CString m_strSavePromptSuffix;
    BOOL m_bUserModified = FALSE;
    BOOL m_bAutoSavedChanges = FALSE;
    BOOL m_bAutoSaving = FALSE;
    CString m_strBackupPath;
    int m_nLineEndType = g_nInitialLineEndType;

protected:
    // The document this one mirrors, when there is one other than itself.
    CEditorsDoc* LiveLinkedDocument() const;
    void OnEditorFileSave();
    void OnUpdateEditorFileSave(CCmdUI* cmdUI);
    void OnEditorFileSaveAs();
    void OnUpdateEditorFileSaveAs(CCmdUI* cmdUI);
    void OnFileSaveCopyAs();
    void OnOpenContainingFolder();
    void OnUpdateOpenContainingFolder(CCmdUI* cmdUI);
    void OnShadowCopy();
    void OnUpdateShadowCopy(CCmdUI* cmdUI);
    void OnEditAs();
    void OnUpdateEditAs(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()
};

// Preferences and settings the document base reads (the script host keeps them).
// "Auto save files".
extern bool g_bAutoSaveFiles;
// "Lock open files".
extern bool g_bLockOpenFiles;
// "Monitor OS for change in file read-only status".
extern bool g_bMonitorReadOnlyStatus;
// Workspace "MaxCaptionAbbreviatedNameLength" and "ReadOnlyUpdateInterval".
extern int g_nMaxCaptionAbbreviatedNameLength;
extern int g_nReadOnlyUpdateInterval;

// What the base asks of the main window and the script host, neither built
// yet; null: nothing happens.
// Posts a script event ("editor.new", "editor.rename", "editor.saved") with
// the document's first view when that is a source editor.
extern void (*g_pfnPostEditorNotification)(CEditorsDoc* document, LPCTSTR event);
// Asks the main window to reload or recheck the document (its UM_RELOAD_DOCUMENT).
extern void (*g_pfnPostReloadDocument)(CEditorsDoc* document);
// Shows "<path> saved" and drops the cached script of that file.
extern void (*g_pfnAnnounceSaved)(const CString& path);
// Hands a saved file to the remote-site upload.
extern void (*g_pfnUploadSavedFile)(const CString& path, const CString& mirrorTarget);

// The paths of documents saved automatically while they had changes.
bool IsAutoSavedFile(const CString& path);
void ForgetAutoSavedFile(const CString& path);
// Backups are not made of files larger than this.
constexpr ULONGLONG kMaxBackupFileSize = 0x400000;
