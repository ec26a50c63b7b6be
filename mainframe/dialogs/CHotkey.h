// "Choose Accelerator Key": the key of a script's hot key. The caller sets
// the label, the key and the run-asynchronously choice and reads them back
// after OK; an empty key text means the script has no hot key.
#pragma once

#include "controls/CAcceleratorEdit.h"
#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"

class CHotkey : public CDialog {
    DECLARE_DYNAMIC(CHotkey)
public:
    enum {
        IDC_LABEL = 1198,
        IDC_CLEAR = 1199,
        IDC_RUN_ASYNC = 1226,
        IDC_KEY = 1295,
        IDC_ALLOW_ALL_KEYS = 1296,
    };
    explicit CHotkey(CWnd* pParent = nullptr);

    CString m_strLabel;
    BOOL m_bRunAsync = FALSE;
    // Whether "Run Async" can be used (scripts only).
    BOOL m_bRunAsyncEnabled = TRUE;
    // From the profile: plain and Shift keys may be chosen.
    BOOL m_bAllowAllKeys = FALSE;
    CString m_strKeyText;
    WORD m_wVirtualKey = 0;
    WORD m_wModifiers = 0; // 1 Alt, 2 Ctrl, 4 Shift

    CAcceleratorEdit& KeyEdit() { return m_keyEdit; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnRunAsync();
    afx_msg void OnAllowAllKeys();
    afx_msg void OnClear();
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    DECLARE_MESSAGE_MAP()

private:
    CAcceleratorEdit m_keyEdit;
};
