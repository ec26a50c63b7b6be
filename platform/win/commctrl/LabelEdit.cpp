// The in-place label editor of the list and tree views.
#include "platform/win/commctrl/LabelEdit.h"

#include "platform/win/controls/stdctrls.h"

namespace vesk::cc {

namespace {

// Turns the end of an edit in a plain Edit child into a callback to its owner. CreateLabelEdit
// stores the owner, the callback and the edit's previous procedure as window properties, which
// EditSubclass reads back on each message. Messages it does not consume go on to the previous
// procedure, and WM_NCDESTROY removes the properties again.
constexpr LPCWSTR kOwnerProp = u"VeskLabelEditOwner";
constexpr LPCWSTR kProcProp = u"VeskLabelEditProc";
constexpr LPCWSTR kEndProp = u"VeskLabelEditEnd";

LRESULT CALLBACK EditSubclass(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<WNDPROC>(GetProp(edit, kProcProp));
    HWND owner = static_cast<HWND>(GetProp(edit, kOwnerProp));
    auto end = reinterpret_cast<LabelEditEnd>(GetProp(edit, kEndProp));
    switch (msg) {
    case WM_GETDLGCODE:
        // Keeps a surrounding dialog from taking Enter and Escape for its default and cancel
        // buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(proc, edit, msg, wParam, lParam);
    case WM_KEYDOWN:
        if (end && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            end(owner, wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        // Enter and Escape also arrive as characters, which a single-line edit would answer with a
        // beep.
        if (wParam == u'\r' || wParam == 27) return 0;
        break;
    case WM_KILLFOCUS: {
        // The edit finishes with the message first, because the callback may destroy it.
        LRESULT r = CallWindowProc(proc, edit, msg, wParam, lParam);
        if (end && IsWindow(edit)) end(owner, true);
        return r;
    }
    case WM_NCDESTROY:
        RemoveProp(edit, kOwnerProp);
        RemoveProp(edit, kProcProp);
        RemoveProp(edit, kEndProp);
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        return CallWindowProc(proc, edit, msg, wParam, lParam);
    }
    return CallWindowProc(proc, edit, msg, wParam, lParam);
}

} // namespace

HWND CreateLabelEdit(HWND owner, const RECT& r, const std::u16string& text, HFONT font, LabelEditEnd end, bool show)
{
    HWND edit = CreateWindowEx(0, u"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
    if (!edit) return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetProp(edit, kOwnerProp, owner);
    SetProp(edit, kEndProp, reinterpret_cast<HANDLE>(end));
    SetProp(edit, kProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtr(edit, GWLP_WNDPROC)));
    // Installed only after the properties are set, since EditSubclass calls through kProcProp from
    // its first message.
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclass));
    SendMessage(edit, EM_SETSEL, 0, -1);
    if (show) ShowLabelEdit(edit);
    return edit;
}

void ShowLabelEdit(HWND edit)
{
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
}

} // namespace vesk::cc
