// A sizeable docking bar made from a dialog template; with
// SIZEBAR_SCALECONTROLS its controls follow the bar's size in proportion
// (a drop-down combo box keeps its height).
#pragma once

#include "framework/docking/COXSizeControlBar.h"

class COXSizeDialogBar : public COXSizeControlBar {
    DECLARE_DYNAMIC(COXSizeDialogBar)
public:
    explicit COXSizeDialogBar(DWORD dwSizeBarStyle = 0);
    ~COXSizeDialogBar() override;

    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    // Runs once the dialog's controls exist; FALSE fails the creation.
    virtual BOOL InitDialogBar();
    BOOL SetOccDialogInfo(void* pOccDialogInfo);

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override;

    // One recorded rectangle: the first is the client area at creation (no
    // window), then one per child window in Z order, in client
    // coordinates. A drop-down combo box's bottom is the negative of its
    // height.
    struct ControlLayout {
        CRect rect;
        HWND hWnd = nullptr;
    };
    void RecordControlLayout();
    void ScaleControls(int cx, int cy);

    CSize m_sizeDefault;
    ControlLayout* m_pControlLayout = nullptr;
    int m_nControlLayoutCount = 0;
    void* m_pOccInfo = nullptr;
    LPCTSTR m_pszTemplate = nullptr;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
