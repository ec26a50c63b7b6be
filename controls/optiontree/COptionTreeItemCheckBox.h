// The option tree's check-box item: a check box with a text for each state. Its button is
// shown over the value area while the item is being edited; otherwise the
// item draws the same picture itself. The state lives in the button.
#pragma once

#include "controls/optiontree/COptionTreeCheckButton.h"
#include "controls/optiontree/COptionTreeItem.h"

class COptionTreeItemCheckBox : public COptionTreeCheckButton, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemCheckBox)
public:
    COptionTreeItemCheckBox();
    ~COptionTreeItemCheckBox() override;

    // Makes the button; needs the owner tree (insert the item first).
    BOOL CreateCheckBoxItem(BOOL checked);
    BOOL HasEditFocus() const { return m_hasFocus; }

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void StoreEditValue() override;
    void DestroyEditWindow() override;
    void HandleDeselected() override;
    void HandleSelected() override;
    CString GetLabelText() override;

protected:
    int ValueLeft(int x) const override;
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceAtValue(BOOL repaint);

    BOOL m_hasFocus = FALSE;
};
