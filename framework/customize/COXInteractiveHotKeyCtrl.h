// A hot-key control that tells its parent about focus changes and key
// presses (NM_SETFOCUS, NM_KILLFOCUS, NM_KEYDOWN) after its own handling,
// so the parent reads the new key when it hears of the press.
#pragma once

#include "platform/mfc/CHotKeyCtrl.h"

class COXInteractiveHotKeyCtrl : public CHotKeyCtrl {
    DECLARE_DYNAMIC(COXInteractiveHotKeyCtrl)
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
