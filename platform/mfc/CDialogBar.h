// CDialogBar: a control bar made from a dialog template (a child dialog
// without caption, laid out in dialog units as usual). Its size is the
// template's; stretched along its edge it takes the edge's length. Its
// controls' commands go to the owner frame, and at idle time each control
// asks the owner's update handlers (push buttons without a handler grey
// out, as toolbar buttons do).
#pragma once

#include "platform/mfc/CControlBar.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();

    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;
};
