// The list view's keyboard and mouse handling, focus notifications and the
// label editor (an Edit child: Enter commits, Escape cancels, losing the
// focus commits).
#include "platform/base/wintime.h"
#include "platform/win/commctrl/LabelEdit.h"
#include "platform/win/commctrl/ListViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>

namespace vesk::cc::lv {

namespace {

// Callback handed to the label editor in BeginEdit. It looks the state up from the window on every
// call instead of holding a State pointer, so an editor that reports after the list has lost its
// state does nothing.
void EndFromEditor(HWND owner, bool commit)
{
    if (State* s = StateOf(owner)) EndEdit(owner, s, commit);
}

bool Shift() { return ctl::KeyIsDown(VK_SHIFT); }
bool Ctrl() { return ctl::KeyIsDown(VK_CONTROL); }

// The casts to short keep the sign: while the mouse is captured, a point left of or above the
// client area has negative coordinates. A low word of 0xFFFB must become -5, not 65531.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// Moves the focus to `to` the way the keyboard does: alone, extending
// from the selection mark with Shift, or only the focus with Ctrl.
void MoveTo(HWND hwnd, State* s, int to)
{
    if (!Valid(s, to)) return;
    bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    if (!single && Shift()) {
        // The mark is the fixed end of a Shift selection. When it is no longer a valid index it
        // restarts at the focused item, or at the target if nothing has the focus.
        if (!Valid(s, s->mark)) s->mark = Valid(s, s->focus) ? s->focus : to;
        SelectRange(hwnd, s, s->mark, to, Ctrl());
        SetFocusItem(hwnd, s, to);
    } else if (!single && Ctrl()) {
        SetFocusItem(hwnd, s, to);
    } else {
        SelectOnly(hwnd, s, to);
        // Only the plain move resets the mark. The Shift and Ctrl branches leave a valid mark
        // alone, so repeated Shift moves grow or shrink the range from the same anchor.
        s->mark = to;
    }
    EnsureVisible(hwnd, s, to);
}

void ToggleCheck(HWND hwnd, State* s, int i)
{
    if (!Valid(s, i)) return;
    // The state image index sits in the bits of LVIS_STATEIMAGEMASK, from bit 12 up. Index 2 is
    // the checked box and 1 the unchecked one: a state of 0x2000 gives 2, so 1 is stored. An item
    // with no image yet (0) becomes checked.
    UINT idx = (s->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
    SetState(hwnd, s, i, INDEXTOSTATEIMAGEMASK(idx == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Maps a navigation key to the index it leads to, clamped to the list, or to -1 when the key does
// not navigate in this view. It needs a non-empty list, which KeyDown ensures, because n - 1 is
// used as the last index. Without a focused item, the arrow keys start at item 0.
int TargetOfKey(HWND hwnd, State* s, UINT vk)
{
    int n = Count(s);
    int cur = Valid(s, s->focus) ? s->focus : -1;
    DWORD view = ViewOf(hwnd);
    int page = std::max(1, CountPerPage(hwnd, s));
    // Steps in items for the arrow keys. Report view keeps horz at 0, which makes Left and Right
    // return -1. List view fills columns first, so a sideways step is a whole column; the icon
    // views fill rows first, so a vertical step is a whole row.
    int vert = 1, horz = 0;
    if (view == LVS_LIST) horz = PerColumn(hwnd, s);
    else if (view == LVS_ICON || view == LVS_SMALLICON) {
        vert = PerRow(hwnd, s);
        horz = 1;
    }
    switch (vk) {
    case VK_UP: return cur < 0 ? 0 : std::max(0, cur - vert);
    case VK_DOWN: return cur < 0 ? 0 : std::min(n - 1, cur + vert);
    case VK_LEFT: return horz ? (cur < 0 ? 0 : std::max(0, cur - horz)) : -1;
    case VK_RIGHT: return horz ? (cur < 0 ? 0 : std::min(n - 1, cur + horz)) : -1;
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_PRIOR: {
        if (view != LVS_REPORT) return cur < 0 ? 0 : std::max(0, cur - page);
        // First to the top of the page, then a page up.
        if (cur > s->top) return s->top;
        // The page step is one short, so one row stays in sight as context. With a page of 10 and
        // top at 20, Page Up from item 25 goes to 20, and the next one goes to 11.
        return std::max(0, cur - page + 1);
    }
    case VK_NEXT: {
        if (view != LVS_REPORT) return cur < 0 ? 0 : std::min(n - 1, cur + page);
        // Mirrors Page Up: first to the last row of the page, then on by a page less one. With 100
        // items, a page of 10 and top at 20, item 25 goes to 29 and then to 38.
        int bottom = std::min(n - 1, s->top + page - 1);
        if (cur < bottom) return bottom;
        return std::min(n - 1, cur + page - 1);
    }
    }
    return -1;
}

// Tells the parent of the key first, even when the list is empty, and then acts on it. It returns
// true on every path, so HandleInput reports each WM_KEYDOWN as handled.
bool KeyDown(HWND hwnd, State* s, UINT vk, LPARAM lParam)
{
    NMLVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    kd.flags = static_cast<UINT>(HIWORD(lParam));
    SendNotify(hwnd, LVN_KEYDOWN, &kd.hdr);
    // The parent runs its own code during the notification and may destroy the list, so the state
    // is looked up again before going on.
    if (!StateOf(hwnd)) return true;
    if (Count(s) == 0) return true;
    switch (vk) {
    case VK_F2:
        if (Valid(s, s->focus) && (StyleOf(hwnd) & LVS_EDITLABELS)) BeginEdit(hwnd, s, s->focus);
        return true;
    case VK_SPACE:
        if (Valid(s, s->focus)) {
            // With check boxes, Space changes the box and leaves the selection alone. Otherwise
            // Ctrl+Space toggles the focused item in a multiple-selection list, and Space in the
            // remaining cases selects only that item.
            if (s->exStyle & LVS_EX_CHECKBOXES) ToggleCheck(hwnd, s, s->focus);
            else if (Ctrl() && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
                bool sel = (s->items[static_cast<size_t>(s->focus)].state & LVIS_SELECTED) != 0;
                SetState(hwnd, s, s->focus, sel ? 0 : LVIS_SELECTED, LVIS_SELECTED);
                s->mark = s->focus;
            } else {
                SelectOnly(hwnd, s, s->focus);
            }
        }
        return true;
    case VK_RETURN:
        return true; // WM_CHAR's carriage return sends NM_RETURN once
    }
    // Virtual key codes for letters equal the uppercase ASCII letter whatever the Shift state, so
    // comparing with 'A' is enough.
    if (vk == 'A' && Ctrl() && !(StyleOf(hwnd) & LVS_SINGLESEL)) {
        SelectRange(hwnd, s, 0, Count(s) - 1, false);
        return true;
    }
    int to = TargetOfKey(hwnd, s, vk);
    if (to >= 0) MoveTo(hwnd, s, to);
    return true;
}

void TypeAhead(HWND hwnd, State* s, WCHAR ch)
{
    DWORD now = GetTickCount();
    // Unsigned subtraction gives the right elapsed time even when the tick count has wrapped to
    // zero. A pause of more than a second starts a new prefix.
    if (now - s->typedTime > 1000) s->typed.clear();
    s->typedTime = now;
    s->typed.push_back(ch);
    LVFINDINFO fi{};
    fi.flags = LVFI_PARTIAL | LVFI_WRAP;
    fi.psz = s->typed.c_str();
    // A repeated first letter steps to the next match; a longer prefix stays on the current one.
    bool same = s->typed.size() > 1 && std::all_of(s->typed.begin(), s->typed.end(), [&](WCHAR c) { return c == s->typed[0]; });
    // Searches for just the last character: typing "b" twice makes typed "bb", but the search text
    // is "b".
    if (same) fi.psz = s->typed.c_str() + s->typed.size() - 1;
    int start = s->focus;
    // LVM_FINDITEM begins with the item after the given one, so stepping back by one lets the
    // focused item match again. With the focus on 5, a longer prefix passes 4 and item 5 is tested
    // first.
    if (s->typed.size() > 1 && !same) start = s->focus - 1;
    int found = static_cast<int>(SendMessage(hwnd, LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&fi)));
    if (found >= 0) {
        SelectOnly(hwnd, s, found);
        s->mark = found;
        EnsureVisible(hwnd, s, found);
    }
}

void ItemActivate(HWND hwnd, int item, int sub, POINT pt)
{
    NMITEMACTIVATE ia{};
    ia.iItem = item;
    ia.iSubItem = sub;
    ia.ptAction = pt;
    ia.uKeyFlags = (ctl::KeyIsDown(VK_SHIFT) ? 0x4 : 0) | (ctl::KeyIsDown(VK_CONTROL) ? 0x1 : 0) |
                   (ctl::KeyIsDown(VK_MENU) ? 0x2 : 0);
    SendNotify(hwnd, LVN_ITEMACTIVATE, &ia.hdr);
}

void MouseNotify(HWND hwnd, UINT code, int item, int sub, POINT pt)
{
    NMITEMACTIVATE ia{};
    ia.iItem = item;
    ia.iSubItem = sub;
    ia.ptAction = pt;
    SendNotify(hwnd, code, &ia.hdr);
}

// Shared by both buttons, for single and double clicks. It settles the editor and the focus, finds
// the item, then changes the check box, selection or focus, and last prepares a drag or sends the
// right-click notification.
void ButtonDown(HWND hwnd, State* s, POINT pt, bool right, bool dbl)
{
    if (s->edit) EndEdit(hwnd, s, true);
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // Ending the edit and taking the focus both send notifications to the parent, which may
    // destroy the list in response.
    if (!StateOf(hwnd)) return;
    LVHITTESTINFO ht{};
    ht.pt = pt;
    int i = HitTest(hwnd, s, &ht, true);
    // The second press of a double click leaves the selection as the first press set it. It does
    // flip a check box again, so two quick clicks on a box count as two toggles.
    if (dbl) {
        if (i >= 0 && (ht.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) ToggleCheck(hwnd, s, i);
        MouseNotify(hwnd, right ? NM_RDBLCLK : NM_DBLCLK, i, ht.iSubItem, pt);
        if (!right && i >= 0 && StateOf(hwnd)) ItemActivate(hwnd, i, ht.iSubItem, pt);
        return;
    }
    bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    if (i < 0) {
        if (!Ctrl() && !Shift()) SelectOnly(hwnd, s, -1); // nothing stays selected
    } else if ((ht.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES) && !right) {
        ToggleCheck(hwnd, s, i);
    } else if (!single && Shift() && !right) {
        if (!Valid(s, s->mark)) s->mark = i;
        SelectRange(hwnd, s, s->mark, i, Ctrl());
        SetFocusItem(hwnd, s, i);
    } else if (!single && Ctrl() && !right) {
        bool sel = (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
        // One call sets both bits named in the mask. For a selected item the value is LVIS_FOCUSED
        // alone, so the selection is cleared while the item still gains the focus.
        SetState(hwnd, s, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        s->mark = i;
    } else if (!(right && (s->items[static_cast<size_t>(i)].state & LVIS_SELECTED))) {
        SelectOnly(hwnd, s, i);
        s->mark = i;
    } else {
        // Reached only by a right press on an item that is already selected. Moving just the focus
        // keeps a multiple selection whole.
        SetFocusItem(hwnd, s, i);
    }
    if (!StateOf(hwnd)) return;
    if (i >= 0) {
        // Only a candidate for dragging so far: WM_MOUSEMOVE starts the drag once the pointer has
        // gone far enough from dragStart. The capture keeps those moves coming when the pointer
        // leaves the window.
        s->dragItem = i;
        s->dragStart = pt;
        SetCapture(hwnd);
    }
    if (right) {
        s->dragItem = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        MouseNotify(hwnd, NM_RCLICK, i, ht.iSubItem, pt);
    }
}

} // namespace

HWND BeginEdit(HWND hwnd, State* s, int i)
{
    if (s->edit) EndEdit(hwnd, s, true);
    // Checked after the earlier editor has ended, because its notification lets the parent remove
    // items.
    if (!Valid(s, i)) return nullptr;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    // This local string must outlive the notification, since pszText points into it. The count in
    // cchTextMax includes the terminating null.
    std::u16string text = TextOf(hwnd, s, i, 0);
    di.item.pszText = text.data();
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    di.item.lParam = s->items[static_cast<size_t>(i)].lParam;
    di.item.state = s->items[static_cast<size_t>(i)].state;
    EnsureVisible(hwnd, s, i);
    RECT r;
    ItemRect(hwnd, s, i, LVIR_LABEL, &r);
    // At least as wide as the label, and wider if the text needs it: a 60 pixel label with 90
    // pixels of text gives an editor of 106.
    int w = std::max<int>(r.right - r.left, StringWidth(hwnd, s, text) + 16);
    // The editor exists while the parent hears of it, so that the parent can
    // ask for it (LVM_GETEDITCONTROL) and change it; it shows only when the
    // parent lets the editing go on.
    HWND edit = CreateLabelEdit(hwnd, RECT{r.left, r.top, r.left + w, r.bottom}, text, ctl::PaintFont(s->font),
                                EndFromEditor, false);
    if (!edit) return nullptr;
    s->editItem = i;
    s->edit = edit;
    const LRESULT refused = SendNotify(hwnd, LVN_BEGINLABELEDIT, &di.hdr);
    State* now = StateOf(hwnd);
    // A nonzero reply refuses the edit. During the notification the parent may also have destroyed
    // the list, ended this edit or removed the item, and each of these stops it too.
    if (refused || !now || now->edit != edit || !Valid(now, i)) {
        if (now && now->edit == edit) {
            // Forgotten before the window is destroyed, so a focus loss reported during
            // destruction finds no editor in EndEdit and commits nothing.
            now->edit = nullptr;
            now->editItem = -1;
        }
        if (IsWindow(edit)) DestroyWindow(edit);
        return nullptr;
    }
    ShowLabelEdit(edit);
    return s->edit;
}

void EndEdit(HWND hwnd, State* s, bool commit)
{
    // Destroying a focused editor makes it lose the focus, which asks for a commit through
    // EndFromEditor. This test stops that nested call, so one edit ends with one notification.
    if (!s->edit || s->editEnding) return;
    s->editEnding = true;
    HWND edit = s->edit;
    int i = s->editItem;
    // Read while the editor window still exists.
    std::u16string text = ctl::ControlText(edit);
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = i;
    // A null pszText tells the parent that the edit was cancelled.
    di.item.pszText = commit ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    if (Valid(s, i)) di.item.lParam = s->items[static_cast<size_t>(i)].lParam;
    // Take the editor away first, so the parent sees the list as it will be.
    s->edit = nullptr;
    s->editItem = -1;
    // Asked before the window goes. The list takes the focus back only if the editor had it, so a
    // focus the user has moved elsewhere stays there.
    bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    if (hadFocus) SetFocus(hwnd);
    LRESULT keep = SendNotify(hwnd, LVN_ENDLABELEDIT, &di.hdr);
    if (State* now = StateOf(hwnd)) {
        now->editEnding = false;
        // The new text is stored only for a commit that the parent accepted with a nonzero reply,
        // and only if the index is still valid. An item with callback text gets no stored label,
        // as the parent supplies its text.
        if (commit && keep && Valid(now, i) && !now->items[static_cast<size_t>(i)].textCallback) {
            now->items[static_cast<size_t>(i)].SetLabel(text);
            InvalidateItem(hwnd, now, i);
        }
    }
}

// Returns true when the message is dealt with, with the reply in *result, and false to leave it to
// the caller. The reply is 0 except for WM_GETDLGCODE.
bool HandleInput(HWND hwnd, State* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (msg) {
    case WM_GETDLGCODE:
        *result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_SETFOCUS:
        s->hasFocus = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendSimpleNotify(hwnd, NM_SETFOCUS);
        return true;
    case WM_KILLFOCUS:
        s->hasFocus = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendSimpleNotify(hwnd, NM_KILLFOCUS);
        return true;
    case WM_KEYDOWN:
        return KeyDown(hwnd, s, static_cast<UINT>(wParam), lParam);
    case WM_CHAR:
        if (wParam == u'\r') {
            // A nonzero reply to NM_RETURN means the parent has dealt with Enter, so the focused
            // item is not activated.
            if (SendSimpleNotify(hwnd, NM_RETURN)) return true;
            if (StateOf(hwnd) && Valid(s, s->focus)) ItemActivate(hwnd, s->focus, 0, POINT{});
            return true;
        }
        // Control characters and Space are kept out of the search; Space already acts on the
        // focused item in KeyDown.
        if (wParam > u' ' && !Ctrl()) TypeAhead(hwnd, s, static_cast<WCHAR>(wParam));
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ButtonDown(hwnd, s, PointOf(lParam), msg == WM_RBUTTONDOWN, false);
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        ButtonDown(hwnd, s, PointOf(lParam), msg == WM_RBUTTONDBLCLK, true);
        return true;
    case WM_MOUSEMOVE: {
        POINT pt = PointOf(lParam);
        if (s->dragItem >= 0 && (wParam & MK_LBUTTON)) {
            int dx = std::abs(pt.x - s->dragStart.x), dy = std::abs(pt.y - s->dragStart.y);
            if (dx > GetSystemMetrics(SM_CXDRAG) || dy > GetSystemMetrics(SM_CYDRAG)) {
                int i = s->dragItem;
                // Cleared before the capture is released, so further moves cannot start the same
                // drag again. The index is saved first because WM_CAPTURECHANGED resets the field
                // as well.
                s->dragItem = -1;
                ReleaseCapture();
                NotifyListView(hwnd, LVN_BEGINDRAG, i, 0, s->dragStart);
            }
        }
        if (s->exStyle & LVS_EX_TRACKSELECT) {
            LVHITTESTINFO ht{};
            ht.pt = pt;
            int i = HitTest(hwnd, s, &ht, false);
            if (i != s->hot) {
                int old = s->hot;
                s->hot = i;
                InvalidateItem(hwnd, s, old);
                InvalidateItem(hwnd, s, i);
            }
        }
        return true;
    }
    case WM_LBUTTONUP:
        if (s->dragItem >= 0 || GetCapture() == hwnd) {
            s->dragItem = -1;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        {
            LVHITTESTINFO ht{};
            ht.pt = PointOf(lParam);
            int i = HitTest(hwnd, s, &ht, true);
            MouseNotify(hwnd, NM_CLICK, i, ht.iSubItem, ht.pt);
            if (StateOf(hwnd) && i >= 0 && (s->exStyle & LVS_EX_ONECLICKACTIVATE)) ItemActivate(hwnd, i, ht.iSubItem, ht.pt);
        }
        return true;
    // Also arrives when another window takes the capture, which abandons a drag that has not
    // started.
    case WM_CAPTURECHANGED:
        s->dragItem = -1;
        return true;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        bool vert = msg == WM_VSCROLL;
        DWORD view = ViewOf(hwnd);
        // True when this bar moves by s->top: the horizontal bar in list view, the vertical bar in
        // the others. Otherwise the position is scrollX in pixels, with a line step of 10.
        bool rows = (view == LVS_REPORT && vert) || (view == LVS_LIST && !vert) || (view != LVS_REPORT && view != LVS_LIST && vert);
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, vert ? SB_VERT : SB_HORZ, &si);
        int pos = rows ? s->top : s->scrollX;
        int line = rows ? 1 : 10;
        int page = std::max<int>(1, static_cast<int>(si.nPage));
        switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        // The position comes from GetScrollInfo because the message itself carries only 16 bits of
        // it, too few for a long list.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = si.nMax; break;
        default: return true;
        }
        // The editor was placed over the label's old position, so it is committed before the
        // content moves.
        if (s->edit) EndEdit(hwnd, s, true);
        if (rows) {
            SetTop(hwnd, s, pos);
        } else {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Keeps the offset between 0 and the hidden width: columns of 500 pixels in a 300
            // pixel client area allow 0 to 200, and columns that fit allow only 0.
            s->scrollX = std::clamp(pos, 0, std::max(0, TotalWidth(s) - static_cast<int>(rc.right)));
            LayoutHeader(hwnd, s);
            UpdateScroll(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return true;
    }
    case WM_MOUSEWHEEL: {
        int delta = static_cast<short>(HIWORD(wParam));
        // One standard notch of 120 gives three lines, and turning the wheel forward scrolls up: a
        // delta of 120 gives -3. Finer wheels can send less than 40, which would round to 0, so
        // the next line moves by at least one.
        int lines = -delta / 40;
        if (lines == 0) lines = delta > 0 ? -1 : 1;
        if (ViewOf(hwnd) == LVS_LIST) SetTop(hwnd, s, s->top + (lines > 0 ? 1 : -1));
        else SetTop(hwnd, s, s->top + lines);
        return true;
    }
    }
    return false;
}

} // namespace vesk::cc::lv
