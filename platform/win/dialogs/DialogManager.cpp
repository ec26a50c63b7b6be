// The dialog manager: keyboard navigation (IsDialogMessage), tab and group
// order, and the small calls on dialog items.
#include "platform/win/dialogs/DialogInternal.h"

#include "platform/base/format.h"
#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vesk::dlg {
namespace {

// Decides where the keyboard focus goes next in a dialog, turns keys into dialog actions, and
// reads or writes single controls by id. Navigation rests on Collect, which flattens the control
// tree into one list that the tab and mnemonic searches walk in a circle and the group search
// walks in part. IsDialogMessage asks the window a key is meant for whether it wants that key, and
// otherwise sends WM_NEXTDLGCTL or WM_COMMAND to the dialog, whose DefDlgProc moves the focus. Its
// TRUE return means the message is used up and must not be dispatched again.
DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }
DWORD ExStyleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)); }

// The controls of a dialog in navigation order: children in z-order, with
// the controls of WS_EX_CONTROLPARENT children in place of those children.
void Collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        DWORD st = StyleOf(c);
        // A hidden or disabled container is not entered but listed as itself. Usable then rejects
        // it, so its controls drop out of navigation together.
        if ((ExStyleOf(c) & WS_EX_CONTROLPARENT) && (st & WS_VISIBLE) && !(st & WS_DISABLED)) {
            Collect(c, out);
            continue;
        }
        out.push_back(c);
    }
}

bool Usable(HWND h)
{
    // Reads the window's own style bits, not those of its parents; Collect has already kept out
    // the contents of hidden and disabled containers.
    DWORD st = StyleOf(h);
    return (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

// The dialog owning `hwnd` for navigation: the nearest ancestor below which
// `hwnd` sits that is not a WS_EX_CONTROLPARENT container of `dialog`.
int IndexIn(const std::vector<HWND>& v, HWND h)
{
    // An exact match wins. Otherwise the nearest listed ancestor counts, and -1 means that neither
    // the window nor any parent is in the list.
    auto it = std::find(v.begin(), v.end(), h);
    if (it != v.end()) return static_cast<int>(it - v.begin());
    // A child of a control (the edit of a combo box) counts as that control.
    for (HWND p = GetParent(h); p; p = GetParent(p)) {
        it = std::find(v.begin(), v.end(), p);
        if (it != v.end()) return static_cast<int>(it - v.begin());
    }
    return -1;
}

// With a message attached, a control can answer for that particular key; without one, it describes
// itself in general.
LRESULT DlgCode(HWND h, const MSG* m = nullptr) { return SendMessage(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m)); }

// The mnemonic of a text ("&x"), folded, or 0.
char16_t Mnemonic(const std::u16string& t)
{
    // A doubled ampersand is a literal one and is skipped as a pair, so "Save && E&xit" gives x.
    // The bound leaves out a final ampersand, which has no letter after it.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'&') continue;
        if (t[i + 1] == u'&') {
            ++i;
            continue;
        }
        std::u16string one(1, t[i + 1]);
        return vesk::ctl::FoldCaseForFind(one.c_str())[0];
    }
    return 0;
}

bool ActivateMnemonic(HWND dialog, char16_t c)
{
    std::u16string one(1, c);
    // The typed letter is folded the same way as the one in the text, so both cases match.
    char16_t key = vesk::ctl::FoldCaseForFind(one.c_str())[0];
    std::vector<HWND> all;
    Collect(dialog, all);
    if (all.empty()) return false;
    HWND focus = GetFocus();
    int start = focus ? IndexIn(all, focus) : -1;
    int n = static_cast<int>(all.size());
    for (int k = 1; k <= n; ++k) {
        // The search starts after the focused control and tries that control last, so repeated
        // presses cycle through controls that share a letter. With no focus, start is -1 and the
        // first index for n = 3 is (-1 + 1 + 3) % 3 = 0.
        HWND h = all[static_cast<size_t>((start + k + n) % n)];
        if (!Usable(h)) continue;
        LRESULT code = DlgCode(h);
        DWORD st = StyleOf(h);
        // An icon or bitmap static shows no text, so a letter in its text must not count.
        if ((code & DLGC_STATIC) && ((st & SS_TYPEMASK) == SS_ICON || (st & SS_TYPEMASK) == SS_BITMAP)) continue;
        if ((code & DLGC_STATIC) && (st & SS_NOPREFIX) && !(code & DLGC_BUTTON)) {
            // SS_NOPREFIX shows ampersands literally, but the same bit has other meanings in other
            // classes, so the class name is checked too.
            WCHAR cls[16]{};
            GetClassName(h, cls, 16);
            if (lstrcmpi(cls, u"Static") == 0) continue;
        }
        if (Mnemonic(vesk::ctl::ControlText(h)) != key) continue;
        if (code & DLGC_BUTTON) {
            // Push buttons, check boxes and radio buttons act at once.
            SendMessage(h, BM_CLICK, 0, 0);
        } else if (code & DLGC_STATIC) {
            // A label hands over to the next control that takes the focus.
            int i = IndexIn(all, h);
            // Other labels and unusable controls are passed over, and the search wraps to the
            // start of the list. If nothing takes the focus, the key still counts as handled.
            for (int j = 1; j < n; ++j) {
                HWND next = all[static_cast<size_t>((i + j) % n)];
                if (Usable(next) && !(DlgCode(next) & DLGC_STATIC)) {
                    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                    break;
                }
            }
        } else {
            SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(h), TRUE);
        }
        return true;
    }
    return false;
}

HWND TopDialogOf(HWND dialog, HWND control)
{
    // Navigation runs in the dialog that is not itself a control parent inside another.
    HWND d = dialog;
    // Climbs from a nested page to the dialog around it, so that Tab and the default button work
    // across the outer dialog and not just the page.
    while ((ExStyleOf(d) & WS_EX_CONTROLPARENT) && (StyleOf(d) & WS_CHILD)) {
        HWND p = GetParent(d);
        if (!p) break;
        d = p;
    }
    (void)control;
    return d;
}

} // namespace
} // namespace vesk::dlg

using namespace vesk::dlg;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (control && control != dialog && !IsChild(dialog, control)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The dialog itself is no position in the list, so it means the same as no control.
    if (control == dialog) control = nullptr;
    std::vector<HWND> all;
    Collect(dialog, all);
    int n = static_cast<int>(all.size());
    if (n == 0) return nullptr;
    // Without a control the search begins just outside the list: forwards from -1 tries index 0
    // first, and backwards from 0 tries the last one.
    int start = control ? IndexIn(all, control) : (previous ? 0 : -1);
    if (start < 0) start = previous ? 0 : -1;
    for (int k = 1; k <= n; ++k) {
        int i = previous ? start - k : start + k;
        // In C++ the remainder of a negative number is negative, so n is added before the second
        // remainder. With n = 3, index -1 becomes 2.
        i = ((i % n) + n) % n;
        HWND h = all[static_cast<size_t>(i)];
        if ((StyleOf(h) & WS_TABSTOP) && Usable(h)) return h;
    }
    // With no usable tab stop the caller gets its own control back, or null if it gave none.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (control && !IsChild(dialog, control)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<HWND> all;
    Collect(dialog, all);
    int n = static_cast<int>(all.size());
    if (n == 0) return nullptr;
    int at = control ? IndexIn(all, control) : 0;
    if (at < 0) at = 0;
    // The group: from the nearest WS_GROUP at or before `at` to before the next one.
    int first = at;
    while (first > 0 && !(StyleOf(all[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(StyleOf(all[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int k = 1; k <= size; ++k) {
        // The offset wraps within the group. In a group of 3 that starts at index 2, going back
        // from index 2 gives offset -1, raised to 2, which is index 4.
        int off = (at - first + (previous ? -k : k)) % size;
        if (off < 0) off += size;
        HWND h = all[static_cast<size_t>(first + off)];
        if (Usable(h)) return h;
    }
    // Reached when no control in the group is usable; the position then does not move.
    return control ? control : all[static_cast<size_t>(first)];
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
    // Messages for windows outside the dialog are left to the caller's loop, which has to dispatch
    // them itself.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND top = TopDialogOf(dialog, msg->hwnd);
    // Message hooks see the message first, and one that consumes it ends the processing here.
    if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
    bool keyish = msg->message == WM_KEYDOWN || msg->message == WM_SYSCHAR || msg->message == WM_CHAR;
    // Mouse, paint, key-up and other messages need no navigation, so they are dispatched at once.
    if (!keyish) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    LRESULT code = DlgCode(msg->hwnd, msg);
    // The control has claimed this very message, so it goes there before any navigation key is
    // considered.
    if (code & DLGC_WANTMESSAGE) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            // Leaving the switch here leads to the dispatch at the end, so a control that wants
            // tabs receives the key.
            if (code & DLGC_WANTTAB) break;
            SendMessage(top, WM_NEXTDLGCTL, vesk::ctl::KeyIsDown(VK_SHIFT) ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            HWND focus = GetFocus();
            // If the focus is outside the dialog, the move starts from the window the key was
            // meant for.
            if (!focus || !IsChild(top, focus)) focus = msg->hwnd;
            bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(top, focus, prev);
            if (next && next != focus) {
                // Both bits must be present, since the radio button bit alone does not mark a
                // button.
                if ((DlgCode(next) & (DLGC_BUTTON | DLGC_RADIOBUTTON)) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
                    SendMessage(top, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                    // Moving onto an automatic radio button checks it.
                    if ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                        SendMessage(next, BM_CLICK, 0, 0);
                } else {
                    SendMessage(top, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                }
            }
            return TRUE;
        }
        case VK_ESCAPE:
        case VK_CANCEL:
            SendMessage(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(top, IDCANCEL)));
            return TRUE;
        case VK_RETURN:
        case VK_EXECUTE: {
            HWND focus = GetFocus();
            // A focused push button that is drawn as default beats the stored default id, so Enter
            // presses the button the user sees as active.
            if (focus && IsChild(top, focus) && (DlgCode(focus) & DLGC_DEFPUSHBUTTON)) {
                SendMessage(top, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
                return TRUE;
            }
            LRESULT def = SendMessage(top, DM_GETDEFID, 0, 0);
            // DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word. A
            // disabled default button swallows the key, while an id without a control still
            // produces a command.
            if (HIWORD(def) == DC_HASDEFID) {
                HWND b = GetDlgItem(top, LOWORD(def));
                if (!b || IsWindowEnabled(b))
                    SendMessage(top, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), reinterpret_cast<LPARAM>(b));
            } else {
                // Without a default id, Enter counts as OK even if the dialog has no such button;
                // the handle is then null.
                SendMessage(top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(top, IDOK)));
            }
            return TRUE;
        }
        default: break;
        }
        break;
    case WM_CHAR:
        // Letters go to controls that take them; for the others they are mnemonics.
        if (code & DLGC_WANTCHARS) break;
        // Tab, Enter and Escape have their meaning as key presses, so their characters are
        // swallowed here and do not reach a control that did not ask for them.
        if (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B) return TRUE;
        if (ActivateMnemonic(top, static_cast<char16_t>(msg->wParam))) return TRUE;
        break;
    case WM_SYSCHAR:
        // If no control matches, the message is dispatched below, so that the menu can still
        // answer an Alt key.
        if (ActivateMnemonic(top, static_cast<char16_t>(msg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogInfo* info = IsWindow(dialog) ? InfoOf(dialog) : nullptr;
    if (!info || !rect) {
        // A missing record is reported as a bad window, and otherwise the rectangle must be the
        // null argument.
        SetLastError(info ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Uses the same scale as CreateDialogCore: with a base of 6 by 13, the point (10, 16) in
    // dialog units becomes (15, 26) in pixels.
    rect->left = MulDiv(rect->left, info->base.cx, 4);
    rect->right = MulDiv(rect->right, info->base.cx, 4);
    rect->top = MulDiv(rect->top, info->base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, info->base.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    SIZE s = BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // The width is in the low word and the height in the high word, both for the system font
    // rather than for a particular dialog's font.
    return MAKELONG(s.cx, s.cy);
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int maxCount)
{
    // Terminated before the lookup, so the caller has an empty string even if the control does not
    // exist.
    if (buffer && maxCount > 0) buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    if (!c || !buffer || maxCount <= 0) return 0;
    int n = GetWindowText(c, buffer, maxCount);
    return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text ? text : u"") : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE first, so each early return reports failure. The returned 0 alone cannot be
    // told from a real zero.
    if (translated) *translated = FALSE;
    HWND c = GetDlgItem(dialog, id);
    if (!c) return 0;
    std::u16string t = vesk::ctl::ControlText(c);
    size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        // An unsigned read refuses a minus sign outright, even for "-0".
        if (t[i] == u'-' && !isSigned) return 0;
        neg = t[i] == u'-';
        ++i;
    }
    size_t digits = i;
    unsigned long long v = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        v = v * 10 + static_cast<unsigned>(t[i] - u'0');
        // Testing after each digit keeps v below 2^32 before the next multiplication, so the
        // 64-bit value cannot overflow. "4294967295" passes and "4294967296" fails.
        if (v > 0xFFFFFFFFULL) return 0;
        ++i;
    }
    // A text that is empty, blank or only a sign has no digits and fails.
    if (i == digits) return 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    // Only blanks may follow the number, so "12 " is accepted and "12a" is not.
    if (i != t.size()) return 0;
    if (isSigned) {
        // The negative range reaches one further than the positive: "-2147483648" passes, but
        // "2147483648" fails.
        if (neg ? v > 0x80000000ULL : v > 0x7FFFFFFFULL) return 0;
        long long sv = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
        if (translated) *translated = TRUE;
        // A negative value comes back as its 32-bit pattern, so "-5" gives 0xFFFFFFFB and the
        // caller must cast it to int.
        return static_cast<UINT>(static_cast<int>(sv));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The flag decides how the same bits are written: 0xFFFFFFFF becomes "-1" when signed and
    // "4294967295" when not.
    std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string w(s.begin(), s.end());
    return SetDlgItemText(dialog, id, w.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::vector<HWND> all;
    Collect(dialog, all);
    for (HWND h : all) {
        int id = GetDlgCtrlID(h);
        // The id range includes both ends, and each control in it gets the message whatever its
        // class. A checkId outside the range clears them all.
        if (id >= firstId && id <= lastId) SendMessage(h, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    // A missing control gives 0, which a caller cannot tell from a control that answered 0.
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}
