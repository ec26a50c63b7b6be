// "Advanced Options" of an FTP site: its proxy, the hosts that bypass it,
// and passive data connections. The members are shown when it opens and
// hold the boxes' values after OK.
#pragma once

#include "platform/mfc/CDialog.h"

class CSitesAdvancedOptions : public CDialog {
    DECLARE_DYNAMIC(CSitesAdvancedOptions)
public:
    enum {
        IDD = 392,
        IDC_PROXY_NAME = 1443,
        IDC_PROXY_BYPASS = 1444,
        IDC_PASSIVE = 1447,
    };
    explicit CSitesAdvancedOptions(CWnd* pParent = nullptr);

    CString m_strProxyName;
    CString m_strProxyBypass;
    BOOL m_bPassive = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
