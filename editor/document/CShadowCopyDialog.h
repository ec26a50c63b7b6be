// The shadow-copy dialog of an editor document: shows whether the file has a
// shadow location and offers the shadow directories (kept by scripts) in a
// property tree. Its buttons for managing the directories are the scripts'
// business and do nothing here.
#pragma once

#include "controls/CPropTree.h"
#include "platform/mfc/CDialog.h"

class CShadowCopyDialog : public CDialog {
    DECLARE_DYNCREATE(CShadowCopyDialog)
public:
    enum {
        IDD = 1576,
        IDC_PROPERTY_LIST = 1023,
        IDC_CREATE = 1024,
        IDC_REMOVE = 1257,
        IDC_HELP_BUTTON = 1455,
        IDC_PATH = 1585,
        IDI_DIALOG_ICON = 208,
    };

    // `path` is stored in named-folder form.
    explicit CShadowCopyDialog(LPCTSTR path = nullptr, CWnd* pParent = nullptr);

    const CString& GetNamedPath() const { return m_strNamedPath; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnCreate();
    afx_msg void OnRemove();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strNamedPath;
    CPropTree m_propTree;
};

// The shadow-copy command of an editor document: the dialog for the file, modal.
void RunShadowCopyDialog(LPCTSTR path);
