// "New Project": asks for the name of a new project and the folder that
// will hold its file. The caller creates the project from the two answers.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"

class CNewProjectDialog : public CDialog {
    DECLARE_DYNAMIC(CNewProjectDialog)
public:
    enum {
        IDD = 227,
        IDC_DIRECTORY = 1069,
        IDC_NAME = 1071,
        IDC_BROWSE = 1150,
    };
    explicit CNewProjectDialog(CWnd* pParent = nullptr);

    // Set before DoModal: the caption (empty: "New Project") and the file
    // extension (empty: ".pxv"), which picks the folder the dialog offers.
    CString m_caption;
    CString m_extension;
    // Read after OK: the name, and the folder as typed (a named form
    // beginning with '@' is the caller's to expand).
    CString m_name;
    CString m_directory;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
