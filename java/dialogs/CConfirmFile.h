// "Confirm File": a tool's caller shows the file it is about to use and lets
// the user change it, type another or browse for one (a file when a filter
// is given, otherwise a folder).
#pragma once

#include "platform/mfc/CDialog.h"

class CConfirmFile : public CDialog {
    DECLARE_DYNAMIC(CConfirmFile)
public:
    enum {
        IDD = 229,
        IDC_PATH = 1222,
        IDC_BROWSE = 1031,
        IDC_PROMPT = 1105,
    };

    explicit CConfirmFile(CWnd* parent = nullptr);

    CString m_prompt;
    CString m_path;
    CString m_filter;      // a file pattern; empty: the browse button picks a folder
    CString m_browseTitle;
    CString m_caption;     // empty keeps "Confirm File"

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
