// The dialog through which a script asks the user what to search for: the
// text, whole word, match case, regular expression and, unless the script
// gives no direction (-1), Up or Down. It searches nothing itself; OK leaves
// the choices in the fields.
#pragma once

#include "platform/mfc/CDialog.h"

class CXFindDialog : public CDialog {
    DECLARE_DYNAMIC(CXFindDialog)
public:
    enum {
        IDD = 1549,
        IDC_DO = 1236,
        IDC_FIND_WHAT = 1152,
        IDC_WHOLE_WORD = 1040,
        IDC_MATCH_CASE = 1041,
        IDC_REGULAR_EXPRESSION = 1088,
        IDC_DIRECTION = 1072,
        IDC_UP = 1056,
        IDC_DOWN = 1057,
        IDC_HELP_BUTTON = 57670,
        HELP_CONTEXT = 1548, // the editors' Find dialog
    };

    explicit CXFindDialog(CWnd* pParent = nullptr);

    CString m_strCaption;
    BOOL m_bMatchCase = FALSE;
    BOOL m_bWholeWord = FALSE;
    CString m_strFindWhat;
    // -1 no direction (the direction buttons are disabled), 0 up, 1 down.
    int m_nDirection = -1;
    BOOL m_bRegularExpression = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDo() {}
    DECLARE_MESSAGE_MAP()
};
