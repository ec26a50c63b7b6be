// The edit part of the program's own toolbar combo boxes: it paints in the
// editor's colours and font and, when Enter goes down, calls a function of
// a script once (holding Enter calls it once, not once per repeat).
#pragma once

#include "platform/mfc/CEdit.h"

class CComboBoxEdit : public CEdit {
    DECLARE_DYNAMIC(CComboBoxEdit)
public:
    CComboBoxEdit() = default;

    // Set by the owning combo box; both empty: Enter calls nothing.
    CString m_strScriptPath;
    CString m_strFunction;
    // Set while Enter is down.
    int m_bEnterPressed = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    // The box's own text changes are no news to its owner.
    afx_msg void OnUpdate() {}
    DECLARE_MESSAGE_MAP()

private:
    HBRUSH ColorBrush(HDC dc);
    void TakeSchemeFont();
};
