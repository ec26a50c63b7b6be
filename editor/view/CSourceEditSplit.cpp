// The source editor view as a pane of a splitter, and the hidden line
// marker that keeps a view's first visible line while other views of the
// document change it.
#include "editor/view/CSourceEdit.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CSplitterWnd.h"

#include <algorithm>
#include <cstdint>

BOOL CSourceEdit::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    m_nZoomDelta = 0;
    m_bRulersAllowed = false;
    if (!CEditorsView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext))
        return FALSE;
    m_bRulersAllowed = true;
    auto* source = pContext ? dynamic_cast<CSourceEdit*>(pContext->m_pLastView) : nullptr;
    int row = 0, col = 0;
    CSplitterWnd* splitter = GetPaneSplitter(&row, &col);
    // Rulers
    if (!source || !splitter) {
        ApplyFont();
        if (UpdateMarginWidth()) UpdateRulers();
    }
    // Rulers end
    if (!source || !splitter) return TRUE;
    if (row > 0) m_bRulersAllowed = false;
    CopyPaneSettings(source);
    // The pane shows the text at the zoom of the view it came from.
    m_nZoomDelta = source->m_nZoomDelta;
    ApplyFont();
    // A pane on the right continues the pane on its left, without a margin.
    const CSourceEdit* place = source;
    if (col > 0) {
        m_bMarginShown = false;
        UpdateMarginWidth();
        if (auto* left = dynamic_cast<CSourceEdit*>(splitter->GetPane(row, 0))) place = left;
    }
    CRect from, mine;
    place->GetClientRect(&from);
    GetClientRect(&mine);
    // The new pane starts where the old one's page ended: below it or right of it.
    int top = place->m_nTopRow + (from.Height() - mine.Height()) / std::max(1, m_nLineHeight);
    int first = place->m_nFirstColumn;
    const int more = (from.Width() - place->m_nLeftMargin - mine.Width()) / std::max(1, m_nCharWidth) - 1;
    if (more > 0) first += more;
    CSourceDoc* doc = GetSourceDocument();
    m_nTopRow = std::clamp(top, 0, std::max(0, GetLastRow()));
    m_nFirstColumn = std::clamp(first, 0, doc ? std::max(0, doc->m_lines.m_nWidestLine) : 0);
    m_nColumn0X = m_nLeftMargin - m_nCharWidth * m_nFirstColumn;
    UpdateLayout();
    return TRUE;
}

CSplitterWnd* CSourceEdit::GetPaneSplitter(int* row, int* col) const
{
    CSplitterWnd* splitter = CSplitterWnd::GetParentSplitter(this);
    if (!splitter || !splitter->IsChildPane(const_cast<CSourceEdit*>(this), row, col)) return nullptr;
    return splitter;
}

void CSourceEdit::HandOverPane()
{
    ForgetTopLineMarker();
    DestroyOverlay();
    int row = 0, col = 0;
    CSplitterWnd* splitter = GetPaneSplitter(&row, &col);
    if (!splitter) return;
    // The pane on the right takes the margin and this pane's place.
    if (col == 0) {
        if (auto* right = dynamic_cast<CSourceEdit*>(splitter->GetPane(row, 1)); right && right->m_hWnd) {
            right->m_bMarginShown = true;
            right->RefreshAll();
            right->m_nTopRow = std::clamp(m_nTopRow, 0, std::max(0, right->GetLastRow()));
            right->m_nFirstColumn = m_nFirstColumn;
            right->m_nColumn0X = right->m_nLeftMargin - right->m_nCharWidth * right->m_nFirstColumn;
            right->UpdateLayout();
            right->Invalidate();
        }
    }
    // With the upper row gone the lower one is the top row: it may show rulers.
    if (row == 0)
        for (int c = 0; c < splitter->GetColumnCount(); ++c)
            if (auto* lower = dynamic_cast<CSourceEdit*>(splitter->GetPane(1, c))) lower->m_bRulersAllowed = true;
    // Rulers
    if (row == 0)
        for (int c = 0; c < splitter->GetColumnCount(); ++c)
            if (auto* lower = dynamic_cast<CSourceEdit*>(splitter->GetPane(1, c))) lower->UpdateRulers();
    // Rulers end
}

