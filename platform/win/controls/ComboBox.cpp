// The "ComboBox" class: a selection field (an Edit child, or a drawn field
// for CBS_DROPDOWNLIST) with a list that is always shown (CBS_SIMPLE) or
// drops down as a "ComboLBox" popup. List messages are passed to the list.
#include "platform/win/controls/ControlSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>

namespace vesk::ctl {
namespace {

// Implements a combo box as a thin owner around two other controls. The items and the current
// selection live in the list; ComboState holds the handles, the sizes and whether the list is
// dropped. A choice made by key, wheel or mouse moves the list's selection, then SyncField copies
// it to the field and the parent is notified. Drop and CloseUp bracket the time the list is open,
// with `selAtDrop` as the value to fall back on. Notifications can run code that destroys the box,
// which is why both check IsWindow before using the state again.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct ComboState {
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    bool extendedUI = false;
    bool focus = false;
    bool buttonDown = false;
    // Includes the edges. It is also the full window height of the drop-down kinds, see FitHeight.
    int fieldHeight = 0;  // height of the selection field
    int dropHeight = 0;   // height of the list when dropped
    // A minimum set by CB_SETDROPPEDWIDTH; the list is at least as wide as the box in any case.
    int droppedWidth = 0;
    // The last selection the parent knows of while the list is open. CloseUp returns to it on
    // cancel and compares with it to decide whether to send CBN_SELCHANGE, so code that reports or
    // sets a selection while dropped must update it.
    int selAtDrop = -1;
    HFONT font = nullptr;
    // The procedure the edit had before ComboEditProc was put in front of it.
    WNDPROC editProc = nullptr;
    // Set while the box itself writes its edit: the parent hears of the
    // user's edits only (CBN_EDITCHANGE), not of the box's own.
    bool settingEdit = false;
};

// Writes the edit of the box without telling the parent of an edit change.
LRESULT SetEditQuietly(ComboState* s, LPCWSTR text)
{
    // The former value is restored rather than false, so that nested calls do not end the quiet
    // period early.
    const bool before = s->settingEdit;
    s->settingEdit = true;
    const LRESULT r = SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    s->settingEdit = before;
    return r;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// The kind is a number in the low two bits, not a set of flags: 1 is CBS_SIMPLE, 2 CBS_DROPDOWN
// and 3 CBS_DROPDOWNLIST. Compare it for equality.
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & 3; }
ComboState* StateOfCombo(HWND combo) { return StateOf<ComboState>(combo); }

constexpr int kEdge = 2;

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The inside of the selection field, without the drop button. For a client width of 120, a field
// height of 24 and a button 17 wide it is 2,2 to 101,22, and ButtonRect continues from 101 to 118.
RECT FieldRect(HWND hwnd, ComboState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT r{kEdge, kEdge, rc.right - kEdge, s->fieldHeight - kEdge};
    if (Kind(hwnd) != CBS_SIMPLE) r.right -= ButtonWidth();
    return r;
}

RECT ButtonRect(HWND hwnd, ComboState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return RECT{rc.right - kEdge - ButtonWidth(), kEdge, rc.right - kEdge, s->fieldHeight - kEdge};
}

void Notify(HWND hwnd, WORD code) { NotifyParent(hwnd, code); }

int CurSel(ComboState* s) { return static_cast<int>(SendMessage(s->list, LB_GETCURSEL, 0, 0)); }

// Gives the text of item `i`, or an empty string if the list rejects the index.
std::u16string ItemText(ComboState* s, int i)
{
    LRESULT n = SendMessage(s->list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n == LB_ERR) return {};
    // Longer than the reported length because LB_GETTEXT also writes a terminating zero; the
    // resize below trims the string to what was copied.
    std::u16string t(static_cast<size_t>(n) + 4, u'\0');
    LRESULT got = SendMessage(s->list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
    t.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return t;
}

// An owner-drawn list holds strings only with CBS_HASSTRINGS; without it the items are bare data
// and must not be read as text.
bool HasStringsList(HWND hwnd)
{
    DWORD st = StyleOf(hwnd);
    return !(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (st & CBS_HASSTRINGS);
}

// Shows the selected item in the selection field.
void SyncField(HWND hwnd, ComboState* s, bool selectAll)
{
    // With an edit the text is copied over, and cleared when nothing is selected. Without one,
    // Paint reads the text from the list, so invalidating the field is enough.
    if (s->edit) {
        int i = CurSel(s);
        std::u16string t = (i >= 0 && HasStringsList(hwnd)) ? ItemText(s, i) : std::u16string();
        SetEditQuietly(s, t.c_str());
        if (selectAll) SendMessage(s->edit, EM_SETSEL, 0, -1);
    }
    RECT f = FieldRect(hwnd, s);
    InvalidateRect(hwnd, &f, TRUE);
}

// At least 1, since Drop divides by it.
int ListItemHeight(ComboState* s) { return std::max(1, static_cast<int>(SendMessage(s->list, LB_GETITEMHEIGHT, 0, 0))); }

// Opens the list below the box. It does nothing if the list is open already or is the fixed one of
// CBS_SIMPLE.
void Drop(HWND hwnd, ComboState* s)
{
    if (s->dropped || Kind(hwnd) == CBS_SIMPLE) return;
    // Sent before the list is measured, so a parent that fills the list in its handler gets a list
    // of the right height.
    Notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
    int ih = ListItemHeight(s);
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    // Enough for all items, but for one row at least, so that an empty list still shows.
    int want = std::max(1, count) * ih + border;
    int height = std::min(want, std::max(ih + border, s->dropHeight));
    // Rounds down to whole rows. With 30 items of 16 pixels, a border of 2 and a drop height of
    // 100, `want` is 482, the cap makes it 100, and (100 - 2) / 16 = 6 rows give 98.
    if (!(StyleOf(hwnd) & CBS_NOINTEGRALHEIGHT)) height = std::max(1, (height - border) / ih) * ih + border;
    int width = std::max(static_cast<int>(wr.right - wr.left), s->droppedWidth);
    s->selAtDrop = CurSel(s);
    if (s->selAtDrop >= 0) SendMessage(s->list, LB_SETTOPINDEX, static_cast<WPARAM>(s->selAtDrop), 0);
    // The popup is placed in screen coordinates and shown without being activated, so the window
    // holding the combo box stays active.
    SetWindowPos(s->list, HWND_TOPMOST, wr.left, wr.bottom, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    s->dropped = true;
    // With the capture the list also receives clicks made outside it.
    SetCapture(s->list);
    RECT b = ButtonRect(hwnd, s);
    InvalidateRect(hwnd, &b, FALSE);
}

// Closes the list, keeping its selection if `ok` and returning to `selAtDrop` if not. The parent
// hears CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP, and CBN_SELCHANGE last if the choice
// is a new one.
void CloseUp(HWND hwnd, ComboState* s, bool ok)
{
    if (!s->dropped) return;
    // Cleared first, so that a call coming in through the notifications or the focus change below
    // returns at once.
    s->dropped = false;
    s->buttonDown = false;
    int sel = CurSel(s);
    if (!ok && sel != s->selAtDrop) {
        // What the pointer lit up while passing is not a choice.
        SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(s->selAtDrop), 0);
        sel = s->selAtDrop;
    }
    Notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The parent may have destroyed the box in its handler, and the state with it.
    if (!IsWindow(hwnd)) return;
    if (GetCapture() == s->list) ReleaseCapture();
    ShowWindow(s->list, SW_HIDE);
    Notify(hwnd, CBN_CLOSEUP);
    if (!IsWindow(hwnd)) return;
    // A selection already reported while the list was open equals `selAtDrop` and is not reported
    // twice.
    if (ok && sel != s->selAtDrop) {
        SyncField(hwnd, s, true);
        Notify(hwnd, CBN_SELCHANGE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The selection moved by keyboard or by a message standing for it.
void SelectBy(HWND hwnd, ComboState* s, int index)
{
    int count = static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    // Stops at both ends instead of wrapping: with 10 items, index -3 becomes 0 and 12 becomes 9.
    index = std::clamp(index, 0, count - 1);
    // Pressing Down on the last item ends here, without a notification.
    if (index == CurSel(s)) return;
    SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The parent is told of this choice below, so a later cancel must not undo it.
    if (s->dropped) s->selAtDrop = index;
    SyncField(hwnd, s, true);
    Notify(hwnd, CBN_SELCHANGE);
}

// Keys the combo box handles itself, from its own focus or its edit's;
// true when used.
bool ComboKey(HWND hwnd, ComboState* s, UINT msg, WPARAM vk)
{
    bool alt = msg == WM_SYSKEYDOWN;
    // F4, Alt+Down and Alt+Up toggle the list, and closing it this way accepts the current
    // selection. The simple kind has nothing to toggle.
    if (Kind(hwnd) != CBS_SIMPLE && (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP)))) {
        if (s->dropped) CloseUp(hwnd, s, true);
        else Drop(hwnd, s);
        return true;
    }
    if (alt) return false;
    // While the list is open, Enter accepts and Escape cancels; when it is closed both are left to
    // the caller.
    if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        CloseUp(hwnd, s, vk == VK_RETURN);
        return true;
    }
    int cur = CurSel(s);
    int page = 8;
    // Home and End move the caret when the edit has the focus, so they are then passed on to it.
    bool fromEdit = s->edit && GetFocus() == s->edit;
    switch (vk) {
    case VK_DOWN:
        if (s->extendedUI && !s->dropped && Kind(hwnd) != CBS_SIMPLE) {
            Drop(hwnd, s);
            return true;
        }
        // With no selection `cur` is -1 and both arrows start at the first item. SelectBy takes
        // care of going past the end.
        SelectBy(hwnd, s, cur < 0 ? 0 : cur + 1);
        return true;
    case VK_UP: SelectBy(hwnd, s, cur < 0 ? 0 : cur - 1); return true;
    // A page is 8 items whatever the height of the list; from item 5 this asks for -3, which
    // SelectBy turns into 0.
    case VK_PRIOR: SelectBy(hwnd, s, cur - page); return true;
    case VK_NEXT: SelectBy(hwnd, s, cur + page); return true;
    case VK_HOME:
        if (fromEdit) return false;
        SelectBy(hwnd, s, 0);
        return true;
    case VK_END:
        if (fromEdit) return false;
        SelectBy(hwnd, s, static_cast<int>(SendMessage(s->list, LB_GETCOUNT, 0, 0)) - 1);
        return true;
    default: return false;
    }
}

// Sits in front of the edit's own procedure to give ComboKey the first look at each key. What is
// not used there goes on to the edit.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    ComboState* s = combo ? StateOfCombo(combo) : nullptr;
    WNDPROC next = s && s->editProc ? s->editProc : EditProc;
    // Without a state there is no box to serve, so the message goes to the plain edit procedure.
    if (!s) return CallWindowProc(next, edit, msg, wParam, lParam);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(combo, s, msg, wParam)) return 0;
        break;
    case WM_CHAR:
        if (s->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
        break;
    case WM_GETDLGCODE: {
        LRESULT r = CallWindowProc(next, edit, msg, wParam, lParam);
        auto* m = reinterpret_cast<const MSG*>(lParam);
        // Claims Enter and Escape while the list is open; otherwise the dialog manager would press
        // the default or cancel button with them. The normal answer is kept and just extended.
        if (m && m->message == WM_KEYDOWN && s->dropped && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            r |= DLGC_WANTMESSAGE;
        return r;
    }
    default: break;
    }
    return CallWindowProc(next, edit, msg, wParam, lParam);
}

// Places the children inside the window: the edit one pixel inside the field, and for CBS_SIMPLE
// the list in the space below. The popup of the drop-down kinds is placed by Drop.
void Layout(HWND hwnd, ComboState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT f = FieldRect(hwnd, s);
    if (s->edit) MoveWindow(s->edit, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, TRUE);
    if (Kind(hwnd) == CBS_SIMPLE && s->list)
        MoveWindow(s->list, 0, s->fieldHeight, rc.right, std::max<LONG>(0, rc.bottom - s->fieldHeight), TRUE);
}

void Paint(HWND hwnd, ComboState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD kind = Kind(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    HBRUSH face = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
    if (kind == CBS_SIMPLE) FillRect(dc, &rc, face);
    RECT frame{0, 0, rc.right, s->fieldHeight};
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    if (kind != CBS_SIMPLE) {
        RECT b = ButtonRect(hwnd, s);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (s->buttonDown || s->dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
    RECT f = FieldRect(hwnd, s);
    HGDIOBJ oldFont = SelectObject(dc, PaintFont(s->font));
    // This kind has no edit, so the selected item is drawn here.
    if (kind == CBS_DROPDOWNLIST) {
        HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLOREDIT);
        // Must be read after ControlColor, because the parent may set a text colour in the device
        // context while answering WM_CTLCOLOREDIT.
        COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
        FillRect(dc, &f, bg);
        RECT item = f;
        InflateRect(&item, -1, -1);
        int sel = CurSel(s);
        // Highlighted while the box has the focus and is closed; with the list open, the highlight
        // is in the list.
        bool hilite = s->focus && !s->dropped;
        DWORD st = StyleOf(hwnd);
        if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            // With no selection the id is -1 as an unsigned number and the item data is 0.
            // ODS_COMBOBOXEDIT lets the parent tell the field from a row of the list.
            dis.itemID = static_cast<UINT>(sel);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = ODS_COMBOBOXEDIT | (hilite ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = hwnd;
            dis.hDC = dc;
            dis.rcItem = item;
            dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(SendMessage(s->list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
            if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        } else {
            if (hilite) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, hilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
            std::u16string t = sel >= 0 ? ItemText(s, sel) : std::u16string();
            RECT tr = item;
            tr.left += 2;
            // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
            // letter.
            DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (hilite) DrawFocusRect(dc, &item);
        }
    } else {
        HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLOREDIT);
        RECT inner = f;
        // Fills the one pixel margin that Layout leaves around the edit.
        FillRect(dc, &inner, bg);
    }
    SelectObject(dc, oldFont);
}

void SetFonts(HWND hwnd, ComboState* s)
{
    HFONT f = s->font;
    if (s->edit) SendMessage(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    SendMessage(s->list, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    DWORD st = StyleOf(hwnd);
    // Text height plus 8: 2 + 2 * 2 + 2, so a 16 pixel font gives a field of 24. An owner-drawn
    // field keeps the height the parent gave it.
    if (!(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) s->fieldHeight = FontHeight(f) + 2 + 2 * kEdge + 2;
}

// Applies a new `fieldHeight`. A simple combo box keeps its window size and only divides it anew;
// the others are resized to exactly the field.
void FitHeight(HWND hwnd, ComboState* s)
{
    if (Kind(hwnd) == CBS_SIMPLE) {
        Layout(hwnd, s);
        return;
    }
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The height asked for equals `fieldHeight`, so the WM_WINDOWPOSCHANGING handler does not take
    // it for a new list height.
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, s->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Called directly as well, because no WM_SIZE comes when the window has this size already.
    Layout(hwnd, s);
}

} // namespace

BOOL ComboInfo(HWND hwnd, COMBOBOXINFO* info);

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<ComboState>(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        SetStateOf(hwnd, new ComboState);
        // The scroll-bar styles are the list's; the combo box shows none itself.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs->style & (WS_VSCROLL | WS_HSCROLL)) {
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(cs->style) & ~(WS_VSCROLL | WS_HSCROLL)));
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        DWORD st = static_cast<DWORD>(cs->style);
        DWORD kind = st & 3;
        if (kind == 0) {
            // No kind given: a simple combo box, as Windows takes it.
            st |= CBS_SIMPLE;
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(st));
            kind = CBS_SIMPLE;
        }
        s->fieldHeight = FontHeight(nullptr) + 2 + 2 * kEdge + 2;
        if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // Item id -1 asks for the height of the selection field. The font height is filled in
            // beforehand and stands if the parent does not answer.
            MEASUREITEMSTRUCT mis{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(-1),
                                  static_cast<UINT>(cs->cx), static_cast<UINT>(FontHeight(nullptr)), 0};
            if (cs->hwndParent) SendMessage(cs->hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            s->fieldHeight = static_cast<int>(mis.itemHeight) + 2 * kEdge + 2;
        }
        // The height given at creation covers field and list together: 200 with a field of 24
        // leaves 176 for the list. FitHeight then shrinks the window to the field.
        s->dropHeight = std::max(0, cs->cy - s->fieldHeight);
        // The styles are translated one by one because the two sets of bits differ: CBS_SORT is
        // 0x100, LBS_SORT is 0x2.
        DWORD lbStyle = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL;
        if (st & CBS_SORT) lbStyle |= LBS_SORT;
        if (st & CBS_HASSTRINGS) lbStyle |= LBS_HASSTRINGS;
        if (st & CBS_OWNERDRAWFIXED) lbStyle |= LBS_OWNERDRAWFIXED;
        if (st & CBS_OWNERDRAWVARIABLE) lbStyle |= LBS_OWNERDRAWVARIABLE;
        if (st & CBS_NOINTEGRALHEIGHT) lbStyle |= LBS_NOINTEGRALHEIGHT;
        if (st & CBS_DISABLENOSCROLL) lbStyle |= LBS_DISABLENOSCROLL;
        auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId));
        if (kind == CBS_SIMPLE) {
            s->list = CreateWindowEx(WS_EX_CLIENTEDGE, u"ComboLBox", u"", lbStyle | WS_CHILD | WS_VISIBLE, 0, s->fieldHeight,
                                     cs->cx, std::max(0, cs->cy - s->fieldHeight), hwnd, id, cs->hInstance, nullptr);
        } else {
            // A popup and not a child, so that it can extend beyond the parent window. It gets no
            // id, since for a popup that parameter is a menu.
            s->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"ComboLBox", u"", lbStyle | WS_POPUP | WS_BORDER, 0, 0,
                                     cs->cx, 100, hwnd, nullptr, cs->hInstance, nullptr);
        }
        // Returning -1 makes the creation of the combo box fail; the destroy handlers then clean
        // up.
        if (!s->list) return -1;
        SendMessage(s->list, LBP_SETCOMBO, reinterpret_cast<WPARAM>(hwnd), 0);
        if (kind != CBS_DROPDOWNLIST) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_NOHIDESEL;
            if (st & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
            if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
            if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
            // The size is a placeholder; FitHeight below leads to Layout, which gives the edit its
            // place.
            s->edit = CreateWindowEx(0, u"Edit", u"", es, 0, 0, 10, 10, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs->hInstance, nullptr);
            if (!s->edit) return -1;
            s->editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
        }
        FitHeight(hwnd, s);
        return 0;
    }
    case WM_NCDESTROY:
        // Catches a list that is still there, for instance after a creation that failed half-way;
        // IsWindow skips one already destroyed.
        if (s->list && IsWindow(s->list)) DestroyWindow(s->list);
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // The popup is not a child window and is destroyed here; the list of a simple combo box
        // goes with its parent. The handle is cleared so that WM_NCDESTROY does not use it again.
        if (s->list && IsWindow(s->list) && Kind(hwnd) != CBS_SIMPLE) {
            DestroyWindow(s->list);
            s->list = nullptr;
        }
        return 0;
    case WM_SIZE: Layout(hwnd, s); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_WINDOWPOSCHANGING: {
        // A drop-down kind resized taller than its selection field takes the
        // extra height as its list's, as at creation; the window keeps the field's.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // With a field of 24, a request for 150 stores a drop height of 126 and leaves the window
        // at 24. The test for a positive field height skips calls made before WM_CREATE has set
        // it.
        if (pos && !(pos->flags & SWP_NOSIZE) && Kind(hwnd) != CBS_SIMPLE && s->fieldHeight > 0 &&
            pos->cy > s->fieldHeight) {
            s->dropHeight = pos->cy - s->fieldHeight;
            pos->cy = s->fieldHeight;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE: {
        // Arrow keys are wanted here, or the dialog manager would use them to move between
        // controls.
        LRESULT r = DLGC_WANTCHARS | DLGC_WANTARROWS;
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m && m->message == WM_KEYDOWN && s->dropped && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            r |= DLGC_WANTMESSAGE;
        return r;
    }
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
        s->font = reinterpret_cast<HFONT>(wParam);
        // The new field height is worked out first and applied by FitHeight next.
        SetFonts(hwnd, s);
        FitHeight(hwnd, s);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wParam));
        EnableWindow(s->list, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // With an edit the focus is passed on, and CBN_SETFOCUS is sent when the edit reports
        // EN_SETFOCUS. WM_KILLFOCUS likewise leaves the matter to EN_KILLFOCUS.
        if (s->edit) {
            SetFocus(s->edit);
            return 0;
        }
        s->focus = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s->edit) return 0;
        s->focus = false;
        if (s->dropped) CloseUp(hwnd, s, false);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_COMMAND: {
        HWND from = reinterpret_cast<HWND>(lParam);
        WORD code = HIWORD(wParam);
        if (from == s->edit) {
            switch (code) {
            case EN_SETFOCUS:
                s->focus = true;
                SendMessage(s->edit, EM_SETSEL, 0, -1);
                Notify(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS: {
                s->focus = false;
                HWND now = GetFocus();
                // Focus moving to the list itself does not close it.
                if (s->dropped && now != s->list) CloseUp(hwnd, s, false);
                // Focus going to the box comes straight back to the edit through WM_SETFOCUS, so
                // it is not reported as lost.
                if (now != hwnd) Notify(hwnd, CBN_KILLFOCUS);
                break;
            }
            case EN_CHANGE:
                if (!s->settingEdit) Notify(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!s->settingEdit) Notify(hwnd, CBN_EDITUPDATE);
                break;
            case EN_MAXTEXT: break;
            default: break;
            }
        }
        return 0;
    }
    case CBP_LISTNOTIFY:
        switch (static_cast<WORD>(wParam)) {
        case LBN_SELCHANGE:
            // With the list open and the left button down, the selection just follows the pointer
            // and nothing is reported until CBP_LISTCLICK ends the drag.
            if (s->dropped && GetCapture() == s->list && !KeyIsDown(VK_LBUTTON)) {
                // Typed or keyed while dropped: a choice at once.
                s->selAtDrop = CurSel(s);
                SyncField(hwnd, s, true);
                Notify(hwnd, CBN_SELCHANGE);
            } else if (!s->dropped) {
                SyncField(hwnd, s, true);
                Notify(hwnd, CBN_SELCHANGE);
            }
            break;
        case LBN_DBLCLK: Notify(hwnd, CBN_DBLCLK); break;
        case LBN_ERRSPACE: Notify(hwnd, CBN_ERRSPACE); break;
        default: break;
        }
        return 0;
    // The list reports the end of a mouse choice; a nonzero `wParam` accepts it, zero cancels.
    case CBP_LISTCLICK: CloseUp(hwnd, s, wParam != 0); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (Kind(hwnd) == CBS_SIMPLE) return 0;
        RECT b = ButtonRect(hwnd, s);
        // Without an edit the whole field works as the button; with one, a click has to hit the
        // button itself.
        if (Kind(hwnd) == CBS_DROPDOWNLIST || PtInRect(&b, pt)) {
            if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
            if (s->dropped) CloseUp(hwnd, s, true);
            else Drop(hwnd, s);
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(hwnd, s, msg, wParam)) return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        // Characters typed into a box without an edit go to the list; control characters below
        // 0x20 are dropped.
        if (!s->edit && wParam >= 0x20) SendMessage(s->list, WM_CHAR, wParam, lParam);
        else if (s->edit) SendMessage(s->edit, WM_CHAR, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        // One notch is 120 and turning up is positive, so from item 5 a delta of -240 gives 5 + 2
        // = 7. An open list is left alone.
        if (!s->dropped) SelectBy(hwnd, s, CurSel(s) - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_SETTEXT: {
        if (s->edit) {
            LRESULT r = SetEditQuietly(s, reinterpret_cast<LPCWSTR>(lParam));
            // Keeps the box's own window text in step with the edit; the result returned is the
            // edit's.
            DefWindowProc(hwnd, msg, wParam, lParam);
            return r;
        }
        auto* t = reinterpret_cast<LPCWSTR>(lParam);
        // Without an edit the text must match an item exactly, which is then selected without
        // telling the parent. If none matches, the selection stays as it is.
        LRESULT i = t ? SendMessage(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam) : LB_ERR;
        if (i == LB_ERR) return CB_ERR;
        SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SyncField(hwnd, s, false);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (s->edit) return SendMessage(s->edit, msg, wParam, lParam);
        int sel = CurSel(s);
        std::u16string t = sel >= 0 ? ItemText(s, sel) : std::u16string();
        if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
        // Also keeps the subtraction below from wrapping round for a size of 0.
        if (!lParam || !wParam) return 0;
        // `wParam` counts the terminating zero: a text of 10 in a buffer of 5 yields 4 characters
        // and the zero, and returns 4.
        size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        std::copy_n(t.data(), n, buf);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return s->edit ? SendMessage(s->edit, msg, wParam, lParam) : 0;

    // --- The list's messages
    case CB_ADDSTRING: return SendMessage(s->list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessage(s->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        // Read before the deletion, which can change the selection. The field needs an update only
        // if the item it shows was the one deleted.
        int sel = CurSel(s);
        LRESULT r = SendMessage(s->list, LB_DELETESTRING, wParam, lParam);
        if (r != LB_ERR && static_cast<int>(wParam) == sel) SyncField(hwnd, s, false);
        return r;
    }
    case CB_RESETCONTENT:
        SendMessage(s->list, LB_RESETCONTENT, 0, 0);
        if (s->edit) SetEditQuietly(s, u"");
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT: return SendMessage(s->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return SendMessage(s->list, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        LRESULT r = SendMessage(s->list, LB_SETCURSEL, wParam, 0);
        // Asks the list instead of using `wParam`, which may be out of range. A selection set by
        // the program is final, so cancelling returns to it.
        if (s->dropped) s->selAtDrop = CurSel(s);
        // Done whatever `r` is: LB_SETCURSEL with -1 clears the selection and yet returns LB_ERR.
        // No CBN_SELCHANGE is sent, as the program made the change itself.
        SyncField(hwnd, s, false);
        return r;
    }
    case CB_GETLBTEXT: return SendMessage(s->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(s->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessage(s->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(s->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT r = SendMessage(s->list, LB_SELECTSTRING, wParam, lParam);
        if (r != LB_ERR) SyncField(hwnd, s, false);
        return r;
    }
    case CB_GETITEMDATA: return SendMessage(s->list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendMessage(s->list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessage(s->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessage(s->list, LB_SETTOPINDEX, wParam, 0) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_INITSTORAGE: return SendMessage(s->list, LB_INITSTORAGE, wParam, lParam);
    case CB_GETHORIZONTALEXTENT: return SendMessage(s->list, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: SendMessage(s->list, LB_SETHORIZONTALEXTENT, wParam, 0); return 0;
    case CB_GETLOCALE: return SendMessage(s->list, LB_GETLOCALE, 0, 0);
    case CB_SETLOCALE: return SendMessage(s->list, LB_SETLOCALE, wParam, 0);
    case CB_DIR: return CB_ERR;
    case CB_GETITEMHEIGHT:
        // Index -1 stands for the selection field. This undoes the sum used when setting it: a
        // field of 24 answers 18, and setting 18 gives 24 again.
        if (static_cast<int>(wParam) == -1) return s->fieldHeight - 2 * kEdge - 2;
        return SendMessage(s->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETITEMHEIGHT: {
        int h = static_cast<int>(lParam);
        // Heights from 1 to 255 are accepted.
        if (h <= 0 || h > 255) return CB_ERR;
        if (static_cast<int>(wParam) == -1) {
            s->fieldHeight = h + 2 * kEdge + 2;
            FitHeight(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
            return CB_OKAY;
        }
        return SendMessage(s->list, LB_SETITEMHEIGHT, wParam, lParam) == LB_ERR ? CB_ERR : CB_OKAY;
    }

    // --- The combo box's own
    case CB_SHOWDROPDOWN:
        if (wParam) Drop(hwnd, s);
        else CloseUp(hwnd, s, true);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return CB_ERR;
        if (Kind(hwnd) == CBS_SIMPLE || s->dropped) {
            GetWindowRect(s->list, r);
            // A simple combo box answers with its whole window, replacing the rectangle of the
            // list.
            if (Kind(hwnd) == CBS_SIMPLE) GetWindowRect(hwnd, r);
            else {
                RECT wr;
                GetWindowRect(hwnd, &wr);
                // The rectangle covers box and list, so the top edge is taken from the box.
                r->top = wr.top;
            }
        } else {
            // A closed list has no position yet, so the answer is computed. A box from 10,10 to
            // 130,34 with a drop height of 176 gives 10,10 to 130,210, without the rounding to
            // whole rows that Drop does.
            RECT wr;
            GetWindowRect(hwnd, &wr);
            *r = RECT{wr.left, wr.top, wr.left + std::max(static_cast<int>(wr.right - wr.left), s->droppedWidth),
                      wr.bottom + s->dropHeight};
        }
        return TRUE;
    }
    case CB_SETEXTENDEDUI:
        if (Kind(hwnd) == CBS_SIMPLE) return CB_ERR;
        s->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUI ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The width the list would really get: a box 120 wide with 80 set answers 120, with 200
        // set it answers 200.
        return std::max(static_cast<int>(wr.right - wr.left), s->droppedWidth);
    }
    case CB_SETDROPPEDWIDTH: {
        if (static_cast<int>(wParam) < 0) return CB_ERR;
        s->droppedWidth = static_cast<int>(wParam);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        return std::max(static_cast<int>(wr.right - wr.left), s->droppedWidth);
    }
    case CB_LIMITTEXT:
        if (!s->edit) return CB_ERR;
        SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!s->edit) return CB_ERR;
        return SendMessage(s->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL: {
        if (!s->edit) return CB_ERR;
        // Both halves are signed 16-bit numbers, so 0xFFFF becomes -1. An `lParam` of 0xFFFF0000
        // is start 0 and end -1, which selects the whole text.
        int a = static_cast<short>(LOWORD(lParam)), b = static_cast<short>(HIWORD(lParam));
        SendMessage(s->edit, EM_SETSEL, static_cast<WPARAM>(a), b);
        return TRUE;
    }
    case CB_GETCOMBOBOXINFO: return ComboInfo(hwnd, reinterpret_cast<COMBOBOXINFO*>(lParam));
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Fills `info` for CB_GETCOMBOBOXINFO. The caller must set `cbSize` beforehand; on a mismatch
// nothing is written and the result is FALSE.
BOOL ComboInfo(HWND hwnd, COMBOBOXINFO* info)
{
    auto* s = StateOf<ComboState>(hwnd);
    if (!s || !info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
    info->rcItem = FieldRect(hwnd, s);
    info->rcButton = Kind(hwnd) == CBS_SIMPLE ? RECT{} : ButtonRect(hwnd, s);
    info->stateButton = Kind(hwnd) == CBS_SIMPLE ? 0x8000 /* STATE_SYSTEM_INVISIBLE */ : (s->dropped ? 0x8 /* PRESSED */ : 0);
    info->hwndCombo = hwnd;
    // A box without an edit draws its own field, so it names itself as the item window.
    info->hwndItem = s->edit ? s->edit : hwnd;
    info->hwndList = s->list;
    return TRUE;
}

} // namespace vesk::ctl

// Asks by message instead of calling ComboInfo, so the answer comes from the window's own
// procedure. A window that leaves the message to DefWindowProc yields FALSE.
BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info)
{
    if (!IsWindow(combo)) return FALSE;
    return static_cast<BOOL>(SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
