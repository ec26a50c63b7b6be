/*
 * Opens documents for a program that holds one at a time, reusing the same document object and
 * main frame once they exist. OpenDocumentFile asks to save, finds or creates the document and its
 * frame, and then starts an empty document or loads the file. Its failure paths depend on whether
 * this call created the document. AddDocument and RemoveDocument keep m_pOnlyDoc current, and the
 * rest works from that pointer.
 */
#include "platform/mfc/CSingleDocTemplate.h"

#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

// The document may outlive the template, so its link back is cleared rather than left dangling.
CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// The document's address serves as the position; GetNextDoc tests it for null and then clears it,
// so a walk ends after one document.
POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* pDoc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return pDoc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Removing some other document leaves the current one in place.
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    bool created = false;
    bool wasModified = false;
    if (m_pOnlyDoc) {
        // The one document is reused: it must be saved or given up first.
        pDocument = m_pOnlyDoc;
        // Null here means that the user cancelled or saving failed; the open document is
        // untouched.
        if (!pDocument->SaveModified()) return nullptr;
        CWnd* main = AfxGetMainWnd();
        pFrame = (main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) ? static_cast<CFrameWnd*>(main) : nullptr;
    } else {
        pDocument = CreateNewDocument();
        created = true;
    }
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    if (!pFrame) {
        const BOOL bAutoDelete = pDocument->m_bAutoDelete;
        // Held off while the frame is made, so that a failing frame does not take the document
        // with it; the delete below would then free it twice.
        pDocument->m_bAutoDelete = FALSE;
        pFrame = CreateNewFrame(pDocument, nullptr);
        pDocument->m_bAutoDelete = bAutoDelete;
        if (!pFrame) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            if (created) delete pDocument;
            return nullptr;
        }
    }
    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            if (created) pFrame->DestroyWindow();
            return nullptr;
        }
    } else {
        // The flag is cleared before loading so that, after a failure, a set flag shows that
        // loading had already changed the document. If it is still clear, the contents are intact
        // and the earlier flag goes back.
        wasModified = pDocument->IsModified();
        pDocument->SetModifiedFlag(FALSE);
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            if (created) {
                pFrame->DestroyWindow();
            } else if (!pDocument->IsModified()) {
                pDocument->SetModifiedFlag(wasModified);
            } else {
                // Half-loaded: start again from an empty document.
                SetDefaultTitle(pDocument);
                pDocument->OnNewDocument();
            }
            return nullptr;
        }
        pDocument->SetPathName(lpszPathName);
    }
    CWinThread* pThread = AfxGetThread();
    // The first frame becomes the main window, where a later call looks for it to reuse; a main
    // window already set is kept.
    if (created && pThread && !pThread->m_pMainWnd) pThread->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty()) {
        if (!title.LoadString(AFX_IDS_UNTITLED) || title.IsEmpty()) title = u"Untitled";
    }
    pDocument->SetTitle(title);
}
