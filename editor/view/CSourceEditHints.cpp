// What one view tells the document's other views after it changed the text,
// and how a view keeps its top line in place while another view edits.
#include "editor/view/CSourceEdit.h"
#include "editor/view/CSourceEditUpdate.h"
#include "editor/view/EditorMessages.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"

#include <algorithm>
#include <cstdio>

namespace {

// Every other editor view of the document that has a window.
template <class Visit> void ForOtherViews(CSourceEdit* self, Visit visit)
{
    // The view's own document is walked, so a view that is not attached to one visits nobody.
    CDocument* doc = self->GetDocument();
    if (!doc) return;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
        // GetNextView moves pos on before the checks, so skipping a view cannot stall the loop.
        // Views of another class fail the cast and come out null.
        auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(pos));
        if (view && view != self && ::IsWindow(view->m_hWnd)) visit(view);
    }
}

} // namespace

// The hint lives on this stack frame and travels as a raw pointer. That works because SendMessage
// returns after the receiver has handled it; with PostMessage the pointer would dangle.
void CSourceEdit::NotifyViewsOfRow(int row, bool markModified)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    if (markModified) doc->SetModifiedFlag(TRUE);
    CSourceEditUpdate hint;
    hint.m_nStartRow = row;
    hint.m_nStartChar = 0;
    hint.m_nEndRow = row;
    hint.m_nEndChar = 0;
    ForOtherViews(this, [&](CSourceEdit* view) {
        view->SendMessage(UM_EDITOR_UPDATE, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&hint));
    });
}

// The rows are this view's; they become document lines here, and the other views are given line
// records to repaint. The two rows may come in either order.
void CSourceEdit::RepaintRowsInOtherViews(int firstRow, int lastRow)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    const int firstLine = doc->m_lines.GetLineNumber(firstRow);
    int lastLine = doc->m_lines.GetLineNumber(lastRow);
    // A folded last row brings its hidden lines with it.
    if (lastLine < 0) lastLine = doc->m_lines.GetLastLineNumber();
    else if (lastRow < doc->m_lines.GetLastRow()) lastLine = doc->m_lines.GetLineNumber(lastRow + 1) - 1;
    else lastLine = doc->m_lines.GetLastLineNumber();
    if (firstLine < 0) return;
    ForOtherViews(this, [&](CSourceEdit* view) {
        for (int line = firstLine; line <= lastLine; ++line)
            if (CLineData* record = doc->GetLine(line)) view->InvalidateLine(record);
    });
}

// Receiving end of NotifyViewsOfRow: wParam carries the sending view and lParam its hint, and both
// go on to OnUpdate as if the document had called it.
LRESULT CSourceEdit::OnEditorUpdate(WPARAM wParam, LPARAM lParam)
{
    OnUpdate(reinterpret_cast<CView*>(wParam), 0, reinterpret_cast<CObject*>(lParam));
    return 0;
}

// --- Top-line marker ------------------------------------------------------------------

CString CSourceEdit::TopLineMarkerName() const
{
    // Nine letters, at most sixteen hex digits of the address and the terminator make 26
    // characters, so 32 is enough. The address keeps the names of two live views apart.
    char name[32];
    std::snprintf(name, sizeof name, "splitview%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    CString text;
    for (const char* c = name; *c; ++c) text += static_cast<TCHAR>(*c);
    return text;
}

// Returns -1 when there is no marker, its line is gone or no visible ancestor is found, so callers
// must test for it before scrolling.
int CSourceEdit::TopLineMarkerRow()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || m_strTopLineMarker.IsEmpty()) return -1;
    const int line = doc->GetBookmarkLine(m_strTopLineMarker);
    CLineData* record = line >= 0 ? doc->GetLine(line) : nullptr;
    // A line folded away shows through its nearest visible ancestor.
    while (record && record->m_nRow < 0) record = record->m_pParent;
    return record ? record->m_nRow : -1;
}

void CSourceEdit::AnchorTopLine()
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return;
    // One view alone has nobody moving its lines.
    POSITION pos = doc->GetFirstViewPosition();
    int views = 0;
    while (pos && views < 2)
        if (dynamic_cast<CSourceEdit*>(doc->GetNextView(pos))) ++views;
    if (views < 2) return;
    const int line = doc->m_lines.GetLineNumber(m_nTopRow);
    if (line < 0) return;
    if (m_strTopLineMarker.IsEmpty()) m_strTopLineMarker = TopLineMarkerName();
    // A marker already on the right line is left alone. Otherwise the old one goes first, because
    // the new one is added under the same name.
    if (doc->GetBookmarkLine(m_strTopLineMarker) == line) return;
    doc->RemoveBookmark(m_strTopLineMarker, false);
    doc->AddLineMarker(m_strTopLineMarker, line);
}

void CSourceEdit::ForgetTopLineMarker()
{
    if (m_strTopLineMarker.IsEmpty()) return;
    if (CSourceDoc* doc = GetSourceDocument()) doc->RemoveBookmark(m_strTopLineMarker, false);
    // An empty name means no marker: TopLineMarkerRow then answers -1, and the next AnchorTopLine
    // makes a new one.
    m_strTopLineMarker.Empty();
}

void CSourceEdit::AnchorTopLinesOfDocument()
{
    CDocument* doc = GetDocument();
    if (!doc) return;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        if (auto* view = dynamic_cast<CSourceEdit*>(doc->GetNextView(pos))) view->AnchorTopLine();
}
