// An owner-drawn push button that can carry a drop-down part: with the
// drop-down on, a press on its rightmost 16 pixels opens its menu below the
// button; any other press and release on the button posts WM_COMMAND with
// the button's id to the window it was created for.
#pragma once

#include "platform/mfc/CButton.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMenu.h"

class CCoolBtn : public CButton {
    DECLARE_DYNAMIC(CCoolBtn)
public:
    enum { kDropWidth = 16 };

    CCoolBtn();

    // Owner-drawn whatever the style says; `pParentWnd` gets the commands
    // and owns the menu.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void SetDropDown(bool dropDown) { m_bDropDown = dropDown; }
    bool IsPressed() const { return m_bPressed; }

    CImageList m_imageList;
    CBitmap m_bitmap;
    CMenu m_menu;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* m_pOwnerWnd = nullptr;
    bool m_bDropDown = false;
    bool m_bPressed = false;
};
