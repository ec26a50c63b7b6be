// The option tree's drop-down list item: a choice among the entries of a
// drop-down list shown over the value area while the item is edited.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CComboBox.h"

class COptionTreeItemComboBox : public CComboBox, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemComboBox)
public:
    static constexpr int kDropDownHeight = 100;

    COptionTreeItemComboBox();
    ~COptionTreeItemComboBox() override;

    // Makes the list; needs the owner tree (insert the item first).
    BOOL CreateComboItem(DWORD extraStyles = 0);
    int GetDropDownHeight() const { return m_dropDownHeight; }
    void SetDropDownHeight(int height) { m_dropDownHeight = height; }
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
    DECLARE_MESSAGE_MAP()

private:
    void Place(int extraHeight);

    BOOL m_hasFocus = FALSE;
    int m_dropDownHeight = kDropDownHeight;
};
