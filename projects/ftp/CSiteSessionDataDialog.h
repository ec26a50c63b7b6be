// "Site Configurations": defines, changes, tests and deletes the FTP sites
// and picks the one to work with. It edits the live site table and keeps a
// copy of every site as it was (g_sitesBackup), so that Cancel undoes every
// change, deletions and passwords included. Open Site answers IDOK with the
// chosen site's name in m_strSiteName.
#pragma once

#include "projects/ftp/SiteSessionData.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

class CSiteSessionDataDialog : public CDialog {
    DECLARE_DYNAMIC(CSiteSessionDataDialog)
public:
    enum {
        IDD = 348,
        IDC_SITES = 1437,
        IDC_SESSION_NAME = 1445,
        IDC_ADDRESS = 1010,
        IDC_PORT = 1442,
        IDC_REMOTE_DIRECTORY = 1082,
        IDC_LOCAL_DIRECTORY = 1491,
        IDC_LOCAL_BROWSE = 1493,
        IDC_PROTOCOL = 1492,
        IDC_USER_NAME = 1440,
        IDC_PASSWORD = 1342,
        IDC_SAVE_PASSWORD = 1016,
        IDC_ADVANCED = 1044,
        IDC_TEST = 1337,
        IDC_NEW_SITE = 1438,
        IDC_DELETE_SITE = 1018,
        IDC_HELP_BUTTON = 1446,
    };
    // The site name to start with; a site marked last used, else the first
    // in the list, takes its place when there are sites.
    explicit CSiteSessionDataDialog(const CString& siteName = CString(), CWnd* pParent = nullptr);

    CString m_strSiteName;

    // The port the Port box stands for: the number its leading digits make,
    // kept to 16 bits; 0 when it does not begin with a digit.
    static unsigned short PortFromText(const CString& text);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnNameOrAddressChange();
    afx_msg void OnSiteSelected();
    afx_msg void OnSitesFocus();
    afx_msg void OnNewSite();
    afx_msg void OnDeleteSite();
    afx_msg void OnAdvanced();
    afx_msg void OnTest();
    afx_msg void OnBrowseLocal();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSite(const SiteSessionData& site);
    // The boxes as a site record; other fields from `site`.
    void ReadBoxes(SiteSessionData& site) const;
    // Stores the boxes into the site the Session Name box names (a new site
    // when none has that name) and selects its list entry; false, storing
    // nothing, while the name is empty.
    bool CommitBoxes();
    void StoreAndSelect(const SiteSessionData& site);
    int FindEntry(const CString& name) const;
    CString BoxText(int id) const;
    void UpdateButtons();

    CListBox m_sites;
};
