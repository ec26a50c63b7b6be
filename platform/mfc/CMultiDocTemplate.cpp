/*
 * Tracks the open documents of a template and opens further ones. OpenDocumentFile makes the
 * document, then its frame, then fills the document from a file or as a new one, and runs
 * InitialUpdateFrame last, once there is content to show. The untitled counter feeds
 * SetDefaultTitle and moves on after a new document has succeeded.
 */
#include "platform/mfc/CMultiDocTemplate.h"

#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

// Without this loop the surviving documents would keep a pointer to a destroyed template.
CMultiDocTemplate::~CMultiDocTemplate()
{
    // Documents still open lose their template, not their memory.
    for (POSITION pos = m_docList.GetHeadPosition(); pos;)
        static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const { return static_cast<CDocument*>(m_docList.GetNext(rPos)); }

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Find gives null for a document that is not listed, and the list then stays as it is.
    if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = CreateNewDocument();
    if (!pDocument) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // Kept alive while its frame is made, even if the frame fails.
    const BOOL bAutoDelete = pDocument->m_bAutoDelete;
    // CreateNewFrame may tear down its views on failure; with auto-delete on, that could free the
    // document before the delete below.
    pDocument->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        delete pDocument;
        return nullptr;
    }
    if (!lpszPathName) {
        SetDefaultTitle(pDocument);
        if (!bMakeVisible) pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            pFrame->DestroyWindow();  // takes the document with its view
            return nullptr;
        }
        // Counted after OnNewDocument succeeds, so a failed attempt does not use up a number.
        ++m_nUntitledCount;
    } else {
        pDocument->BeginWaitCursor();
        const BOOL opened = pDocument->OnOpenDocument(lpszPathName);
        pDocument->EndWaitCursor();
        if (!opened) {
            pFrame->DestroyWindow();
            return nullptr;
        }
        pDocument->SetPathName(lpszPathName);
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    // With a docName of "Chart" and a count of 0 the title is "Chart1"; after the count goes up,
    // the next is "Chart2". The fallback titles carry no number.
    if (GetDocString(title, docName) && !title.IsEmpty()) {
        CString n;
        n.Format(u"%d", m_nUntitledCount + 1);
        title += n;
    } else if (!title.LoadString(AFX_IDS_UNTITLED) || title.IsEmpty()) {
        title = u"Untitled";
    }
    pDocument->SetTitle(title);
}
