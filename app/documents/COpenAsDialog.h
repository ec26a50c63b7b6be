// The Open File As dialog: the user chooses the file type with which a file
// is opened, and whether every file of its extension goes to that type.
#pragma once

#include "platform/mfc/CDialog.h"

class CDocTemplate;

class COpenAsDialog : public CDialog {
    DECLARE_DYNAMIC(COpenAsDialog)
public:
    enum { IDD = 396, IDC_TYPES = 1081, IDC_APPLY_TO_ALL = 1501, IDC_FILE_NAME = 1502, IDC_HELP_BUTTON = 40402 };

    explicit COpenAsDialog(CWnd* pParent = nullptr);

    // Set by the caller: the extension whose type is preselected, the file's name.
    CString m_strExtension;
    CString m_strFileName;
    // Read by the caller after IDOK.
    BOOL m_bApplyToAll = TRUE;
    CDocTemplate* m_pTemplate = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnApplyToAll();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()
};
