// The web-edit view: shows a page of the program's own user interface (a
// script's start page, a dialog page) in a browser view.
//
// The browser control is not hosted yet: the view keeps the address it was
// sent to and counts its navigations, which is what the templates that open
// it rely on.
#pragma once

#include "platform/mfc/CView.h"
// Popups
#include <vector>
class CFrameWnd;
// Popups end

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

    // Popups
    // The popup text editors opened over this view's page, each by its frame.
    void AddPopupFrame(CFrameWnd* frame);
    void RemovePopupFrame(CFrameWnd* frame);
    const std::vector<CFrameWnd*>& GetPopupFrames() const { return m_popupFrames; }
    // Popups end

protected:
    CString m_strPageAddress;
    int m_nNavigations = 0;
    // Popups
    std::vector<CFrameWnd*> m_popupFrames;
    // Popups end
};
