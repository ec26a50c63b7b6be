// The drop-down list of a row editor: it hides itself when it loses the
// focus, and a click released on it hides it and tells the parent to take
// the chosen entry.
#pragma once

#include "platform/mfc/CListBox.h"

// Sent to the parent; wParam and lParam 0.
constexpr UINT UM_CHILD_CLICKED = 35127;

class CItemListBox : public CListBox {
    DECLARE_DYNAMIC(CItemListBox)
public:
    CItemListBox() = default;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Hide();
};
