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

// lParam non-zero shows, zero hides the view's popup editors. 0.
constexpr UINT UM_WEBEDIT_SHOW_CHILDREN = 35326;
// Closes every popup editor of the view (each hands a changed text to its
// save callback first). 0.
constexpr UINT UM_WEBEDIT_UPDATE = 35327;
// Popups end

class CWebEdit : public CView {
    DECLARE_DYNCREATE(CWebEdit)
public:
    CWebEdit();

    // Stores the page address in the view and navigates to it, without
    // history and without the cache.
    void NavigateTo(LPCTSTR address);
    const CString& GetPageAddress() const { return m_strPageAddress; }
    int GetNavigationCount() const { return m_nNavigations; }
    // A running number the view got when it was made; the first view has 1.
    int GetSerialNumber() const { return m_nSerial; }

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
    int m_nSerial = 0;
    // Popups
    std::vector<CFrameWnd*> m_popupFrames;
    afx_msg LRESULT OnShowChildren(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    // Popups end
};
