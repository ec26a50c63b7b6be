// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include "platform/win/controls/ControlSupport.h"

#include "platform/gdi/icon.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/gdi/wingdi.h"

namespace vesk::ctl {
namespace {

// Runs a button window from a single window procedure. ButtonProc allocates a ButtonState at
// WM_NCCREATE, frees it at WM_NCDESTROY and passes it to the helpers. The kind of button is not
// kept there but read from the window style when needed, so a changed style counts from the next
// message on. Mouse and space bar share the pushed flag, and a completed press ends in Click,
// which updates the auto kinds through BM_SETCHECK and then notifies the parent. State changes
// merely invalidate the window; Paint later draws from the state.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    bool tracking = false; // mouse captured after a press
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

DWORD TypeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(DWORD t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || t == BS_RADIOBUTTON ||
           t == BS_AUTORADIOBUTTON;
}
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON; }

// Brings the requested value into the range the kind allows before storing it: a two-state box
// asked for BST_INDETERMINATE becomes checked, and so does a value above 2. Kinds without a check
// mark ignore the call.
void SetCheck(HWND hwnd, ButtonState* s, UINT check)
{
    DWORD t = TypeOf(hwnd);
    if (!IsCheckType(t)) return;
    if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
    if (check > BST_INDETERMINATE) check = BST_CHECKED;
    if (IsRadio(t)) {
        // The checked radio button of a group is the one Tab stops at.
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        DWORD ns = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (ns != style) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(ns));
    }
    // The repaint is skipped when the value stays the same, but the tab stop above has been
    // corrected by then in either case.
    if (s->check != check) {
        s->check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// Unchecks the other auto radio buttons of the group `hwnd` belongs to.
void UncheckGroupSiblings(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    // GetNextDlgGroupItem wraps round at the end of the group, so the walk ends when it comes back
    // to the starting button.
    for (HWND h = GetNextDlgGroupItem(parent, hwnd, FALSE); h && h != hwnd; h = GetNextDlgGroupItem(parent, h, FALSE)) {
        // Radio buttons of the manual kind keep their mark, as their parent manages it.
        if ((static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Finishes a press from the mouse or the space bar. The new check value is set before BN_CLICKED
// goes out, so a parent that asks for BM_GETCHECK in its handler gets the new value. Manual kinds
// change nothing here and just notify.
void Click(HWND hwnd, ButtonState* s)
{
    DWORD t = TypeOf(hwnd);
    switch (t) {
    case BS_AUTOCHECKBOX: SendMessage(hwnd, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, and 2 to (2 + 1) % 3 = 0.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupSiblings(hwnd);
        break;
    default: break;
    }
    // The parent may destroy the button while handling this, which frees the state, so nothing may
    // touch `s` afterwards.
    NotifyParent(hwnd, BN_CLICKED);
}

// Returns early when nothing changes, which keeps a stream of mouse moves from repainting the
// button each time.
void SetPushed(HWND hwnd, ButtonState* s, bool pushed)
{
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Translates the alignment bits of the button style to DrawText flags. `single` matters when no
// horizontal alignment is given: push-like buttons then centre their label, check boxes and radio
// buttons put it at the left.
UINT DrawTextFlags(DWORD style, bool single)
{
    UINT f = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves both as the mask and as one of the
    // values; BS_VCENTER below does the same for BS_TOP and BS_BOTTOM.
    switch (style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= single ? DT_CENTER : DT_LEFT; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: f |= DT_TOP; break;
    case BS_BOTTOM: f |= DT_BOTTOM; break;
    default: f |= DT_VCENTER; break;
    }
    if (style & BS_MULTILINE) f |= DT_WORDBREAK;
    else f |= DT_SINGLELINE;
    return f;
}

// Draws the image if the style asks for one and one has been set, otherwise the window text. A
// button with BS_ICON or BS_BITMAP but no image yet therefore still shows its text.
void DrawLabel(HWND hwnd, HDC dc, ButtonState* s, RECT r, UINT flags, bool enabled)
{
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if ((style & BS_ICON) && s->image) {
        // The icon is drawn at 16 by 16 and centred: in a label area 76 wide it starts (76 - 16) /
        // 2 = 30 from the left.
        DrawIconEx(dc, r.left + (r.right - r.left - 16) / 2, r.top + (r.bottom - r.top - 16) / 2,
                   static_cast<HICON>(s->image), 16, 16, 0, nullptr, 3);
        return;
    }
    if ((style & BS_BITMAP) && s->image) {
        BITMAP bm{};
        GetObject(s->image, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        BitBlt(dc, r.left + (r.right - r.left - bm.bmWidth) / 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2,
               bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The old bitmap goes back first, so that the caller's bitmap is no longer selected into a
        // device context when that one is deleted.
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    std::u16string text = ControlText(hwnd);
    SetBkMode(dc, TRANSPARENT);
    // Set last, so the grey replaces whatever text colour the parent or Paint has chosen.
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
}

// Draws the whole button into `dc`, for WM_PAINT as well as WM_PRINTCLIENT. Each branch that
// returns must put the old font back first, as the device context belongs to the caller.
void Paint(HWND hwnd, ButtonState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD t = style & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, PaintFont(s->font));

    // An owner-drawn button leaves all drawing to the parent, background included. The request is
    // for the entire item whichever part of the state changed.
    if (t == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        ControlColor(hwnd, dc, WM_CTLCOLORBTN);
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        SelectObject(dc, oldFont);
        return;
    }

    bool pushLike = IsPush(t) || (style & BS_PUSHLIKE);
    HBRUSH bg = ControlColor(hwnd, dc, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    // WM_ERASEBKGND erases nothing, so the background has to be filled here.
    FillRect(dc, &rc, bg);

    if (t == BS_GROUPBOX) {
        std::u16string text = ControlText(hwnd);
        SIZE sz{};
        // The line height is taken from a fixed letter rather than the caption, so the frame sits
        // at the same height when the caption is empty.
        GetTextExtentPoint32(dc, u"M", 1, &sz);
        // The top edge of the frame runs through the middle of the caption line: with 16 pixel
        // text it starts 8 pixels down.
        int lineY = sz.cy / 2;
        RECT frame{rc.left, rc.top + lineY, rc.right, rc.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + sz.cy};
            RECT calc = tr;
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
            // Cuts a gap into the frame line drawn just before. With a caption 50 wide in a box
            // 200 wide, `calc.right` is 58, so the background is filled from 6 to 60 and the text
            // starts at 8, leaving 2 pixels on either side.
            tr.right = std::min(tr.right, calc.right + 2);
            tr.left -= 2;
            FillRect(dc, &tr, bg);
            tr.left += 2;
            DrawLabel(hwnd, dc, s, tr, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
        }
        SelectObject(dc, oldFont);
        return;
    }

    if (pushLike) {
        RECT r = rc;
        bool isDefault = t == BS_DEFPUSHBUTTON;
        // Applies to check boxes and radio buttons with BS_PUSHLIKE; the indeterminate state
        // counts as checked here too.
        bool checked = !IsPush(t) && s->check;
        if (isDefault) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        if (s->pushed || checked) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&r, -1, -1);
            FillRect(dc, &r, checked && !s->pushed ? GetSysColorBrush(COLOR_3DLIGHT) : GetSysColorBrush(COLOR_BTNFACE));
        } else {
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        }
        // Starts from the full client area instead of `r`, so the frame of a default button does
        // not shift the label. In a 75 by 23 button the label gets 4,3 to 71,20, and one pixel
        // further right and down while pushed.
        RECT tr = rc;
        InflateRect(&tr, -4, -3);
        if (s->pushed) OffsetRect(&tr, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawLabel(hwnd, dc, s, tr, DrawTextFlags(style, true), enabled);
        if (s->focus) {
            RECT fr = rc;
            InflateRect(&fr, -4, -4);
            DrawFocusRect(dc, &fr);
        }
        SelectObject(dc, oldFont);
        return;
    }

    // Check boxes and radio buttons: the box, then the label beside it.
    int box = 13;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    // Centres the box vertically: in a height of 21 it starts at (21 - 13) / 2 = 4. Right and
    // bottom are filled in below.
    RECT br{leftText ? rc.right - box : rc.left, rc.top + (rc.bottom - rc.top - box) / 2, 0, 0};
    br.right = br.left + box;
    br.bottom = br.top + box;
    // The indeterminate look needs a three-state kind, and carries its own DFCS_CHECKED because
    // the test below adds that for BST_CHECKED alone.
    UINT state = IsRadio(t) ? DFCS_BUTTONRADIO : (t == BS_3STATE || t == BS_AUTO3STATE) && s->check == BST_INDETERMINATE
                                                     ? DFCS_BUTTON3STATE | DFCS_CHECKED
                                                     : DFCS_BUTTONCHECK;
    if (s->check == BST_CHECKED) state |= DFCS_CHECKED;
    if (s->pushed) state |= DFCS_PUSHED;
    if (!enabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &br, DFC_BUTTON, state);
    RECT tr = rc;
    if (leftText) tr.right = br.left - 4;
    else tr.left = br.right + 4;
    UINT flags = DrawTextFlags(style, false);
    DrawLabel(hwnd, dc, s, tr, flags, enabled);
    if (s->focus) {
        RECT calc = tr;
        std::u16string text = ControlText(hwnd);
        // Measures the text with vertical alignment taken out, since just its size is wanted; the
        // position is worked out below.
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, (flags & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        // The focus frame lies one pixel outside the text. For a 40 by 15 text in an area from
        // 17,0 to 100,20 it runs from 16,1 to 58,18, and it is never wider than the label area
        // allows.
        RECT fr{tr.left - 1, tr.top + (tr.bottom - tr.top - h) / 2 - 1, 0, 0};
        fr.right = std::min<LONG>(tr.right, fr.left + (calc.right - calc.left) + 2);
        fr.bottom = fr.top + h + 2;
        if (!text.empty()) DrawFocusRect(dc, &fr);
    }
    SelectObject(dc, oldFont);
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<ButtonState>(hwnd);
    // Some messages arrive before WM_NCCREATE or after the state is gone, and there is nothing to
    // work on then.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        SetStateOf(hwnd, new ButtonState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The pointer is cleared before the state is freed, so a message arriving later finds no
        // state instead of a dangling one.
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Tells the dialog manager what kind of button this is, which it uses to move the default
    // button and to handle arrow keys among radio buttons.
    case WM_GETDLGCODE: {
        DWORD t = TypeOf(hwnd);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON || t == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
        // Lets the mouse through to the controls inside the group box.
        if (TypeOf(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(hwnd, s, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETFONT:
        // The handle is stored and handed back by WM_GETFONT but not deleted here; the font
        // remains the caller's.
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
        s->focus = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    // Losing the focus abandons a press in progress, by mouse or by space bar, without a click.
    case WM_KILLFOCUS:
        s->focus = false;
        if (s->tracking && GetCapture() == hwnd) ReleaseCapture();
        s->tracking = false;
        s->spaceDown = false;
        SetPushed(hwnd, s, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK: {
        DWORD t = TypeOf(hwnd);
        // These kinds report the double click and start no new press, so the button release that
        // follows finds `tracking` off and sends no BN_CLICKED. Other kinds treat it as an
        // ordinary press, so quick clicking toggles a check box each time.
        if (IsRadio(t) || t == BS_OWNERDRAW || (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY)) {
            NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
        if (TypeOf(hwnd) == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetCapture(hwnd);
        s->tracking = true;
        SetPushed(hwnd, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking && GetCapture() == hwnd) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Dragging off the button lets it pop up and dragging back pushes it in again, while
            // the press itself goes on.
            SetPushed(hwnd, s, PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking) return 0;
        // Must be off before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
        // would otherwise take this release for a lost capture.
        s->tracking = false;
        bool wasPushed = s->pushed;
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
        SetPushed(hwnd, s, false);
        if (GetCapture() == hwnd) ReleaseCapture();
        // A click needs the button to be in and the pointer over it. It comes last because the
        // parent's handler may destroy the window.
        if (wasPushed && inside) Click(hwnd, s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so the press is dropped without a click.
        if (s->tracking) {
            s->tracking = false;
            SetPushed(hwnd, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Bit 30 of `lParam` is set when the key was already down, so auto-repeat does not press
        // the button again.
        if (wParam == VK_SPACE && !(lParam & 0x40000000) && TypeOf(hwnd) != BS_GROUPBOX) {
            s->spaceDown = true;
            SetPushed(hwnd, s, true);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        // A space bar pressed in another window and released here does not click, because
        // `spaceDown` was not set.
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            bool was = s->pushed;
            SetPushed(hwnd, s, false);
            if (was) Click(hwnd, s);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: return 0;
    case BM_GETCHECK: return IsCheckType(TypeOf(hwnd)) ? s->check : 0;
    case BM_SETCHECK: SetCheck(hwnd, s, static_cast<UINT>(wParam)); return 0;
    // The check value occupies the low two bits, so the flags can be added: checked, pushed and
    // focused gives 1 | 4 | 8 = 13.
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    // Changes the look alone; no click follows and the parent is not told.
    case BM_SETSTATE: SetPushed(hwnd, s, wParam != 0); return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Replaces the type bits and keeps the rest, such as visibility, tab stop and alignment.
        DWORD ns = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (ns != style) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(ns));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Sent messages reach a disabled window too, so this has to be checked here.
        if (!IsWindowEnabled(hwnd)) return 0;
        // Plays a full press at client point 0,0, which is inside a button that is not empty. The
        // parent therefore gets BN_CLICKED before BM_CLICK returns, and the button takes the focus
        // as with a real press.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETIMAGE: return wParam == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
        // The previous handle is returned if it was of the same image type. Image handles are not
        // destroyed by the button, so they remain the caller's.
        HANDLE old = s->imageType == wParam ? s->image : nullptr;
        s->image = reinterpret_cast<HANDLE>(lParam);
        s->imageType = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::ctl
