// The web-edit view: shows a page of the program's own user interface (a
// script's start page, a dialog page) in a browser view.
//
// The browser control is not hosted yet: the view keeps the address it was
// sent to and counts its navigations, which is what the templates that open
// it rely on.
#pragma once

#include "platform/mfc/CView.h"

class CWebEdit : public CView {
    DECLARE_DYNCREATE(CWebEdit)
public:
    CWebEdit() = default;

    // Stores the page address in the view and navigates to it, without
    // history and without the cache.
    void NavigateTo(LPCTSTR address);
    const CString& GetPageAddress() const { return m_strPageAddress; }
    int GetNavigationCount() const { return m_nNavigations; }

    void OnDraw(CDC* pDC) override;

protected:
    CString m_strPageAddress;
    int m_nNavigations = 0;
};
