// DefWindowProc: the default answers program code relies on.
#include "platform/win/WinInternal.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>

namespace vesk::win {
// DefWindowProc calls each of these with no UserLock held; the blocks that take the lock end
// first.
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screen);
void RunMoveSizeLoop(HWND hwnd, WPARAM command, LPARAM lParam);
void TrackCaptionButton(HWND hwnd, LRESULT hit, WPARAM command, LPARAM lParam);
void ScrollBarsCreated(HWND hwnd);
void TitleChanged(HWND hwnd);
void RedrawCaption(HWND hwnd);
}

using namespace vesk::win;

namespace {

// Alt (or F10) went down with nothing else since: its release opens the menu.
thread_local bool t_menuKeyAlone = false;

} // namespace

// A key taken by an accelerator never reaches this procedure, yet it was pressed with Alt.
void vesk::win::ForgetMenuKeyAlone() { t_menuKeyAlone = false; }

namespace {

// Answers null for a window that is gone, has no parent or counts as top-level. The handle is read
// under the lock but returned after it is released, so callers can send messages to the parent
// without holding it.
HWND ParentOfChild(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    if (!(w->style & WS_CHILD) || !w->parent || IsTopLevel(w.get())) return nullptr;
    return w->parent->hwnd;
}

// The parent is asked before anything is decided here, and when its procedure also ends in this
// default, its own parent is asked before it. A nonzero answer from above means the cursor is
// settled and must not be changed again.
LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (HWND parent = ParentOfChild(hwnd))
        if (SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // LOWORD is unsigned while HTERROR is -2. Without the cast to SHORT the value would be 65534
    // and the HTERROR case would never match.
    auto hit = static_cast<SHORT>(LOWORD(lParam));
    LPCWSTR id = IDC_ARROW;
    switch (hit) {
    case HTCLIENT: {
        HCURSOR c = nullptr;
        if (auto w = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            c = w->cls->cursor;
        }
        // A class without a cursor leaves the current one alone, so that a window which sets its
        // cursor on mouse moves is not overruled.
        if (!c) return FALSE;
        SetCursor(c);
        return TRUE;
    }
    case HTERROR:
        // The high word holds the mouse message behind this one. Only a button press beeps; mere
        // movement over a blocked window stays silent.
        if (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN) MessageBeep(0);
        return FALSE;
    case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
    case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
    case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
    case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
    default: break;
    }
    // The caption and other parts get the arrow but answer FALSE. Only the border codes answer
    // TRUE, and the range test relies on HTLEFT (10) to HTBOTTOMRIGHT (17) being consecutive.
    SetCursor(LoadCursor(nullptr, id));
    return hit >= HTLEFT && hit <= HTBOTTOMRIGHT ? TRUE : FALSE;
}

// Fits a proposed size into the tracking limits by editing wp in place. GetMinMax fills in the
// defaults first, then WM_GETMINMAXINFO lets the window's procedure change them, and only then are
// they read.
void ApplyMinMax(HWND hwnd, WINDOWPOS* wp)
{
    DWORD style = 0;
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        style = w->style;
    }
    if (wp->flags & SWP_NOSIZE) return;
    // WS_OVERLAPPED is 0 and can't be tested as a bit, so an overlapped window is recognised by
    // having neither WS_POPUP nor WS_CHILD. A plain popup keeps whatever size was asked for; one
    // with WS_THICKFRAME is limited.
    if (!((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)))) return;
    if (style & (WS_MINIMIZE | WS_MAXIMIZE)) return;
    MINMAXINFO mmi{};
    GetMinMax(hwnd, &mmi);
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // std::clamp needs its lower bound not to exceed the upper. The inner max ensures that and
    // lets the minimum win: limits of 200 and 100 become 200 to 200, so a width of 150 turns into
    // 200.
    wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// Sets the colours on dc and returns the matching background brush. System colour brushes belong
// to the system, so whoever receives one must not delete it.
LRESULT CtlColor(UINT msg, HDC dc)
{
    bool face = msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORMSGBOX;
    if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(face ? COLOR_3DFACE : COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(face ? COLOR_3DFACE : COLOR_WINDOW));
}

} // namespace

// Handlers copy or set window fields under UserLock and leave its scope before sending a message,
// because the receiver may come back here and need the lock. A null from GetWndQuiet ends the
// affected step without an error. After any SendMessage the window may have changed, so values
// copied earlier describe the state before it.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name may be an integer resource id instead of a pointer, and reading that as a
        // string would crash. The text is stored directly, so TitleChanged is not called during
        // creation.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            if (auto w = GetWndQuiet(hwnd)) {
                UserLock g(UserMutex());
                w->text = cs->lpszName;
            }
        }
        ScrollBarsCreated(hwnd);
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        if (!lParam) return 0;
        // With wParam set, lParam points to NCCALCSIZE_PARAMS and the first rectangle is the
        // proposed window; otherwise it points to a bare RECT. Either way the window rectangle is
        // shrunk in place to the client rectangle.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        DWORD style, ex;
        bool managed;
        RECT ext;
        {
            UserLock g(UserMutex());
            style = w->style;
            ex = w->exStyle;
            managed = w->managerFrame;
            ext = w->managerExtents;
        }
        // A minimised window has an empty client area at its top left corner, and no frame or menu
        // is subtracted.
        if (style & WS_MINIMIZE) {
            r->right = r->left;
            r->bottom = r->top;
            return 0;
        }
        if (managed) {
            // The window manager's frame is the border and caption; edges,
            // scroll bars and the menu bar are still the window's own.
            r->left += ext.left;
            r->top += ext.top;
            r->right -= ext.right;
            r->bottom -= ext.bottom;
            // The frame styles are masked out because the extents have just been taken off; left
            // in, border and caption would be counted twice.
            ComputeNonClient(style & ~(WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER),
                             ex & ~WS_EX_DLGMODALFRAME, false, r);
        } else {
            ComputeNonClient(style, ex, false, r);
        }
        if (!(style & WS_CHILD) && HasMenuBar(hwnd)) {
            // The bar sits between the caption and the client edge.
            int edges = (ex & WS_EX_CLIENTEDGE) ? 4 : (ex & WS_EX_STATICEDGE) ? 2 : 0;
            // The edges were already taken off the width, so they are added back for the bar,
            // which lies outside them. With WS_EX_CLIENTEDGE, a remaining width of 396 asks for
            // the height of a bar 400 wide.
            r->top += MenuBarHeight(hwnd, Width(*r) + edges);
            // In a window too short for its menu bar the client height becomes 0 instead of
            // negative.
            if (r->top > r->bottom) r->top = r->bottom;
        }
        return 0;
    }
    case WM_NCHITTEST: return DefNcHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DrawNonClient(hwnd, reinterpret_cast<HRGN>(wParam)); return 0;
    // The new state must be stored before the caption is redrawn. TRUE lets the change of
    // activation go on.
    case WM_NCACTIVATE:
        if (auto w = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            w->ncActive = wParam != 0;
        }
        RedrawCaption(hwnd);
        return TRUE;
    case WM_SETTEXT: {
        auto w = GetWndQuiet(hwnd);
        if (!w) return FALSE;
        {
            UserLock g(UserMutex());
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // A null pointer clears the text.
            w->text = text ? text : u"";
        }
        TitleChanged(hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        if (!buf || !wParam) return 0;
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        // wParam counts characters including the terminator, and 0 was refused above, so the
        // subtraction can't wrap. With room for 4, "Hello" is copied as "Hel" plus the terminator,
        // and 3 is returned.
        std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::memcpy(buf, w->text.data(), n * sizeof(WCHAR));
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        return static_cast<LRESULT>(w->text.size());
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGING: ApplyMinMax(hwnd, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    // WM_MOVE and WM_SIZE are produced from this message, so a procedure that handles it without
    // passing it on gets neither from here. Client rectangle and style are copied first; if the
    // WM_MOVE handler moves or sizes the window again, the WM_SIZE below still reports the earlier
    // values.
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        RECT client;
        DWORD style;
        {
            auto w = GetWndQuiet(hwnd);
            if (!w || !wp) return 0;
            UserLock g(UserMutex());
            client = w->rcClient;
            style = w->style;
        }
        if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
        // A change of state sends WM_SIZE even when the client size stayed the same, so that the
        // window learns its new SIZE_ type.
        if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
            WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, type, MAKELPARAM(Width(client), Height(client)));
        }
        return 0;
    }
    case WM_ERASEBKGND: return DefEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair validates the update region. Without it the region would stay dirty and
        // WM_PAINT would keep coming.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETREDRAW: {
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        // Only the flag changes; switching drawing back on repaints nothing here.
        w->redrawOff = !wParam;
        return 0;
    }
    case WM_SETCURSOR: return SetCursorDefault(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (HWND parent = ParentOfChild(hwnd)) {
            LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The high word is set for a minimised window, which must not take the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !IsIconic(hwnd)) SetFocus(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_APPCOMMAND:
    case WM_HELP:
        // Unanswered, these go to the parent (the context menu keeps naming the child).
        if (HWND parent = ParentOfChild(hwnd)) return SendMessage(parent, msg, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits carry details and are masked off only for the choice: 0xF012 (SC_MOVE
        // with HTCAPTION) is matched as 0xF010. The loops and the menu code still get the full
        // wParam.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU: MenuSysCommand(hwnd, wParam, lParam); return 0;
        case SC_MOVE:
        case SC_SIZE: RunMoveSizeLoop(hwnd, wParam, lParam); return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTCLOSE: TrackCaptionButton(hwnd, HTCLOSE, SC_CLOSE, lParam); return 0;
        case HTMINBUTTON: TrackCaptionButton(hwnd, HTMINBUTTON, IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE, lParam); return 0;
        case HTMAXBUTTON: TrackCaptionButton(hwnd, HTMAXBUTTON, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam); return 0;
        case HTHELP: TrackCaptionButton(hwnd, HTHELP, SC_CONTEXTHELP, lParam); return 0;
        // HTMENU is 5 and fits in the low four bits, so the command is still matched as
        // SC_MOUSEMENU while MenuSysCommand receives the 5 too.
        case HTMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam); return 0;
        case HTCAPTION:
            // Dragging the caption or a border moves or sizes the window (only while the button is held).
            if (GetKeyState(VK_LBUTTON) < 0) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT:
        case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
            // The HT and WMSZ border codes run in the same order, so an offset converts them:
            // HTLEFT (10) gives 1 and HTBOTTOMRIGHT (17) gives 8.
            if (GetKeyState(VK_LBUTTON) < 0) SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + WMSZ_LEFT), lParam);
            return 0;
        case HTVSCROLL:
        case HTHSCROLL:
            TrackWindowScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                                 POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        default: return 0;
        }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
            // A minimised window comes back; else the maximise box toggles.
            LONG style = GetWindowLong(hwnd, GWL_STYLE);
            if (IsIconic(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
            else if (style & WS_MAXIMIZEBOX)
                SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 30 is set on auto-repeat, so only a first press arms the flag; a repeat or another
        // system key clears it. After Alt then F4, releasing Alt opens no menu.
        t_menuKeyAlone = (wParam == VK_MENU || wParam == VK_F10) && !(lParam & (1 << 30));
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND top = GetAncestor(hwnd, GA_ROOT);
            // Bit 29 says Alt is held. The command is posted, not sent, so this key message can
            // finish before the close begins.
            if (top) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
            // Shift+F10 asks for the context menu, so the release of F10 must not open the menu
            // bar as well. The lParam of -1 marks a request from the keyboard, without a mouse
            // position.
            t_menuKeyAlone = false;
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        }
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released alone opens the window's menu.
        if ((wParam == VK_MENU || wParam == VK_F10) && t_menuKeyAlone) {
            t_menuKeyAlone = false;
            if (HWND top = GetAncestor(hwnd, GA_ROOT)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt with a character: a menu mnemonic.
        t_menuKeyAlone = false;
        // Alt with Tab, Escape or Enter is no mnemonic and must not start the menu.
        if (wParam != VK_TAB && wParam != VK_ESCAPE && wParam != VK_RETURN)
            if (HWND top = GetAncestor(hwnd, GA_ROOT)) SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return 0;
    case WM_KEYDOWN:
        t_menuKeyAlone = false;
        if (wParam == VK_F1 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000)) {
            HELPINFO hi{};
            hi.cbSize = sizeof hi;
            hi.iContextType = HELPINFO_WINDOW;
            hi.iCtrlId = GetDlgCtrlID(hwnd);
            hi.hItemHandle = hwnd;
            GetCursorPos(&hi.MousePos);
            // The window itself gets WM_HELP first; left to this default, it climbs to the parent.
            // The structure lives on the stack, so a receiver must not keep the pointer.
            SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_APPS) SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_CONTEXTMENU takes screen coordinates while WM_RBUTTONUP brings client ones.
        // WM_NCRBUTTONUP below already has screen coordinates and passes lParam on unchanged.
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        if (wParam == HTCAPTION || wParam == HTSYSMENU || wParam == HTCLIENT)
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    case WM_CANCELMODE:
        // Capture held by another window is left alone.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_GETICON: {
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_SETICON: {
        auto w = GetWndQuiet(hwnd);
        if (!w) return 0;
        HICON old, big, small;
        bool top;
        {
            UserLock g(UserMutex());
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            big = w->iconBig;
            small = w->iconSmall;
            top = IsTopLevel(w.get());
        }
        // The backend takes both icons together, so both are copied under the lock and passed on
        // after it is released. Child windows and an unchanged icon are skipped. The old icon goes
        // back to the caller; nothing here destroys it.
        if (top && old != reinterpret_cast<HICON>(lParam)) CurrentDisplayBackend()->TopLevelIcon(hwnd, big, small);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return CtlColor(msg, reinterpret_cast<HDC>(wParam));
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_VKEYTOITEM:
    // -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: return -1;
    case WM_UNICHAR: return wParam == UNICODE_NOCHAR ? FALSE : 0;
    default: return 0;
    }
}
