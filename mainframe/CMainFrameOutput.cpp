// The private messages that write, clear and navigate the output, and those
// that set the texts and states of the status bar's panes.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/shared/CodePages.h"
#include "app/shared/OutputLines.h"
#include "editor/document/CSourceDoc.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/CSourceEdit.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"
#include "platform/gdi/wingdi.h"

#include <string>

namespace {

void EnablePane(CStatusBar& bar, int pane, bool on)
{
    UINT style = bar.GetPaneStyle(pane) & ~SBPS_DISABLED;
    if (!on) style |= SBPS_DISABLED;
    bar.SetPaneStyle(pane, style);
}

} // namespace

BOOL CMainFrame::CreateOutputPanel(UINT barId)
{
    (void)barId;
    m_hWndOutput = ::CreateWindowEx(WS_EX_CLIENTEDGE, u"Edit", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                                    0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kOutputId)),
                                    AfxGetInstanceHandle(), nullptr);
    if (!m_hWndOutput) return FALSE;
    HookOutputDoubleClick();
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::char_traits<char16_t>::copy(lf.lfFaceName, u"Monospace", 10);
    m_hOutputFont = ::CreateFontIndirect(&lf);
    if (m_hOutputFont) ::SendMessage(m_hWndOutput, WM_SETFONT, reinterpret_cast<WPARAM>(m_hOutputFont), FALSE);
    return TRUE;
}

HWND CMainFrame::OutputPanelWindow() const { return m_hWndOutput; }

BOOL CMainFrame::IsOutputPanelVisible() const
{
    return m_hWndOutput && (::GetWindowLong(m_hWndOutput, GWL_STYLE) & WS_VISIBLE) != 0;
}

CString CMainFrame::OutputText() const
{
    if (!m_hWndOutput) return CString();
    const int n = ::GetWindowTextLength(m_hWndOutput);
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    ::GetWindowText(m_hWndOutput, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(n));
    return CString(buf.c_str());
}

void CMainFrame::AppendOutput(const OutputRequest& request)
{
    if (!m_hWndOutput || g_bShuttingDown) return;
    CString text = request.text;
    // Kinds -2, 1 and -3 make a line of their own.
    if ((request.kind == -2 || request.kind == 1 || request.kind == -3) && !text.IsEmpty() &&
        text.Right(1) != u"\n")
        text += u"\r\n";
    const int end = ::GetWindowTextLength(m_hWndOutput);
    ::SendMessage(m_hWndOutput, EM_SETSEL, end, end);
    ::SendMessage(m_hWndOutput, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(LPCTSTR(text)));
}

LRESULT CMainFrame::OnAppendOutput(WPARAM, LPARAM lParam)
{
    if (lParam) AppendOutput(*reinterpret_cast<const OutputRequest*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnPostOutputText(WPARAM, LPARAM lParam)
{
    ReceivePostedOutputText(m_hWnd, reinterpret_cast<OutputRequest*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnClearOutput(WPARAM, LPARAM)
{
    if (m_hWndOutput) ::SetWindowText(m_hWndOutput, u"");
    return 0;
}

void CMainFrame::SetStatusPaneText(LPCTSTR text)
{
    if (!m_wndStatusBar.m_hWnd) return;
    CString shown = text ? text : u"";
    const int end = shown.FindOneOf(u"\r\n");
    if (end >= 0) shown = shown.Left(end);
    m_wndStatusBar.SetPaneText(kPaneMessage, shown);
}

void CMainFrame::UpdateOverwritePane()
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneOverwrite, g_bOverwriteMode != 0);
}

void CMainFrame::EnableRecordPane(BOOL on)
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneRecord, on != FALSE);
}

void CMainFrame::OnUpdateOverwriteIndicator(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bOverwriteMode != 0); }

void CMainFrame::OnUpdateReadOnlyIndicator(CCmdUI* pCmdUI)
{
    CSourceEdit* view = GetActiveSourceEdit();
    auto* doc = view ? dynamic_cast<CSourceDoc*>(view->GetDocument()) : nullptr;
    pCmdUI->Enable(doc && doc->IsReadOnly());
}

LRESULT CMainFrame::OnSetCaretPositionText(WPARAM wParam, LPARAM lParam)
{
    const int column = static_cast<int>(wParam), line = static_cast<int>(lParam);
    CString text;
    if (column != 0 || line != 0) text.Format(u"Ln %i, Col %i", line, column);
    m_wndStatusBar.SetPaneText(kPaneCaret, text);
    return 0;
}

LRESULT CMainFrame::OnSetDocumentStatusText(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown || !m_wndStatusBar.m_hWnd) return 0;
    m_wndStatusBar.SetPaneText(kPaneLineEnd, reinterpret_cast<LPCTSTR>(lParam));
    UINT style = m_wndStatusBar.GetPaneStyle(kPaneLineEnd) & ~SBPS_EMPHASIS;
    if (wParam) style |= SBPS_EMPHASIS;
    m_wndStatusBar.SetPaneStyle(kPaneLineEnd, style);
    return 0;
}

LRESULT CMainFrame::OnSetReadOnlyState(WPARAM wParam, LPARAM lParam)
{
    // The document has recorded its new state before it tells this window.
    CSourceEdit* view = GetActiveSourceEdit();
    if (!view || !lParam || view->GetDocument() != reinterpret_cast<CDocument*>(lParam)) return 0;
    EnablePane(m_wndStatusBar, kPaneReadOnly, wParam != 0);
    m_wndStatusBar.UpdateWindow();
    return 0;
}

LRESULT CMainFrame::OnSetEncodingPane(WPARAM wParam, LPARAM lParam)
{
    if (g_bShuttingDown || !m_wndStatusBar.m_hWnd) return 0;
    if (lParam) m_wndStatusBar.SetPaneText(kPaneEncoding, reinterpret_cast<LPCTSTR>(lParam));
    const int codePage = static_cast<int>(wParam);
    if (codePage < 0) {
        m_wndStatusBar.SetPaneText(kPaneEncoding, u"");
        return 0;
    }
    CString name;
    if (!LookupCodePageName(codePage, name)) GetCodePageName(codePage, name);
    // A bare number is no name: the pane keeps what it shows.
    CString number;
    number.Format(u"%d", codePage);
    if (!name.IsEmpty() && name != number) m_wndStatusBar.SetPaneText(kPaneEncoding, name);
    return 0;
}

bool CMainFrame::OnPaneButton(int pane, POINT screen)
{
    CRect rect;
    m_wndStatusBar.GetItemRect(pane, &rect);
    if (rect.IsRectEmpty()) return false;
    m_wndStatusBar.ClientToScreen(&rect);
    return screen.x >= rect.right - kPaneButtonWidth && screen.x < rect.right && screen.y >= rect.top &&
           screen.y < rect.bottom;
}

LRESULT CMainFrame::OnLineEndMenu(WPARAM wParam, LPARAM lParam)
{
    if (!m_wndStatusBar.m_hWnd) return 0;
    const POINT pt{static_cast<short>(LOWORD(wParam)), static_cast<short>(LOWORD(lParam))};
    // A document whose line ends are fixed offers no choice.
    if (m_wndStatusBar.GetPaneStyle(kPaneLineEnd) & SBPS_EMPHASIS) return 0;
    if (!OnPaneButton(kPaneLineEnd, pt)) return 0;
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return 0;
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_WINDOWS, u"Windows (cr/nl)");
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_MAC, u"Mac (cr)");
    ::AppendMenu(menu, MF_STRING, ID_EDITOR_LINE_END_UNIX, u"UNIX (nl)");
    // The choice comes back as WM_COMMAND and is routed like a menu command
    // to the active document.
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
    return 0;
}

LRESULT CMainFrame::OnShowOutputPanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_OUTPUT_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnGetLineCount(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_LINE_COUNT, wParam, lParam); }
LRESULT CMainFrame::OnActivateOutput(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ACTIVATE_OUTPUT, wParam, lParam); }
LRESULT CMainFrame::OnSetOutputClickHandler(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_OUTPUT_CLICK_HANDLER, wParam, lParam); }
LRESULT CMainFrame::OnSetStatusText(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_STATUS_TEXT, wParam, lParam); }
LRESULT CMainFrame::OnPostStatusText(WPARAM wParam, LPARAM lParam) { return Unserved(UM_POST_STATUS_TEXT, wParam, lParam); }
LRESULT CMainFrame::OnSetMacroRecordState(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_MACRO_RECORD_STATE, wParam, lParam); }
