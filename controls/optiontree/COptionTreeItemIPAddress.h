// The option tree's IP address item: an IPv4 address edited in the address
// control shown over the value area while the item is edited. The control's
// four field edits are taken over so that they stand where the item lays
// them out and so that moving between them is no commit.
#pragma once

#include "controls/optiontree/COptionTreeIPAddressEdit.h"
#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CIPAddressCtrl.h"

class COptionTreeItemIPAddress : public CIPAddressCtrl, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemIPAddress)
public:
    COptionTreeItemIPAddress();
    ~COptionTreeItemIPAddress() override;

    // Makes the address control; needs the owner tree (insert the item first).
    BOOL CreateIPAddressItem(DWORD extraStyles = 0);
    BOOL HasEditFocus() const { return m_hasFocus; }
    // The field edit of byte `index` of the address (0: the first).
    COptionTreeIPAddressEdit* GetField(int index);
    // The address as shown in the row, first byte first.
    CString GetAddressText() const;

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
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg LRESULT OnFieldKillFocus(WPARAM next, LPARAM);
    afx_msg LRESULT OnNextField(WPARAM field, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Place(UINT flags);
    // Field width and place from the value rectangle.
    int FieldWidth() const;
    int FieldIndex(HWND window) const;
    // Whether a window taking the focus ends the edit: inside the tree but
    // neither the control nor one of its fields.
    bool EndsEdit(HWND next) const;

    BOOL m_hasFocus = FALSE;
    COptionTreeIPAddressEdit m_fields[4];
};
