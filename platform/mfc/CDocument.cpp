/*
 * Ties a document to its views, its file and its closing. Opening and saving run Serialize through
 * a CArchive on a file from GetFile, and failures end in ReportSaveLoadException. The save
 * commands pass through DoFileSave or DoSave, which settle the name before OnSaveDocument writes.
 * View changes lead to OnChangedViewList, which renumbers the frame titles or, once no view is
 * left, closes the document. With m_bAutoDelete set, OnCloseDocument deletes the object, so
 * callers must not touch it afterwards.
 */
#include "platform/mfc/CDocument.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {
// The fallback serves when the program has no text, or an empty one, under this id.
CString LoadOr(UINT id, LPCTSTR fallback)
{
    CString s;
    if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
    return s;
}

// "docs/a.txt" gives "a.txt"; a path without a slash comes back whole.
CString FileNameOf(const CString& path)
{
    std::u16string p(static_cast<LPCTSTR>(path));
    const size_t slash = p.find_last_of(u"/\\");
    return CString(slash == std::u16string::npos ? p.c_str() : p.substr(slash + 1).c_str());
}
} // namespace

CDocument::CDocument() = default;

// Clears the pointers directly instead of calling RemoveView, whose OnChangedViewList could close
// and delete the document a second time.
CDocument::~CDocument()
{
    // Views still pointing here would reach a dead document.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : u"";
    UpdateFrameCounts();
}

// The title follows from the file name, and setting it also refreshes the frame captions. Callers
// use this after a successful save or load, as OnOpenDocument and OnSaveDocument leave the path
// alone.
void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = AfxFullPath(lpszPathName);
    m_bEmbedded = FALSE;
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(m_strPathName);
}

CView* CDocument::GetNextView(POSITION& rPosition) const { return static_cast<CView*>(m_viewList.GetNext(rPosition)); }

// A view already attached here is ignored, so the list holds no duplicates. This does not take a
// view off another document's list.
void CDocument::AddView(CView* pView)
{
    if (!pView || pView->m_pDocument == this) return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// Removing the last view can delete this document; do not use it afterwards unless m_bAutoDelete
// is FALSE.
void CDocument::RemoveView(CView* pView)
{
    if (!pView || pView->m_pDocument != this) return;
    if (POSITION pos = m_viewList.Find(pView)) m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // The last view gone: the document goes too.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        // May delete this object, hence the return straight after it.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// A null pSender reaches every view. The position has already moved past a view when its OnUpdate
// runs.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* pView = GetNextView(pos);
        if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
    }
}

// Skips OnChangedViewList on purpose of effect: the list empties without closing the document.
void CDocument::DisconnectViews()
{
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
}

// Numbers the distinct visible frames in view order, in three passes: mark each frame with -1,
// number it, then refresh its title once. Views without a window or hidden ones do not count.
void CDocument::UpdateFrameCounts()
{
    UINT nFrames = 0;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* v = GetNextView(pos);
        if (v->m_hWnd && v->IsWindowVisible())
            if (CFrameWnd* f = v->GetParentFrame()) f->m_nWindow = -1;
    }
    // A frame loses its -1 on its first view, so further views in it are passed over: views A and
    // B in one frame and C in another give the numbers 1 and 2.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* v = GetNextView(pos);
        if (v->m_hWnd && v->IsWindowVisible())
            if (CFrameWnd* f = v->GetParentFrame(); f && f->m_nWindow == -1) f->m_nWindow = static_cast<int>(++nFrames);
    }
    // iFrame is the next number still to be shown; a second view of a frame already done no longer
    // matches it.
    int iFrame = 1;
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* v = GetNextView(pos);
        if (!v->m_hWnd || !v->IsWindowVisible()) continue;
        CFrameWnd* f = v->GetParentFrame();
        if (f && f->m_nWindow == iFrame) {
            if (nFrames == 1) f->m_nWindow = 0;  // the only one: no ":n"
            f->OnUpdateFrameTitle(TRUE);
            ++iFrame;
        }
    }
}

// The title stays as it is; only contents, path and modified flag are reset.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The caller owns the result and hands it back through ReleaseFile. On null, pError holds the
// reason.
CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto* file = new CFile;
    if (!file->Open(lpszFileName, nOpenFlags, pError)) {
        delete file;
        return nullptr;
    }
    return file;
}

// If Close throws, the delete is not reached and the file still belongs to the caller. The catch
// blocks below rely on this when they release it again with bAbort.
void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (!pFile) return;
    if (bAbort) pFile->Abort();
    else pFile->Close();
    delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    // Opened before DeleteContents, so a file that cannot be opened costs the user nothing of the
    // present contents.
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (!pFile) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag();  // dirty while loading
    try {
        // bNoFlushOnDelete keeps the archive's destructor from flushing while an exception
        // unwinds.
        CArchive ar(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        // An empty file has nothing to read and opens as an empty document.
        if (pFile->GetLength() != 0) Serialize(ar);
        ar.Close();
        ReleaseFile(pFile, FALSE);
    } catch (CException* e) {
        ReleaseFile(pFile, TRUE);
        DeleteContents();  // nothing half-loaded stays
        ReportSaveLoadException(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    // Written beside the target and moved over it only when complete: a
    // failure midway keeps the old file.
    const CString target = AfxFullPath(lpszPathName);
    CString temp = target;
    // The same folder means the same volume, which MoveFileEx needs here, as it is not told it may
    // copy.
    temp += u".~save";
    CFileException fe;
    CFile* pFile = GetFile(temp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
    if (!pFile) {
        // The message should name the user's file, not the temporary one.
        fe.m_strFileName = target;
        ReportSaveLoadException(lpszPathName, &fe, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    try {
        CArchive ar(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        // Closing writes out what is still buffered, so a full disk may show only here. It stays
        // inside the try so that the temporary file is removed and the target kept.
        ar.Close();
        ReleaseFile(pFile, FALSE);
    } catch (CException* e) {
        ReleaseFile(pFile, TRUE);
        ::DeleteFile(temp);
        ReportSaveLoadException(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        e->Delete();
        return FALSE;
    }
    if (!::MoveFileEx(temp, target, MOVEFILE_REPLACE_EXISTING)) {
        // Read before DeleteFile, which may overwrite the last error.
        const DWORD err = ::GetLastError();
        ::DeleteFile(temp);
        CFileException moveError(CFileException::OsErrorToException(static_cast<LONG>(err)), static_cast<LONG>(err),
                                 target);
        ReportSaveLoadException(lpszPathName, &moveError, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Prefers the exception's own text, then the string resource, then the built-in English; the path
// is added only to the latter two. e may be null.
void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    if (e && e->IsKindOf(RUNTIME_CLASS(CUserException))) return;  // already reported
    CString text;
    if (e) {
        TCHAR buf[512] = {};
        if (e->GetErrorMessage(buf, 512)) text = buf;
    }
    if (text.IsEmpty()) {
        text = LoadOr(nIDPDefault, bSaving ? u"Failed to save document." : u"Failed to open document.");
        if (lpszPathName) {
            text += u"\n";
            text += lpszPathName;
        }
    }
    AfxMessageBox(text, MB_ICONEXCLAMATION, nIDPDefault);
}

void CDocument::OnCloseDocument()
{
    // Not deleted while its views go.
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    // Takes the head afresh each time, as destroying one frame may remove several views. pView may
    // be gone after that, so it is used again only if it still heads the list. Each pass removes
    // at least one view, which ends the loop.
    while (!m_viewList.IsEmpty()) {
        auto* pView = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        } else if (pView->m_hWnd) {
            pView->DestroyWindow();
        } else {
            RemoveView(pView);
        }
        // A view that survived its frame (kept by the program) lets go here.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

void CDocument::OnFinalRelease() { OnCloseDocument(); }

// Asks about saving only when no other frame shows the document; views without a frame do not hold
// it open.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrameArg)
{
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* pView = GetNextView(pos);
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame && pFrame != pFrameArg) return TRUE;  // another frame keeps the document
    }
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified()) return TRUE;
    CString name = m_strPathName;
    if (name.IsEmpty()) {
        name = m_strTitle;
        if (name.IsEmpty()) name = LoadOr(AFX_IDS_UNTITLED, u"Untitled");
    }
    CString prompt = LoadOr(AFX_IDP_ASK_TO_SAVE, u"Save changes to %1?");
    prompt.Replace(u"%1", name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDCANCEL: return FALSE;
    // A failed save or a cancelled file dialog returns FALSE as well, so the document stays open.
    case IDYES: return DoFileSave();
    default: return TRUE;  // IDNO: close without saving
    }
}

BOOL CDocument::DoFileSave()
{
    const DWORD attr = ::GetFileAttributes(m_strPathName);
    // Read-only or gone (or never saved): ask for a name.
    if (m_strPathName.IsEmpty() || attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_READONLY))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

// A null or empty path asks the user for a name. With bReplace FALSE a copy is written and the
// document keeps its path and title.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : u"";
    if (newName.IsEmpty()) {
        CDocTemplate* pTemplate = GetDocTemplate();
        newName = m_strPathName;
        // Proposes a name for a document never saved: title "Plan: May" is cut at the colon to
        // "Plan", and filter ".txt;.text" at the semicolon to ".txt", giving "Plan.txt".
        if (bReplace && newName.IsEmpty()) {
            newName = m_strTitle;
            // A title is not trusted as a path.
            const int bad = newName.FindOneOf(u":/\\");
            if (bad >= 0) newName = newName.Left(bad);
            CString ext;
            if (pTemplate && pTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
                const int semi = ext.Find(u';');
                if (semi >= 0) ext = ext.Left(semi);
                newName += ext;
            }
        }
        CWinApp* app = AfxGetApp();
        if (!app || !app->DoPromptFileName(newName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY, 0, FALSE,
                                           pTemplate))
            return FALSE;
    }
    BeginWaitCursor();
    const BOOL ok = OnSaveDocument(newName);
    EndWaitCursor();
    if (!ok) return FALSE;
    if (bReplace) SetPathName(newName);
    return TRUE;
}

// The document's own handlers come first; the template gets what they leave.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnFileClose()
{
    if (!SaveModified()) return;
    // Must stay the last statement, as the document may no longer exist after it.
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// The null path forces the dialog, which starts from the present path if there is one.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }
