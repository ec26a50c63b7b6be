// The borderless frame a popup control (a popup list) is shown in, next to
// a point on the screen. It routes the control's keys and left-button
// clicks to the control's event sink first and closes when the sink says
// so, on Escape, or when it loses activation.
#pragma once

#include "platform/mfc/CMiniFrameWnd.h"

class IPopupCtrlEvent;

class CPopup : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CPopup)
public:
    CPopup();
    ~CPopup() override;

    // Shows `hosted` (a window of the user-interface thread, which the popup
    // then owns) in `popup` next to the rectangle `at` (screen coordinates):
    // below its top left corner when there is room, else right-aligned to it
    // or above it, always on the screen. FALSE when there is no hosted
    // window, the sink refuses or the frame cannot be made; `popup` is
    // deleted then and the hosted window stays the caller's.
    static BOOL ShowAt(CWnd* hosted, IPopupCtrlEvent* sink, CPopup* popup, const CRect& at);
    // Tells the sink, gives the hosted window back to its parent and deletes
    // it, destroys the frame (once), gives the focus back when asked, and
    // records `result` as the last popup result. A popup that no longer
    // exists records 1.
    static void Close(CPopup* popup, int result, bool restoreFocus);
    // The result of the popup closed last (0 chosen, 1 cancelled).
    static int LastResult();
    // Whether `popup` is a popup that has not been closed.
    static bool IsOpen(const CPopup* popup);

    CWnd* GetHosted() const { return m_pHosted; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pHosted = nullptr;
    HWND m_hwndFocusBack = nullptr; // the main window
    IPopupCtrlEvent* m_pSink = nullptr;
    HWND m_hwndOldParent = nullptr;
    bool m_bClosed = false;
};
