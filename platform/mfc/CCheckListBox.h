// CCheckListBox: a list box with a check box before each item.
//
// The list box must be owner-drawn with strings (LBS_OWNERDRAWFIXED |
// LBS_HASSTRINGS; Create adds them). A click on an item's box, or Space
// on the selected item, turns its check over (BS_AUTOCHECKBOX: 0 and 1;
// BS_AUTO3STATE: 0, 1, 2) and tells the parent with CLBN_CHKCHANGE. The
// program's item data stays its own: GetItemData/SetItemData and the
// LB_ messages see the value the program stored.
#pragma once

#include "platform/mfc/CListBox.h"

#include <memory>
#include <unordered_map>

constexpr UINT CLBN_CHKCHANGE = 40;

class CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)
public:
    CCheckListBox();
    ~CCheckListBox() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    void SetCheckStyle(UINT nStyle);
    UINT GetCheckStyle() const { return m_nStyle; }
    void SetCheck(int nIndex, int nCheck);
    int GetCheck(int nIndex) const;
    void Enable(int nIndex, BOOL bEnabled = TRUE);
    BOOL IsEnabled(int nIndex) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ItemState {
        int check = 0;
        BOOL enabled = TRUE;
        DWORD_PTR data = 0;  // the program's own item data
    };
    // The item's state, made on first need when `create`; null otherwise.
    ItemState* StateOf(int nIndex, bool create) const;
    void Forget(DWORD_PTR raw);
    void Toggle(int nIndex);
    int BoxSize() const;

    UINT m_nStyle;
    // Item data of the control -> state; keys are the records' addresses.
    mutable std::unordered_map<DWORD_PTR, std::unique_ptr<ItemState>> m_states;
};
