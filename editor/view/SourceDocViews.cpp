/*
 * Shows a place in a source document. The last three functions each pick a view with
 * ChooseDocumentView, have the main window activate it through BringToFront and then move the
 * selection, provided that the view is a CSourceEdit. Only GoToLineInView follows a document's
 * link to another document, and only there can the caller leave out the activation.
 */
#include "editor/view/SourceDocViews.h"

#include "app/shared/MainWndMessaging.h"
#include "app/documents/OpenDocRegistry.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"

#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"

CView* GetActiveEditorView()
{
    auto* main = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
    if (!main || !::IsWindow(main->m_hWnd)) return nullptr;
    CMDIChildWnd* child = main->MDIGetActive();
    if (!child || !::IsWindow(child->m_hWnd)) return nullptr;
    return child->GetActiveView();
}

CView* ChooseDocumentView(CDocument* doc)
{
    if (!doc) return nullptr;
    // The cast gives null when there is no active view or it is of another kind; the document's
    // first view is then used.
    auto* active = dynamic_cast<CSourceEdit*>(GetActiveEditorView());
    if (active && active->GetDocument() == doc) return active;
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? doc->GetNextView(pos) : nullptr;
}

namespace {

// The main window brings the view's frame to the front and makes the view its active one.
void BringToFront(CFrameWnd* frame, CView* view)
{
    SendToMainFrame(UM_ACTIVATE_EDITOR, reinterpret_cast<WPARAM>(frame), reinterpret_cast<LPARAM>(view));
}

// The document another one mirrors, while it is still open.
CSourceDoc* LinkedSourceDocument(CSourceDoc* doc)
{
    CEditorsDoc* linked = doc->m_pLinkedDocument;
    // The registry is asked before the cast, because dynamic_cast reads the object and a closed
    // document must not be touched. A document linked to itself counts as unlinked, otherwise
    // GoToLineInView would call itself without end.
    if (!linked || linked == doc || !IsRegisteredOpenDocument(linked)) return nullptr;
    return dynamic_cast<CSourceDoc*>(linked);
}

} // namespace

void GoToLineInView(CSourceDoc* doc, int line, CFrameWnd* frame, BOOL activate)
{
    if (!doc) return;
    if (CSourceDoc* linked = LinkedSourceDocument(doc)) {
        GoToLineInView(linked, line, frame, activate);
        return;
    }
    CView* view = ChooseDocumentView(doc);
    if (!view) return;
    if (activate) BringToFront(frame, view);
    // A negative line, such as -1, moves nothing, so a caller can use it just to bring the
    // document up.
    if (auto* source = dynamic_cast<CSourceEdit*>(view); source && line >= 0) source->SelectLine(line);
}

void SelectRangeInView(CSourceDoc* doc, CFrameWnd* frame, int startLine, int startColumn, int endLine,
                       int endColumn)
{
    CView* view = ChooseDocumentView(doc);
    if (!view) return;
    BringToFront(frame, view);
    if (auto* source = dynamic_cast<CSourceEdit*>(view); source && startLine >= 0 && endLine >= 0)
        source->SelectByLineColumn(startLine, startColumn, endLine, endColumn);
}

void ActivateEditorAtLine(CSourceDoc* doc, CFrameWnd* frame, TextPosition from, TextPosition to)
{
    CView* view = ChooseDocumentView(doc);
    if (!view) return;
    BringToFront(frame, view);
    if (auto* source = dynamic_cast<CSourceEdit*>(view)) source->SetSelection(from, to);
}
