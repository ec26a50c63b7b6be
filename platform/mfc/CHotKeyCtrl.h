// CHotKeyCtrl: a hot-key field ("msctls_hotkey32").
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/hotkey.h"

class CHotKeyCtrl : public CWnd {
    DECLARE_DYNAMIC(CHotKeyCtrl)
public:
    CHotKeyCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The key goes in the low byte and the HOTKEYF_ flags in the high one: Ctrl+S is 0x53 with
    // 0x02, sent as 0x0253.
    void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) { SendMessage(HKM_SETHOTKEY, MAKEWORD(wVirtualKeyCode, wModifiers)); }
    DWORD GetHotKey() const { return static_cast<DWORD>(SendMessage(HKM_GETHOTKEY)); }
    // Splits the packed word the way SetHotKey builds it: 0x0253 gives key 0x53 and modifiers
    // 0x02.
    void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const
    {
        const DWORD k = GetHotKey();
        wVirtualKeyCode = LOBYTE(LOWORD(k));
        wModifiers = HIBYTE(LOWORD(k));
    }
    void SetRules(WORD wInvalidComb, WORD wModifiers) { SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0)); }
};
