// The option tree's spinner item: a number stepped with arrows or typed.
// The spinner lives hidden over the value area and shows while the item is
// edited; its own edit counts as part of the item, so moving between the two
// commits nothing.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"
#include "controls/optiontree/COptionTreeSpinnerButton.h"

class COptionTreeItemSpinner : public COptionTreeSpinnerButton, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemSpinner)
public:
    COptionTreeItemSpinner();
    ~COptionTreeItemSpinner() override;

    // Makes the spinner; needs the owner tree (insert the item first).
    BOOL CreateSpinnerItem(DWORD options, double value, double lower, double upper);
    BOOL HasEditFocus() const { return m_hasFocus; }

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void StoreEditValue() override;
    void DestroyEditWindow() override;
    void HandleDeselected() override;

protected:
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg LRESULT OnEditKillFocus(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Place(UINT flags);
    // Whether a window taking the focus ends the edit: inside the tree but
    // neither the spinner nor its edit.
    bool EndsEdit(HWND next) const;

    BOOL m_hasFocus = FALSE;
};
