/*
 * Records a document's frame so that it can be opened again later. ComputeProperties takes the
 * placement, document path, class names and splitter panes from a live frame, and Serialize moves
 * them through an archive. ApplyProperties uses the class names to find a document template, opens
 * the path with it and then restores placement and panes. The object owns its pane array and the
 * elements in it, which are released through DeleteAll.
 */
#include "framework/customize/COXChildFrameState.h"

#include "framework/customize/COXSplitterColRowState.h"
#include "framework/customize/COXWorkspaceState.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_SERIAL(COXChildFrameState, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The view a frame shows: its first pane when that is a view, else its
// active view.
CView* FrameView(CFrameWnd* pFrame)
{
    if (auto* pane = DYNAMIC_DOWNCAST(CView, pFrame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))) return pane;
    return pFrame->GetActiveView();
}

CString ClassName(const CRuntimeClass* pClass) { return pClass ? CString(pClass->m_lpszClassName) : CString(); }

} // namespace

COXChildFrameState::COXChildFrameState() : m_pSplitterPanes(new CObArray) {}

COXChildFrameState::~COXChildFrameState()
{
    // A CObArray does not delete the objects it points to, so they go first.
    COXSplitterColRowState::DeleteAll(*m_pSplitterPanes);
    delete m_pSplitterPanes;
}

void COXChildFrameState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreProperties(ar);
        return;
    }
    // GetObjectSchema gives its number only once per object, hence the local copy. The value -1
    // means that no schema was recorded, as when Serialize is called directly, and is let through.
    const UINT schema = ar.GetObjectSchema();
    if (schema != static_cast<UINT>(-1) && schema > 1) AfxThrowArchiveException(CArchiveException::badSchema);
    LoadProperties(ar);
}

void COXChildFrameState::StoreProperties(CArchive& ar)
{
    // The order of these writes is the stored format, and LoadProperties has to read in the same
    // order.
    COXWorkspaceState::StorePlacement(ar, m_placement);
    ar << m_sPathName << m_sDocClassName << m_sFrameClassName << m_sViewClassName;
    ar << m_bIncludeSplitterPanes;
    // The cast selects the CObject pointer operator, which writes the array as an object together
    // with its class.
    ar << static_cast<const CObject*>(m_pSplitterPanes);
}

void COXChildFrameState::LoadProperties(CArchive& ar)
{
    // Everything is read before anything is taken: a damaged record keeps
    // what it held.
    WINDOWPLACEMENT placement{};
    CString path, docClass, frameClass, viewClass;
    BOOL includeSplitter = TRUE;
    COXWorkspaceState::LoadPlacement(ar, placement);
    ar >> path >> docClass >> frameClass >> viewClass;
    ar >> includeSplitter;
    auto* panes = new CObArray;
    try {
        COXWorkspaceState::ReadObjectArray(ar, *panes, RUNTIME_CLASS(COXSplitterColRowState));
    } catch (...) {
        delete panes;
        throw;
    }
    m_placement = placement;
    m_sPathName = path;
    m_sDocClassName = docClass;
    m_sFrameClassName = frameClass;
    m_sViewClassName = viewClass;
    m_bIncludeSplitterPanes = includeSplitter;
    COXSplitterColRowState::DeleteAll(*m_pSplitterPanes);
    delete m_pSplitterPanes;
    m_pSplitterPanes = panes;
}

BOOL COXChildFrameState::ComputeProperties(CFrameWnd* pFrame)
{
    if (!pFrame || !::IsWindow(pFrame->m_hWnd)) return FALSE;
    m_placement = WINDOWPLACEMENT{};
    m_placement.length = sizeof(WINDOWPLACEMENT);
    pFrame->GetWindowPlacement(&m_placement);
    // GetWindowPlacement does not report that a window is hidden, so this is recorded separately
    // and a hidden frame comes back hidden.
    if (!pFrame->IsWindowVisible()) m_placement.showCmd = SW_HIDE;

    CView* view = FrameView(pFrame);
    CDocument* document = view ? view->GetDocument() : nullptr;
    if (!document) return FALSE;
    m_sPathName = document->GetPathName();
    m_sDocClassName = ClassName(document->GetRuntimeClass());
    m_sFrameClassName = ClassName(pFrame->GetRuntimeClass());
    m_sViewClassName = ClassName(view->GetRuntimeClass());

    // The old panes are dropped even when splitters are left out, so the array does not keep those
    // of an earlier frame.
    COXSplitterColRowState::DeleteAll(*m_pSplitterPanes);
    if (m_bIncludeSplitterPanes) ComputeSplitterProperties(pFrame);
    return TRUE;
}

BOOL COXChildFrameState::ApplyProperties()
{
    CDocTemplate* docTemplate = FindDocTemplate(m_sDocClassName, m_sFrameClassName, m_sViewClassName);
    if (!docTemplate) return FALSE;
    CFrameWnd* frame = OpenDocument(docTemplate, m_sPathName);
    if (!frame) return FALSE;
    WINDOWPLACEMENT placement = m_placement;
    // The stored length may have come from an archive, so the copy gets the size that the
    // structure has here.
    placement.length = sizeof(WINDOWPLACEMENT);
    frame->SetWindowPlacement(&placement);
    // Panes come after the placement, because resizing the frame lays its splitters out again.
    if (m_bIncludeSplitterPanes) ApplySplitterProperties(frame);
    return TRUE;
}

BOOL COXChildFrameState::ComputeSplitterProperties(CFrameWnd* pFrame)
{
    COXSplitterColRowState::Capture(pFrame, *m_pSplitterPanes);
    return TRUE;
}

BOOL COXChildFrameState::ApplySplitterProperties(CFrameWnd* pFrame)
{
    COXSplitterColRowState::Apply(pFrame, *m_pSplitterPanes);
    return TRUE;
}

CDocTemplate* COXChildFrameState::FindDocTemplate(const CString& sDocClass, const CString& sFrameClass,
                                                  const CString& sViewClass)
{
    CWinApp* app = AfxGetApp();
    if (!app) return nullptr;
    // The fallback is the first template with the right document class. Given templates (D, F1,
    // V1) and (D, F2, V2), a request for (D, F2, V2) finds the second, while (D, F3, V3) matches
    // neither fully and gets the first.
    CDocTemplate* byDocument = nullptr;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
        if (!docTemplate || ClassName(docTemplate->m_pDocClass) != sDocClass) continue;
        if (ClassName(docTemplate->m_pFrameClass) == sFrameClass && ClassName(docTemplate->m_pViewClass) == sViewClass)
            return docTemplate;
        if (!byDocument) byDocument = docTemplate;
    }
    return byDocument;
}

CFrameWnd* COXChildFrameState::OpenDocument(CDocTemplate* pTemplate, const CString& sPath)
{
    if (!pTemplate) return nullptr;
    if (!sPath.IsEmpty()) {
        CDocument* open = nullptr;
        // A document that is already open gets another frame, since OpenDocumentFile on the
        // template would load the file a second time.
        if (pTemplate->MatchDocType(sPath, open) == CDocTemplate::yesAlreadyOpen && open) {
            CFrameWnd* frame = pTemplate->CreateNewFrame(open, nullptr);
            if (!frame) return nullptr;
            pTemplate->InitialUpdateFrame(frame, open);
            // A frame that ended up without a view counts as a failure.
            return FrameView(frame) ? frame : nullptr;
        }
    }
    // An empty path is passed as null, which asks the template for a new, untitled document.
    CDocument* document = pTemplate->OpenDocumentFile(sPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(sPath));
    if (!document) return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    CView* view = pos ? document->GetNextView(pos) : nullptr;
    return view ? view->GetParentFrame() : nullptr;
}
