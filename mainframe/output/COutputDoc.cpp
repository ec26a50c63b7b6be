/*
 * Decides when output text reaches the disk and in what order a tab is taken down. For a tab, the
 * existence of its file is the Auto Save switch: the command creates or deletes the file, and
 * closing writes the text to it only if it is there, or if the tab is a note. A load refused for
 * size sets a flag that later stops WriteTabFile. OnCloseDocument writes the text while the view
 * still exists, then removes the views, then the contents, and last the document itself.
 */
#include "mainframe/output/COutputDoc.h"

#include "app/documents/FileChecks.h"
#include "app/shared/EventScripts.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "mainframe/output/COutputEditPanel.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"

#include <vector>

IMPLEMENT_DYNCREATE(COutputDoc, CSourceDoc)
IMPLEMENT_DYNCREATE(COutputTabDoc, COutputDoc)

BEGIN_MESSAGE_MAP(COutputDoc, CSourceDoc)
    ON_COMMAND(COutputDoc::kCmdAutoSave, OnAutoSave)
    ON_UPDATE_COMMAND_UI(COutputDoc::kCmdAutoSave, OnUpdateAutoSave)
    ON_COMMAND(COutputDoc::kCmdOutputHelp, OnOutputHelp)
END_MESSAGE_MAP()

namespace {

bool FileExists(const CString& path) { return !path.IsEmpty() && IsExistingFile(path); }

// The size of an existing file; false when it cannot be read.
bool FileSize(const CString& path, LONGLONG& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return false;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    size = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

} // namespace

void COutputDoc::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

BOOL COutputDoc::SaveModified()
{
    if (IsModified()) {
        // The empty name makes DoSave show the dialog even when the document has a path. A
        // cancelled dialog comes back as FALSE, which in MFC stops the close.
        for (COutputEdit* edit : COutputEdit::Defaults())
            if (edit && edit->GetDocument() == this) return DoSave(u"", TRUE);
    }
    return CSourceDoc::SaveModified();
}

BOOL COutputDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString name = lpszPathName ? lpszPathName : u"";
    if (name.IsEmpty()) {
        name = GetPathName();
        if (name.IsEmpty()) name = u"Output.output";
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(name, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, GetDocTemplate()))
            return FALSE;
    }
    if (!OnSaveDocument(name)) return FALSE;
    // Only a successful save under a new name changes the document's path; a saved copy leaves the
    // document attached to its former file.
    if (bReplace) {
        SetPathName(name, TRUE);
        OnFileSaved(GetPathName(), FALSE);
    }
    return TRUE;
}

void COutputDoc::OnOutputHelp() { ShowHelpTopic(u"OutputPanel.html"); }

void COutputDoc::OnAutoSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty() || m_bNote) return;
    // Deleting the file switches saving off. Switching it on only makes an empty file; the text
    // follows when the tab closes.
    if (FileExists(path)) {
        ::DeleteFile(path);
        return;
    }
    const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    // The later of the two separators ends the folder part: "a/b/c.output" gives 3 and the folder
    // "a/b". A bare name gives -1 and a separator in first place gives 0, and neither leaves a
    // folder to create.
    if (slash > 0) CreateDirectoryPath(path.Left(slash));
    const HANDLE file =
        ::CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

void COutputDoc::OnUpdateAutoSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bNote);
    pCmdUI->SetCheck(FileExists(GetPathName()) ? 1 : 0);
}

// --- Tab documents ---------------------------------------------------------------------------

void COutputTabDoc::SetPathName(LPCTSTR lpszPathName, BOOL) { m_strPathName = lpszPathName ? lpszPathName : u""; }

bool COutputTabDoc::LoadTabFile()
{
    const CString path = GetPathName();
    if (!FileExists(path)) return false;
    LONGLONG size = 0;
    // A file of exactly 16777216 bytes is still read. A size that cannot be found out is treated
    // like one over the limit.
    if (!FileSize(path, size) || size > static_cast<LONGLONG>(kMaxTabFileBytes)) {
        m_bFileRefused = true;
        AppendToLogFile(CString(u"The output tab file is too big to be read and is left as it is: ") + path +
                        u"\r\n");
        return false;
    }
    if (!OpenFile(path, false)) return false;
    SetModifiedFlag(FALSE);
    return true;
}

bool COutputTabDoc::WriteTabFile()
{
    const CString path = GetPathName();
    if (path.IsEmpty() || m_bFileRefused) return false;
    const CString temp = path + u".tmp";
    bool written = SaveAuxFiles(temp) != FALSE;
    // The temporary file lies beside the target and so on the same volume; without the copy flag
    // MoveFileEx would fail between volumes.
    if (written) written = ::MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!written) {
        ::DeleteFile(temp);
        AppendToLogFile(CString(u"The output tab file could not be written; it keeps its former text: ") + path +
                        u"\r\n");
    }
    return written;
}

BOOL COutputTabDoc::SaveModified()
{
    // A failed write is only logged, so a tab neither asks the user anything nor holds up closing.
    // Tabs that are not notes are written in OnCloseDocument.
    if (m_bNote) WriteTabFile();
    return TRUE;
}

void COutputTabDoc::OnCloseDocument()
{
    SetModifiedFlag(FALSE);
    // MFC deletes an auto-delete document when its last view is removed. The flag is off during
    // the loop so that this object outlives it, and is put back before the end.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    const CString path = GetPathName();
    // Every pass removes the first view: written and destroyed, closed with
    // its frame, or (without a window) taken off the document.
    while (POSITION pos = GetFirstViewPosition()) {
        CView* view = GetNextView(pos);
        if (!view) break;
        if (!view->m_hWnd || !::IsWindow(view->m_hWnd)) {
            RemoveView(view);
            continue;
        }
        if (view->IsKindOf(RUNTIME_CLASS(COutputEditPanel))) {
            if (m_bNote || FileExists(path)) WriteTabFile();
            view->DestroyWindow();
            // DestroyWindow may already have deleted the view object, so only its address is
            // compared with the first view still listed.
            if (GetFirstViewPosition() && GetNextView(pos = GetFirstViewPosition()) == view) RemoveView(view);
            continue;
        }
        // A separate window made with New Window: it comes back next time.
        CString key;
        if (GetFileNamePart(path, key) && !key.IsEmpty() && key != path) AfxGetApp()->WriteProfileString(u"Output", key, path);
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        }
        if (GetFirstViewPosition() && GetNextView(pos = GetFirstViewPosition()) == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // Nothing may touch a member after this, so it stays the last statement.
    if (m_bAutoDelete) delete this;
}
