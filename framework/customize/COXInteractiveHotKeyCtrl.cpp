/*
 * Passes every message to the stock control first and turns three of them into WM_NOTIFY messages
 * sent to the parent in the same call. The parent's answer is dropped; the caller gets the stock
 * control's result.
 */
#include "framework/customize/COXInteractiveHotKeyCtrl.h"

#include "platform/win/commctrl/commctrl_common.h"

IMPLEMENT_DYNAMIC(COXInteractiveHotKeyCtrl, CHotKeyCtrl)

LRESULT COXInteractiveHotKeyCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CHotKeyCtrl::WindowProc(message, wParam, lParam);
    if (message != WM_SETFOCUS && message != WM_KILLFOCUS && message != WM_KEYDOWN) return result;
    // Handling the message may have destroyed the window, so the handle is read and tested only
    // now.
    HWND self = m_hWnd;
    if (!self || !::IsWindow(self)) return result;
    HWND parent = ::GetParent(self);
    if (!parent) return result;
    const int id = ::GetDlgCtrlID(self);
    if (message == WM_KEYDOWN) {
        NMKEY key{};
        key.hdr.hwndFrom = self;
        key.hdr.idFrom = static_cast<UINT_PTR>(id);
        key.hdr.code = NM_KEYDOWN;
        key.nVKey = static_cast<UINT>(wParam);
        // The high word carries the scan code and key flags, not the repeat count.
        key.uFlags = HIWORD(lParam);
        ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&key));
    } else {
        NMHDR hdr{self, static_cast<UINT_PTR>(id), message == WM_SETFOCUS ? UINT(NM_SETFOCUS) : UINT(NM_KILLFOCUS)};
        ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
    }
    return result;
}
