// The per-document commands of the editor's menus: editing permission,
// automatic saves, locking, automatic reload, the read-only attribute and the
// line-end type.
#include "editor/document/CSourceDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/seams/MainWindowMessages.h"
#include "app/shared/AppServices.h"
#include "app/shared/PathRoutines.h"
#include "platform/win/keyboard.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxmsg.h"

// Routes the editor's menu commands to the document they act on, and answers how each menu item is
// to be shown. Most commands flip a document flag, and the matching update handler reads the flag
// back for the check mark, so the two must use the same one. Commands that could strand unsaved
// text, locking and read-only, put the save question first and change nothing if the user cancels
// or the save fails. The prompt for closing a modified document and the plain write of its text to
// another file are here too.
BEGIN_MESSAGE_MAP(CSourceDoc, CEditorsDoc)
    ON_COMMAND(ID_EDITOR_ENABLE_EDIT, OnEnableEdit)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_ENABLE_EDIT, OnUpdateEnableEdit)
    ON_COMMAND(ID_EDITOR_AUTO_SAVE, OnAutoSave)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_AUTO_SAVE, OnUpdateAutoSave)
    ON_COMMAND(ID_EDITOR_LOCK_FILE, OnLockFile)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_LOCK_FILE, OnUpdateLockFile)
    ON_COMMAND(ID_EDITOR_AUTO_RELOAD, OnAutoReload)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_AUTO_RELOAD, OnUpdateAutoReload)
    ON_COMMAND(ID_EDITOR_READ_ONLY, OnReadOnly)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_READ_ONLY, OnUpdateReadOnly)
    ON_COMMAND_RANGE(ID_EDITOR_LINE_END_WINDOWS, ID_EDITOR_LINE_END_UNIX, OnLineEndType)
    ON_UPDATE_COMMAND_UI_RANGE(ID_EDITOR_LINE_END_WINDOWS, ID_EDITOR_LINE_END_UNIX, OnUpdateLineEndType)
    ON_UPDATE_COMMAND_UI(ID_EDITOR_SEND_MAIL, OnUpdateSendMail)
END_MESSAGE_MAP()

namespace {

// Without an installed hook the text is dropped.
void WriteOutput(const CString& text)
{
    if (g_pfnWriteOutput) g_pfnWriteOutput(text);
}

// True for a folder as well, since only the attributes are asked for.
bool FileExists(const CString& path)
{
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Whether the file could be opened for reading and writing by this program
// alone at this moment.
bool CanOpenExclusively(const CString& path)
{
    CFile file;
    // No create flag, so a missing file fails and is not made; a read-only file fails on the write
    // access.
    if (!file.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) return false;
    file.Close();
    return true;
}

// Serves both the command and its check mark, so they cannot disagree. The message map passes on
// the whole range 40665 to 40667, so the three ids must stay consecutive. Any id other than the
// Unix and Mac ones gives CRLF.
int LineEndTypeOf(UINT id)
{
    switch (id) {
    case ID_EDITOR_LINE_END_UNIX: return LINE_END_LF;
    case ID_EDITOR_LINE_END_MAC: return LINE_END_CR;
    default: return LINE_END_CRLF;
    }
}

} // namespace

int CSourceDoc::AskSaveChanges()
{
    CString question = u"Save changes to ";
    question += GetPathName();
    question += u"?";
    return AppServices::MessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
}

// FALSE stops the close: on Cancel, or when the save asked for does not succeed.
BOOL CSourceDoc::SaveModified()
{
    // Automatically saved changes still bring up the question although the text is unmodified,
    // because No has to be able to undo them on disk.
    if (!IsModified() && !m_bAutoSavedChanges) return TRUE;
    // A linked document answers for this one; the comparison with `this` keeps a self-link from
    // recursing without end.
    if (m_pLinkedDocument && m_pLinkedDocument != this) return m_pLinkedDocument->SaveModified();
    const CString path = GetPathName();
    // Ctrl held down saves without asking. F4 is ruled out because Ctrl+F4 is the usual shortcut
    // for closing a window and must still ask.
    if (!path.IsEmpty() && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_F4) >= 0) return DoFileSave();
    CString name;
    if (path.IsEmpty() || !GetFileTitlePart(path, name)) {
        // An untitled document's title carries its modified mark; the
        // question names the document, not its state.
        name = GetTitle();
        if (name.Right(1) == u"*") name = name.Left(name.GetLength() - 1);
    }
    CString question = u"Save changes to " + name + m_strSavePromptSuffix + u"?";
    switch (AppServices::MessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return path.IsEmpty() ? DoSave(u"", TRUE) : DoFileSave();
    default:
        // Changes saved automatically are taken back off the disk.
        if (!path.IsEmpty() && g_bAutoSaveFiles && m_bBackupAllowed) RevertFromBackup();
        return TRUE;
    }
}

// A null path fails before anything is written. refuseUnrepresentable is passed as false, and the
// error text and the flag are dropped, so the caller learns only whether the write succeeded.
BOOL CSourceDoc::SaveAuxFiles(LPCTSTR file)
{
    CString error;
    bool unrepresentable = false;
    return file && WriteTo(file, m_nCodePage, false, unrepresentable, error);
}

// Changes only the document's own permission; the file's read-only attribute is left to
// OnReadOnly, which also resets this flag.
void CSourceDoc::OnEnableEdit()
{
    m_bEditable = !m_bEditable;
}

void CSourceDoc::OnUpdateEnableEdit(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(m_bEditable ? 1 : 0);
}

void CSourceDoc::OnAutoSave()
{
    m_bBackupAllowed = !m_bBackupAllowed;
    // The backup is taken at the moment of switching on, before further edits, as it is what No in
    // SaveModified goes back to.
    if (m_bBackupAllowed) MakeBackup();
}

// The check mark does not look at g_bAutoSaveFiles or m_bEditable, so the item can be checked and
// greyed at once.
void CSourceDoc::OnUpdateAutoSave(CCmdUI* cmdUI)
{
    cmdUI->Enable(g_bAutoSaveFiles && m_bEditable && !m_bReadOnlyAttribute && m_bOnFixedDrive);
    cmdUI->SetCheck(m_bBackupAllowed && m_bOnFixedDrive && !m_bReadOnlyAttribute ? 1 : 0);
}

void CSourceDoc::OnLockFile()
{
    if (m_pKeptFile && m_pKeptFile->m_hFile != CFile::hFileNull) {
        // Releasing the lock offers a save first. Cancel or a failed save keeps the lock; No
        // releases it with the changes still unsaved.
        if (IsModified()) {
            const int answer = AskSaveChanges();
            if (answer == IDCANCEL) return;
            if (answer == IDYES && !DoSave(u"", TRUE)) return;
        }
        UnlockFile();
        return;
    }
    // Tested only when setting a lock, so one already held can be released whatever the attribute
    // says.
    if (m_bReadOnlyAttribute) {
        WriteOutput(u"Warning: a file lock can not be set for a read-only file\r\n");
        return;
    }
    LockFile();
}

void CSourceDoc::OnUpdateLockFile(CCmdUI* cmdUI)
{
    const bool held = m_pKeptFile && m_pKeptFile->m_hFile != CFile::hFileNull;
    cmdUI->SetCheck(held ? 1 : 0);
    // A held lock must stay releasable, and the document's own open file would get in the way of
    // the exclusive probe below. The probe really opens the file at each menu update; an untitled
    // document has none and is enabled without it.
    if (held) cmdUI->Enable(TRUE);
    else cmdUI->Enable(GetPathName().IsEmpty() || CanOpenExclusively(GetPathName()));
}

void CSourceDoc::OnAutoReload()
{
    m_bAutoReload = !m_bAutoReload;
}

void CSourceDoc::OnUpdateAutoReload(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(m_bAutoReload ? 1 : 0);
}

// Toggles the attribute on disk together with the document's flag and its editing permission.
// Untitled documents are ignored, and a missing file only gets a warning.
void CSourceDoc::OnReadOnly()
{
    const CString path = GetPathName();
    if (path.IsEmpty()) return;
    if (!FileExists(path)) {
        WriteOutput(u"Warning: the read only status for file \"" + path +
                    u"\" can not be set for an invalid path.\r\n");
        return;
    }
    const DWORD attributes = GetFileAttributes(path);
    const bool writable = !(attributes & FILE_ATTRIBUTE_READONLY);
    // Changes are saved before the file turns read-only; a refusal leaves
    // the document writable and modified.
    if (writable && IsModified()) {
        // No counts as a refusal here just like Cancel, unlike in OnLockFile.
        if (AskSaveChanges() != IDYES || !DoSave(path, TRUE)) return;
    }
    m_bReadOnlyAttribute = !m_bReadOnlyAttribute;
    m_bEditable = !m_bReadOnlyAttribute;
    // Read again because the save above may have changed the attributes. Only the read-only bit is
    // altered: an archived read-only file, 0x21, becomes 0x20 and keeps its archive bit.
    const DWORD now = GetFileAttributes(path);
    SetFileAttributes(path, m_bReadOnlyAttribute ? (now | FILE_ATTRIBUTE_READONLY) : (now & ~FILE_ATTRIBUTE_READONLY));
    CWnd* main = AfxGetMainWnd();
    // Sent, not posted, so the window has handled the new state before the command returns.
    if (main && ::IsWindow(main->m_hWnd))
        ::SendMessage(main->m_hWnd, UM_SET_READONLY_STATE, WPARAM(m_bReadOnlyAttribute), reinterpret_cast<LPARAM>(this));
}

void CSourceDoc::OnUpdateReadOnly(CCmdUI* cmdUI)
{
    cmdUI->Enable(!GetPathName().IsEmpty());
    cmdUI->SetCheck(m_bReadOnlyAttribute ? 1 : 0);
}

void CSourceDoc::OnLineEndType(UINT id)
{
    ChooseLineEndType(LineEndTypeOf(id));
}

// A line-end type that none of the three ids stands for leaves all of them unchecked.
void CSourceDoc::OnUpdateLineEndType(CCmdUI* cmdUI)
{
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(m_nLineEndType == LineEndTypeOf(cmdUI->m_nID) ? 1 : 0);
}

void CSourceDoc::OnUpdateSendMail(CCmdUI* cmdUI)
{
    // Mail goes through the system's MAPI library, which this system has not.
    cmdUI->Enable(FALSE);
}
