// The check list of an option-chooser dialog: a click that turns an entry's
// check over tells the parent which entry changed. It draws its entries'
// text itself (greyed for a disabled entry) and keeps them in the order
// they were added.
#pragma once

#include "platform/mfc/CCheckListBox.h"

// Sent to the parent; wParam the entry's index, lParam 0.
constexpr UINT UM_CHOOSE_OPTION_CHANGED = 35131;

class CItemCheckListBox : public CCheckListBox {
    DECLARE_DYNAMIC(CItemCheckListBox)
public:
    CItemCheckListBox() = default;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    int CompareItem(LPCOMPAREITEMSTRUCT) override { return -1; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
