/*
 * Appends text at the end of an editor, keeps the view at that end and turns lines naming a file
 * back into places to open. AppendText counts event names and calls InsertByKind, which inserts
 * through InsertOutputText, where the log gets its copy. InsertByKind then asks for one scroll for
 * a whole run of pieces; it comes back through WindowProc as a message or timer and ends in
 * FollowEnd. Counts are passed in by the caller, so COutput3 can append here with its own. Double
 * click and the error commands share OpenLocationAtLine, which selects the line it opened, and the
 * next search starts from that selection.
 */
#include "mainframe/output/COutputEdit.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/AppSettings.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/OutputLocations.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_DYNCREATE(COutputEdit, CSourceEdit)

BEGIN_MESSAGE_MAP(COutputEdit, CSourceEdit)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_COMMAND(COutputEdit::kCmdHelp, OnOutputHelp)
    ON_COMMAND(COutputEdit::kCmdOutputCopy, OnOutputCopy)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputCopy, OnUpdateAlwaysEnabled)
    ON_COMMAND(COutputEdit::kCmdOutputDefault, OnOutputDefault)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputDefault, OnUpdateOutputDefault)
    ON_COMMAND(COutputEdit::kCmdOutputMirror, OnOutputMirror)
    ON_UPDATE_COMMAND_UI(COutputEdit::kCmdOutputMirror, OnUpdateOutputMirror)
    ON_MESSAGE(COutputEdit::kSetOutputCallback, OnSetOutputCallback)
END_MESSAGE_MAP()

void COutputEdit::RegisterContextMenu()
{
    static std::once_flag once;
    // Each request for the menu comes through here, but the template is registered once per
    // process.
    std::call_once(once, [] {
        RegisterMenuTemplate(kContextMenuResource, {
                                                       {MF_POPUP, 0, u"Output",
                                                        {
                                                            {MF_STRING, 40316, u"New Window"},
                                                            {MF_SEPARATOR},
                                                            {MF_STRING, ID_EDIT_CUT, u"Cu&t"},
                                                            {MF_STRING, ID_EDIT_COPY, u"&Copy"},
                                                            {MF_STRING, ID_EDIT_PASTE, u"&Paste"},
                                                            {MF_SEPARATOR},
                                                            {MF_STRING, 40358, u"Auto Save"},
                                                            {MF_STRING, 40627, u"Help"},
                                                        }},
                                                   });
    });
}

void COutputEdit::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the caret.
        ::GetCaretPos(&point);
        ClientToScreen(&point);
    }
    RegisterContextMenu();
    HMENU bar = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kContextMenuResource));
    // The popup belongs to the bar, so destroying the bar frees both, and the popup must not be
    // destroyed separately.
    HMENU menu = bar ? ::GetSubMenu(bar, 0) : nullptr;
    if (!menu) {
        if (bar) ::DestroyMenu(bar);
        return;
    }
    CCmdUI state;
    state.m_pMenu = CMenu::FromHandle(menu);
    state.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(menu));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = ::GetMenuItemID(menu, static_cast<int>(state.m_nIndex));
        // Separators report 0 and submenus -1; neither has a command whose state could be updated.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
        state.DoUpdate(this, TRUE);
    }
    // TPM_RETURNCMD hands back the chosen command, or 0 when the menu is dismissed, instead of
    // sending it. The menu can therefore be destroyed before the command runs.
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    ::DestroyMenu(bar);
    // Messages are handled while the menu is open, so the window may be gone by now.
    if (chosen && ::IsWindow(m_hWnd)) SendMessage(WM_COMMAND, chosen, 0);
}

std::vector<COutputEdit*>& COutputEdit::Defaults()
{
    // The list does not own its editors. The destructor takes each one out, which keeps
    // COutputDoc::SaveModified from meeting a deleted editor.
    static std::vector<COutputEdit*> list;
    return list;
}

COutputEdit::COutputEdit() = default;

COutputEdit::~COutputEdit()
{
    CloseLog();
    auto& defaults = Defaults();
    defaults.erase(std::remove(defaults.begin(), defaults.end(), this), defaults.end());
}

bool COutputEdit::IsDefault() const
{
    const auto& defaults = Defaults();
    return std::find(defaults.begin(), defaults.end(), this) != defaults.end();
}

// --- Text ------------------------------------------------------------------------------

int COutputEdit::LineCount() const
{
    CSourceDoc* doc = GetSourceDocument();
    return doc ? doc->m_lines.GetLineCount() : 0;
}

CString COutputEdit::LineText(int line) const
{
    CSourceDoc* doc = GetSourceDocument();
    const CLineData* data = doc ? doc->GetLine(line) : nullptr;
    // A missing document, line or text reads as an empty string, so callers need no check of their
    // own.
    if (!data || !data->m_pText) return CString();
    return CString(std::u16string_view(data->m_pText, static_cast<size_t>(data->m_nLength)));
}

CString COutputEdit::GetText() const
{
    CString all;
    const int n = LineCount();
    for (int i = 0; i < n; ++i) {
        // Breaks stand between lines only: the lines "a" and "b" give "a\r\nb" with nothing after
        // the "b".
        if (i) all += u"\r\n";
        all += LineText(i);
    }
    return all;
}

TextPosition COutputEdit::InsertOutputText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions,
                                           bool repaint, TextPosition linePos)
{
    // Logging here rather than in AppendText also catches what COutput3 writes and the line breaks
    // that InsertByKind adds.
    WriteLog(text);
    return CSourceEdit::InsertOutputText(text, outline, demotions, repaint, linePos);
}

// Kinds 1, -2 and 0 put a line break after the piece, -1 and -4 add it bare, and -3 first starts a
// new line unless the last one is empty. Kind 0 raises typedCount and the others writeCount, by
// one per call however many lines the piece has. Without a document, or with a kind outside -4 to
// 1, nothing changes and the result is false.
bool COutputEdit::InsertByKind(LPCTSTR text, int kind, int& writeCount, int& typedCount, bool caretAlways)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc || kind < -4 || kind > 1) return false;
    const bool focused = m_hWnd && ::GetFocus() == m_hWnd;
    const int last = doc->m_lines.GetLastLineNumber();
    const CLineData* lastLine = doc->GetLine(last);
    const int lastLength = lastLine ? lastLine->m_nLength : 0;
    const int top = GetTopRow();
    const int rows = GetRowsPerPage();
    // Taken before the insertion, since afterwards the last line has moved. With top row 10 and 20
    // rows a page, a last line up to 30 counts as visible.
    const bool lastWasVisible = last - top < rows + 1;
    // Output comes in many small pieces: the view is painted once when the
    // messages are done, not piece by piece.
    const bool repaint = false;
    LPCTSTR piece = text ? text : u"";
    // Insertion starts after the last character, wherever the caret stands, and each insertion
    // returns the place where the next one goes on.
    TextPosition end{last, lastLength};
    switch (kind) {
    case 1:
    case -2:
    case 0:
        end = InsertOutputText(piece, nullptr, nullptr, repaint, end);
        end = InsertOutputText(u"\r\n", nullptr, nullptr, repaint, end);
        ++(kind == 0 ? typedCount : writeCount);
        break;
    case -1:
    case -4:
        end = InsertOutputText(piece, nullptr, nullptr, repaint, end);
        ++writeCount;
        break;
    case -3:
        if (lastLength > 0) end = InsertOutputText(u"\r\n", nullptr, nullptr, repaint, end);
        end = InsertOutputText(piece, nullptr, nullptr, repaint, end);
        ++writeCount;
        break;
    default: return false;
    }
    const bool follow = kind == -3 || kind == -4;
    if (follow && (focused || caretAlways)) SetCaretLineChar(FindRow(end.line), end.character, false);
    // The number of rows by which the end lies below the page. With top row 10 and 20 rows, an end
    // at 32 gives 3, while an end at 29 gives 0 and needs no scroll.
    const int d = end.line - top - rows + 1;
    if (m_hWnd && d > 0 && (lastWasVisible || g_bAlwaysAutoScrollOutput || follow)) {
        // A view on screen follows its output once the messages waiting now
        // are handled: a flood of lines scrolls and paints once, not per line.
        m_bCaretBackAfterScroll = m_bCaretBackAfterScroll || focused || (follow && caretAlways);
        // The reasons to follow add up while a follow-up waits, so one forced piece holds for the
        // whole run; FollowEnd clears them.
        m_bFollowForced = m_bFollowForced || g_bAlwaysAutoScrollOutput || follow;
        // A hidden view has no painting to save and scrolls at once. For a visible one, a
        // follow-up already waiting serves this piece too.
        if (!IsWindowVisible()) FollowEnd();
        else if (!m_bFollowPosted) ScheduleFollow();
    }
    // Only the rows that changed are painted again, where they stand now;
    // a scroll has painted what it brought into view.
    if (m_hWnd && IsWindowVisible()) {
        // Painting starts at the line that was last before the insertion, because the new text may
        // have lengthened it.
        const int firstRow = FindRow(last), lastRow = FindRow(end.line);
        CRect client;
        GetClientRect(&client);
        const int topRow = GetTopRow();
        CRect rows(client.left, GetTopMargin() + (firstRow - topRow) * GetLineHeight(), client.right,
                   GetTopMargin() + (lastRow - topRow + 1) * GetLineHeight());
        // Rows wholly outside the client area give an empty intersection, and nothing is
        // invalidated.
        if (rows.IntersectRect(&rows, &client)) InvalidateRect(&rows, FALSE);
    }
    // Output does not count as a change to be saved. This also drops a mark left by earlier
    // typing.
    doc->SetModifiedFlag(FALSE);
    return true;
}

UINT COutputEdit::FollowMessage()
{
    // Windows gives the same number for the same string and keeps it out of the WM_USER and WM_APP
    // ranges, so it cannot clash with a private message of a base class.
    static const UINT message = ::RegisterWindowMessage(u"VeskOutputFollowEnd");
    return message;
}

void COutputEdit::ScheduleFollow()
{
    // The first follow-up after a quiet spell comes as soon as the waiting
    // messages are handled; during a flood of lines the view scrolls and
    // paints at most once per interval, whatever number of lines came in it.
    m_nFollowFromTop = GetTopRow();
    const ULONGLONG now = ::GetTickCount64();
    const ULONGLONG since = now - m_lastFollowTick;
    if (m_lastFollowTick == 0 || since >= kFollowInterval) {
        // The flag is set only when the message was really posted. If it were set after a failure,
        // later pieces would wait for a follow-up that does not come; scrolling at once covers
        // that case.
        if (PostMessage(FollowMessage(), 0, 0)) m_bFollowPosted = true;
        else FollowEnd();
        return;
    }
    // The timer runs for the rest of the interval only: if the interval were 100 ms and 30 had
    // passed, it would be set for 70.
    if (SetTimer(kFollowTimer, static_cast<UINT>(kFollowInterval - since), nullptr)) m_bFollowPosted = true;
    else FollowEnd();
}

void COutputEdit::FollowEnd()
{
    if (m_bFollowPosted && m_hWnd) KillTimer(kFollowTimer);
    // Kept before the flag is cleared, because m_nFollowFromTop belongs to this call only if a
    // follow-up was waiting. A direct call must not compare against an old top row.
    const bool pending = m_bFollowPosted;
    m_bFollowPosted = false;
    m_lastFollowTick = ::GetTickCount64();
    // Scrolled up by the user while the follow-up waited: the output stays
    // where the user put it, as it would have for the lines after.
    const bool userScrolledUp = pending && !m_bFollowForced && GetTopRow() < m_nFollowFromTop;
    m_bFollowForced = false;
    const int lastRow = GetLastRow();
    // Worked out afresh, since more pieces may have arrived after the follow-up was asked for.
    const int d = lastRow - GetTopRow() - GetRowsPerPage() + 1;
    if (d > 0 && !userScrolledUp) ScrollByLines(d, 0);
    if (m_bCaretBackAfterScroll) RepositionCaret();
    m_bCaretBackAfterScroll = false;
}

UINT COutputEdit::ActivateMessage()
{
    static const UINT message = ::RegisterWindowMessage(u"VeskOutputActivate");
    return message;
}

LRESULT COutputEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == FollowMessage() || (message == WM_TIMER && wParam == kFollowTimer)) {
        // A Windows timer repeats until it is killed, and one tick is enough.
        if (message == WM_TIMER) KillTimer(kFollowTimer);
        // A posted message cannot be taken back. If FollowEnd has run directly in the meantime,
        // the cleared flag makes the late message do nothing.
        if (m_bFollowPosted) FollowEnd();
        return 0;
    }
    if (message == ActivateMessage()) {
        // The main window brings this editor's tab (or window) forward.
        SendToMainFrame(UM_ACTIVATE_OUTPUT, 0, reinterpret_cast<LPARAM>(this));
        return 0;
    }
    return CSourceEdit::WindowProc(message, wParam, lParam);
}

void COutputEdit::AppendText(LPCTSTR text, int kind)
{
    if (m_bCountEvents && !m_eventCounts.empty() && text) {
        const std::u16string_view t(text);
        for (auto& [name, count] : m_eventCounts) {
            const std::u16string_view n(name.GetString(), static_cast<size_t>(name.GetLength()));
            // SetEventCount can store an empty name. It would match at every position without
            // moving on, and the loop below would not end.
            if (n.empty()) continue;
            // The search resumes behind the whole match, so overlaps do not count: "aa" is found
            // once in "aaa". Each piece is searched alone, so a name split between two calls is
            // missed.
            for (size_t at = t.find(n); at != std::u16string_view::npos; at = t.find(n, at + n.size())) ++count;
        }
    }
    InsertByKind(text, kind, m_nWriteCount, m_nTypedCount, false);
}

void COutputEdit::AppendLocatedText(LPCTSTR path, int line, LPCTSTR text, int kind)
{
    const CString body = text ? text : u"";
    // A body of 1000 or more characters is dropped whole, not shortened. COutput3::WriteLocated
    // has no such limit.
    if (body.GetLength() >= 1000) return;
    CString prefix;
    prefix.Format(u"File \"%s\" Line %d: ", ToNamedPath(path ? path : u"").GetString(), line);
    AppendText(prefix + body, kind);
}

void COutputEdit::ClearText()
{
    CSourceDoc* doc = GetSourceDocument();
    if (doc) {
        CollapseSelection();
        const bool focused = m_hWnd && ::GetFocus() == m_hWnd;
        if (focused) SetCaretVisible(false);
        // The caret goes to the start before the text is deleted, so it does not stand on a line
        // that is about to vanish.
        SetCaretLineChar(0, 0, false);
        const int last = doc->m_lines.GetLastLineNumber();
        const CLineData* lastLine = doc->GetLine(last);
        const int lastLength = lastLine ? lastLine->m_nLength : 0;
        if (last > 0 || lastLength > 0) {
            // The removed records are not kept for an undo.
            delete DeleteText(m_hWnd && IsWindowVisible(), TextPosition{0, 0}, TextPosition{last, lastLength});
        }
        if (m_hWnd) ScrollLineIntoView(0);
        if (focused) SetCaretVisible(true);
        doc->SetModifiedFlag(FALSE);
    }
    // These are reset even without a document. A COutput3 writing here resets its own in
    // COutput3::Clear.
    m_nWriteCount = 0;
    m_nTypedCount = 0;
}

// --- Log file and events -----------------------------------------------------------------

bool COutputEdit::OpenLog(LPCTSTR path)
{
    // The former log is closed before the path is looked at, so a null or empty path simply ends
    // logging.
    CloseLog();
    if (!path || !*path) return false;
    // Binary mode keeps the C library from changing bytes that look like line ends, which would
    // break the two-byte units. An existing file is emptied.
    m_pLog = std::fopen(vesk::Utf16ToUtf8(std::u16string_view(path)).c_str(), "wb");
    if (!m_pLog) return false;
    // The byte-order mark as one UTF-16 unit: FF FE.
    const char16_t mark = 0xFEFF;
    const unsigned char bytes[2] = {static_cast<unsigned char>(mark & 0xFF), static_cast<unsigned char>(mark >> 8)};
    std::fwrite(bytes, 1, 2, m_pLog);
    return true;
}

void COutputEdit::CloseLog()
{
    if (m_pLog) std::fclose(m_pLog);
    m_pLog = nullptr;
}

void COutputEdit::WriteLog(LPCTSTR text)
{
    if (!m_pLog || !text) return;
    // Little-endian whatever the machine: two bytes per UTF-16 unit.
    std::string bytes;
    for (const char16_t* p = text; *p; ++p) {
        // The low byte goes first, matching the mark written by OpenLog: "A" (0x0041) becomes 41
        // 00.
        bytes.push_back(static_cast<char>(*p & 0xFF));
        bytes.push_back(static_cast<char>(*p >> 8));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), m_pLog);
    // Flushing after each piece lets another program read the log while output goes on.
    std::fflush(m_pLog);
}

void COutputEdit::CountEvent(LPCTSTR name)
{
    // emplace leaves a name already listed with its present count. Counting itself starts only
    // once m_bCountEvents is set, as SetEventCount does.
    if (name && *name) m_eventCounts.emplace(CString(name), 0);
}

void COutputEdit::SetEventCount(LPCTSTR name, int count)
{
    m_eventCounts[CString(name ? name : u"")] = count;
    m_bCountEvents = 1;
}

int COutputEdit::GetEventCount(LPCTSTR name) const
{
    const auto it = m_eventCounts.find(CString(name ? name : u""));
    // -1 tells a name that was not listed from one listed but not yet seen, which gives 0.
    return it == m_eventCounts.end() ? -1 : it->second;
}

// --- Locations ---------------------------------------------------------------------------

void COutputEdit::SelectLineRange(int line)
{
    const int count = LineCount();
    if (line < 0 || line >= count) return;
    const TextPosition from{line, 0};
    const TextPosition to = line + 1 < count ? TextPosition{line + 1, 0} : TextPosition{line, LineText(line).GetLength()};
    SetSelection(from, to);
}

bool COutputEdit::OpenLocationAtLine(const CString& lineText, int line)
{
    // The output editor is kept alive by its window; the opened document
    // may take the focus.
    if (!OpenOutputLocation(lineText, m_strClickHandler)) return false;
    if (m_hWnd && ::IsWindow(m_hWnd)) SelectLineRange(line);
    return true;
}

void COutputEdit::WrapAround(bool next)
{
    // The beep stands in when the notice script reports that it did not run.
    if (!RunApplicationNoticeScript(next ? u"GoToNextError" : u"GoToPrevError", u""))
        ::MessageBeep(MB_ICONWARNING);
    if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main))
        ::SendMessage(main, UM_SET_STATUS_TEXT, 0,
                      reinterpret_cast<LPARAM>(next ? u"Continuing with first error" : u"Continuing with last error"));
    // Wrapping opens nothing by itself. With no selection left, the next GoToError does not step
    // past its starting line, so the first or last line is searched as well.
    CollapseSelection();
    if (next) SetCaretLineChar(0, 0, true);
    else SetCaretLineChar(FindRow(std::max(0, LineCount() - 1)), 0, true);
}

namespace {

int GoToError(COutputEdit& edit, bool next)
{
    const TextPosition start = edit.GetSelectionStart();
    int i = start.line;
    if (edit.HasSelection()) i += next ? 1 : -1;
    const int found = FindLocatedLine(
        i, next ? 1 : -1, edit.LineCount(), [&](int n) { return edit.LineText(n); },
        [&](int n, const CString& text) { return edit.OpenLocationAtLine(text, n); });
    return found;
}

} // namespace

BOOL COutputEdit::GoToNextError()
{
    const int found = GoToError(*this, true);
    if (found < 0) {
        WrapAround(true);
        return FALSE;
    }
    // OpenLocationAtLine has selected the line it opened, so its number is read back from the
    // selection.
    const int line = GetSelectionStart().line;
    const int top = GetTopRow();
    if (line > top + GetRowsPerPage() - 2 || line < top + 2) ScrollByLines(line - top - 2, -GetFirstColumn());
    return TRUE;
}

BOOL COutputEdit::GoToPrevError()
{
    const int found = GoToError(*this, false);
    if (found < 0) {
        WrapAround(false);
        return FALSE;
    }
    const int line = GetSelectionStart().line;
    const int top = GetTopRow();
    if (line > top + GetRowsPerPage() - 2 || line < top + 2) ScrollByLines(line - top - 2, -GetFirstColumn());
    return TRUE;
}

void COutputEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const int row = PointToPosition(point).line;
    // A line that opens no location leaves the double click to the base editor.
    if (row >= 0 && row < LineCount() && OpenLocationAtLine(LineText(row), row)) return;
    CSourceEdit::OnLButtonDblClk(nFlags, point);
}

// --- Keys and help ---------------------------------------------------------------------------

void COutputEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter hands the line processor of the output type this editor; a
    // true answer takes the key.
    if (nChar == 13) {
        const CString script = FindTypeEventScript(GetDocument(), u"onProcessLine.script");
        if (!script.IsEmpty()) {
            VARIANT editor{};
            editor.vt = VT_DISPATCH;
            editor.pdispVal = GetAutomationDispatch(FALSE);
            // Without a script, without a dispatch pointer or after a false answer, Enter goes on
            // to the base editor as an ordinary key.
            if (editor.pdispVal && RunEventScriptBool(script, &editor, nullptr, nullptr)) return;
        }
    }
    CSourceEdit::OnChar(nChar, nRepCnt, nFlags);
}

bool COutputEdit::RunContextHelp()
{
    const CString script = ResolveEventScriptPath(u"Help/OutputContextHelp.script");
    if (script.IsEmpty()) return false;
    CallScriptFunctionChecked(script, nullptr, u"DoCommand", nullptr, nullptr);
    // True means that the script was found and called; it says nothing about what the script did.
    return true;
}

void COutputEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_F1 && HasSelection()) RunContextHelp();
    CSourceEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void COutputEdit::OnOutputHelp() { RunContextHelp(); }

// --- Output commands -------------------------------------------------------------------------

void COutputEdit::OnOutputCopy()
{
    CString text;
    if (HasSelection()) {
        CSourceDoc* doc = GetSourceDocument();
        // The first call has no buffer and only asks for the length. The second fills one unit
        // more, for the terminator, which resize then cuts off.
        const int length = doc ? doc->CopyRowRange(nullptr, 0, GetSelectionStart(), GetSelectionEnd(), nullptr) : 0;
        if (length > 0) {
            std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
            doc->CopyRowRange(buffer.data(), length + 1, GetSelectionStart(), GetSelectionEnd(), nullptr);
            buffer.resize(static_cast<size_t>(length));
            text = CString(buffer.c_str());
        }
    } else {
        text = GetText();
    }
    if (!g_pOutputWriter) return;
    // The text is complete before anything is cleared, because the writer's target may be this
    // very editor.
    g_pOutputWriter->Clear();
    g_pOutputWriter->Write(text, -1);
}

void COutputEdit::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COutputEdit::OnOutputDefault()
{
    auto& defaults = Defaults();
    // Each command flips the membership, so an editor is listed at most once, though several
    // editors can be defaults together.
    if (IsDefault()) defaults.erase(std::remove(defaults.begin(), defaults.end(), this), defaults.end());
    else defaults.push_back(this);
}

void COutputEdit::OnUpdateOutputDefault(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsDefault() ? 1 : 0); }

void COutputEdit::OnOutputMirror() { m_bMirror = m_bMirror ? 0 : 1; }

void COutputEdit::OnUpdateOutputMirror(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bMirror ? 1 : 0); }

LRESULT COutputEdit::OnSetOutputCallback(WPARAM, LPARAM lParam)
{
    // The value arrives in lParam and is narrowed to an int; wParam is ignored.
    m_nProcessLines = static_cast<int>(lParam);
    return 0;
}
