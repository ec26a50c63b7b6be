// A check box drawn by the option tree itself, with a text for each state:
// the in-place window of the check-box item.
#pragma once

#include "platform/mfc/CWnd.h"

class COptionTree;

constexpr DWORD OTREECB_SHOWCHECK = 0x400;
constexpr DWORD OTREECB_SHOWTEXT = 0x40000;

class COptionTreeCheckButton : public CWnd {
    DECLARE_DYNAMIC(COptionTreeCheckButton)
public:
    COptionTreeCheckButton();
    ~COptionTreeCheckButton() override;

    void SetCheckText(const CString& checked, const CString& unchecked);
    CString GetCheckedText() const { return m_checkedText; }
    CString GetUnCheckedText() const { return m_uncheckedText; }
    void SetCheck(BOOL checked) { m_checked = checked; }
    BOOL GetCheck() const { return m_checked; }
    void SetOwner(COptionTree* owner) { m_owner = owner; }
    BOOL GetOption(DWORD mask) const { return (m_options & mask) != 0; }
    void SetOption(DWORD mask, BOOL set);
    // The text of the current state.
    CString GetStateText() const { return m_checked ? m_checkedText : m_uncheckedText; }
    RECT GetCheckRect() const { return m_checkRect; }

    // Draws the box and the state text into an item's value area, as the
    // hidden button would look there.
    void DrawStateInto(CDC* dc, const RECT& value, COLORREF textColor, COLORREF backColor) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

protected:
    // The frame-control state that draws the box.
    UINT m_frameStyle;
    CString m_uncheckedText;
    CString m_checkedText;
    BOOL m_checked = FALSE;
    RECT m_checkRect{};
    COptionTree* m_owner = nullptr;
    DWORD m_options = 0;
};
