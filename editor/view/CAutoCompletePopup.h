// The small window that shows, under the caret of a source editor view, one
// entry at a time of a comma-separated list (typically the parameters of the
// call being typed) and follows the typing: an outer comma moves to the next
// entry, parentheses nest, the outer closing parenthesis closes it. Every key
// and character goes on to the view, so typing continues there.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CSourceEdit;

// Private messages of the popup itself.
constexpr UINT UM_POPUP_SHOW = 35340;
constexpr UINT UM_POPUP_HIDE = 35341;

class CAutoCompletePopup : public CWnd {
public:
    // Makes the popup for `view` and shows it; a popup shown before hides
    // until this one closes. The popup deletes itself when it closes.
    CAutoCompletePopup(LPCTSTR entries, CSourceEdit* view, LPCTSTR caption);
    ~CAutoCompletePopup() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    // Moves the popup under the caret of its view (above the caret line when
    // there is no room below), without activating it.
    void PlacePopup();
    // Releases the capture, takes the view's caret away, destroys the window
    // and deletes the popup.
    void ClosePopup();

    int GetCurrentEntry() const { return m_nCurrent; }
    int GetDepth() const { return m_nDepth; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    bool HasCapture() const { return m_bHasCapture; }
    CSize GetPopupSize() const { return CSize(m_nWidth, m_nHeight); }

    // The open popups, newest last.
    static const std::vector<CAutoCompletePopup*>& OpenPopups();
    // Closes the popups of a view that goes away (they belong to its frame
    // window, not to the view).
    static void CloseForView(CSourceEdit* view);

protected:
    afx_msg LRESULT OnPopupShow(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupHide(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    // Gives up the capture and the view's caret.
    void LetGo();
    // lParam of a key message from its repeat count and flags.
    static LPARAM KeyData(UINT nRepCnt, UINT nFlags) { return MAKELPARAM(nRepCnt, nFlags); }

    CString m_strEntries;
    std::vector<CString> m_entries;
    int m_nCurrent = 0;
    int m_nDepth = 1;
    CSourceEdit* m_pView = nullptr;
    bool m_bHasCapture = false;
    CString m_strCaption;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CSize m_margin;
};
