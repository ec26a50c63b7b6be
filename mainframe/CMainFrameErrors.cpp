// The main window's error navigation over its output area: Next Error and
// Previous Error, the message that asks for them, and the double click on an
// output line. The output area wraps long lines, so its text is read as a
// whole and split at its line ends here: a location is read from a whole
// output line, never from a wrapped piece of one.
#include "mainframe/CMainFrame.h"

#include "app/shared/EventScripts.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/OutputLocations.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The output text cut into its lines: each line's first character and its
// length without the line end.
struct OutputLines {
    CString text;
    std::vector<int> starts, lengths;

    explicit OutputLines(const CString& all) : text(all)
    {
        const int n = text.GetLength();
        int start = 0;
        for (int i = 0; i <= n; ++i) {
            if (i < n && text[i] != u'\n') continue;
            int end = i;
            if (end > start && text[end - 1] == u'\r') --end;
            starts.push_back(start);
            lengths.push_back(end - start);
            start = i + 1;
        }
    }
    int Count() const { return static_cast<int>(starts.size()); }
    CString Line(int i) const { return text.Mid(starts[i], lengths[i]); }
    // The line holding character `index` (the last one past the end).
    int LineOf(int index) const
    {
        const auto it = std::upper_bound(starts.begin(), starts.end(), index);
        return it == starts.begin() ? 0 : static_cast<int>(it - starts.begin()) - 1;
    }
    // The range of a line: up to the start of the next one, or to its own
    // end when it is the last.
    std::pair<int, int> Range(int i) const
    {
        return {starts[i], i + 1 < Count() ? starts[i + 1] : starts[i] + lengths[i]};
    }
};

constexpr LPCWSTR kFrameProp = u"VeskOutputFrame";
constexpr LPCWSTR kOldProcProp = u"VeskOutputProc";

std::pair<int, int> EditSelection(HWND edit)
{
    DWORD start = 0, end = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// The height of the area's rows, from the positions of two rows next to each
// other at the top of the view (positions far outside it do not fit in 16
// bits); 0 with fewer than two rows.
int RowHeight(HWND edit)
{
    const int rows = static_cast<int>(::SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    if (rows < 2) return 0;
    int row = static_cast<int>(::SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    row = std::clamp(row, 0, rows - 2);
    auto yOf = [&](int r) {
        const LRESULT at = ::SendMessage(
            edit, EM_POSFROMCHAR, static_cast<WPARAM>(::SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(r), 0)), 0);
        return at == -1 ? INT_MIN : static_cast<int>(static_cast<short>(HIWORD(at)));
    };
    // The last row may be the empty one after a final line end, which has no
    // character to ask about: then the two rows above it.
    for (int r : {row, row - 1}) {
        if (r < 0) continue;
        const int a = yOf(r), b = yOf(r + 1);
        if (a != INT_MIN && b != INT_MIN) return b - a;
    }
    return 0;
}

// The first character of the visual row at client height `y`, or -1. The
// control's own hit test answers in 16 bits, which a long output outgrows.
int RowStartAt(HWND edit, int y)
{
    const int first = static_cast<int>(::SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int firstIndex = static_cast<int>(::SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(first), 0));
    const LRESULT top = ::SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(firstIndex), 0);
    const int height = RowHeight(edit);
    if (top == -1 || height <= 0) return firstIndex;
    const int dy = y - static_cast<short>(HIWORD(top));
    if (dy < 0) return -1;
    const int row = first + dy / height;
    if (row >= ::SendMessage(edit, EM_GETLINECOUNT, 0, 0)) return -1;
    return static_cast<int>(::SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(row), 0));
}

// Puts the visual row of character `index` on the third visible row when it
// lies within two rows of the top or the bottom, as a compiler's error list
// keeps the message it shows in view with some context above it.
void KeepInView(HWND edit, int index)
{
    const int row = static_cast<int>(::SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0));
    const int first = static_cast<int>(::SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int height = RowHeight(edit);
    RECT client{};
    ::GetClientRect(edit, &client);
    const int visible = height > 0 ? (client.bottom - client.top) / height : 1;
    if (row > first + visible - 2 || row < first + 2) ::SendMessage(edit, EM_LINESCROLL, 0, row - first - 2);
}

LRESULT CALLBACK OutputAreaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto oldProc = reinterpret_cast<WNDPROC>(::GetProp(hwnd, kOldProcProp));
    if (msg == WM_LBUTTONDBLCLK) {
        auto* frame = static_cast<CMainFrame*>(::GetProp(hwnd, kFrameProp));
        const int index = RowStartAt(hwnd, GET_Y_LPARAM(lParam));
        if (frame && index >= 0) {
            const OutputLines lines(frame->OutputText());
            if (lines.Count() > 0 && frame->OpenOutputLine(lines.LineOf(index))) return 0;
        }
    } else if (msg == WM_NCDESTROY) {
        ::RemoveProp(hwnd, kFrameProp);
        ::RemoveProp(hwnd, kOldProcProp);
        ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
    }
    return oldProc ? ::CallWindowProc(oldProc, hwnd, msg, wParam, lParam) : ::DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void CMainFrame::HookOutputDoubleClick()
{
    ::SetProp(m_hWndOutput, kFrameProp, static_cast<HANDLE>(this));
    const LONG_PTR old = ::SetWindowLongPtr(m_hWndOutput, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OutputAreaProc));
    ::SetProp(m_hWndOutput, kOldProcProp, reinterpret_cast<HANDLE>(old));
}

namespace {

// Opens the place line `line` names; then selects the line in the area.
bool OpenLine(HWND edit, const OutputLines& lines, int line)
{
    if (line < 0 || line >= lines.Count() || !OpenOutputLocation(lines.Line(line))) return false;
    const auto [from, to] = lines.Range(line);
    ::SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
    return true;
}

} // namespace

bool CMainFrame::OpenOutputLine(int line)
{
    return m_hWndOutput && OpenLine(m_hWndOutput, OutputLines(OutputText()), line);
}

bool CMainFrame::GoToOutputError(bool next)
{
    if (!m_hWndOutput) return false;
    const OutputLines lines(OutputText());
    const auto [selStart, selEnd] = EditSelection(m_hWndOutput);
    int start = lines.LineOf(selStart);
    if (selStart != selEnd) start += next ? 1 : -1;
    const int found = FindLocatedLine(
        start, next ? 1 : -1, lines.Count(), [&](int i) { return lines.Line(i); },
        [&](int i, const CString&) { return OpenLine(m_hWndOutput, lines, i); });
    if (found >= 0) {
        KeepInView(m_hWndOutput, lines.starts[found]);
        return true;
    }
    // Past the end: a notice script may take it; otherwise a beep and a note,
    // and the next press starts over from the other end.
    if (!RunApplicationNoticeScript(next ? u"GoToNextError" : u"GoToPrevError", u""))
        ::MessageBeep(MB_ICONWARNING);
    SetStatusPaneText(next ? u"Continuing with first error" : u"Continuing with last error");
    const int caret = next ? 0 : lines.starts.back();
    ::SendMessage(m_hWndOutput, EM_SETSEL, static_cast<WPARAM>(caret), static_cast<LPARAM>(caret));
    ::SendMessage(m_hWndOutput, EM_SCROLLCARET, 0, 0);
    return false;
}

void CMainFrame::OnNextError() { GoToOutputError(true); }

void CMainFrame::OnPrevError() { GoToOutputError(false); }

LRESULT CMainFrame::OnOutputGoToError(WPARAM wParam, LPARAM) { return GoToOutputError(wParam != 0) ? 1 : 0; }
