// Dialogs from templates: creation, the modal loop, EndDialog, DefDlgProc
// and the template registry.
#include "platform/win/dialogs/DialogInternal.h"

#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace vesk::dlg {
namespace {

// Turns in-memory templates into windows, runs modal dialogs and answers the messages their
// procedures leave alone. CreateDialogCore builds the window and its controls and attaches a
// DialogInfo to it as a window property; InfoOf reads it back, and DefDlgProc frees it at
// WM_NCDESTROY. A modal call then disables the owner and pumps messages until EndDialog sets the
// ended flag in that same record. Named templates come from a map keyed by instance and name,
// which a mutex guards.
constexpr LPCWSTR kInfoProp = u"#VeskDialogInfo";

struct TemplateKey {
    HINSTANCE instance;
    std::u16string name; // "#123" for an integer id
    // The instance decides first and the name breaks ties, so equal names under two instances stay
    // separate entries.
    bool operator<(const TemplateKey& o) const { return instance != o.instance ? instance < o.instance : name < o.name; }
};

std::mutex& TemplatesMutex()
{
    // A function-local static is built on first use, so a registration made by another file's
    // static initialiser finds the mutex ready.
    static std::mutex m;
    return m;
}
std::map<TemplateKey, LPCDLGTEMPLATE>& Templates()
{
    static std::map<TemplateKey, LPCDLGTEMPLATE> t;
    return t;
}

std::u16string KeyName(LPCWSTR name)
{
    // This test comes first because an integer id is no pointer and must not be read as text. Id
    // 123 becomes "#123", the same key as the string "#123".
    if (IS_INTRESOURCE(name)) {
        std::string d = "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
        return std::u16string(d.begin(), d.end());
    }
    std::u16string s = name;
    // Only a to z are folded, so "About" and "ABOUT" share one key while other letters must match
    // exactly.
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

HFONT CreateDialogFont(const DLGTEMPLATE* t)
{
    LOGFONTW lf{};
    // Points become pixels at 96 dpi: 8 points give MulDiv(8, 96, 72) = 11, so lfHeight is -11.
    // The minus sign asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(t->pointsize ? t->pointsize : 8, 96, 72);
    lf.lfWeight = t->weight ? t->weight : FW_NORMAL;
    lf.lfItalic = t->italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t* face = t->typeface ? t->typeface : u"MS Shell Dlg";
    // A longer face name is cut to LF_FACESIZE - 1 characters, and the zeroed LOGFONTW supplies
    // the terminator.
    size_t n = std::min<size_t>(std::char_traits<char16_t>::length(face), LF_FACESIZE - 1);
    std::copy_n(face, n, lf.lfFaceName);
    return CreateFontIndirect(&lf);
}

bool IsPushButton(HWND hwnd)
{
    return (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

} // namespace

// Gives null for a window without a record, which includes a dialog before CreateDialogCore
// attaches one and after WM_NCDESTROY removes it.
DialogInfo* InfoOf(HWND hwnd) { return hwnd ? static_cast<DialogInfo*>(GetProp(hwnd, kInfoProp)) : nullptr; }

SIZE BaseUnitsOf(HFONT font)
{
    int avg = 0;
    int h = vesk::ctl::FontHeight(font, &avg);
    // The floor of 1 keeps a zero measurement from collapsing every template coordinate to 0.
    return SIZE{std::max(1, avg), std::max(1, h)};
}

// Makes the push button about to get the focus, or else the dialog's
// default id, the one drawn as default.
void FixDefaultButton(HWND dialog, HWND newFocus)
{
    DialogInfo* info = InfoOf(dialog);
    // If this stays null, the loop below takes the default look from each direct child that has it
    // and nothing gets it back.
    HWND want = nullptr;
    if (newFocus && IsChild(dialog, newFocus) && IsPushButton(newFocus)) want = newFocus;
    else if (info && info->defId) want = GetDlgItem(dialog, info->defId);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == want) continue;
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    // The style goes only to a button that reports itself as not default, so one already drawn
    // that way is not redrawn.
    if (want && (SendMessage(want, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(want, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void SetDialogFocus(HWND dialog, HWND control)
{
    if (!control) return;
    // The range 0 to -1 selects the whole text, so typing replaces it.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
    FixDefaultButton(dialog, control);
    SetFocus(control);
    // DefDlgProc returns the focus to this control when the dialog is activated or gets the focus
    // itself.
    if (DialogInfo* info = InfoOf(dialog)) info->focus = control;
}

namespace {

void RestoreFocus(HWND dialog, DialogInfo* info)
{
    HWND f = info->focus;
    // The remembered control may have been destroyed or moved to another parent since; the first
    // tab stop then stands in for it.
    if (!f || !IsWindow(f) || !IsChild(dialog, f)) f = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (f && IsWindowEnabled(f)) SetFocus(f);
}

} // namespace

HWND CreateDialogCore(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc, LPARAM param, bool modal)
{
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD style = t->style;
    DWORD exStyle = t->dwExtendedStyle;
    if (style & DS_CONTROL) {
        // A DS_CONTROL dialog serves as a page inside another one: it loses its caption, and
        // WS_EX_CONTROLPARENT lets keyboard navigation step into its controls.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    bool visible = (style & WS_VISIBLE) != 0;
    // Visibility is held back until the controls exist and WM_INITDIALOG has run, so the dialog is
    // not seen half built.
    style &= ~WS_VISIBLE;

    HFONT font = nullptr;
    bool ownFont = false;
    if (style & DS_SETFONT) {
        font = CreateDialogFont(t);
        // Marks a font that must be deleted with the dialog. The stock font used as fallback stays
        // unmarked.
        ownFont = font != nullptr;
    }
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SIZE base = BaseUnitsOf(font);

    // Horizontal units are quarters of the base width, vertical ones eighths of the base height.
    // With a base of 6 by 13, a 200 by 80 template gives a client area of 300 by 130 pixels, which
    // AdjustWindowRectEx then enlarges by the frame.
    RECT r{0, 0, MulDiv(t->cx, base.cx, 4), MulDiv(t->cy, base.cy, 8)};
    AdjustWindowRectEx(&r, style, t->menu != nullptr, exStyle);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = MulDiv(t->x, base.cx, 4), y = MulDiv(t->y, base.cy, 8);
    HWND owner = parent;
    if (!(style & WS_CHILD)) {
        if (style & DS_CENTER) {
            // Centred in the work area (of the one screen there is).
            RECT work{};
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            // A work area 1000 wide and a dialog 300 wide give x = 350. A dialog 1200 wide would
            // give -100, so the bound keeps its left edge, and likewise the top, on screen.
            x = std::max(static_cast<int>(work.left), static_cast<int>(work.left + ((work.right - work.left) - width) / 2));
            y = std::max(static_cast<int>(work.top), static_cast<int>(work.top + ((work.bottom - work.top) - height) / 2));
        } else if (owner && !(style & DS_ABSALIGN)) {
            // Template positions are from the owner's client area.
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
    } else {
        // After AdjustWindowRectEx the left and top are frame offsets of zero or less, such as -3.
        // Adding them puts the client area, not the frame, at the template position.
        x += r.left;
        y += r.top;
    }

    HMENU menu = nullptr;
    LPCWSTR cls = t->windowClass ? t->windowClass : WC_DIALOG;
    HWND dlg = CreateWindowEx(exStyle, cls, t->title ? t->title : u"", style, x, y, width, height, parent, menu, instance,
                              nullptr);
    if (!dlg) {
        if (ownFont) DeleteObject(font);
        return nullptr;
    }
    // Messages sent during CreateWindowEx met neither this record nor a dialog procedure, which is
    // why DefDlgProc tests for both. Once attached, the record lives as long as the window.
    auto* info = new DialogInfo;
    info->font = font;
    info->ownFont = ownFont;
    info->base = base;
    info->modal = modal;
    SetProp(dlg, kInfoProp, info);
    // From here the program's procedure sees messages, so the record must already be attached: the
    // procedure may call EndDialog or MapDialogRect at once.
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (style & DS_SETFONT) SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const DLGITEMTEMPLATE& it : t->items) {
        DWORD cs = it.style | WS_CHILD;
        int cx = MulDiv(it.x, base.cx, 4), cy = MulDiv(it.y, base.cy, 8);
        int cw = MulDiv(it.cx, base.cx, 4), ch = MulDiv(it.cy, base.cy, 8);
        // For a child window the menu argument carries the control id, which GetDlgItem later
        // searches for.
        HWND c = CreateWindowEx(it.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, it.windowClass ? it.windowClass : u"Static",
                                it.title ? it.title : u"", cs, cx, cy, cw, ch, dlg,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), instance, it.creationData);
        if (!c) {
            if (style & DS_NOFAILCREATE) continue;
            // The record and the font are not freed here because WM_NCDESTROY in DefDlgProc does
            // it; a second delete would corrupt the heap.
            DestroyWindow(dlg);
            return nullptr;
        }
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!it.initStrings.empty()) {
            WCHAR clsName[16]{};
            GetClassName(c, clsName, 16);
            // Combo boxes and list boxes use different messages to add a string, so the real class
            // name decides between them.
            bool combo = lstrcmpi(clsName, u"ComboBox") == 0;
            for (LPCWSTR str : it.initStrings)
                SendMessage(c, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(str));
        }
        // The first control that reports itself as default supplies the id, and later ones do not
        // replace it.
        if (!info->defId && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) info->defId = it.id;
    }

    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    info->focus = first;
    LRESULT setFocus = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may destroy the dialog during WM_INITDIALOG, which deletes info as well, so
    // neither may be touched after that.
    if (!IsWindow(dlg)) return nullptr;
    if (setFocus) {
        // The first tab stop gets the focus (edits with their text selected);
        // a dialog still hidden gets it when shown.
        first = GetNextDlgTabItem(dlg, nullptr, FALSE);
        info->focus = first;
        if (first && (SendMessage(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessage(first, EM_SETSEL, 0, -1);
        if (first) FixDefaultButton(dlg, first);
    } else {
        HWND f = GetFocus();
        if (f && IsChild(dlg, f)) info->focus = f;
        else info->focus = nullptr;
        // Tells DialogBoxIndirectParam not to move the focus when it shows the dialog.
        info->appFocus = true;
    }
    // A dialog ended during WM_INITDIALOG stays hidden, and one the program has already shown is
    // left alone.
    if (visible && !info->ended && !(GetWindowLong(dlg, GWL_STYLE) & WS_VISIBLE)) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (setFocus && info->focus && IsWindow(info->focus)) SetFocus(info->focus);
        UpdateWindow(dlg);
    }
    return dlg;
}

} // namespace vesk::dlg

using namespace vesk::dlg;

void RegisterDialogTemplate(HINSTANCE instance, LPCWSTR name, LPCDLGTEMPLATE tmpl)
{
    if (!name) return;
    std::lock_guard g(TemplatesMutex());
    // The map keeps the pointer, not a copy, so the template must stay alive while registered.
    // Registering the same key again replaces it, and a null template removes it.
    if (tmpl) Templates()[TemplateKey{instance, KeyName(name)}] = tmpl;
    else Templates().erase(TemplateKey{instance, KeyName(name)});
}

LPCDLGTEMPLATE FindDialogTemplate(HINSTANCE instance, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard g(TemplatesMutex());
    auto& t = Templates();
    auto it = t.find(TemplateKey{instance, KeyName(name)});
    // Templates registered under a null instance serve as a fallback for every instance that has
    // none of that name.
    if (it == t.end()) it = t.find(TemplateKey{nullptr, KeyName(name)});
    if (it == t.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM initParam)
{
    return CreateDialogCore(instance, tmpl, parent, proc, initParam, false);
}

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam)
{
    LPCDLGTEMPLATE t = FindDialogTemplate(instance, templateName);
    return t ? CreateDialogCore(instance, t, parent, proc, initParam, false) : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM initParam)
{
    if (!tmpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The owner of a modal dialog is a top-level window.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dlg = CreateDialogCore(instance, tmpl, owner, proc, initParam, true);
    if (!dlg) return -1;
    DialogInfo* info = InfoOf(dlg);
    // Only an owner this dialog disabled is enabled again at its end: one
    // disabled already (by an outer modal dialog it also owns) stays so.
    const bool disablesOwner = owner && IsWindowEnabled(owner);
    if (disablesOwner) {
        EnableWindow(owner, FALSE);
        info->disabledOwner = owner;
    }
    // EndDialog may have been called during WM_INITDIALOG. The dialog is then not shown, the loop
    // does not run and its result is returned directly.
    if (!info->ended) {
        if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
        if (info->focus && IsWindow(info->focus) && !info->appFocus) SetFocus(info->focus);
        UpdateWindow(dlg);
    }
    bool idleSent = false;
    MSG m;
    // The window test must come first: once the dialog is destroyed, info points to freed memory.
    while (IsWindow(dlg) && !info->ended) {
        if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            // With the queue empty the owner hears WM_ENTERIDLE once per idle spell. The loop then
            // looks at the queue again, since the owner may have posted something, before it
            // blocks in GetMessage.
            if (!idleSent && owner && !(tmpl->style & DS_NOIDLEMSG)) {
                idleSent = true;
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
                continue;
            }
        }
        BOOL got = GetMessage(&m, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT ends the dialog and goes on to the outer loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        idleSent = false;
        // IsDialogMessage dispatches what it accepts, so only messages it refuses, such as those
        // for other windows, are dispatched here.
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    INT_PTR result = 0;
    if (IsWindow(dlg)) {
        info = InfoOf(dlg);
        result = info ? info->result : 0;
        // EndDialog has cleared this field already, so it is still set only when WM_QUIT broke the
        // loop. The owner is enabled before the dialog is destroyed so that activation can go back
        // to it.
        if (info && info->disabledOwner) {
            EnableWindow(info->disabledOwner, TRUE);
            info->disabledOwner = nullptr;
        }
        DestroyWindow(dlg);
    } else {
        // The window was destroyed before its result could be read here.
        result = -1;
    }
    if (disablesOwner && IsWindow(owner) && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
    return result;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam)
{
    LPCDLGTEMPLATE t = FindDialogTemplate(instance, templateName);
    return t ? DialogBoxIndirectParam(instance, t, parent, proc, initParam) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogInfo* info = IsWindow(dialog) ? InfoOf(dialog) : nullptr;
    if (!info) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks the dialog as finished and hides it, so the call works from inside the dialog's
    // own procedure. DialogBoxIndirectParam reads the result and destroys the window.
    info->ended = true;
    info->result = result;
    // The owner comes back before the dialog goes, so activation returns to it.
    if (info->disabledOwner) {
        EnableWindow(info->disabledOwner, TRUE);
        info->disabledOwner = nullptr;
    }
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty message wakes a loop blocked in GetMessage, which then sees the ended flag.
    PostMessage(dialog, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Cleared first so that a procedure which returns TRUE without setting a result does not hand
    // back one from an earlier message.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
    if (proc) {
        INT_PTR r = proc(dialog, msg, wParam, lParam);
        // For the messages listed here the procedure's return value is itself the answer, such as
        // a brush or a comparison. For the others it means only "handled", and the answer is in
        // DWLP_MSGRESULT.
        if (r) {
            switch (msg) {
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            case WM_INITDIALOG: return r;
            default: return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
            }
        }
        if (!IsWindow(dialog)) return 0;
    }
    DialogInfo* info = InfoOf(dialog);
    switch (msg) {
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush, so its procedure can choose the background by
        // answering WM_CTLCOLORDLG.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProc(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT rc;
        GetClientRect(dialog, &rc);
        FillRect(dc, &rc, brush);
        return 1;
    }
    case WM_CLOSE: {
        // Closing becomes a Cancel command, which the procedure must act on. A disabled Cancel
        // button blocks it with a beep; with no such button the command still goes out with a null
        // handle.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (!info) break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f)) info->focus = f;
        } else {
            RestoreFocus(dialog, info);
        }
        return 0;
    case WM_SETFOCUS:
        if (info) RestoreFocus(dialog, info);
        return 0;
    case WM_SHOWWINDOW:
        if (info && !wParam) {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f)) info->focus = f;
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word means wParam is the target control; otherwise wParam is the
        // direction, nonzero for backwards.
        if (LOWORD(lParam)) target = reinterpret_cast<HWND>(wParam);
        else {
            HWND f = GetFocus();
            if (f && !IsChild(dialog, f)) f = nullptr;
            target = GetNextDlgTabItem(dialog, f, wParam != 0);
        }
        if (target && IsChild(dialog, target)) SetDialogFocus(dialog, target);
        return 0;
    }
    case DM_GETDEFID:
        if (info && info->defId) return MAKELONG(info->defId, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (!info) return FALSE;
        info->defId = static_cast<WORD>(wParam);
        {
            HWND f = GetFocus();
            // A focused push button keeps the default look; otherwise it moves to the button with
            // the new id.
            FixDefaultButton(dialog, f && IsChild(dialog, f) && IsPushButton(f) ? f : nullptr);
        }
        return TRUE;
    case DM_REPOSITION: return 0;
    case WM_SETFONT:
        if (info) info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case WM_NCDESTROY:
        if (info) {
            // The property goes before the record is deleted, so that InfoOf gives null rather
            // than a dangling pointer during the DefWindowProc call below.
            RemoveProp(dialog, kInfoProp);
            if (info->disabledOwner && IsWindow(info->disabledOwner)) EnableWindow(info->disabledOwner, TRUE);
            if (info->ownFont) DeleteObject(info->font);
            delete info;
        }
        return DefWindowProc(dialog, msg, wParam, lParam);
    default: break;
    }
    return DefWindowProc(dialog, msg, wParam, lParam);
}

namespace vesk::ctl {
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProc(hwnd, msg, wParam, lParam);
}
} // namespace vesk::ctl
