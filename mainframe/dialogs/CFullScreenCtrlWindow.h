// The small floating window of full-screen mode that offers the way back:
// a click on it (or closing it) leaves full screen, and where it stood is
// remembered for the next time.
#pragma once

#include "platform/mfc/CWnd.h"

class CFullScreenCtrlWindow : public CWnd {
    DECLARE_DYNAMIC(CFullScreenCtrlWindow)
public:
    static constexpr LPCTSTR kSection = u"FullScreenCloseWindow";
    static constexpr UINT kFullScreenCommand = 40392;

    CFullScreenCtrlWindow();
    ~CFullScreenCtrlWindow() override;

    // Creates the window owned by `owner` and shows it at its last place,
    // else near the top right corner of the screen.
    BOOL Show(CWnd* owner);
    // Once only: remembers the window's position and asks the owner to
    // leave full screen.
    void RequestClose();
    // Where a window of `size` goes: the stored point, moved wholly onto
    // the screen.
    static POINT PlaceOnScreen(POINT stored, SIZE size, SIZE screen);

    LPCTSTR m_pszCloseText = u"Close Full Screen";
    LPCTSTR m_pszHintText = u"See View/Preferences...";
    BOOL m_bCloseRequested = FALSE;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    HWND m_hOwner = nullptr;
};
