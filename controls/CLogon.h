// The logon dialog: a user id (typed, or picked from a list of user names
// when the caller gives one) and a password. It only collects the two
// strings; whoever asked decides what they mean.
#pragma once

#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"

#include <vector>

class CLogon : public CDialog {
    DECLARE_DYNAMIC(CLogon)
public:
    enum {
        IDD = 296,
        IDC_USER_ID = 1341,
        IDC_PASSWORD = 1342,
        IDC_USER_ID_LABEL = 1358,
        IDC_PASSWORD_LABEL = 1359,
        IDC_USER_NAMES = 1365,
    };

    // The texts the dialog's template puts beside the two boxes.
    static constexpr const char16_t* kUserIdLabel = u"User id:";
    static constexpr const char16_t* kPasswordLabel = u"Password:";

    explicit CLogon(CWnd* pParent = nullptr);

    CComboBox m_userNamesBox;
    CEdit m_passwordEdit;
    CEdit m_userIdEdit;
    CString m_strUserId;
    CString m_strPassword;
    CString m_strUserIdLabel;
    CString m_strPasswordLabel;
    CString m_strCaption;
    // Names offered in the combo box instead of the user-id edit; none
    // leaves the edit.
    std::vector<CString> m_userNames;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()
};
