/*
 * Gives a document a read-only state, automatic and user saves, a temporary copy to go back to,
 * and backups in a separate folder. Opening reads the file's attribute first and then copies a
 * writable file. SaveDocument wraps the framework's save, sets the flag that DoSave passes to the
 * saved script, and renews the copy after a user's save when automatic saving is on.
 * SetModifiedFlag feeds the mark that BackUpTo tests before WriteBackup stores the content. Idle
 * polling compares the attribute with the document's state and leaves the reload to the main
 * window.
 */
#include "app/layout/COleEditorsDoc.h"

#include "app/documents/FileChecks.h"
#include "app/documents/FileDialogNames.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COleEditorsDoc, CDocument)

BEGIN_MESSAGE_MAP(COleEditorsDoc, CDocument)
    ON_COMMAND(ID_FILE_SAVE, OnSaveCommand)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateSaveCommand)
END_MESSAGE_MAP()

COleEditorsDoc::~COleEditorsDoc() { DeleteTempCopy(); }

// Clearing the flag clears the backup mark too, so SaveDocument has to put the mark back after an
// automatic save.
void COleEditorsDoc::SetModifiedFlag(BOOL bModified)
{
    if (IsReadOnly()) return;
    m_bChangedSinceBackup = bModified;
    CDocument::SetModifiedFlag(bModified);
}

namespace {

bool ReadOnlyAttribute(const CString& path)
{
    // A missing file counts as read-only.
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY);
}

CView* FirstView(CDocument* doc)
{
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? doc->GetNextView(pos) : nullptr;
}

// Looks at the first view alone: a document whose first view is hidden counts as not visible even
// if another view is shown.
bool HasVisibleView(CDocument* doc)
{
    CView* view = FirstView(doc);
    return view && ::IsWindow(view->m_hWnd) && ::IsWindowVisible(view->m_hWnd);
}

// The script object of the document's first view (a new reference), when
// the view's window exists (and, with `shown`, is visible); else null.
IDispatch* ViewScriptObject(CDocument* doc, bool shown)
{
    CView* view = FirstView(doc);
    if (!view || !::IsWindow(view->m_hWnd) || (shown && !::IsWindowVisible(view->m_hWnd))) return nullptr;
    IDispatch* object = nullptr;
    // The view answers through the pointer before SendMessage returns. A view that does not handle
    // the message leaves it null, so callers test the result and release what they get.
    view->SendMessage(UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&object));
    return object;
}

} // namespace

BOOL COleEditorsDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    m_bReadOnly = ReadOnlyAttribute(lpszPathName);
    if (!CDocument::OnOpenDocument(lpszPathName)) return FALSE;
    // The file as opened, to go back to; a read-only file is not changed.
    if (!m_bReadOnly) {
        // MakeTempCopy takes its source from GetPathName, so the path has to be in place before
        // the call.
        m_strPathName = lpszPathName;
        MakeTempCopy();
    }
    return TRUE;
}

void COleEditorsDoc::RunOpenedScript()
{
    // The window need only exist here, whereas the saved and close scripts also require it to be
    // visible.
    if (IDispatch* object = ViewScriptObject(this, false)) {
        RunFileOpenedScript(object, this);
        object->Release();
    }
}

BOOL COleEditorsDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    if (!CDocument::DoSave(lpszPathName, bReplace)) return FALSE;
    if (IDispatch* object = ViewScriptObject(this, true)) {
        RunFileSavedScript(m_bSavingAutomatically, object, this);
        object->Release();
    }
    return TRUE;
}

void COleEditorsDoc::OnCloseDocument()
{
    // The reference is fetched while the view still exists. The base call below can delete this
    // document, so the code after it touches no member.
    IDispatch* object = GetPathName().IsEmpty() ? nullptr : ViewScriptObject(this, true);
    if (object) RunCloseFileScript(object, this);
    CDocument::OnCloseDocument();
    if (!object) return;
    object->Release();
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) ::PostMessage(main->m_hWnd, UM_SIGNAL_EVENT, 0, 0);
}

void COleEditorsDoc::TakeReadOnlyAttribute() { m_bReadOnly = ReadOnlyAttribute(GetPathName()); }

BOOL COleEditorsDoc::SaveDocument(BOOL automatic, BOOL showSaved)
{
    m_bSavingAutomatically = automatic;
    // Saving clears the modified flag and the mark with it. For example, an edit sets the mark to
    // TRUE, an automatic save drops it to FALSE, and the restore further down makes it TRUE again,
    // so the next BackUpTo still writes.
    const BOOL changedSinceBackup = m_bChangedSinceBackup;
    BOOL saved = FALSE;
    // Without a path, DoSave gets no name and asks for one. With a path, an unmodified document is
    // still saved if its last save was automatic, so that a user's save gets its script run and
    // its temporary copy renewed; otherwise the result is FALSE and nothing is written.
    if (GetPathName().IsEmpty()) saved = DoSave(nullptr, TRUE);
    else if (IsModified() || m_bLastSaveAutomatic) saved = DoFileSave();
    if (saved) {
        m_bLastSaveAutomatic = automatic;
        // What the user saved is what the file goes back to from now on.
        if (!automatic && g_bAutoSaveFiles) {
            // The old copy has to go first: MakeTempCopy forgets its path without deleting the
            // file.
            DeleteTempCopy();
            MakeTempCopy();
        }
        const CString path = GetPathName();
        if (!path.IsEmpty() && IsExistingFile(path) && showSaved && !automatic && g_pfnAnnounceSaved)
            g_pfnAnnounceSaved(path);
    }
    // An automatic save leaves the document changed since its last backup.
    if (automatic) m_bChangedSinceBackup = changedSinceBackup;
    m_bSavingAutomatically = FALSE;
    return saved;
}

void COleEditorsDoc::OnSaveCommand()
{
    if (m_bReadOnly) {
        AfxMessageBox(u"The file \"" + GetPathName() + u"\" is a read-only file. You must save to a different file.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SaveDocument(FALSE, TRUE);
}

void COleEditorsDoc::OnUpdateSaveCommand(CCmdUI* pCmdUI)
{
    // Matches the test in SaveDocument: after an automatic save the document is unmodified, yet
    // the user can still save it.
    pCmdUI->Enable((IsModified() || m_bLastSaveAutomatic) && !m_bReadOnly);
}

// An empty data path would give the relative folder "Temp/"; MakeTempCopy refuses an empty data
// path before it asks.
CString COleEditorsDoc::TempCopyFolder()
{
    CString folder = g_dataPath;
    if (!folder.IsEmpty() && !EndsWithSeparator(folder)) folder += u"/";
    return folder + u"Temp/";
}

BOOL COleEditorsDoc::MakeTempCopy()
{
    const CString path = GetPathName();
    m_strTempCopy.Empty();
    if (path.IsEmpty() || g_dataPath.IsEmpty() || !IsExistingFile(path)) return FALSE;
    CString title;
    CString extension;
    GetFileTitlePart(path, title);
    const int dot = path.ReverseFind(u'.');
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    // A dot in a folder name is no extension: in "/a.b/notes" the dot is at 2 and the last slash
    // at 4, so the extension stays empty.
    if (dot > slash) extension = path.Mid(dot + 1);
    if (title.IsEmpty()) return FALSE;
    const CString folder = TempCopyFolder();
    if (!IsExistingFolder(folder) && !CreateDirectoryPath(folder)) return FALSE;
    CString copy;
    MakeUniqueTempFileName(folder + title + u"_" + extension, copy);
    if (!::CopyFile(path, copy, TRUE)) return FALSE;
    // Set after the copy succeeded, so that DeleteTempCopy cannot delete a file this document did
    // not make.
    m_strTempCopy = copy;
    return TRUE;
}

// Puts back the file on disk alone: the content in memory stays until the document is opened
// again. The temporary copy is kept, so this can be repeated.
BOOL COleEditorsDoc::RevertToTempCopy()
{
    const CString path = GetPathName();
    if (m_strTempCopy.IsEmpty() || path.IsEmpty() || !IsExistingFile(m_strTempCopy)) return FALSE;
    return ::CopyFile(m_strTempCopy, path, FALSE);
}

void COleEditorsDoc::DeleteTempCopy()
{
    if (!m_strTempCopy.IsEmpty() && IsExistingFile(m_strTempCopy)) ::DeleteFile(m_strTempCopy);
    m_strTempCopy.Empty();
}

void COleEditorsDoc::OnIdle()
{
    if (!g_bMonitorReadOnlyStatus) return;
    const DWORD now = ::GetTickCount();
    // A setting below 1000 ms falls back to 5000: 500 gives 5000, while 1000 stays 1000.
    const DWORD interval = DWORD(g_nReadOnlyUpdateInterval < 1000 ? 5000 : g_nReadOnlyUpdateInterval);
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000100
    // it is 0x200, or 512 ms. A stored 0 means that no poll has been made yet.
    if (m_nLastReadOnlyPoll != 0 && now - m_nLastReadOnlyPoll < interval) return;
    m_nLastReadOnlyPoll = now;
    const CString path = GetPathName();
    if (path.IsEmpty() || !HasVisibleView(this)) return;
    // A missing file reads as read-only, so the loss of a writable document's file is reported
    // too. The document's own state is not changed here.
    if (ReadOnlyAttribute(path) == bool(IsReadOnly())) return;
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->m_hWnd))
        ::PostMessage(main->m_hWnd, UM_RELOAD_DOCUMENT, reinterpret_cast<WPARAM>(static_cast<CDocument*>(this)), 0);
}

// Turns a full path into a relative one that can be appended to the backup folder.
// "C:\docs\plan.txt" becomes "C\docs\plan_txt.bak", and "\\srv\share\a.txt" becomes
// "srv\share\a_txt.bak". Keeping the old extension in the name separates "a.txt" from "a.doc".
CString COleEditorsDoc::MakeBackupFileName(const CString& name)
{
    CString result = name;
    const int dot = result.ReverseFind(u'.');
    const int sep = std::max(result.ReverseFind(u'/'), result.ReverseFind(u'\\'));
    if (dot > sep) result.SetAt(dot, u'_');
    if (result.Left(2) == u"\\\\") result = result.Mid(2);
    if (result.GetLength() >= 2 && result[1] == u':') result = result.Left(1) + result.Mid(2);
    while (!result.IsEmpty() && (result[0] == u'/' || result[0] == u'\\')) result = result.Mid(1);
    return result + u".bak";
}

BOOL COleEditorsDoc::BackUpTo(LPCTSTR folder)
{
    if (!m_bChangedSinceBackup || !folder || !*folder) return FALSE;
    m_bChangedSinceBackup = FALSE;
    CString name = GetPathName();
    if (name.IsEmpty()) {
        CString title = GetTitle();
        // The title ends at the first of these characters: "Plan*" gives "Plan". An extension of
        // one character, such as a lone dot, is dropped below.
        const int cut = title.FindOneOf(u"#%;*");
        if (cut >= 0) title = title.Left(cut);
        CString extension;
        if (CDocTemplate* pTemplate = GetDocTemplate()) {
            extension = SaveFilterExtension(TemplateDocString(pTemplate, CDocTemplate::filterExt));
            if (extension.GetLength() <= 1) extension.Empty();
        }
        name = CString(u"Unsaved Files/") + title + extension;
    }
    const CString base(folder);
    // A document that is itself in the backup folder is not backed up again; case is ignored in
    // the comparison.
    if (name.GetLength() >= base.GetLength() && name.Left(base.GetLength()).CompareNoCase(base) == 0) return FALSE;
    CString backup = base;
    if (!EndsWithSeparator(backup)) backup += u"/";
    backup += MakeBackupFileName(name);

    // The backup repeats the folders of the document's path: "/home/u/a.txt" under "/bak" needs
    // "/bak/home/u" to exist before the file can be made.
    CString backupFolder = backup;
    RemoveLastElement(backupFolder);
    if (!CreateDirectoryPath(backupFolder)) return FALSE;
    return WriteBackup(backup);
}

BOOL COleEditorsDoc::WriteBackup(LPCTSTR path)
{
    // The backup is read-only between backups; the content goes to a new
    // file beside it first, so a failed write keeps the previous backup.
    const CString target(path);
    const CString partial = target + u".new";
    BOOL ok = FALSE;
    try {
        CFile file(partial, CFile::modeCreate | CFile::modeWrite);
        {
            CArchive archive(&file, CArchive::store);
            Serialize(archive);
            // Closing flushes what is still buffered. It happens inside the try block, so a full
            // disk noticed only here still counts as a failed write.
            archive.Close();
        }
        file.Close();
        ok = TRUE;
    } catch (CException* e) {
        e->Delete();
    }
    if (!ok) {
        ::DeleteFile(partial);
        return FALSE;
    }
    // MoveFileEx does not replace a read-only file, so the attribute the previous backup was given
    // comes off first.
    if (IsExistingFile(target)) ::SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileEx(partial, target, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFile(partial);
        return FALSE;
    }
    ::SetFileAttributes(target, FILE_ATTRIBUTE_READONLY);
    return TRUE;
}
