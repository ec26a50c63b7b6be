// "Run Browser": the page Run Browser shows and the browser program that
// shows it, both open to change before the browser starts.
#pragma once

#include "platform/mfc/CDialog.h"

class CRunBrowserDialog : public CDialog {
    DECLARE_DYNAMIC(CRunBrowserDialog)
public:
    enum {
        IDD = 1013,
        IDC_PAGE = 1001,
        IDC_BROWSER = 1003,
        IDC_BROWSE_BROWSER = 1032,
        IDC_BROWSE_PAGE = 1102,
        IDC_HELP_BUTTON = 57670,
    };
    static constexpr const char16_t* kPageTitle = u"Locate your test HTML file";
    static constexpr const char16_t* kPageFilter = u"*.html|*.htm*|";
    static constexpr const char16_t* kBrowserTitle = u"Locate your browser";

    explicit CRunBrowserDialog(CWnd* parent = nullptr);

    CString m_page;
    CString m_browser;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowsePage();
    afx_msg void OnBrowseBrowser();
    DECLARE_MESSAGE_MAP()
};
