// "Menu Item": edits one entry of a menu list (a folder, an item or a
// separator), or describes a new one. Labels show a tab as the two
// characters "\t".
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"

class CEditMenuItem : public CDialog {
    DECLARE_DYNAMIC(CEditMenuItem)
public:
    enum Kind { kItem, kFolder, kSeparator };
    enum {
        IDC_PATH = 1301,
        IDC_LABEL = 1302,
        IDC_DESCRIPTION = 1307,
        IDC_RUN_ASYNC = 1226,
        IDC_KIND_ITEM = 1314,
        IDC_KIND_FOLDER = 1315,
        IDC_KIND_SEPARATOR = 1316,
        IDC_BROWSE = 1031,
        IDC_HELP_BUTTON = 40403,
    };
    explicit CEditMenuItem(CWnd* pParent = nullptr);

    // Set before DoModal: whether an existing entry is edited (its kind is
    // then fixed) and the values shown; read after OK.
    bool m_bEditing = false;
    Kind m_kind = kItem;
    CString m_strLabel; // as shown: tabs as "\t"
    CString m_strPath;
    CString m_strDescription;
    bool m_bRunAsync = false;

    // The script chooser of "..."; tests put their answer here.
    static bool (*s_pfnChooseScript)(HWND owner, LPCTSTR folder, CString& path);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnKind(UINT nID);
    afx_msg void OnBrowse();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    // Enables the fields the kind uses.
    void ShowKind(Kind kind, bool empty);
};
