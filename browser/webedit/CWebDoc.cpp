/*
 * Keeps the state of a file whose contents a web page reads and writes. Save decides whether to
 * save and DoSave goes through the framework, which calls OnSaveDocument, where the page writes
 * the file; the flags and the title change only after the page reports success. CheckOutsideChange
 * compares the recorded time and read-only state with the disk and may have the page reload.
 * Closing tells the page once, then drops the backup and the auto-save record.
 */
#include "browser/webedit/CWebDoc.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/AutoSavedFiles.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/MainWindowMessages.h" // UM_RELOAD_DOCUMENT

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wintime.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNCREATE(CWebDoc, CDocument)

namespace {
constexpr UINT kCmdSaveCopyAs = 57611;
constexpr UINT kCmdNewWindow = 40316;

bool FileExists(const CString& path) { return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool ReadOnlyFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The reload question's text, the path cut to a length a dialog shows.
CString ChangedFileMessage(const CString& path)
{
    CString shown = path;
    // A path of 73 characters becomes three dots and its last 69, so at most 72 are shown.
    if (shown.GetLength() > 72) shown = u"..." + shown.Right(69);
    return u"File " + shown + u" has been modified.";
}
} // namespace

BEGIN_MESSAGE_MAP(CWebDoc, CDocument)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_COMMAND(kCmdSaveCopyAs, OnFileSaveCopyAs)
    ON_UPDATE_COMMAND_UI(kCmdNewWindow, OnUpdateNever)
END_MESSAGE_MAP()

CWebDoc::~CWebDoc() = default;

// Looks at the document's first view only; null when there is none or it is of another class.
CWebEdit* CWebDoc::GetWebEdit() const
{
    POSITION pos = GetFirstViewPosition();
    CView* view = pos ? GetNextView(pos) : nullptr;
    return dynamic_cast<CWebEdit*>(view);
}

BOOL CWebDoc::IsReadOnly() { return ReadOnlyFile(GetPathName()) ? TRUE : FALSE; }

// --- Titles

CString CWebDoc::BuildTitle(const CString& path, BOOL modified) { return CEditorsDoc::CaptionOfFile(path, modified); }

void CWebDoc::RebuildTitle()
{
    // An untitled document has no path to build a title from, so the star is added to or cut from
    // the title it has.
    if (GetPathName().IsEmpty()) {
        CString title = GetTitle();
        const bool marked = title.Right(1) == u"*";
        if (IsModified() && !marked) SetTitle(title + u"*");
        if (!IsModified() && marked) SetTitle(title.Left(title.GetLength() - 1));
        return;
    }
    SetTitle(BuildTitle(GetPathName(), IsModified()));
}

void CWebDoc::SetTitle(LPCTSTR lpszTitle)
{
    const CString title = lpszTitle ? lpszTitle : u"";
    if (title == GetTitle()) return;
    CDocument::SetTitle(title);
}

void CWebDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    // The base class comes first: the title, the read-only state and the file time below are all
    // read from the new path.
    CDocument::SetPathName(lpszPathName, bAddToMRU);
    RebuildTitle();
    m_bStoredReadOnly = IsReadOnly();
    OnFileSaved(GetPathName(), FALSE);
}

void CWebDoc::SetModifiedFlag(BOOL bModified)
{
    // A read-only file cannot take changes.
    if (IsReadOnly()) return;
    CDocument::SetModifiedFlag(bModified);
    // After an automatic save the record stays, because the user's own save is still due.
    if (!bModified && !m_bAutoSaved) ForgetAutoSavedFile(GetPathName());
    RebuildTitle();
}

void CWebDoc::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(IsModified()); }

void CWebDoc::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWebDoc::OnFileSaveCopyAs() { DoSave(nullptr, FALSE); }

// --- Saving

BOOL CWebDoc::Save(BOOL autoSave, BOOL showMessage)
{
    // Nowhere to save through.
    if (!GetDocTemplate()) return TRUE;
    const CString path = GetPathName();
    // TRUE here means that there was nothing to do; a caller does not see a failed save.
    if (!path.IsEmpty() && IsReadOnly()) return TRUE;
    if (autoSave) {
        // An untitled document has an empty path and ends here too, so the branch without a path
        // below is reached only by a user's save.
        if (!FileExists(path)) return TRUE;
        // Recorded before the write, so that CheckOutsideChange does not take the program's own
        // newer file for an outside change.
        RememberAutoSavedFile(path);
    } else {
        ForgetAutoSavedFile(path);
    }
    const BOOL wasAutoSaving = m_bAutoSaving;
    // The framework's DoSave has no parameter for this, so OnSaveDocument reads it from the
    // member. The earlier value is put back at the end.
    m_bAutoSaving = autoSave;
    BOOL ok = TRUE;
    if (!path.IsEmpty()) {
        // IsModified also counts an earlier automatic save, so a user's save after one still
        // writes the file. It must be asked before m_bAutoSaved is changed.
        if (IsModified()) {
            m_bAutoSaved = autoSave;
            ok = DoSave(path, TRUE);
            if (ok && !autoSave) RenewBackup();
            if (ok) OnFileSaved(path, showMessage && !autoSave);
        }
    } else {
        m_bAutoSaved = autoSave;
        // Without a path the framework asks the user for a name.
        ok = DoSave(nullptr, TRUE);
        if (ok && !autoSave) {
            RenewBackup();
            m_bSavedAs = TRUE;
        }
        if (ok) OnFileSaved(GetPathName(), showMessage && !autoSave);
    }
    m_bAutoSaving = wasAutoSaving;
    return ok;
}

BOOL CWebDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    const CString before = GetPathName();
    if (!CDocument::DoSave(lpszPathName, bReplace)) return FALSE;
    const CString saved = bReplace ? GetPathName() : CString(lpszPathName ? lpszPathName : u"");
    if (bReplace && saved != before) OnFileSaved(saved, FALSE);
    // Every save ends here, so the event script runs once for each.
    RunFileSavedScript(FALSE, nullptr, this);
    return TRUE;
}

BOOL CWebDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path = lpszPathName ? lpszPathName : u"";
    CWebEdit* view = GetWebEdit();
    if (path.IsEmpty() || !view) return FALSE;
    if (!view->SavePage(m_bAutoSaving, path)) return FALSE;
    // A save under another name (a copy) leaves this document as it was.
    if (path == GetPathName() || GetPathName().IsEmpty()) {
        // An automatic save leaves m_bAutoSaved set. The base flag is cleared below, yet
        // IsModified stays true and the title keeps its star until the user saves.
        if (!m_bAutoSaving) m_bAutoSaved = FALSE;
        view->MarkSaved();
        CDocument::SetModifiedFlag(FALSE);
        if (!m_bAutoSaved) ForgetAutoSavedFile(path);
        RebuildTitle();
        OnFileSaved(path, FALSE);
    }
    return TRUE;
}

void CWebDoc::OnFileSaved(LPCTSTR path, BOOL showMessage)
{
    const CString saved = path ? path : u"";
    // A copy written to another path must not change the time recorded for this document's file.
    if (saved.IsEmpty() || saved != GetPathName()) return;
    // CheckOutsideChange takes only a later time than this one for an outside change.
    m_fileTime = CEditorsDoc::FileWriteTime(saved);
    if (const HWND main = GetMainFrameWindow()) ::PostMessage(main, UM_SIGNAL_EVENT, 0, 0);
    if (showMessage && g_pfnAnnounceSaved) g_pfnAnnounceSaved(saved);
}

// --- Backup copy

CString CWebDoc::BackupName(const CString& tempFolder, const CString& path)
{
    CString title, extension;
    SplitFileName(path, title, extension);
    // The dot is dropped, so title "page" with extension ".html" gives names that start with
    // "page_html".
    if (!extension.IsEmpty() && extension[0] == u'.') extension = extension.Mid(1);
    CString name;
    MakeUniqueTempFileName(tempFolder + u"/" + title + u"_" + extension, name);
    return name;
}

void CWebDoc::RenewBackup()
{
    // The old backup goes even when the tests below then make no new one.
    DeleteBackup();
    const CString path = GetPathName();
    if (!g_bAutoSaveFiles || !FileExists(path) || IsReadOnly()) return;
    const CString temp = g_dataPath + u"/Temp";
    CreateDirectoryPath(temp);
    const CString backup = BackupName(temp, path);
    // A failed copy leaves the path empty, so DeleteBackup later has nothing to remove.
    m_strBackupPath = ::CopyFile(path, backup, FALSE) ? backup : CString();
}

void CWebDoc::DeleteBackup()
{
    // A file that cannot be deleted now is handed on for later deletion; the path is forgotten
    // either way.
    if (FileExists(m_strBackupPath) && !::DeleteFile(m_strBackupPath) && g_pfnDeleteFileLater)
        g_pfnDeleteFileLater(m_strBackupPath);
    m_strBackupPath.Empty();
}

// --- Outside changes

void CWebDoc::ReloadFromDisk()
{
    const CString path = GetPathName();
    if (CWebEdit* view = GetWebEdit()) {
        view->ReloadPage(path);
        view->ClearCommandStacks();
    }
    UpdateAllViews(nullptr);
    // Cleared before the title is rebuilt, because IsModified counts it.
    m_bAutoSaved = FALSE;
    CDocument::SetModifiedFlag(FALSE);
    ForgetAutoSavedFile(path);
    RebuildTitle();
    if (IsReadOnly()) DeleteBackup();
    else RenewBackup();
}

int CWebDoc::CheckOutsideChange(BOOL force)
{
    const CString path = GetPathName();
    if (!FileExists(path)) return 0;
    const BOOL readOnly = IsReadOnly();
    if (force) {
        m_bStoredReadOnly = readOnly;
        ReloadFromDisk();
        m_fileTime = CEditorsDoc::FileWriteTime(path);
        return 1;
    }
    const unsigned long long time = CEditorsDoc::FileWriteTime(path);
    if (readOnly != m_bStoredReadOnly) {
        m_bStoredReadOnly = readOnly;
        m_fileTime = time;
        CWebEdit* view = GetWebEdit();
        if (view && view->NotifyReadOnlyChange(readOnly)) {
            view->ClearCommandStacks();
            // The base class is called because the override ignores changes once the file is
            // read-only.
            CDocument::SetModifiedFlag(FALSE);
            RebuildTitle();
        }
        return 0;
    }
    // A time of 0 means that none was recorded yet, so there is nothing to compare with.
    if (m_fileTime == 0 || time <= m_fileTime) return 0;
    // A file this program saved automatically changed because of it.
    if (IsAutoSavedFile(path)) return 0;
    // Stored before the question, so the same change is not asked about again whatever the answer.
    m_fileTime = time;
    // 1 reloads the file, 2 keeps the page's contents and marks them modified, and another value
    // does neither.
    int choice = 1;
    if (!g_bReloadChangedFilesAutomatically)
        choice = g_pfnAskReloadChoice ? g_pfnAskReloadChoice(ChangedFileMessage(path)) : g_nReloadChoice;
    if (choice == 1) ReloadFromDisk();
    else if (choice == 2) SetModifiedFlag(TRUE);
    return 0;
}

void CWebDoc::OnIdle()
{
    const DWORD now = ::GetTickCount();
    // Intervals below a second are replaced: 500 gives 5000, while 1000 stays 1000.
    const DWORD interval = DWORD(g_nReadOnlyUpdateInterval < 1000 ? 5000 : g_nReadOnlyUpdateInterval);
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (now - m_dwLastIdleCheck < interval) return;
    m_dwLastIdleCheck = now;
    if (!g_bCheckChangedFiles && !g_bMonitorReadOnlyStatus) return;
    CWebEdit* view = GetWebEdit();
    if (m_bClosed || GetPathName().IsEmpty() || !view || !view->GetSafeHwnd() || CWebEdit::GetActiveWebEdit() != view)
        return;
    // The check may ask the user, so it runs from the queue and not inside
    // the idle pass.
    view->PostMessage(UM_RELOAD_DOCUMENT, 0, 0);
}

// --- Closing

void CWebDoc::ClosePageOnce()
{
    CWebEdit* view = GetWebEdit();
    if (m_bClosed || !view || !view->GetSafeHwnd()) return;
    // Set before the page is called, because a page call can pump messages and lead back here.
    m_bClosed = TRUE;
    view->ClosePage();
    if (vesk::html::WebBrowserControl* control = view->GetControl()) {
        control->Stop();
        ::ShowWindow(control->GetHwnd(), SW_HIDE);
    }
}

BOOL CWebDoc::BeforeClose()
{
    ClosePageOnce();
    return TRUE;
}

void CWebDoc::OnCloseDocument()
{
    // Worked out before ClosePageOnce sets the flag. When BeforeClose has already closed the page
    // this is false, and no event is posted below.
    const bool closedHere = !m_bClosed && GetWebEdit() && GetWebEdit()->GetSafeHwnd();
    ClosePageOnce();
    // Kept in a local, like the main window, because the document may be gone after the base call.
    const bool hadPath = !GetPathName().IsEmpty();
    ForgetAutoSavedFile(GetPathName());
    DeleteBackup();
    const HWND main = GetMainFrameWindow();
    CDocument::OnCloseDocument(); // may delete this document
    if (main && closedHere && hadPath) ::PostMessage(main, UM_SIGNAL_EVENT, 0, 0);
}
