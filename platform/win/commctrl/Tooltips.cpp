// The tooltip control. Mouse messages reach it relayed (TTM_RELAYEVENT) or
// through the tools' windows it subclassed (TTF_SUBCLASS); a tool under a
// resting pointer starts the initial-delay timer, whose end asks for the text
// and shows the tip as a popup beside the pointer.
#include "platform/win/commctrl/tooltips.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/gdi/wingdi.h"

#include <map>
#include <vector>

namespace vesk::bars {
namespace {

// Keeps a list of tools for each tooltip window and tracks it with indexes for the tool under the
// pointer, the tool whose tip is up and the tool being tracked. Relay turns mouse messages into
// changes of the current tool and arms kInitialTimer; when that ends, TooltipProc calls Show,
// which fetches the text, sizes the popup and places it. Pop is the way back to the hidden state.
// Because the indexes point into a vector, a tool must leave through RemoveTool, which repairs
// them. The map of subclassed windows is shared by the tips, while the rest of the state belongs
// to one window.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3; // watches for the pointer leaving the current tool
constexpr UINT kLeaveCheckMs = 100;
constexpr int kNoTool = -1;

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    // Together with hwnd this identifies the tool. With TTF_IDISHWND in flags it holds a window
    // handle, and that whole window is the tool, so rect is not used for hit tests.
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    // The text is asked of hwnd by TTN_GETDISPINFOW when it is needed; text stays empty meanwhile.
    bool callback = false;
    std::u16string text;
    LPARAM lParam = 0;
};

struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    // Stays set after a tip is popped by a click or by the auto-pop timer, so further moves over
    // the same tool do not bring the tip back.
    int current = kNoTool; // the tool under the pointer
    int shown = kNoTool;   // the tool whose tip is up
    int tracked = kNoTool; // the tracking tool, when tracking is on
    POINT trackPos{};
    // Milliseconds. A value of zero or less counts as unset, and the delay functions below then
    // compute one.
    int initial = 0, autopop = 0, reshow = 0; // 0: from the double-click time
    // Zero or less means a single line of any length; a positive width turns on word wrapping.
    int maxWidth = -1;
    RECT margin{};
    COLORREF bk = CLR_INVALID, fg = CLR_INVALID;
    HFONT font = nullptr;
    // The text last shown, kept apart from the tool's own so that painting does not have to ask a
    // callback tool again.
    std::u16string text;
    // Tick count of the last hiding, which Relay compares with the reshow delay.
    DWORD lastPop = 0;
};

TipState* State(HWND hwnd) { return ctl::StateOf<TipState>(hwnd); }

// With a double-click time of 500 ms and nothing set, the delays come out as 500 ms initial, 5000
// ms auto-pop and 100 ms reshow. Setting the initial delay alone scales the other two as long as
// they are unset.
int InitialDelay(TipState* s) { return s->initial > 0 ? s->initial : static_cast<int>(GetDoubleClickTime()); }
int AutoPopDelay(TipState* s) { return s->autopop > 0 ? s->autopop : InitialDelay(s) * 10; }
int ReshowDelay(TipState* s) { return s->reshow > 0 ? s->reshow : InitialDelay(s) / 5; }

// Accepts the shorter struct that ends before lParam. Callers therefore have to check cbSize again
// before they touch lParam.
bool ValidInfo(const TTTOOLINFOW* ti) { return ti && ti->cbSize >= offsetof(TTTOOLINFOW, lParam); }

int Find(TipState* s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s->tools.size(); ++i)
        if (s->tools[i].hwnd == hwnd && s->tools[i].id == id) return static_cast<int>(i);
    return kNoTool;
}

void SetText(Tool& t, LPWSTR text, HINSTANCE hinst)
{
    t.hinst = hinst;
    // LPSTR_TEXTCALLBACK is a marker value and not a real pointer, so it has to be recognised
    // before anything reads the text.
    t.callback = text == LPSTR_TEXTCALLBACK;
    t.text = t.callback ? std::u16string() : TextOrResource(hinst, text);
}

void ToInfo(const Tool& t, TTTOOLINFOW* ti, bool withText)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    if (ti->cbSize >= sizeof(TTTOOLINFOW)) ti->lParam = t.lParam;
    if (!withText) return;
    // The struct has no field for the buffer's length, so 80 characters is the size assumed for
    // the caller's buffer. A null pointer or a resource id in lpszText is no buffer, and nothing
    // is copied then.
    if (t.callback) ti->lpszText = LPSTR_TEXTCALLBACK;
    else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText)) CopyOut(t.text, ti->lpszText, 80);
}

// The subclassing of tools' windows: a window may carry tools of several tips.
struct Subclass {
    WNDPROC old = nullptr;
    // May become empty once its tips are destroyed; the window still keeps SubclassProc until its
    // own WM_NCDESTROY.
    std::vector<HWND> tips;
};
std::map<HWND, Subclass>& Subclassed()
{
    static std::map<HWND, Subclass> m;
    return m;
}

bool IsMouseMessage(UINT msg)
{
    // The range also lets through messages such as the wheel's, which Relay ignores in its default
    // branch.
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_NCMOUSEMOVE || msg == WM_MOUSELEAVE;
}

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& map = Subclassed();
    auto it = map.find(hwnd);
    if (it == map.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    // Copied out now, because the entry may be gone by the time the message is passed on: it is
    // erased below on WM_NCDESTROY, and the relayed messages can run other code.
    WNDPROC old = it->second.old;
    if (IsMouseMessage(msg)) {
        MSG m{hwnd, msg, wParam, lParam, 0, {}};
        // Goes through a copy of the list, since a tip's handling can notify a parent that
        // destroys a tip or adds one and so changes the original during the loop.
        for (HWND tip : std::vector<HWND>(it->second.tips))
            if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    if (msg == WM_NCDESTROY) {
        // Last message of the window: the old procedure is put back and the entry dropped, so a
        // later window with the same handle value starts afresh. The message itself still goes to
        // the old procedure below.
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        map.erase(hwnd);
    }
    return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

void SubclassTool(HWND tip, HWND window)
{
    if (!IsWindow(window)) return;
    auto& map = Subclassed();
    auto it = map.find(window);
    // The procedure is replaced once per window, however many tips use it. Doing it twice would
    // store SubclassProc as its own old procedure, and CallWindowProc would then recurse without
    // end.
    if (it == map.end()) {
        Subclass sc;
        sc.old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
        it = map.emplace(window, sc).first;
    }
    for (HWND h : it->second.tips)
        if (h == tip) return;
    it->second.tips.push_back(tip);
}

void Unsubclass(HWND tip)
{
    // Takes the tip out of the lists but leaves the windows' procedures in place; with an empty
    // list SubclassProc just forwards.
    for (auto& [w, sc] : Subclassed()) std::erase(sc.tips, tip);
}

// The text of a tool now: its own, or asked of its window.
std::u16string TextOf(HWND hwnd, TipState* s, int index)
{
    Tool& t = s->tools[static_cast<size_t>(index)];
    if (!t.callback) return t.text;
    NMTTDISPINFOW di{};
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    di.hinst = nullptr;
    di.hdr.hwndFrom = hwnd;
    di.hdr.idFrom = t.id;
    di.hdr.code = TTN_GETDISPINFOW;
    // The receiver can answer in three ways: point lpszText at a string, put a resource id there
    // with hinst, or leave it null and fill szText. From here on the reference t may dangle,
    // because the receiver can add or remove tools.
    if (t.hwnd) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    // The receiver may have removed the tool while answering.
    if (index >= static_cast<int>(s->tools.size())) return {};
    std::u16string text;
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK) {
        if (IS_INTRESOURCE(di.lpszText)) text = TextOrResource(di.hinst, di.lpszText);
        else text = di.lpszText;
    } else if (!di.lpszText) {
        text.assign(di.szText, std::char_traits<char16_t>::length(di.szText));
    }
    // The receiver asks for its answer to be kept: the tool becomes one with a fixed text and is
    // not asked again. The tool is looked up anew by index because the vector may have moved.
    if (di.uFlags & TTF_DI_SETITEM) {
        Tool& again = s->tools[static_cast<size_t>(index)];
        again.callback = false;
        again.text = text;
    }
    return text;
}

HFONT TipFont(TipState* s) { return ctl::PaintFont(s->font); }

SIZE MeasureTip(HWND hwnd, TipState* s)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, TipFont(s));
    RECT r{0, 0, s->maxWidth > 0 ? s->maxWidth : 4000, 0};
    // These flags have to agree with those in Paint, or the text would break differently from the
    // way it was measured.
    UINT flags = DT_CALCRECT | DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawText(dc, s->text.c_str(), static_cast<int>(s->text.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // The 8 and 4 are the padding of 4 pixels left and right and 2 above and below that Paint
    // leaves. A text of 100 by 16 with no margins gives a window of 108 by 20, and Paint draws it
    // from 4 to 104 and from 2 to 18.
    return SIZE{r.right - r.left + 8 + s->margin.left + s->margin.right, r.bottom - r.top + 4 + s->margin.top + s->margin.bottom};
}

// Hides the tip and tells the tool's window with TTN_POP; does nothing more than stop the auto-pop
// timer when no tip is up. The initial timer is left running, so callers that want no tip to
// follow must kill it themselves.
void Pop(HWND hwnd, TipState* s)
{
    KillTimer(hwnd, kAutoPopTimer);
    if (s->shown == kNoTool) return;
    // A copy, since the receiver of TTN_POP may remove the tool. shown is cleared before the
    // window is hidden and the message sent, so a Pop called from within returns early.
    Tool t = s->tools[static_cast<size_t>(s->shown)];
    s->shown = kNoTool;
    ShowWindow(hwnd, SW_HIDE);
    s->lastPop = GetTickCount();
    NMHDR nm{hwnd, t.id, TTN_POP};
    if (t.hwnd) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
}

// Shows the tip of tool `index`; false when it has no text.
bool Show(HWND hwnd, TipState* s, int index)
{
    std::u16string text = TextOf(hwnd, s, index);
    // The index is checked again because the TTN_GETDISPINFOW receiver may have shortened the
    // list.
    if (index >= static_cast<int>(s->tools.size()) || text.empty()) return false;
    s->text = text;
    SetWindowText(hwnd, text.c_str());
    s->shown = index;
    const Tool& t = s->tools[static_cast<size_t>(index)];
    SIZE size = MeasureTip(hwnd, s);
    POINT at{};
    if (index == s->tracked) {
        at = s->trackPos;
        // Keeps the tip clear of the pointer: a track position of (300, 200) puts it at (300,
        // 220). TTM_TRACKPOSITION has to use the same 20. TTF_ABSOLUTE takes the position as it
        // is.
        if (!(t.flags & TTF_ABSOLUTE)) at.y += 20;
    } else if (t.flags & TTF_CENTERTIP) {
        RECT r = t.rect;
        if (t.flags & TTF_IDISHWND) GetClientRect(reinterpret_cast<HWND>(t.id), &r);
        // Centred under the tool: for a rect from x 10 to 50 the centre is 30, so a tip 40 wide
        // starts at 10, in coordinates that ClientToScreen then converts.
        POINT c{(r.left + r.right) / 2, r.bottom};
        ClientToScreen((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd, &c);
        at = POINT{c.x - size.cx / 2, c.y + 2};
    } else {
        GetCursorPos(&at);
        at.y += 20;
    }
    // Placed while still without SWP_SHOWWINDOW, so that a receiver of TTN_SHOW can move the tip
    // before it appears. The second call keeps position and size for that reason.
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_NOZORDER);
    NMHDR nm{hwnd, t.id, TTN_SHOW};
    LRESULT moved = t.hwnd ? SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm)) : 0;
    (void)moved; // a receiver that moved the tip answered TRUE; it stays where it was put
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    // A tracking tip has no time limit; it stays until it is deactivated or popped.
    if (index != s->tracked) SetTimer(hwnd, kAutoPopTimer, static_cast<UINT>(AutoPopDelay(s)), nullptr);
    return true;
}

// The tool under a point of `window` (client coordinates).
int ToolAt(TipState* s, HWND window, POINT pt)
{
    for (size_t i = 0; i < s->tools.size(); ++i) {
        const Tool& t = s->tools[i];
        if (t.flags & TTF_TRACK) continue;
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == window) return static_cast<int>(i);
        } else if (t.hwnd == window && Contains(t.rect, pt)) {
            return static_cast<int>(i);
        }
    }
    return kNoTool;
}

bool PointerOnTool(TipState* s, int index)
{
    if (index == kNoTool || index >= static_cast<int>(s->tools.size())) return false;
    const Tool& t = s->tools[static_cast<size_t>(index)];
    POINT pt{};
    GetCursorPos(&pt);
    HWND under = WindowFromPoint(pt);
    HWND window = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
    // Another window covering the tool counts as having left it, even if the point lies inside the
    // tool's rect.
    if (under != window) return false;
    if (t.flags & TTF_IDISHWND) return true;
    ScreenToClient(window, &pt);
    return Contains(t.rect, pt);
}

// Asks for WM_MOUSELEAVE on the window a relayed move came from. False when
// that cannot be asked from here (a window of another thread).
bool TrackLeaving(HWND from)
{
    if (!from || GetWindowThreadProcessId(from, nullptr) != GetCurrentThreadId()) return false;
    // The request is used up by one WM_MOUSELEAVE. Relay resets current on that message, so the
    // next move onto a tool asks again.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, from, 0};
    return TrackMouseEvent(&tme) != FALSE;
}

void Relay(HWND hwnd, TipState* s, const MSG* m)
{
    if (!m || !s->active) return;
    switch (m->message) {
    case WM_MOUSEMOVE: {
        POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
        int tool = ToolAt(s, m->hwnd, pt);
        // Moves within the same tool change nothing; the initial timer runs on from the moment the
        // tool was entered.
        if (tool == s->current) return;
        // Read before Pop, which clears shown.
        bool wasShown = s->shown != kNoTool;
        Pop(hwnd, s);
        KillTimer(hwnd, kInitialTimer);
        s->current = tool;
        if (tool == kNoTool) {
            KillTimer(hwnd, kLeaveTimer);
            return;
        }
        // The tool's window is told when the pointer leaves it, and relays
        // that here; only a window of another thread needs watching.
        if (!TrackLeaving(m->hwnd)) SetTimer(hwnd, kLeaveTimer, kLeaveCheckMs, nullptr);
        // Moving from one tip straight to the next tool shows it after the short reshow delay.
        bool quick = wasShown || GetTickCount() - s->lastPop < static_cast<DWORD>(ReshowDelay(s));
        SetTimer(hwnd, kInitialTimer, static_cast<UINT>(quick ? ReshowDelay(s) : InitialDelay(s)), nullptr);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // current is kept here, so after a click the tip stays away until the pointer has been
        // elsewhere.
        KillTimer(hwnd, kInitialTimer);
        Pop(hwnd, s);
        break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
        KillTimer(hwnd, kInitialTimer);
        KillTimer(hwnd, kLeaveTimer);
        Pop(hwnd, s);
        s->current = kNoTool;
        break;
    default:
        break;
    }
}

void RemoveTool(HWND hwnd, TipState* s, int index)
{
    // Pop reads the tool through shown, so it has to run before the erase.
    if (s->shown == index) Pop(hwnd, s);
    if (s->current == index) {
        KillTimer(hwnd, kInitialTimer);
        s->current = kNoTool;
    }
    if (s->tracked == index) s->tracked = kNoTool;
    s->tools.erase(s->tools.begin() + index);
    // Indexes behind the removed tool move down by one: with tool 1 removed, a current of 3
    // becomes 2. kNoTool is -1 and so is not touched.
    auto fix = [index](int& v) {
        if (v > index) --v;
    };
    fix(s->shown);
    fix(s->current);
    fix(s->tracked);
}

void Paint(HWND hwnd, TipState* s, HDC dc)
{
    RECT r = ClientRect(hwnd);
    HBRUSH bk = CreateSolidBrush(s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK));
    FillRect(dc, &r, bk);
    DeleteObject(bk);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ old = SelectObject(dc, TipFont(s));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT));
    RECT t{r.left + 4 + s->margin.left, r.top + 2 + s->margin.top, r.right - 4 - s->margin.right, r.bottom - 2 - s->margin.bottom};
    DrawText(dc, s->text.c_str(), static_cast<int>(s->text.size()), &t,
             DT_NOPREFIX | (s->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
}

} // namespace

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TipState* s = State(hwnd);
    // Messages can arrive before WM_NCCREATE has made the state, and those get the default
    // handling.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new TipState);
        // A tip is a popup whatever the caller asked, with no frame of its own.
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((GetWindowLong(hwnd, GWL_STYLE) & ~(WS_CHILD | WS_BORDER | WS_CAPTION | WS_VISIBLE)) | WS_POPUP));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The tip leaves the lists first, so subclassed windows stop relaying to it before its
        // state goes.
        Unsubclass(hwnd);
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_NCHITTEST:
        // Lets the mouse through to the thread's windows beneath, so a tip lying over its tool
        // does not end the hover.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing beforehand would just add flicker.
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // Window timers repeat, so this one is stopped to fire once.
            KillTimer(hwnd, kInitialTimer);
            if (s->current != kNoTool && s->active) Show(hwnd, s, s->current);
        } else if (wParam == kAutoPopTimer) {
            Pop(hwnd, s);
        } else if (wParam == kLeaveTimer) {
            // A tool's window is not told when the pointer leaves it for another window.
            if (!PointerOnTool(s, s->current)) {
                KillTimer(hwnd, kLeaveTimer);
                KillTimer(hwnd, kInitialTimer);
                // A tracked tip does not depend on the pointer and stays up. With no tip up and
                // none tracked both are kNoTool, and there is nothing to pop.
                if (s->shown != s->tracked) Pop(hwnd, s);
                s->current = kNoTool;
            }
        }
        return 0;
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active) {
            KillTimer(hwnd, kInitialTimer);
            Pop(hwnd, s);
            // Makes the first move after reactivation count as entering a tool, even if the
            // pointer has not left it.
            s->current = kNoTool;
        }
        return 0;
    case TTM_ADDTOOLW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        if (ti->cbSize >= sizeof(TTTOOLINFOW)) t.lParam = ti->lParam;
        SetText(t, ti->lpszText, ti->hinst);
        int existing = Find(s, t.hwnd, t.id);
        // Adding a tool with a known hwnd and id replaces it in place, so its index stays valid.
        if (existing != kNoTool) s->tools[static_cast<size_t>(existing)] = t;
        else s->tools.push_back(t);
        if (t.flags & TTF_SUBCLASS) SubclassTool(hwnd, (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i != kNoTool) RemoveTool(hwnd, s, i);
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i != kNoTool) s->tools[static_cast<size_t>(i)].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return FALSE;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i == kNoTool) return FALSE;
        ToInfo(s->tools[static_cast<size_t>(i)], ti, true);
        return TRUE;
    }
    case TTM_SETTOOLINFOW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i == kNoTool) return 0;
        Tool& t = s->tools[static_cast<size_t>(i)];
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        if (ti->cbSize >= sizeof(TTTOOLINFOW)) t.lParam = ti->lParam;
        SetText(t, ti->lpszText, ti->hinst);
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i == kNoTool) return 0;
        SetText(s->tools[static_cast<size_t>(i)], ti->lpszText, ti->hinst);
        if (s->shown == i) Show(hwnd, s, i);
        return 0;
    }
    case TTM_GETTEXTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti) || !ti->lpszText) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i == kNoTool) {
            ti->lpszText[0] = 0;
            return 0;
        }
        int cch = wParam ? static_cast<int>(wParam) : 80;
        CopyOut(s->tools[static_cast<size_t>(i)].text, ti->lpszText, cch);
        return 0;
    }
    case TTM_HITTESTW: {
        auto* hi = reinterpret_cast<TTHITTESTINFOW*>(lParam);
        if (!hi) return FALSE;
        int i = ToolAt(s, hi->hwnd, hi->pt);
        if (i == kNoTool) return FALSE;
        // Text is left out, so the caller's lpszText is not written to. A cbSize that is too small
        // still gets TRUE, without the details.
        if (hi->ti.cbSize >= offsetof(TTTOOLINFOW, lParam)) ToInfo(s->tools[static_cast<size_t>(i)], &hi->ti, false);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_ENUMTOOLSW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti) || wParam >= s->tools.size()) return FALSE;
        ToInfo(s->tools[wParam], ti, true);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW: {
        // The tool whose tip is up goes before the one under the pointer; they differ when a
        // tracking tip is showing.
        int i = s->shown != kNoTool ? s->shown : s->current;
        if (i == kNoTool) return FALSE;
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (ValidInfo(ti)) ToInfo(s->tools[static_cast<size_t>(i)], ti, true);
        return TRUE;
    }
    case TTM_RELAYEVENT:
        Relay(hwnd, s, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_WINDOWFROMPOINT:
        return lParam ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<POINT*>(lParam))) : 0;
    case TTM_SETDELAYTIME: {
        // Read as a signed 16-bit value, so a delay reaches at most 32767 ms. An automatic 500
        // sets 500, 5000 and 100; a negative one returns all three to the computed delays.
        int v = static_cast<short>(LOWORD(lParam));
        if (wParam == TTDT_AUTOMATIC) {
            s->initial = v;
            s->autopop = v < 0 ? 0 : v * 10;
            s->reshow = v < 0 ? 0 : v / 5;
        } else if (wParam == TTDT_INITIAL) {
            s->initial = v;
        } else if (wParam == TTDT_AUTOPOP) {
            s->autopop = v;
        } else if (wParam == TTDT_RESHOW) {
            s->reshow = v;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? AutoPopDelay(s) : wParam == TTDT_RESHOW ? ReshowDelay(s) : InitialDelay(s);
    case TTM_SETMAXTIPWIDTH: {
        int old = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_SETMARGIN:
        if (lParam) s->margin = *reinterpret_cast<RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = s->margin;
        return 0;
    case TTM_SETTIPBKCOLOR:
        s->bk = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s->fg = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR:
        return s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_POP:
        KillTimer(hwnd, kInitialTimer);
        Pop(hwnd, s);
        return 0;
    case TTM_UPDATE:
        // Show asks a callback tool for its text again, then measures and places the tip anew.
        if (s->shown != kNoTool) Show(hwnd, s, s->shown);
        return 0;
    case TTM_TRACKACTIVATE: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ValidInfo(ti)) return 0;
        int i = Find(s, ti->hwnd, ti->uId);
        if (i == kNoTool || !(s->tools[static_cast<size_t>(i)].flags & TTF_TRACK)) return 0;
        if (wParam) {
            // Set before Show, which compares the index with tracked to use trackPos and to leave
            // out the auto-pop timer.
            s->tracked = i;
            if (s->active) Show(hwnd, s, i);
        } else {
            if (s->shown == i) Pop(hwnd, s);
            s->tracked = kNoTool;
        }
        return 0;
    }
    case TTM_TRACKPOSITION:
        // Signed coordinates, as monitors left of or above the primary one have negative ones. The
        // position is stored even with no tip up and is used by the next Show.
        s->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->tracked != kNoTool && s->shown == s->tracked) {
            const Tool& t = s->tools[static_cast<size_t>(s->tracked)];
            int y = s->trackPos.y + ((t.flags & TTF_ABSOLUTE) ? 0 : 20);
            SetWindowPos(hwnd, nullptr, s->trackPos.x, y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
        }
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
