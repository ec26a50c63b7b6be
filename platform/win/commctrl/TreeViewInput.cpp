// The tree view's keyboard and mouse handling, focus notifications and
// label editing.
#include "platform/base/wintime.h"
#include "platform/win/commctrl/LabelEdit.h"
#include "platform/win/commctrl/TreeViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>

namespace vesk::cc::tv {

namespace {

// Turns keyboard, mouse, scroll and focus messages into calls of Select, Expand and SetTop, and
// runs the label editor. HandleInput is the entry, with KeyDown and TypeAhead doing its longer
// cases. A left press on an item notes it in s->dragItem, and moving past the system's drag
// distance turns that into a drag notification. BeginEdit and EndEdit share s->edit and
// s->editItem, which are set and cleared as a pair. Notifications may delete items or destroy the
// window, so StateOf and Live are asked again after many of them.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// Handed to CreateLabelEdit as its callback. The State is looked up anew because it may be gone
// when the editor reports.
void EndFromEditor(HWND owner, bool commit)
{
    if (State* s = StateOf(owner)) EndEdit(owner, s, commit);
}

// Opens the item before walking its children, so those added during TVN_ITEMEXPANDING are reached
// too. The result of Expand is ignored, since an item that is already open returns false but may
// have closed children.
void ExpandAll(HWND hwnd, State* s, TreeItem* it)
{
    if (!Live(s, it)) return;
    Expand(hwnd, s, it, TVE_EXPAND);
    for (TreeItem* c = Live(s, it) ? it->first : nullptr; c; c = c->next) ExpandAll(hwnd, s, c);
}

void TypeAhead(HWND hwnd, State* s, WCHAR ch)
{
    Rebuild(s);
    DWORD now = GetTickCount();
    // A pause of more than a second starts a new search. The unsigned subtraction stays right when
    // the tick counter wraps.
    if (now - s->typedTime > 1000) s->typed.clear();
    s->typedTime = now;
    s->typed.push_back(ch);
    int n = static_cast<int>(s->visible.size());
    if (!n) return;
    std::u16string want = ctl::FoldCaseForFind(s->typed.c_str());
    // One letter typed repeatedly steps through the items that begin with it: "aaa" searches for
    // "a" from behind the caret.
    bool same = want.size() > 1 && std::all_of(want.begin(), want.end(), [&](WCHAR c) { return c == want[0]; });
    if (same) want = want.substr(0, 1);
    int start = s->caret && s->caret->visIndex >= 0 ? s->caret->visIndex : -1;
    // A longer word may still match the current item, so the search starts on it. With the caret
    // on row 4, a single letter tests row 5 first, and "ab" tests row 4.
    if (s->typed.size() > 1 && !same) --start;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second modulo keeps the index from going negative: start -2, k 1 and
        // n 5 give -1, then 4.
        TreeItem* it = s->visible[static_cast<size_t>(((start + k) % n + n) % n)];
        std::u16string t = ctl::FoldCaseForFind(TextOf(hwnd, s, it).c_str());
        if (t.compare(0, want.size(), want) == 0) {
            Select(hwnd, s, it, TVC_BYKEYBOARD);
            return;
        }
    }
}

// The parent hears of the key first. Movement keys just choose a target in to, and one Select at
// the end goes there; the expansion keys act at once.
void KeyDown(HWND hwnd, State* s, UINT vk, LPARAM lParam)
{
    NMTVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    kd.flags = static_cast<UINT>(HIWORD(lParam));
    SendNotify(hwnd, TVN_KEYDOWN, &kd.hdr);
    // The handler may have destroyed the window, and s would then point to freed memory.
    if (!StateOf(hwnd)) return;
    Rebuild(s);
    if (s->visible.empty()) return;
    // A caret without a row counts as none, so the Up and Down keys start at the first row.
    TreeItem* cur = s->caret && s->caret->visIndex >= 0 ? s->caret : nullptr;
    int n = static_cast<int>(s->visible.size());
    int page = std::max(1, RowsPerPage(hwnd, s));
    TreeItem* to = nullptr;
    switch (vk) {
    case VK_UP: to = cur ? PrevVisible(s, cur) : s->visible.front(); break;
    case VK_DOWN: to = cur ? NextVisible(s, cur) : s->visible.front(); break;
    case VK_HOME: to = s->visible.front(); break;
    case VK_END: to = s->visible.back(); break;
    // Moves one row less than a page, so one row stays as context: from row 12 with a page of 10
    // it goes to row 3, and not above row 0.
    case VK_PRIOR: to = s->visible[static_cast<size_t>(std::max(0, (cur ? cur->visIndex : 0) - page + 1))]; break;
    case VK_NEXT: to = s->visible[static_cast<size_t>(std::min(n - 1, (cur ? cur->visIndex : 0) + page - 1))]; break;
    case VK_LEFT:
        if (!cur) break;
        // An open item with children closes; otherwise the caret moves to its parent. A top-level
        // item stays put, because its parent is the root sentinel, which has no parent itself.
        if ((cur->state & TVIS_EXPANDED) && cur->first) Expand(hwnd, s, cur, TVE_COLLAPSE);
        else if (cur->parent && cur->parent->parent) to = cur->parent;
        break;
    case VK_BACK:
        if (cur && cur->parent && cur->parent->parent) to = cur->parent;
        break;
    case VK_RIGHT:
        if (!cur) break;
        if (!(cur->state & TVIS_EXPANDED)) Expand(hwnd, s, cur, TVE_EXPAND);
        else if (cur->first) to = cur->first;
        break;
    case VK_ADD:
        if (cur) Expand(hwnd, s, cur, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        if (cur) Expand(hwnd, s, cur, TVE_COLLAPSE);
        break;
    case VK_MULTIPLY:
        if (cur) ExpandAll(hwnd, s, cur);
        break;
    case VK_F2:
        if (cur && (StyleOf(hwnd) & TVS_EDITLABELS)) BeginEdit(hwnd, s, cur);
        break;
    }
    if (to && StateOf(hwnd) && Live(s, to)) Select(hwnd, s, to, TVC_BYKEYBOARD);
}

void MouseNotify(HWND hwnd, UINT code) { SendSimpleNotify(hwnd, code); }

} // namespace

HWND BeginEdit(HWND hwnd, State* s, TreeItem* it)
{
    // Ending the earlier edit notifies the parent, which may delete the item, so Live is tested
    // after this.
    if (s->edit) EndEdit(hwnd, s, true);
    if (!Live(s, it)) return nullptr;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    std::u16string text = TextOf(hwnd, s, it);
    NMTVDISPINFO di{};
    di.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    di.item.hItem = it;
    di.item.pszText = text.data();
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    di.item.lParam = it->lParam;
    di.item.state = it->state;
    if (SendNotify(hwnd, TVN_BEGINLABELEDIT, &di.hdr)) return nullptr;
    if (!StateOf(hwnd) || !Live(s, it)) return nullptr;
    // Scrolling moves the item, so its rectangle is read afterwards.
    EnsureVisible(hwnd, s, it);
    RECT r;
    if (!ItemRect(hwnd, s, it, true, &r)) return nullptr;
    // Leaves room for typing: 16 beyond the text and at least 40 wide. Text 10 wide gives 40, text
    // 100 wide gives 116.
    r.right = std::max<LONG>(r.right + 16, r.left + 40);
    s->editItem = it;
    s->edit = CreateLabelEdit(hwnd, r, text, ctl::PaintFont(s->font), EndFromEditor);
    if (!s->edit) s->editItem = nullptr;
    return s->edit;
}

void EndEdit(HWND hwnd, State* s, bool commit)
{
    // Destroying the editor takes its focus away, which can report the end a second time; the flag
    // stops that nested call.
    if (!s->edit || s->editEnding) return;
    s->editEnding = true;
    HWND edit = s->edit;
    TreeItem* it = s->editItem;
    std::u16string text = ctl::ControlText(edit);
    s->edit = nullptr;
    s->editItem = nullptr;
    // Asked before DestroyWindow, which takes the focus from the editor. The tree takes it back
    // just when the editor had it, so focus that has moved elsewhere stays there.
    bool hadFocus = GetFocus() == edit;
    DestroyWindow(edit);
    if (hadFocus) SetFocus(hwnd);
    if (!Live(s, it)) {
        // The flag must be reset on this path too, or later edits could not end.
        s->editEnding = false;
        return;
    }
    NMTVDISPINFO di{};
    di.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    di.item.hItem = it;
    // A null text tells the parent that the edit was cancelled.
    di.item.pszText = commit ? text.data() : nullptr;
    di.item.cchTextMax = static_cast<int>(text.size()) + 1;
    di.item.lParam = it->lParam;
    LRESULT keep = SendNotify(hwnd, TVN_ENDLABELEDIT, &di.hdr);
    if (State* now = StateOf(hwnd)) {
        now->editEnding = false;
        if (commit && keep && Live(now, it)) {
            // The text of a callback item is the parent's to store, so it is sent there and not
            // kept here.
            if (it->textCallback) {
                NMTVDISPINFO set{};
                set.item.mask = TVIF_TEXT;
                set.item.hItem = it;
                set.item.pszText = text.data();
                set.item.lParam = it->lParam;
                SendNotify(hwnd, TVN_SETDISPINFO, &set.hdr);
            } else {
                it->text = text;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }
}

// True means the message is finished and *result is its answer; false lets TreeViewProc go on with
// it.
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
        KeyDown(hwnd, s, static_cast<UINT>(wParam), lParam);
        return true;
    case WM_CHAR:
        if (wParam == u'\r') {
            SendSimpleNotify(hwnd, NM_RETURN);
            return true;
        }
        // Plus, minus and star are left out because their keypad keys already expand and collapse
        // in KeyDown.
        if (wParam > u' ' && wParam != u'+' && wParam != u'-' && wParam != u'*' && !ctl::KeyIsDown(VK_CONTROL))
            TypeAhead(hwnd, s, static_cast<WCHAR>(wParam));
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        if (s->edit) EndEdit(hwnd, s, true);
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // Ending the edit and taking the focus both notify the parent, which may have destroyed
        // the window.
        if (!StateOf(hwnd)) return true;
        TVHITTESTINFO ht{};
        ht.pt = PointOf(lParam);
        TreeItem* it = HitTest(hwnd, s, &ht);
        bool right = msg == WM_RBUTTONDOWN;
        if (it && (ht.flags & TVHT_ONITEMBUTTON) && !right) {
            Expand(hwnd, s, it, TVE_TOGGLE);
            return true;
        }
        bool onItem = it && ((ht.flags & TVHT_ONITEM) || (StyleOf(hwnd) & TVS_FULLROWSELECT));
        if (onItem && !(StyleOf(hwnd) & TVS_DISABLEDRAGDROP)) {
            // This marks a possible drag. The capture keeps mouse moves coming when the pointer
            // leaves the window.
            s->dragItem = it;
            s->dragRight = right;
            s->dragStart = ht.pt;
            SetCapture(hwnd);
        }
        if (onItem && !right) Select(hwnd, s, it, TVC_BYMOUSE);
        if (right) {
            if (GetCapture() == hwnd) ReleaseCapture();
            s->dragItem = nullptr;
            MouseNotify(hwnd, NM_RCLICK);
        }
        return true;
    }
    case WM_MOUSEMOVE: {
        POINT pt = PointOf(lParam);
        if (s->dragItem && (wParam & (MK_LBUTTON | MK_RBUTTON))) {
            int dx = std::abs(pt.x - s->dragStart.x), dy = std::abs(pt.y - s->dragStart.y);
            if (dx > GetSystemMetrics(SM_CXDRAG) || dy > GetSystemMetrics(SM_CYDRAG)) {
                // Copied first because ReleaseCapture sends WM_CAPTURECHANGED, which clears
                // s->dragItem.
                TreeItem* it = s->dragItem;
                s->dragItem = nullptr;
                ReleaseCapture();
                if (Live(s, it)) NotifyTree(hwnd, s->dragRight ? TVN_BEGINRDRAG : TVN_BEGINDRAG, 0, nullptr, it, s->dragStart);
            }
        }
        if (StyleOf(hwnd) & TVS_TRACKSELECT) {
            TVHITTESTINFO ht{};
            ht.pt = pt;
            TreeItem* it = HitTest(hwnd, s, &ht);
            if (!(ht.flags & TVHT_ONITEM)) it = nullptr;
            if (it != s->hot) {
                TreeItem* old = s->hot;
                s->hot = it;
                InvalidateItem(hwnd, s, old);
                InvalidateItem(hwnd, s, it);
            }
        }
        return true;
    }
    case WM_LBUTTONUP:
        s->dragItem = nullptr;
        if (GetCapture() == hwnd) ReleaseCapture();
        MouseNotify(hwnd, NM_CLICK);
        return true;
    case WM_RBUTTONUP:
        // Left to the default procedure, which turns it into WM_CONTEXTMENU.
        return false;
    case WM_CAPTURECHANGED:
        s->dragItem = nullptr;
        return true;
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO ht{};
        ht.pt = PointOf(lParam);
        TreeItem* it = HitTest(hwnd, s, &ht);
        // The second of two quick clicks arrives as a double-click, so it toggles again here and
        // is not lost.
        if (it && (ht.flags & TVHT_ONITEMBUTTON)) {
            Expand(hwnd, s, it, TVE_TOGGLE);
            return true;
        }
        // A parent answering TRUE handled the double-click itself.
        if (SendSimpleNotify(hwnd, NM_DBLCLK)) return true;
        if (StateOf(hwnd) && it && Live(s, it) && (ht.flags & TVHT_ONITEM)) Expand(hwnd, s, it, TVE_TOGGLE);
        return true;
    }
    case WM_RBUTTONDBLCLK:
        SendSimpleNotify(hwnd, NM_RDBLCLK);
        return true;
    case WM_VSCROLL: {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        int pos = s->top;
        int page = std::max(1, RowsPerPage(hwnd, s));
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --pos; break;
        case SB_LINEDOWN: ++pos; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        // The scroll info carries the full 32-bit position, where wParam has room for just 16
        // bits.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = si.nMax; break;
        default: return true;
        }
        // The editor was placed once by BeginEdit and would not follow its item, so the edit is
        // committed before scrolling.
        if (s->edit) EndEdit(hwnd, s, true);
        SetTop(hwnd, s, pos);
        return true;
    }
    case WM_MOUSEWHEEL: {
        int delta = static_cast<short>(HIWORD(wParam));
        // One notch of 120 moves three rows, and turning forward gives a negative count, which
        // scrolls up. A delta of 30 divides to 0 and is raised to one row below.
        int lines = -delta / 40;
        if (lines == 0) lines = delta > 0 ? -1 : 1;
        SetTop(hwnd, s, s->top + lines);
        return true;
    }
    }
    return false;
}

} // namespace vesk::cc::tv
