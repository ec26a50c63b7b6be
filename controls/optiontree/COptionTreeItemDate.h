// The option tree's date item: a date or time edited in a date-time picker
// shown over the value area while the item is edited.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CDateTimeCtrl.h"

class COptionTreeItemDate : public CDateTimeCtrl, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemDate)
public:
    COptionTreeItemDate();
    ~COptionTreeItemDate() override;

    // Makes the picker with `format` (null: the picker's own); needs the
    // owner tree (insert the item first).
    BOOL CreateDateItem(LPCTSTR format, DWORD extraStyles = 0);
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
    void Place();
    // The picker's own month calendar (and what is inside it) is part of it.
    bool IsOwnCalendar(HWND window) const;

    BOOL m_hasFocus = FALSE;
};
