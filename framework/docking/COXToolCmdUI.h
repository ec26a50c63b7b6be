// Updates one button of a sizeable toolbar's control: enabled, checked or
// indeterminate, each sent to the control only when it changes.
#pragma once

#include "platform/mfc/CCmdUI.h"

class COXToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    // A toolbar button shows no text.
    void SetText(LPCTSTR lpszText) override;
};
