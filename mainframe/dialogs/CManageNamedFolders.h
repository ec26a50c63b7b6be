// "Manage Named Directories": the named folders as rows of name and path.
// Built-in names cannot be removed; new names get their folder through "...".
// OK registers every row whose folder exists, keeping the built-in ones
// built in, and drops the rest.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListCtrl.h"

#include <vector>

class CManageNamedFolders : public CDialog {
    DECLARE_DYNAMIC(CManageNamedFolders)
public:
    enum {
        IDD = 1552,
        IDC_LIST = 1023,
        IDC_CREATE = 1024,
        IDC_REMOVE = 1257,
        IDC_BROWSE = 1253,
        IDC_HELP_BUTTON = 1455,
        IDI_DIALOG_ICON = 208,
    };
    explicit CManageNamedFolders(CWnd* pParent = nullptr);

    // The name of the row selected at OK, when its folder exists.
    CString m_strChosenName;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Asks for a new name through the main window's input box; false when
    // the user declined or there is no main window.
    virtual bool AskNewName(CString& name);

    afx_msg void OnCreate();
    afx_msg void OnRemove();
    afx_msg void OnBrowse();
    afx_msg void OnHelpButton();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    struct Row {
        CString name;
        CString path;
        bool builtIn = false;
    };
    int Selected() const;
    void AddRow(const Row& row);
    void UpdateButtons();

    CListCtrl m_list;
    std::vector<Row> m_rows;
};
