#include "editor/view/CSourceEdit.h"

#include "app/shared/MainWndMessaging.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/lines/TabText.h"
#include "editor/view/ExpressionColoring.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/afxmsg.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CSourceEdit, CEditorsView)

BEGIN_MESSAGE_MAP(CSourceEdit, CEditorsView)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

bool EditorViewState::IsValid() const
{
    return showCmd >= 0 && showCmd <= 11 && normalRect[2] >= normalRect[0] && normalRect[3] >= normalRect[1];
}

CSourceEdit::CSourceEdit() { m_tabSettings = ReadDefaultTabSettings(); }

CSourceEdit::~CSourceEdit() = default;

CSourceDoc* CSourceEdit::GetSourceDocument() const { return dynamic_cast<CSourceDoc*>(GetDocument()); }

CEditorMultiDocTemplate* CSourceEdit::GetEditorTemplate() const
{
    CDocument* doc = GetDocument();
    return doc ? dynamic_cast<CEditorMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
}

int CSourceEdit::LineCount() const
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.GetLineCount() : 0;
}

int CSourceEdit::LineLength(int line) const
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* data = doc ? doc->GetLine(line) : nullptr;
    return data ? data->m_nLength : 0;
}

int CSourceEdit::VisibleLines() const
{
    if (!m_hWnd) return 1;
    CRect client;
    GetClientRect(&client);
    return std::max(1, client.Height() / std::max(1, m_cyLine));
}

// --- Set-up --------------------------------------------------------------------------

void CSourceEdit::SetUpForType()
{
    RefreshTabSettings();
    RefreshFont();
}

void CSourceEdit::OnInitialUpdate()
{
    CEditorsView::OnInitialUpdate();
    ClampPositions();
    UpdateScrollBar();
}

void CSourceEdit::OnUpdate(CView*, LPARAM, CObject*)
{
    ClampPositions();
    UpdateScrollBar();
    if (m_hWnd) Invalidate();
}

void CSourceEdit::RefreshTabSettings()
{
    if (CEditorMultiDocTemplate* tpl = GetEditorTemplate()) m_tabSettings = tpl->m_tabSettings;
    if (m_hWnd) Invalidate();
}

void CSourceEdit::SetTabSettings(const EditorTabSettings& settings)
{
    m_tabSettings = settings;
    if (m_hWnd) Invalidate();
}

void CSourceEdit::RefreshFont()
{
    LOGFONTW lf{};
    if (CSyntaxColorItem* plain = SyntaxPlainText(); plain && plain->m_logFont.lfFaceName[0])
        lf = plain->m_logFont;
    else {
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
    }
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&lf);
    if (m_hWnd) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        TEXTMETRICW tm{};
        ::GetTextMetrics(dc.m_hDC, &tm);
        dc.SelectObject(old);
        m_cxChar = std::max<int>(1, tm.tmAveCharWidth);
        m_cyLine = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    }
    RecalcMargin();
}

void CSourceEdit::RecalcMargin()
{
    m_nMargin = m_cxChar / 2 + 2;
    UpdateScrollBar();
    if (m_hWnd) Invalidate();
}

// --- Painting ------------------------------------------------------------------------

BOOL CSourceEdit::OnEraseBkgnd(CDC*) { return TRUE; }

void CSourceEdit::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    CSyntaxColorItem* plain = SyntaxPlainText();
    CSyntaxColorItem* background = SyntaxBackgroundWindow();
    const COLORREF paper = background ? background->m_color : RGB(255, 255, 255);
    const COLORREF ink = plain ? plain->m_color : RGB(0, 0, 0);
    pDC->FillSolidRect(&client, paper);
    if (!m_font.m_hObject) RefreshFont();
    CFont* oldFont = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);

    CSourceDoc* doc = GetSourceDocument();
    CEditorMultiDocTemplate* tpl = GetEditorTemplate();
    const int tabWidth = std::max(1, m_tabSettings[EditorTabSettings::tabWidth]);
    const int count = LineCount();
    int y = 0;
    for (int line = m_nTopLine; doc && line < count && y < client.bottom; ++line, y += m_cyLine) {
        CLineData* data = doc->GetLine(line);
        if (!data || !data->m_pText || data->m_nLength <= 0) continue;
        // The expressions see the line as stored; drawing expands its tabs.
        std::vector<ExpressionColorSpan> spans;
        if (tpl) spans = ColorByExpressions(tpl->GetColorExpressions(), data->m_pText, data->m_nLength);
        // Each piece starts where the text drawn before it ends, as the font measures it.
        CString drawn;
        int pos = 0;
        auto draw = [&](int from, int to, COLORREF color) {
            if (to <= from) return;
            CString shown;
            ExpandTabs(data->m_pText + from, to - from, tabWidth, drawn.GetLength(), shown);
            const int x = m_nMargin - m_nLeftColumn * m_cxChar + pDC->GetTextExtent(drawn, drawn.GetLength()).cx;
            pDC->SetTextColor(color);
            pDC->TextOut(x, y, shown);
            drawn += shown;
        };
        for (const ExpressionColorSpan& span : spans) {
            draw(pos, span.start, ink);
            draw(span.start, span.end, span.element ? span.element->m_color : ink);
            pos = span.end;
        }
        draw(pos, data->m_nLength, ink);
    }
    pDC->SelectObject(oldFont);
}

// --- Scrolling -----------------------------------------------------------------------

void CSourceEdit::UpdateScrollBar()
{
    if (!m_hWnd) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, LineCount() - 1);
    si.nPage = static_cast<UINT>(VisibleLines());
    si.nPos = m_nTopLine;
    SetScrollInfo(SB_VERT, &si, TRUE);
}

void CSourceEdit::OnSize(UINT, int, int) { UpdateScrollBar(); }

void CSourceEdit::ScrollToLine(int line)
{
    const int count = LineCount();
    line = std::clamp(line, 0, std::max(0, count - 1));
    const int visible = VisibleLines();
    if (line < m_nTopLine) m_nTopLine = line;
    else if (line >= m_nTopLine + visible) m_nTopLine = line - visible + 1;
    m_nTopLine = std::clamp(m_nTopLine, 0, std::max(0, count - 1));
    UpdateScrollBar();
    if (m_hWnd) Invalidate();
}

void CSourceEdit::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    const int page = VisibleLines();
    int top = m_nTopLine;
    switch (nSBCode) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = LineCount(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, SB_VERT, &si);
        top = si.nTrackPos;
        break;
    }
    default: return;
    }
    top = std::clamp(top, 0, std::max(0, LineCount() - page));
    if (top == m_nTopLine) return;
    m_nTopLine = top;
    UpdateScrollBar();
    Invalidate();
}

BOOL CSourceEdit::OnMouseWheel(UINT, short zDelta, CPoint)
{
    const int lines = -zDelta / WHEEL_DELTA * 3;
    for (int i = 0; i < std::abs(lines); ++i) OnVScroll(lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
    return TRUE;
}

// --- Positions -----------------------------------------------------------------------

void CSourceEdit::ClampPositions()
{
    const int last = std::max(0, LineCount() - 1);
    m_nTopLine = std::clamp(m_nTopLine, 0, last);
    m_nLeftColumn = std::max(0, m_nLeftColumn);
    m_nCaretLine = std::clamp(m_nCaretLine, 0, last);
    m_nAnchorLine = std::clamp(m_nAnchorLine, 0, last);
    m_nCaretColumn = std::clamp(m_nCaretColumn, 0, LineLength(m_nCaretLine));
    m_nAnchorColumn = std::clamp(m_nAnchorColumn, 0, LineLength(m_nAnchorLine));
}

void CSourceEdit::SelectByLineColumn(int startLine, int startColumn, int endLine, int endColumn)
{
    m_nAnchorLine = startLine - 1;
    m_nAnchorColumn = startColumn;
    m_nCaretLine = endLine - 1;
    m_nCaretColumn = endColumn;
    ClampPositions();
    ScrollToLine(m_nAnchorLine);
}

void CSourceEdit::GoToLine(int line)
{
    m_nCaretLine = m_nAnchorLine = line - 1;
    m_nCaretColumn = m_nAnchorColumn = 0;
    ClampPositions();
    ScrollToLine(m_nCaretLine);
}

void CSourceEdit::SetSelection(TextPosition from, TextPosition to)
{
    m_nAnchorLine = from.line;
    m_nAnchorColumn = from.character;
    if (TextPosIsAfter(to, from)) {
        m_nCaretLine = to.line;
        m_nCaretColumn = to.character;
    } else {
        m_nCaretLine = from.line;
        m_nCaretColumn = from.character;
    }
    ClampPositions();
    ScrollToLine(m_nAnchorLine);
}

EditorViewState CSourceEdit::GetViewState() const
{
    EditorViewState state;
    CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (frame && frame->GetWindowPlacement(&wp)) {
        state.flags = static_cast<int32_t>(wp.flags);
        state.showCmd = static_cast<int32_t>(wp.showCmd);
        state.minPosition[0] = wp.ptMinPosition.x;
        state.minPosition[1] = wp.ptMinPosition.y;
        state.maxPosition[0] = wp.ptMaxPosition.x;
        state.maxPosition[1] = wp.ptMaxPosition.y;
        state.normalRect[0] = wp.rcNormalPosition.left;
        state.normalRect[1] = wp.rcNormalPosition.top;
        state.normalRect[2] = wp.rcNormalPosition.right;
        state.normalRect[3] = wp.rcNormalPosition.bottom;
    }
    // A maximised active child is saved maximised whatever its own placement says.
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame)) {
        BOOL maximized = FALSE;
        if (mdi->MDIGetActive(&maximized) && maximized) {
            state.flags = WPF_RESTORETOMAXIMIZED;
            state.showCmd = SW_SHOWMAXIMIZED;
        }
    }
    const int last = std::max(0, LineCount() - 1);
    state.topLine = m_nTopLine;
    state.leftColumn = m_nLeftColumn;
    state.caretLine = std::clamp(m_nCaretLine, 0, last);
    state.caretColumn = std::clamp(m_nCaretColumn, 0, LineLength(state.caretLine));
    state.anchorLine = std::clamp(m_nAnchorLine, 0, last);
    state.anchorColumn = std::clamp(m_nAnchorColumn, 0, LineLength(state.anchorLine));
    return state;
}

BOOL CSourceEdit::ApplyViewState(const EditorViewState& given)
{
    if (!given.IsValid()) return FALSE;
    EditorViewState state = given;
    if (g_restoreMaximized) {
        state.flags = WPF_RESTORETOMAXIMIZED;
        state.showCmd = SW_SHOWMAXIMIZED;
    }
    if (CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.flags = static_cast<UINT>(state.flags);
        wp.showCmd = static_cast<UINT>(state.showCmd);
        wp.ptMinPosition = {state.minPosition[0], state.minPosition[1]};
        wp.ptMaxPosition = {state.maxPosition[0], state.maxPosition[1]};
        wp.rcNormalPosition = {state.normalRect[0], state.normalRect[1], state.normalRect[2], state.normalRect[3]};
        frame->SetWindowPlacement(&wp);
    }
    m_nTopLine = state.topLine;
    m_nLeftColumn = state.leftColumn;
    m_nCaretLine = state.caretLine;
    m_nCaretColumn = state.caretColumn;
    m_nAnchorLine = state.anchorLine;
    m_nAnchorColumn = state.anchorColumn;
    ClampPositions();
    UpdateScrollBar();
    if (m_hWnd) Invalidate();
    return TRUE;
}

void CSourceEdit::SaveViewState(CArchive& ar) const
{
    const EditorViewState s = GetViewState();
    const int32_t fields[16] = {s.flags,         s.showCmd,       s.minPosition[0], s.minPosition[1],
                                s.maxPosition[0], s.maxPosition[1], s.normalRect[0], s.normalRect[1],
                                s.normalRect[2], s.normalRect[3], s.topLine,       s.leftColumn,
                                s.caretLine,     s.caretColumn,   s.anchorLine,    s.anchorColumn};
    for (int32_t field : fields) ar << static_cast<int>(field);
}

void CSourceEdit::LoadViewState(CArchive& ar)
{
    int fields[16] = {};
    for (int& field : fields) ar >> field;
    EditorViewState s;
    s.flags = fields[0];
    s.showCmd = fields[1];
    s.minPosition[0] = fields[2];
    s.minPosition[1] = fields[3];
    s.maxPosition[0] = fields[4];
    s.maxPosition[1] = fields[5];
    for (int i = 0; i < 4; ++i) s.normalRect[i] = fields[6 + i];
    s.topLine = fields[10];
    s.leftColumn = fields[11];
    s.caretLine = fields[12];
    s.caretColumn = fields[13];
    s.anchorLine = fields[14];
    s.anchorColumn = fields[15];
    ApplyViewState(s);
}
