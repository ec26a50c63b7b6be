// The status bar. It keeps itself along the bottom (or top, CCS_TOP) of its
// parent's client area whenever it gets WM_SIZE, whatever the size asked.
#include "platform/win/commctrl/statusbar.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"
#include "platform/win/commctrl/tooltips.h"

#include "platform/base/utf.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

namespace vesk::bars {
namespace {

// Runs the status bar's window procedure and the drawing behind it. A window's data sits in one
// StatusState, allocated in WM_NCCREATE and used by the handlers until WM_NCDESTROY. Handlers
// store text, icons and settings there and typically just invalidate, leaving Paint to draw from
// the state later. Pane rectangles are not stored: PaneRect derives them from the right edges and
// the current client size for painting, invalidation, SB_GETRECT and the tooltip tools, so a
// change there affects them together. On WM_SIZE the bar is first fitted to its parent, then the
// tools follow.
constexpr int kVBorder = 2;  // above and below the panes
constexpr int kSpacing = 2;  // between panes
constexpr int kMaxParts = 256;

// `type` keeps the SBT_ bits where the message carried them, in bits 8 to 15. With SBT_OWNERDRAW
// the pane's content is `data`, otherwise it is `text`. The icon handle is only borrowed: Pane has
// no destructor to free it.
struct Pane {
    std::u16string text;
    UINT type = 0;
    LPARAM data = 0; // owner-draw value
    HICON icon = nullptr;
    std::u16string tip;
};

// `rights` and `panes` must keep the same length, since one index is used for both; SB_SETPARTS
// changes them together. The simple pane is stored apart, so switching modes loses neither
// content.
struct StatusState {
    // Client x of the pane's right edge; a negative value means the pane runs to the client's
    // right edge.
    std::vector<int> rights{-1};
    std::vector<Pane> panes{Pane{}};
    Pane simplePane;
    bool simple = false;
    int minHeight = 0;
    HFONT font = nullptr;
    COLORREF bk = CLR_DEFAULT;
    HWND tips = nullptr; // with SBARS_TOOLTIPS: one tool per pane that has a tip
};

StatusState* State(HWND hwnd) { return ctl::StateOf<StatusState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The grip is a square as tall as the client area. It is 0 while the parent is maximized, which
// turns off both its drawing and its hit test.
int GripSize(HWND hwnd)
{
    if (!(Style(hwnd) & SBARS_SIZEGRIP)) return 0;
    HWND parent = GetParent(hwnd);
    if (parent && IsZoomed(parent)) return 0;
    return ClientRect(hwnd).bottom;
}

// Client height only; Reposition adds the window's own frame. A font 16 high with no minimum gives
// max(20, 0) + 4 = 24.
int Height(StatusState* s)
{
    int text = ctl::FontHeight(ctl::PaintFont(s->font));
    return std::max(text + 4, s->minHeight) + 2 * kVBorder;
}

// The rectangle of pane `i` (SB_SIMPLEID for the simple pane).
RECT PaneRect(HWND hwnd, StatusState* s, int i)
{
    RECT c = ClientRect(hwnd);
    // In simple mode the index is ignored, so a caller gets the whole bar for whichever pane it
    // names. Otherwise `i` must be a valid pane index, as nothing below checks it.
    if (s->simple || i == static_cast<int>(SB_SIMPLEID)) return RECT{0, kVBorder, c.right, c.bottom};
    int left = 0;
    // Each pass overwrites `left`, so only the pane just before `i` counts. With rights {100, 200,
    // -1} and a client 300 wide, pane 1 spans 102 to 200 and pane 2 spans 202 to 300.
    for (int k = 0; k < i; ++k) {
        int r = s->rights[static_cast<size_t>(k)];
        left = (r < 0 ? c.right : std::min<int>(r, c.right)) + kSpacing;
    }
    int r = s->rights[static_cast<size_t>(i)];
    int right = r < 0 ? c.right : std::min<int>(r, c.right);
    // A pane pushed past the edge becomes empty instead of inverted: with a client 300 wide and
    // the previous right edge at 400, `left` would be 302 and is pulled back to 300.
    return RECT{std::min<int>(left, right), kVBorder, right, c.bottom};
}

// Resizing from here brings another WM_SIZE and so a nested call; that one works out the same
// rectangle, so the size no longer changes and it ends there.
void Reposition(HWND hwnd, StatusState* s)
{
    HWND parent = GetParent(hwnd);
    DWORD style = Style(hwnd);
    if (!parent || (style & CCS_NORESIZE)) return;
    RECT pr = ClientRect(parent);
    int h = Height(s);
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    // SetWindowPos takes the outer height, so the difference between window and client height is
    // added.
    h += (wr.bottom - wr.top) - cr.bottom;
    if (style & CCS_NOPARENTALIGN) {
        SetWindowPos(hwnd, nullptr, 0, 0, pr.right, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // CCS_BOTTOM contains the CCS_TOP bit, so both bits are masked and compared; testing CCS_TOP
    // alone would also match a bottom bar.
    int y = (style & CCS_BOTTOM) == CCS_TOP ? 0 : pr.bottom - h;
    SetWindowPos(hwnd, nullptr, 0, y, pr.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawPaneText(HDC dc, const std::u16string& text, RECT r, UINT type)
{
    // Tabs split the text into left, centred and right-aligned pieces.
    std::u16string pieces[3];
    if (type & SBT_NOTABPARSING) {
        pieces[0] = text;
    } else {
        size_t k = 0, start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            // The pass at i == size() flushes the last piece. Only the first two tabs split, so
            // "a\tb\tc\td" gives "a", "b" and "c\td", and "\tOK" gives a centred "OK".
            if (i == text.size() || (text[i] == u'\t' && k < 2)) {
                pieces[k] += text.substr(start, i - start);
                if (i < text.size()) ++k;
                start = i + 1;
            }
        }
    }
    const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // The three pieces share one rectangle, so long ones can overlap.
    for (int k = 0; k < 3; ++k)
        if (!pieces[k].empty())
            DrawText(dc, pieces[k].c_str(), static_cast<int>(pieces[k].size()), &r,
                     align[k] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void PaintPane(HWND hwnd, StatusState* s, HDC dc, const Pane& p, RECT r, int index)
{
    if (p.type & SBT_POPOUT) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    else if (!(p.type & SBT_NOBORDERS)) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    RECT in = r;
    InflateRect(&in, -1, -1);
    if (p.type & SBT_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemID = static_cast<UINT>(index);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = in;
        dis.itemData = static_cast<ULONG_PTR>(p.data);
        // The parent draws during this call; `dis` lives on the stack and must not be kept after
        // the call returns.
        if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    RECT t = in;
    t.left += 2;
    if (p.icon) {
        // The icon shrinks with a low bar: an interior 12 high gives a 12 by 12 icon, and one 20
        // high gives 16 by 16 with 2 pixels above it.
        int size = std::min<int>(16, in.bottom - in.top);
        DrawIconEx(dc, t.left, in.top + (in.bottom - in.top - size) / 2, p.icon, size, size, 0, nullptr, DI_NORMAL);
        t.left += size + 2;
    }
    (void)s;
    DrawPaneText(dc, p.text, t, p.type);
}

void Paint(HWND hwnd, StatusState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    HBRUSH bk = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->bk);
    FillRect(dc, &c, bk);
    // Only the brush created here is deleted; the one from GetSysColorBrush belongs to the system.
    if (s->bk != CLR_DEFAULT) DeleteObject(bk);
    HGDIOBJ oldFont = SelectObject(dc, ctl::PaintFont(s->font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int grip = GripSize(hwnd);
    if (s->simple) {
        RECT r = PaneRect(hwnd, s, SB_SIMPLEID);
        r.right -= grip;
        PaintPane(hwnd, s, dc, s->simplePane, r, SB_SIMPLEID);
    } else {
        for (size_t i = 0; i < s->panes.size(); ++i) {
            RECT r = PaneRect(hwnd, s, static_cast<int>(i));
            // The last pane (or one reaching the edge) leaves room for the grip.
            if (grip && r.right > c.right - grip) r.right = std::max<int>(r.left, c.right - grip);
            // Cutting for the grip can leave nothing to draw. With a client 300 wide and a grip of
            // 24, a pane from 202 to 300 ends at 276, while one from 280 to 300 becomes empty and
            // is skipped.
            if (r.right > r.left) PaintPane(hwnd, s, dc, s->panes[i], r, static_cast<int>(i));
        }
    }
    if (grip) {
        RECT g{c.right - grip, c.bottom - grip, c.right, c.bottom};
        DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    SelectObject(dc, oldFont);
}

// Looks only at the low byte, because text messages carry the SBT_ bits above it. The pointer goes
// into the vector, so it is invalid once SB_SETPARTS resizes it; null means there is no such pane.
Pane* PaneAt(StatusState* s, WPARAM part)
{
    int i = static_cast<int>(part & 0xFF);
    if (i == static_cast<int>(SB_SIMPLEID)) return &s->simplePane;
    if (i >= static_cast<int>(s->panes.size())) return nullptr;
    return &s->panes[static_cast<size_t>(i)];
}

void InvalidatePane(HWND hwnd, StatusState* s, WPARAM part)
{
    int i = static_cast<int>(part & 0xFF);
    // A pane that the current mode hides needs no repaint: the simple pane outside simple mode, or
    // a numbered pane within it. Callers must have checked the index through PaneAt, since
    // PaneRect does not.
    if ((i == static_cast<int>(SB_SIMPLEID)) != s->simple) return;
    RECT r = PaneRect(hwnd, s, i);
    InvalidateRect(hwnd, &r, TRUE);
}

// With SBARS_TOOLTIPS the panes' tips are tools of a tooltip window that
// follows the panes' rectangles.
void SyncTips(HWND hwnd, StatusState* s)
{
    if (!(Style(hwnd) & SBARS_TOOLTIPS)) return;
    // Created on first need with the bar as owner, then reused until WM_DESTROY.
    if (!s->tips)
        s->tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd,
                                 nullptr, nullptr, nullptr);
    if (!s->tips) return;
    for (size_t i = 0; i < s->panes.size(); ++i) {
        Pane& p = s->panes[i];
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd;
        ti.uId = i;
        const bool known = SendMessage(s->tips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
        // The query may have filled `ti` with the stored tool's data, so the fields are set again.
        // Window and pane index together identify the tool.
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd;
        ti.uId = i;
        ti.rect = PaneRect(hwnd, s, static_cast<int>(i));
        ti.lpszText = p.tip.data();
        if (p.tip.empty()) {
            if (known) SendMessage(s->tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        } else if (!known) {
            // Makes the tooltip watch the bar's mouse messages itself, so the bar relays none.
            ti.uFlags = TTF_SUBCLASS;
            SendMessage(s->tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        } else {
            SendMessage(s->tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
            SendMessage(s->tips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

// For drawn text, the low word is the length and the high word the type: "Ready" with SBT_POPOUT
// (0x0200) gives 0x02000005. An owner-drawn pane returns its raw value instead.
LRESULT TextLength(const Pane& p)
{
    if (p.type & SBT_OWNERDRAW) return p.data;
    return MAKELONG(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.type));
}

} // namespace

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    StatusState* s = State(hwnd);
    // Messages can arrive before WM_NCCREATE has attached a state; they get default handling.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new StatusState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // lpszName may hold a resource number instead of a pointer, and reading that as a string
        // would fault.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) State(hwnd)->panes[0].text = cs->lpszName;
        Reposition(hwnd, s);
        return 0;
    }
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_DESTROY:
        // Must happen here while the state still exists; it is given up only in WM_NCDESTROY.
        if (s->tips) DestroyWindow(s->tips);
        s->tips = nullptr;
        return 0;
    case WM_SIZE:
        // The owner passes its own WM_SIZE on; the bar fits itself to the parent.
        Reposition(hwnd, s);
        // Comes after Reposition, since the tools' rectangles depend on the new client size.
        SyncTips(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        // Goes to pane 0 with no type bits, so it also resets that pane to plain, sunken text.
        return SendMessage(hwnd, SB_SETTEXTW, 0, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->panes[0].text.size());
    case WM_GETTEXT:
        return CopyOut(s->panes[0].text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_NCHITTEST: {
        int grip = GripSize(hwnd);
        if (grip) {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &pt);
            RECT c = ClientRect(hwnd);
            // Reports the corner as a sizing border, so that dragging the grip resizes.
            if (pt.x >= c.right - grip && pt.y >= c.bottom - grip) return HTBOTTOMRIGHT;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        NMHDR nm{};
        UINT code = msg == WM_LBUTTONUP ? NM_CLICK : msg == WM_RBUTTONUP ? NM_RCLICK : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK;
        SendNotify(hwnd, code, &nm);
        return 0;
    }
    case SB_SETPARTS: {
        int n = static_cast<int>(wParam);
        auto* rights = reinterpret_cast<const int*>(lParam);
        // Refused before anything changes, so a failed call leaves the old panes intact.
        if (n <= 0 || n > kMaxParts || !rights) return FALSE;
        s->rights.assign(rights, rights + n);
        // Panes that remain keep their text and icon, and added ones start empty.
        s->panes.resize(static_cast<size_t>(n));
        SyncTips(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        int n = static_cast<int>(s->rights.size());
        if (auto* out = reinterpret_cast<int*>(lParam)) {
            // Copies no more than the caller has room for but returns the full count: with 5 panes
            // and room for 3, it writes 3 and returns 5. A null pointer just asks for the count.
            int m = std::min<int>(n, static_cast<int>(wParam));
            for (int i = 0; i < m; ++i) out[i] = s->rights[static_cast<size_t>(i)];
        }
        return n;
    }
    case SB_GETBORDERS: {
        auto* b = reinterpret_cast<int*>(lParam);
        if (!b) return FALSE;
        b[0] = 0;
        b[1] = kVBorder;
        b[2] = kSpacing;
        return TRUE;
    }
    case SB_SETMINHEIGHT:
        // Takes effect at the next Reposition, that is, on the next WM_SIZE.
        s->minHeight = static_cast<int>(wParam);
        return 0;
    case SB_SETTEXTW:
    case SB_SETTEXTA: {
        Pane* p = PaneAt(s, wParam);
        if (!p) return FALSE;
        // A wParam of 0x0201 means pane 1 with type 0x0200. The type is replaced as a whole, so
        // earlier bits do not survive.
        p->type = static_cast<UINT>(wParam & 0xFF00);
        if (p->type & SBT_OWNERDRAW) {
            // The value is stored unread, as it need not be a pointer to text.
            p->data = lParam;
            p->text.clear();
        } else if (msg == SB_SETTEXTA) {
            p->text = lParam ? Utf8ToUtf16(reinterpret_cast<const char*>(lParam)) : std::u16string();
        } else {
            p->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        }
        InvalidatePane(hwnd, s, wParam);
        return TRUE;
    }
    case SB_GETTEXTW: {
        Pane* p = PaneAt(s, wParam);
        if (!p) return 0;
        // No buffer size comes with this message: the caller must provide room for the text and
        // its terminator, which SB_GETTEXTLENGTHW lets it work out.
        if (!(p->type & SBT_OWNERDRAW) && lParam)
            CopyOut(p->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(p->text.size()) + 1);
        return TextLength(*p);
    }
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTLENGTHA: {
        Pane* p = PaneAt(s, wParam);
        return p ? TextLength(*p) : 0;
    }
    case SB_SIMPLE: {
        bool on = wParam != 0;
        // Setting the mode it already has sends no notification and causes no repaint.
        if (on != s->simple) {
            s->simple = on;
            NMHDR nm{};
            SendNotify(hwnd, SBN_SIMPLEMODECHANGE, &nm);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case SB_ISSIMPLE:
        return s->simple;
    case SB_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int i = static_cast<int>(wParam);
        // Simple mode accepts an index beyond the panes, because PaneRect then ignores it.
        if (!r || i < 0 || (!s->simple && i >= static_cast<int>(s->panes.size()))) return FALSE;
        *r = PaneRect(hwnd, s, i);
        return TRUE;
    }
    case SB_SETICON: {
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        Pane* p = i == -1 ? &s->simplePane : PaneAt(s, static_cast<WPARAM>(i));
        // PaneAt would cut a larger index to its low byte, turning 256 into pane 0, so such values
        // are refused here.
        if (!p || i > static_cast<int>(SB_SIMPLEID)) return FALSE;
        p->icon = reinterpret_cast<HICON>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETICON: {
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        Pane* p = i == -1 ? &s->simplePane : PaneAt(s, static_cast<WPARAM>(i));
        return p && i <= static_cast<int>(SB_SIMPLEID) ? reinterpret_cast<LRESULT>(p->icon) : 0;
    }
    case SB_SETTIPTEXTW: {
        Pane* p = PaneAt(s, wParam);
        if (p) p->tip = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        // Adds, updates or removes the tool, depending on whether the tip is now empty.
        SyncTips(hwnd, s);
        return 0;
    }
    case SB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(s->tips);
    case SB_GETTIPTEXTW: {
        // The low word is the pane and the high word the size of the caller's buffer.
        Pane* p = PaneAt(s, LOWORD(wParam));
        if (p && lParam) CopyOut(p->tip, reinterpret_cast<LPWSTR>(lParam), HIWORD(wParam));
        return 0;
    }
    case SB_SETBKCOLOR: {
        COLORREF old = s->bk;
        s->bk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
