// A radio button drawn by the option tree itself: the in-place window of the
// radio item. The radio items among its item's siblings are its group.
#pragma once

#include "controls/optiontree/COptionTreeCheckButton.h"

class COptionTreeRadioButton : public COptionTreeCheckButton {
    DECLARE_DYNAMIC(COptionTreeRadioButton)
public:
    COptionTreeRadioButton();

    void SetRadioText(const CString& checked, const CString& unchecked) { SetCheckText(checked, unchecked); }

protected:
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
