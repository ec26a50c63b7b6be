// Message boxes: a modal dialog made by the dialog manager, laid out for its
// text, icon and button set.
#include "platform/win/dialogs/DialogInternal.h"

#include "platform/base/thread.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace vesk::dialogs::test {
namespace {
// Shows a modal message box and returns the id of the button that closed it. MessageBox and
// MessageBoxEx fill a MSGBOXPARAMS for MessageBoxIndirect, which gathers text, caption and buttons
// in a BoxData on its stack and runs an empty dialog template with BoxProc. On WM_INITDIALOG,
// BoxProc stores the BoxData pointer in the window and calls Layout, which creates the controls
// and sizes the box. It then posts itself a message that runs the process-wide test hook, which is
// read and written under one mutex. The result travels back through EndDialog.
std::mutex& HookMutex()
{
    static std::mutex m;
    return m;
}
// Returns a reference to the shared hook, so hold HookMutex for as long as the reference is used.
MessageBoxHook& Hook()
{
    static MessageBoxHook h;
    return h;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard g(HookMutex());
    Hook() = std::move(hook);
}

} // namespace vesk::dialogs::test

namespace vesk::dlg {
namespace {

// Private message BoxProc posts to itself; its number lies far above the DM_ messages, which start
// at WM_USER.
constexpr UINT kRunHook = WM_USER + 0x7F10;
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

struct Button {
    int id;
    LPCWSTR text;
};

// Buttons come back in display order, left to right, which is also the order the MB_DEFBUTTON
// styles count in. The type is a number within the mask, not a set of flags, hence the switch.
// MB_OK and unknown values both give a single OK.
std::vector<Button> ButtonsFor(UINT type)
{
    std::vector<Button> b;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: b = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: b = {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}}; break;
    case MB_YESNOCANCEL: b = {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_YESNO: b = {{IDYES, u"&Yes"}, {IDNO, u"&No"}}; break;
    case MB_RETRYCANCEL: b = {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}}; break;
    case MB_CANCELTRYCONTINUE: b = {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}}; break;
    default: b = {{IDOK, u"OK"}}; break;
    }
    // Help goes last so that it doesn't shift the default index of the other buttons.
    if (type & MB_HELP) b.push_back({IDHELP, u"Help"});
    return b;
}

// State of one box, owned by MessageBoxIndirect's stack frame. The window only holds a pointer to
// it, which is valid because the dialog is modal and ends before that frame does. The params
// pointer is borrowed from the caller.
struct BoxData {
    const MSGBOXPARAMS* params;
    std::u16string text;
    std::u16string caption;
    std::vector<Button> buttons;
    // True when a button has IDCANCEL; BoxProc uses it to decide what a cancel command means.
    bool hasCancel = false;
    std::vector<HWND> disabled; // windows of the thread disabled for MB_TASKMODAL
};

// Returns null when the style names no icon, and Layout then reserves no space for one. The icon
// styles are also numbers within a mask: MB_ICONEXCLAMATION (0x30) contains the bits of both
// MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so testing single bits would pick the wrong icon.
HICON IconFor(const MSGBOXPARAMS* p)
{
    switch (p->dwStyle & MB_ICONMASK) {
    case MB_ICONHAND: return static_cast<HICON>(vesk::ctl::LoadResourceImage(nullptr, IDI_HAND, IMAGE_ICON));
    case MB_ICONQUESTION: return static_cast<HICON>(vesk::ctl::LoadResourceImage(nullptr, IDI_QUESTION, IMAGE_ICON));
    case MB_ICONEXCLAMATION: return static_cast<HICON>(vesk::ctl::LoadResourceImage(nullptr, IDI_EXCLAMATION, IMAGE_ICON));
    case MB_ICONASTERISK: return static_cast<HICON>(vesk::ctl::LoadResourceImage(nullptr, IDI_ASTERISK, IMAGE_ICON));
    case MB_USERICON:
        return p->lpszIcon ? static_cast<HICON>(vesk::ctl::LoadResourceImage(p->hInstance, p->lpszIcon, IMAGE_ICON)) : nullptr;
    default: return nullptr;
    }
}

// Builds the box from the top down: icon and text side by side, then a centred row of buttons,
// then the window size around them. It needs the dialog's font already set, because every distance
// is scaled from that font's base units.
void Layout(HWND box, BoxData* d)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessage(box, WM_GETFONT, 0, 0));
    SIZE base = BaseUnitsOf(font);
    HINSTANCE inst = d->params->hInstance;
    // Dialog units to pixels: a quarter of the base width across, an eighth of the base height
    // down. With a base width of 8, px(50) is 100.
    auto px = [&](int dlu) { return MulDiv(dlu, base.cx, 4); };
    auto py = [&](int dlu) { return MulDiv(dlu, base.cy, 8); };

    // The text, wrapped to at most about half the screen's width.
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    int maxText = std::max(px(160), GetSystemMetrics(SM_CXSCREEN) / 2 - px(60));
    RECT tr{0, 0, maxText, 0};
    // DT_CALCRECT draws nothing; it shrinks or grows tr to fit the wrapped text. DT_NOPREFIX keeps
    // an ampersand as a plain character, matching SS_NOPREFIX on the control below.
    DrawText(dc, d->text.c_str(), static_cast<int>(d->text.size()), &tr, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // At least one line high, so that empty text still gives a sensible row.
    int textW = tr.right - tr.left, textH = std::max<int>(tr.bottom - tr.top, base.cy);

    HICON icon = IconFor(d->params);
    int iconSize = GetSystemMetrics(SM_CXICON);
    int margin = px(7);
    int x = margin, y = py(7);
    if (icon) {
        HWND ic = CreateWindowEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_ICON, x, y, iconSize, iconSize, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), inst, nullptr);
        SendMessage(ic, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        x += iconSize + px(7);
    }
    int contentH = std::max(icon ? iconSize : 0, textH);
    // Centres the text against a taller icon: a 32 pixel icon beside 16 pixel text moves the text
    // down by 8.
    int textY = y + (contentH - textH) / 2;
    HWND text = CreateWindowEx(0, u"Static", d->text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFT |
                                                                  ((d->params->dwStyle & MB_RIGHT) ? SS_RIGHT : 0),
                               x, textY, textW + 2, textH, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), inst, nullptr);
    SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    int bw = px(50), bh = py(14), gap = px(4);
    int nb = static_cast<int>(d->buttons.size());
    // With a base width of 8, three buttons take 3 * 100 + 2 * 8 = 316 pixels.
    int buttonsW = nb * bw + (nb - 1) * gap;
    int clientW = std::max(x + textW + margin, buttonsW + 2 * margin);
    int by = y + contentH + py(10);
    int bx = (clientW - buttonsW) / 2;
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the last button falls back
    // to the first, which also keeps the lookups in buttons below within range.
    UINT defIndex = (d->params->dwStyle & MB_DEFMASK) >> 8;
    if (defIndex >= static_cast<UINT>(nb)) defIndex = 0;
    for (int i = 0; i < nb; ++i) {
        const Button& b = d->buttons[static_cast<size_t>(i)];
        // Only the first button starts a group, so the whole row is one group for the arrow keys.
        DWORD st = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                   (static_cast<UINT>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND h = CreateWindowEx(0, u"Button", b.text, st, bx + i * (bw + gap), by, bw, bh, box,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), inst, nullptr);
        SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    int clientH = by + bh + py(7);
    RECT wr{0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLong(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(box, GWL_EXSTYLE)));
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // Centred on the owner, or on the work area.
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    int left = area.left + ((area.right - area.left) - w) / 2, top = area.top + ((area.bottom - area.top) - h) / 2;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A box 1200 wide on a work area from 0 to 1000 gets the range 0 to 0 and sits at
    // the left edge.
    left = std::clamp(left, static_cast<int>(work.left), std::max(static_cast<int>(work.left), static_cast<int>(work.right) - w));
    top = std::clamp(top, static_cast<int>(work.top), std::max(static_cast<int>(work.top), static_cast<int>(work.bottom) - h));
    SetWindowPos(box, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND def = GetDlgItem(box, d->buttons[defIndex].id);
    SendMessage(box, DM_SETDEFID, static_cast<WPARAM>(d->buttons[defIndex].id), 0);
    // Recorded here and applied by BoxProc once Layout returns.
    if (InfoOf(box)) InfoOf(box)->focus = def;
}

INT_PTR CALLBACK BoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG has stored the pointer, so later cases check it.
    auto* d = reinterpret_cast<BoxData*>(GetWindowLongPtr(box, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<BoxData*>(lParam);
        SetWindowLongPtr(box, DWLP_USER, lParam);
        SetWindowText(box, d->caption.c_str());
        Layout(box, d);
        // Posted rather than called, so the hook runs from the message loop after initialisation
        // has finished.
        PostMessage(box, kRunHook, 0, 0);
        SetDialogFocus(box, InfoOf(box) ? InfoOf(box)->focus : nullptr);
        // FALSE tells the dialog manager to leave the focus where it was just set.
        return FALSE;
    }
    case kRunHook: {
        vesk::dialogs::test::MessageBoxHook hook;
        {
            std::lock_guard g(vesk::dialogs::test::HookMutex());
            // Copied so that the hook runs without the lock; it can then replace itself or open
            // another box without deadlocking.
            hook = vesk::dialogs::test::Hook();
        }
        if (!hook || !d) return TRUE;
        int id = hook(box, d->text.c_str(), d->caption.c_str(), d->params->dwStyle);
        // The hook may have closed the box itself.
        if (!id || !IsWindow(box)) return TRUE;
        if (HWND b = GetDlgItem(box, id)) SendMessage(b, BM_CLICK, 0, 0);
        else EndDialog(box, id);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (id == IDHELP) {
            HELPINFO hi{sizeof hi, HELPINFO_WINDOW, IDHELP, box, d ? d->params->dwContextHelpId : 0, POINT{}};
            if (d && d->params->lpfnMsgBoxCallback) d->params->lpfnMsgBoxCallback(&hi);
            else if (HWND owner = GetWindow(box, GW_OWNER)) SendMessage(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
            // Help leaves the box open.
            return TRUE;
        }
        if (id == IDCANCEL && d && !d->hasCancel) {
            // Escape on a box with only OK answers OK; with Yes/No it does nothing.
            if ((d->params->dwStyle & MB_TYPEMASK) == MB_OK) EndDialog(box, IDOK);
            return TRUE;
        }
        // Ids that match no child are ignored.
        if (GetDlgItem(box, id)) EndDialog(box, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

} // namespace
} // namespace vesk::dlg

using namespace vesk::dlg;

int MessageBoxIndirect(const MSGBOXPARAMS* p)
{
    if (!p || p->cbSize != sizeof(MSGBOXPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (p->hwndOwner && !IsWindow(p->hwndOwner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    BoxData d;
    d.params = p;
    d.text = p->lpszText ? p->lpszText : u"";
    d.caption = p->lpszCaption ? p->lpszCaption : u"Error";
    d.buttons = ButtonsFor(p->dwStyle);
    // Must run before the dialog starts, since BoxProc reads the flag.
    for (const auto& b : d.buttons) d.hasCancel |= b.id == IDCANCEL;

    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOIDLEMSG;
    t.dwExtendedStyle = WS_EX_DLGMODALFRAME | ((p->dwStyle & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0);
    // Provisional size; Layout replaces it.
    t.cx = 100;
    t.cy = 40;
    t.title = d.caption.c_str();

    // A task-modal box without an owner stops every top-level window of the thread.
    if ((p->dwStyle & MB_TASKMODAL) && !p->hwndOwner) {
        struct Ctx {
            std::vector<HWND>* out;
        } ctx{&d.disabled};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM lp) -> BOOL {
                // Windows that are already disabled are left out, so they are not enabled by
                // mistake afterwards. The list is taken before the box exists, so the box can't
                // disable itself.
                if (IsWindowEnabled(h) && IsWindowVisible(h)) reinterpret_cast<Ctx*>(lp)->out->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&ctx));
        for (HWND h : d.disabled) EnableWindow(h, FALSE);
    }
    MessageBeep(p->dwStyle & MB_ICONMASK);
    INT_PTR r = DialogBoxIndirectParam(p->hInstance, &t, p->hwndOwner, BoxProc, reinterpret_cast<LPARAM>(&d));
    for (HWND h : d.disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    // A dialog that could not be made gives -1, reported to callers as 0.
    return r < 0 ? 0 : static_cast<int>(r);
}

// Fields not set here stay zero: there is no help callback, so Help goes to the owner as WM_HELP,
// and MB_USERICON shows no icon.
int MessageBoxEx(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD languageId)
{
    MSGBOXPARAMS p{};
    p.cbSize = sizeof p;
    p.hwndOwner = owner;
    p.lpszText = text;
    p.lpszCaption = caption;
    p.dwStyle = type;
    p.dwLanguageId = languageId;
    return MessageBoxIndirect(&p);
}

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) { return MessageBoxEx(owner, text, caption, type, 0); }
