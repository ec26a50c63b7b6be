// "Final Command Line Parameters": the program a tool command is about to
// start and its command line, open to change before it starts.
#pragma once

#include "platform/mfc/CDialog.h"

class CCommandLine : public CDialog {
    DECLARE_DYNAMIC(CCommandLine)
public:
    enum {
        IDD = 158,
        IDC_PARAMETERS = 1103,
        IDC_PROGRAM = 1104,
    };
    static constexpr UINT UM_DIALOG_FOCUS_CONTROL = WM_APP + 2591;

    explicit CCommandLine(CWnd* parent = nullptr);

    CString m_parameters;
    CString m_program;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnFocusControl(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
