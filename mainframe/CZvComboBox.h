// An owner-drawn combo box in the editor's colour scheme. A selection change
// reaches the parent as UM_INFO_COMMAND (lParam: the box's id) and Enter as
// UM_FORWARD_KEYDOWN (wParam 13, lParam: the box's id), never as the
// dialog's default button; Enter in the dropped list closes the list.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CGdiObject.h"

#include <set>

constexpr UINT UM_INFO_COMMAND = 35304;

class CZvComboBox : public CComboBox {
    DECLARE_DYNAMIC(CZvComboBox)
public:
    CZvComboBox();
    ~CZvComboBox() override;

    // Creates the box owner-drawn with strings whatever the style asks.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Hands the box a block from malloc as an item's data: it is freed with
    // the item. Data stored otherwise (numbers, pointers the caller keeps)
    // is left alone.
    int SetItemDataOwned(int nIndex, void* pMalloced);

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

    CEdit m_edit;
    CBrush m_brush;
    // Items in the "workspace text" font instead of "controls text".
    BOOL m_bUseWorkspaceFont = FALSE;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnSysColorChange();
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    HFONT ItemFont();
    CFont m_controlsFont;
    HFONT m_itemFont = nullptr;
    std::set<void*> m_owned;
};
