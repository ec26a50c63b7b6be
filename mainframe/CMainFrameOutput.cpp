// The private messages that write, clear and navigate the output, and those
// that set the texts and states of the status bar's panes.
#include "mainframe/CMainFrame.h"
#include "scripting/HostScriptData.h"
#include "framework/statusbar/COXStatusBar.h"
#include "app/shared/EventScripts.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/CodePages.h"
#include "app/shared/OutputLines.h"
#include "editor/document/CSourceDoc.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/CSourceEdit.h"
#include "editor/commands/CDeleteCommand.h"
#include "editor/lines/CLineData.h"
#include "app/shell/AppSettings.h"
#include "mainframe/dialogs/CFullScreenHandler.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEditPanel.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"
#include "platform/gdi/wingdi.h"

#include <string>

namespace {

// Starts from the pane's current style and changes the disabled bit alone, so other bits such as
// SBPS_EMPHASIS, which OnSetDocumentStatusText sets, survive a switch on or off.
void EnablePane(CStatusBar& bar, int pane, bool on)
{
    UINT style = bar.GetPaneStyle(pane) & ~SBPS_DISABLED;
    if (!on) style |= SBPS_DISABLED;
    bar.SetPaneStyle(pane, style);
}

} // namespace

// A barId of 0 stands for kOutputId. The window has to exist before it can be docked, so a failed
// Create returns FALSE with the docking steps untouched.
BOOL CMainFrame::CreateOutputPanel(UINT barId)
{
    if (!m_wndOutputPanel.Create(this, barId ? barId : kOutputId)) return FALSE;
    m_wndOutputPanel.SetWindowText(u"Output Panel");
    // Docking: the panel lies in the bottom dock bar's rows.
    m_wndOutputPanel.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndOutputPanel, AFX_IDW_DOCKBAR_BOTTOM);
    return TRUE;
}

HWND CMainFrame::OutputPanelWindow() const { return m_wndOutputPanel.m_hWnd; }

// Reads the panel's own WS_VISIBLE bit, so the answer does not depend on whether the main frame is
// shown. The handle is tested first because GetStyle needs a window.
BOOL CMainFrame::IsOutputPanelVisible() const
{
    return m_wndOutputPanel.m_hWnd && (m_wndOutputPanel.GetStyle() & WS_VISIBLE) != 0;
}

CString CMainFrame::OutputText() const
{
    return g_pOutputWriter && g_pOutputWriter->GetEditor() ? g_pOutputWriter->GetEditor()->GetText() : CString();
}

namespace {

// Concerns the tab panel inside the output, not m_wndOutputPanel: both the object and its window
// must be there before a message can be sent to it.
bool PanelExists() { return g_pOutputTabPanel && g_pOutputTabPanel->m_hWnd; }

// Uses SendMessage, so the tab panel has handled the request when this returns. Without a tab
// panel it does nothing, which lets callers skip that test.
void ShowTab(WPARAM focus, CWnd* editor)
{
    if (PanelExists())
        g_pOutputTabPanel->SendMessage(UM_SHOW_OUTPUT_TAB, focus, reinterpret_cast<LPARAM>(editor));
}

} // namespace

// The text takes the first route that applies: the editor named in the request, else the default
// editors, else the output writer. Whichever it was, the end of the method decides whether the
// status bar echoes the text too.
void CMainFrame::AppendOutput(const OutputRequest& request, WPARAM bringForward)
{
    if (g_bShuttingDown) return;
    const CString& text = request.text;
    const int kind = request.kind;
    COutputEdit* target = request.target;
    // Sampled before anything is appended or shown, because the routes below ask whether the panel
    // was already in view. The echo test further down asks again, since ShowTab may have changed
    // the answer.
    const bool panelVisible = IsOutputPanelVisible() != FALSE;
    if (target) {
        target->AppendText(text, kind);
        // Two conditions must both hold: a wish to activate (the editor's flag or bringForward)
        // and leave to be seen (m_bAutoShow or a panel already visible). With bringForward set,
        // m_bAutoShow off and the panel hidden, the text is appended but no tab is requested.
        if ((target->m_bAutoActivate || bringForward) && (target->m_bAutoShow || panelVisible)) ShowTab(0, target);
        if (g_pOutputWriter && target->m_bMirror) g_pOutputWriter->Write(text, kind);
    } else if (!COutputEdit::Defaults().empty()) {
        // A copy: an editor may leave the list while it appends.
        const std::vector<COutputEdit*> defaults = COutputEdit::Defaults();
        // The default editors get the text without any tab request, so bringForward has no effect
        // on this route.
        for (COutputEdit* editor : defaults) editor->AppendText(text, kind);
        if (g_pOutputWriter) g_pOutputWriter->Write(text, kind);
    } else if (g_pOutputWriter) {
        // Here the tab is requested before the text is written, the reverse of the order used for
        // a named target.
        if (PanelExists() && (g_pOutputWriter->GetAutoActivate() || bringForward) &&
            (g_pOutputWriter->GetAutoShow() || panelVisible))
            ShowTab(0, g_pOutputWriter->GetEditor());
        g_pOutputWriter->Write(text, kind);
    }
    // Output out of sight shows in the status bar, up to its first line end.
    if (!g_bShowHiddenOutputInStatusBar) return;
    // A hidden panel shows nothing: then every text is echoed.
    bool echo = false;
    // With a visible panel, the echo depends on whether the receiving editor's tab is the active
    // one. Text without a target is judged by the writer's editor, even when the default editors
    // received it.
    if (!IsOutputPanelVisible()) echo = true;
    else if (target) echo = PanelExists() && !g_pOutputTabPanel->IsActiveTab(target);
    else if (g_pOutputWriter && PanelExists())
        echo = g_pOutputTabPanel->GetActiveTabView() != g_pOutputWriter->GetEditor();
    if (echo) SetStatusPaneText(text);
}

// The request is borrowed from the sender for the length of the call, so nothing is released here.
// A null request is ignored.
LRESULT CMainFrame::OnAppendOutput(WPARAM wParam, LPARAM lParam)
{
    if (lParam) AppendOutput(*reinterpret_cast<const OutputRequest*>(lParam), wParam);
    return 0;
}

LRESULT CMainFrame::OnPostOutputText(WPARAM wParam, LPARAM lParam)
{
    ReceivePostedOutputText(m_hWnd, reinterpret_cast<OutputRequest*>(lParam), wParam);
    return 0;
}

// Empties an editor by running a delete command over its whole text, after dropping its click
// handler script. With moveCaret false it stops there and leaves caret and tabs alone.
void CMainFrame::ClearOutputEditor(COutputEdit* editor, WPARAM showFlag, bool moveCaret)
{
    editor->SetClickHandlerScript(u"");
    // An editor holding one empty line is skipped, so no command runs for nothing. With three
    // lines, the last being "abc", last is 2 and the deletion runs from {0, 0} to {2, 3}.
    const int last = editor->LineCount() - 1;
    if (last > 0 || !editor->LineText(0).IsEmpty())
        editor->RunEditCommand(new CDeleteCommand(TextPosition{0, 0}, TextPosition{last, editor->LineText(last).GetLength()}));
    if (!moveCaret || !PanelExists()) return;
    const bool visible = IsOutputPanelVisible() != FALSE;
    if (editor->m_bAutoShow || visible) editor->SetCaretLineChar(0, 0, true);
    // An editor that may not show itself in a hidden panel gets a tab request with 0. Otherwise
    // the request carries 1 if the caller's flag or the editor's m_bAutoActivate asks for it.
    if (!editor->m_bAutoShow && !visible) ShowTab(0, editor);
    else ShowTab(showFlag || editor->m_bAutoActivate ? 1 : 0, editor);
}

// A null request counts as one without a target. The choice of target, defaults or writer follows
// the same order as AppendOutput, so a clear reaches the place where such text would have gone.
LRESULT CMainFrame::OnClearOutput(WPARAM wParam, LPARAM lParam)
{
    const auto* request = reinterpret_cast<const OutputRequest*>(lParam);
    COutputEdit* target = request ? request->target : nullptr;
    if (target) {
        ClearOutputEditor(target, wParam, true);
    } else if (!COutputEdit::Defaults().empty()) {
        const std::vector<COutputEdit*> defaults = COutputEdit::Defaults();
        for (COutputEdit* editor : defaults) ClearOutputEditor(editor, wParam, true);
        if (PanelExists()) g_pOutputTabPanel->ClearActiveTab();
    } else if (g_pOutputWriter) {
        g_pOutputWriter->Clear();
    }
    return 0;
}

// Unlike OnClearOutput, this passes moveCaret as false and does not fall back to clearing the
// writer when there are no default editors.
void CMainFrame::OnClearOutputCommand()
{
    const std::vector<COutputEdit*> defaults = COutputEdit::Defaults();
    for (COutputEdit* editor : defaults) ClearOutputEditor(editor, 0, false);
    if (PanelExists()) g_pOutputTabPanel->ClearActiveTab();
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI)
{
    if (g_fullScreenHandler.IsFullScreen()) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_wndStatusBar.m_hWnd && (m_wndStatusBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
}

// With an editor in lParam the result is its line count, or -1 if it is not recognised or has no
// source document. Without one, the result is the writer's write count, or -1 when there is no
// writer.
LRESULT CMainFrame::OnGetLineCount(WPARAM, LPARAM lParam)
{
    if (lParam) {
        auto* editor = reinterpret_cast<CSourceEdit*>(lParam);
        if (!EditorViewList().Find(editor) && !dynamic_cast<COutputEdit*>(editor)) return -1;
        CSourceDoc* doc = editor->GetSourceDocument();
        if (!doc) return -1;
        const int count = doc->m_lines.GetLineCount();
        // Looks at the line just past the counted ones and adds it if it holds text. A count of 3
        // followed by a line of five characters gives 4; followed by an empty line or none, it
        // stays 3.
        const CLineData* extra = doc->GetLine(count);
        return count + (extra && extra->m_nLength > 0 ? 1 : 0);
    }
    return g_pOutputWriter ? g_pOutputWriter->GetWriteCount() : -1;
}

// An editor that is not a COutputEditPanel, or any editor while the tab panel is missing, is
// passed on through UM_ACTIVATE_EDITOR and that result returned. A tabbed editor gets its tab,
// after which the writer is activated as well. A null or windowless editor goes straight to the
// writer.
LRESULT CMainFrame::OnActivateOutput(WPARAM, LPARAM lParam)
{
    auto* editor = reinterpret_cast<COutputEdit*>(lParam);
    if (editor && ::IsWindow(editor->m_hWnd)) {
        if (!PanelExists() || !editor->IsKindOf(RUNTIME_CLASS(COutputEditPanel)))
            return SendMessage(UM_ACTIVATE_EDITOR, 0, lParam);
        ShowTab(1, editor);
    }
    if (g_pOutputWriter) g_pOutputWriter->Activate();
    return 1;
}

// A null lParam becomes an empty name. The default editors and the writer both receive it, so the
// handler is the same whichever route untargeted text takes.
LRESULT CMainFrame::OnSetOutputClickHandler(WPARAM, LPARAM lParam)
{
    const CString name = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
    for (COutputEdit* editor : COutputEdit::Defaults()) editor->SetClickHandlerScript(name);
    if (g_pOutputWriter) g_pOutputWriter->SetClickHandlerScript(name);
    return 0;
}

LRESULT CMainFrame::OnShowOutputPanel(WPARAM, LPARAM lParam)
{
    if (g_fullScreenHandler.IsFullScreen() || !m_wndOutputPanel.m_hWnd) return 0;
    const bool show = lParam != 0;
    if (show != (IsOutputPanelVisible() != FALSE)) {
        if (COutputEdit::Defaults().empty()) {
            m_wndOutputPanel.ShowWindow(show ? SW_SHOW : SW_HIDE);
            RecalcLayout();
            PumpPendingMessages(FALSE);
        } else {
            const std::vector<COutputEdit*> defaults = COutputEdit::Defaults();
            for (COutputEdit* editor : defaults)
                SendMessage(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(editor));
        }
    }
    // Records the state actually reached rather than the one requested, and the sender gets the
    // same answer back.
    g_bShowOutputPanel = IsOutputPanelVisible();
    return IsOutputPanelVisible();
}

LRESULT CMainFrame::OnSetStatusText(WPARAM, LPARAM lParam)
{
    SetStatusPaneText(reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

LRESULT CMainFrame::OnPostStatusText(WPARAM, LPARAM lParam)
{
    if (!lParam) return 0;
    // The payload is the posted record, not the characters: its text field holds them.
    SetStatusPaneText(reinterpret_cast<const PostedString*>(lParam)->text);
    // Must come after the pane is set, because the text is read from the record being released.
    ReleasePostedPayload(UM_POST_STATUS_TEXT, 0, lParam);
    return 0;
}

LRESULT CMainFrame::OnSetMacroRecordState(WPARAM, LPARAM lParam)
{
    EnableRecordPane(lParam != 0);
    return 0;
}

// Null text blanks the pane. The text is cut at the first CR or LF: "Saved\r\nDone" shows as
// "Saved", and text that begins with a line end shows as blank.
void CMainFrame::SetStatusPaneText(LPCTSTR text)
{
    if (!m_wndStatusBar.m_hWnd) return;
    CString shown = text ? text : u"";
    const int end = shown.FindOneOf(u"\r\n");
    if (end >= 0) shown = shown.Left(end);
    m_wndStatusBar.SetPaneText(kPaneMessage, shown, ::GetSysColor(COLOR_BTNTEXT)); // Status bar
}

// Reads the same flag as OnUpdateOverwriteIndicator, so the immediate update and the command
// update agree.
void CMainFrame::UpdateOverwritePane()
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneOverwrite, g_bOverwriteMode != 0);
}

// A double click on the REC pane starts a macro recording or ends the one
// under way, as the shipped macro command does from the Tools menu.
LRESULT CMainFrame::OnStatusPaneDoubleClick(WPARAM, LPARAM)
{
    if (!m_wndStatusBar.m_hWnd) return 0;
    // The message's parameters are not used, so the position comes from the cursor. It is
    // converted to the bar's client coordinates because GetItemRect reports the pane in those.
    POINT at{};
    ::GetCursorPos(&at);
    ::ScreenToClient(m_wndStatusBar.m_hWnd, &at);
    CRect pane;
    m_wndStatusBar.GetItemRect(kPaneRecord, &pane);
    if (!pane.PtInRect(at)) return 0;
    CString script = GetToolsFolder();
    // Adds a separator only where one is missing: both "C:/Tools" and "C:/Tools/" lead to
    // "C:/Tools/Macros/Record.script".
    if (!script.IsEmpty() && script[script.GetLength() - 1] != u'/') script += u"/";
    script += u"Macros/Record.script";
    // Checked before running, so that a missing script is explained in the message pane.
    if (::GetFileAttributes(script) == INVALID_FILE_ATTRIBUTES) {
        SetStatusPaneText(u"Macro recording needs Macros/Record.script in the tools folder");
        return 0;
    }
    RunDoCommand(std::u16string(LPCTSTR(script)), 0, nullptr);
    return 0;
}

void CMainFrame::EnableRecordPane(BOOL on)
{
    if (m_wndStatusBar.m_hWnd) EnablePane(m_wndStatusBar, kPaneRecord, on != FALSE);
}

void CMainFrame::OnUpdateOverwriteIndicator(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bOverwriteMode != 0); }

// The indicator is off when there is no active source editor or its document is not a CSourceDoc.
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
    // The pane was sized for short files: a position that needs more room
    // widens it to the text (it does not narrow again), so that no digit is cut.
    if (m_wndStatusBar.m_hWnd && !text.IsEmpty()) {
        UINT id = 0, style = 0;
        int width = 0;
        // Fetches id and style along with the width because SetPaneInfo writes all three back;
        // only the width is meant to change.
        m_wndStatusBar.GetPaneInfo(kPaneCaret, id, style, width);
        CClientDC dc(&m_wndStatusBar);
        // A fresh device context does not carry the bar's font, so the font is selected before
        // measuring. WM_GETFONT returns null for a control using the system font, hence the stock
        // fallback.
        auto font = reinterpret_cast<HFONT>(m_wndStatusBar.SendMessage(WM_GETFONT));
        const HGDIOBJ old = ::SelectObject(dc.m_hDC, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        SIZE extent{};
        ::GetTextExtentPoint32(dc.m_hDC, text, text.GetLength(), &extent);
        ::SelectObject(dc.m_hDC, old);
        if (extent.cx > width) m_wndStatusBar.SetPaneInfo(kPaneCaret, id, style, extent.cx);
    }
    m_wndStatusBar.SetPaneText(kPaneCaret, text);
    return 0;
}

// A nonzero wParam marks the line end pane with SBPS_EMPHASIS. The bit is more than a look:
// OnLineEndMenu takes it to mean that the line ends are fixed and offers no menu.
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
    // The flag is the document's own: a sender that did not record it has it
    // recorded here. Only a document that is still open is touched.
    auto* document = reinterpret_cast<CDocument*>(lParam);
    if (!document) return 0;
    CSourceEdit* view = GetActiveSourceEdit();
    const bool active = view && view->GetDocument() == document;
    // The pointer is compared and looked up before it is used as a document. The active editor's
    // document passes without the lookup.
    if (!active && !IsRegisteredOpenDocument(document)) return 0;
    if (auto* editorsDoc = dynamic_cast<CEditorsDoc*>(document)) editorsDoc->SetReadOnlyAttribute(wParam != 0);
    // The pane describes the active document, so a change to another one is recorded above but not
    // displayed.
    if (!active) return 0;
    EnablePane(m_wndStatusBar, kPaneReadOnly, wParam != 0);
    m_wndStatusBar.UpdateWindow();
    return 0;
}

// wParam is the code page and lParam an optional text. The text goes in first and is replaced if
// the code page turns out to have a name; a negative code page blanks the pane even if a text came
// along.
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
    // If the name found for 1252 is just "1252", it equals this string and the pane is left alone.
    number.Format(u"%d", codePage);
    if (!name.IsEmpty() && name != number) m_wndStatusBar.SetPaneText(kPaneEncoding, name);
    return 0;
}

// Tests the strip of kPaneButtonWidth pixels at the pane's right end, in screen coordinates. The
// left and top edges count as inside, the right and bottom ones do not: with a right edge at 500,
// x = 499 hits and x = 500 misses.
bool CMainFrame::OnPaneButton(int pane, POINT screen)
{
    CRect rect;
    m_wndStatusBar.GetItemRect(pane, &rect);
    if (rect.IsRectEmpty()) return false;
    m_wndStatusBar.ClientToScreen(&rect);
    return screen.x >= rect.right - kPaneButtonWidth && screen.x < rect.right && screen.y >= rect.top &&
           screen.y < rect.bottom;
}

// AppendEncodingList hangs its popup under a parent menu, so a temporary holder is made and its
// first submenu is the one shown. Destroying the holder destroys that submenu too.
void CMainFrame::ShowEncodingMenu(POINT screen)
{
    HMENU holder = ::CreatePopupMenu();
    if (!holder) return;
    // The ids are those of View's encoding list, so the chosen one changes
    // the active document's encoding as that list does.
    s_encodingFirst = kFirstEncodingCommand;
    // Sets the range that OnEncodingItem and OnUpdateEncodingItem test, so the choice is accepted
    // even if View's menu has not been built yet. The id is resolved through the code page list,
    // not the menu, so it outlives the menu's destruction.
    s_encodingEnd = AppendEncodingList(holder, u"", s_encodingFirst);
    if (HMENU list = ::GetSubMenu(holder, 0))
        ::TrackPopupMenu(list, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(holder);
}

// Serves two panes: the encoding pane's button is tried first, then the line end pane's. The
// emphasis bit on either pane keeps its own menu from opening.
LRESULT CMainFrame::OnLineEndMenu(WPARAM wParam, LPARAM lParam)
{
    if (!m_wndStatusBar.m_hWnd) return 0;
    // The casts to short keep the sign of screen coordinates, which are negative on a monitor left
    // of or above the primary one: a low word of 0xFFF6 becomes -10, not 65526.
    const POINT pt{static_cast<short>(LOWORD(wParam)), static_cast<short>(LOWORD(lParam))};
    if (!(m_wndStatusBar.GetPaneStyle(kPaneEncoding) & SBPS_EMPHASIS) && OnPaneButton(kPaneEncoding, pt)) {
        ShowEncodingMenu(pt);
        return 0;
    }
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

