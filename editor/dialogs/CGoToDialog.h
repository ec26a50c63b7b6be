// The editor's Go To dialog: one field for the line number to go to. The
// caller reads the field's text after OK.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"

class CGoToDialog : public CDialog {
public:
    enum { IDD = 172, IDC_LINE_NUMBER = 1114 };

    explicit CGoToDialog(CWnd* pParent = nullptr);

    // The field's text as the user left it (empty initially).
    CString m_strLine;
    CEdit m_editLine;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
