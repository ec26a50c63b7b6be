// A modal dialog that asks for one line of text under a prompt. The caller
// sets the prompt and the starting value, runs it and, after OK, reads the
// value the user left in the box.
#pragma once

#include "platform/mfc/CDialog.h"

class CPromptDialog : public CDialog {
    DECLARE_DYNAMIC(CPromptDialog)
public:
    enum { IDD = 197, IDC_PROMPT = 1105, IDC_VALUE = 1164 };

    explicit CPromptDialog(CWnd* pParent = nullptr);

    CString m_strPrompt;
    CString m_strValue;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()
};
