// A short notice in a modal dialog whose check box hides that notice from
// then on. Each notice has a key; the choice is kept per key in the settings
// file's "Alerts" section. Holding Ctrl shows a hidden notice all the same.
#pragma once

#include "platform/mfc/CDialog.h"

class CAlert : public CDialog {
    DECLARE_DYNAMIC(CAlert)
public:
    enum { IDD = 357, IDC_MESSAGE = 1105, IDC_DONT_SHOW = 1459 };

    // Reads the key's show flag; a null key or text counts as empty.
    CAlert(LPCTSTR key, LPCTSTR message, CWnd* pParent = nullptr);

    // Whether the caller should run the dialog: the notice is not hidden, or
    // Ctrl is down.
    virtual BOOL ShouldShow();

    int m_bShow = 1;
    CString m_strMessage;
    CString m_strKey;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The check box's state during data exchange: checked means hidden.
    BOOL m_bDontShow = FALSE;
};
