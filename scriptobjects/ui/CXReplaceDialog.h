// The dialog through which a script asks the user what to replace: the find
// and replace texts, match case, whole word and regular expression. It
// replaces nothing itself; OK leaves the choices in the fields.
#pragma once

#include "platform/mfc/CDialog.h"

class CXReplaceDialog : public CDialog {
    DECLARE_DYNAMIC(CXReplaceDialog)
public:
    enum {
        IDD = 1550,
        IDC_DO = 1236,
        IDC_DO_ALL = 1235,
        IDC_FIND_WHAT = 1152,
        IDC_REPLACE_WITH = 1153,
        IDC_WHOLE_WORD = 1040,
        IDC_MATCH_CASE = 1085,
        IDC_REGULAR_EXPRESSION = 1088,
        IDC_HELP_BUTTON = 57670,
        HELP_CONTEXT = 1547, // the editors' Replace dialog
    };

    explicit CXReplaceDialog(CWnd* pParent = nullptr);

    CString m_strCaption;
    CString m_strFindWhat;
    CString m_strReplaceWith;
    BOOL m_bMatchCase = FALSE;
    BOOL m_bWholeWord = FALSE;
    BOOL m_bRegularExpression = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDo() {}
    DECLARE_MESSAGE_MAP()
};
