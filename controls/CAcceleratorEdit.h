// The key-combination edit: it shows the keys being held as their names
// joined by " + " and never takes typed characters. On every key release a
// text that is not a complete combination shrinks to the keys still held,
// so a finished combination stays in the box after the keys are let go.
#pragma once

#include "platform/mfc/CEdit.h"

class CAcceleratorEdit : public CEdit {
    DECLARE_DYNAMIC(CAcceleratorEdit)
public:
    CAcceleratorEdit() = default;

    // The GetKeyNameText argument of a virtual key 1-255: its scan code in
    // bits 16-23 with the extended-key bit where the key needs it; 0 when
    // the key has no scan code or is out of range.
    static LONG GetScanCode(unsigned virtualKey);
    // The names of the held keys of a keyboard state, joined by " + ":
    // Alt, Ctrl, Shift, digits, letters, the navigation keys, F1-F24, then
    // the punctuation keys.
    static CString BuildKeyText(const BYTE state[256]);

    // When set, plain keys and Shift with a key count as complete.
    void SetAllowAllKeys(bool allow) { m_bAllowAllKeys = allow; }
    bool GetAllowAllKeys() const { return m_bAllowAllKeys; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowHeldKeys();
    bool m_bAllowAllKeys = false;
};
