/*
 * Runs the dialog that edits the FTP sites directly in g_sites. OnInitDialog copies the table into
 * g_sitesBackup, OnCancel puts that copy back, and OnOK drops it. Box contents reach the table
 * through ReadBoxes and StoreAndSelect, and a stored site returns to the boxes through ShowSite.
 * The Session Name box, not the list selection, decides which site the buttons work on. Focus
 * matters: when the list takes it, the boxes are stored, which happens before a click there loads
 * another site over them.
 */
#include "projects/ftp/CSiteSessionDataDialog.h"

#include "projects/ftp/CSitesAdvancedOptions.h"
#include "projects/ftp/FtpConnectionTestThread.h"
#include "projects/ftp/SiteTable.h"

#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CSiteSessionDataDialog, CDialog)

BEGIN_MESSAGE_MAP(CSiteSessionDataDialog, CDialog)
    ON_EN_CHANGE(IDC_SESSION_NAME, OnNameOrAddressChange)
    ON_EN_CHANGE(IDC_ADDRESS, OnNameOrAddressChange)
    ON_LBN_SELCHANGE(IDC_SITES, OnSiteSelected)
    ON_LBN_DBLCLK(IDC_SITES, OnSiteSelected)
    ON_LBN_SETFOCUS(IDC_SITES, OnSitesFocus)
    ON_BN_CLICKED(IDC_NEW_SITE, OnNewSite)
    ON_BN_CLICKED(IDC_DELETE_SITE, OnDeleteSite)
    ON_BN_CLICKED(IDC_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_TEST, OnTest)
    ON_BN_CLICKED(IDC_LOCAL_BROWSE, OnBrowseLocal)
    ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

namespace {

// Built once, on first use, and kept for the rest of the run: InitModalIndirect gets just its
// address, and the template is needed again when the dialog opens.
const DLGTEMPLATE& SiteConfigurationsTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 367;
        t.cy = 254;
        t.title = u"Site Configurations";
        using D = CSiteSessionDataDialog;
        const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        const DWORD label = WS_VISIBLE | SS_LEFT;
        // The site list is sorted, so a position in it says nothing about the order in the table.
        // Sites are therefore matched by name throughout.
        t.items = {
            {u"Static", u"Saved Sessions:", 0xFFFF, 7, 7, 110, 8, label},
            {u"ListBox", u"", D::IDC_SITES, 7, 18, 110, 208,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY},
            {u"Static", u"Session Name:", 0xFFFF, 125, 7, 150, 8, label},
            {u"Edit", u"", D::IDC_SESSION_NAME, 125, 17, 235, 13, edit},
            {u"Static", u"Site Address: (domain.com or 12.123.123.123)", 0xFFFF, 125, 35, 180, 8, label},
            {u"Edit", u"", D::IDC_ADDRESS, 125, 45, 180, 13, edit},
            {u"Static", u"Port:", 0xFFFF, 311, 35, 49, 8, label},
            {u"Edit", u"", D::IDC_PORT, 311, 45, 49, 13, edit},
            {u"Static", u"Remote Directory:", 0xFFFF, 125, 63, 150, 8, label},
            {u"Edit", u"", D::IDC_REMOTE_DIRECTORY, 125, 73, 235, 13, edit},
            {u"Static", u"Local Directory:", 0xFFFF, 125, 91, 150, 8, label},
            {u"Edit", u"", D::IDC_LOCAL_DIRECTORY, 125, 101, 214, 13, edit},
            {u"Button", u"...", D::IDC_LOCAL_BROWSE, 343, 101, 17, 13, button},
            {u"Static", u"Protocol:", 0xFFFF, 125, 119, 110, 8, label},
            {u"ComboBox", u"", D::IDC_PROTOCOL, 125, 129, 110, 60,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Static", u"Logon User Name:", 0xFFFF, 125, 147, 115, 8, label},
            {u"Edit", u"", D::IDC_USER_NAME, 125, 157, 115, 13, edit},
            {u"Static", u"Logon Password:", 0xFFFF, 245, 147, 115, 8, label},
            {u"Edit", u"", D::IDC_PASSWORD, 245, 157, 115, 13, edit | ES_PASSWORD},
            {u"Button", u"Save Password", D::IDC_SAVE_PASSWORD, 125, 178, 80, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Advanced", D::IDC_ADVANCED, 245, 176, 55, 14, button},
            {u"Button", u"Test", D::IDC_TEST, 305, 176, 55, 14, button},
            {u"Button", u"New Site", D::IDC_NEW_SITE, 7, 233, 55, 14, button},
            {u"Button", u"Delete Site", D::IDC_DELETE_SITE, 66, 233, 55, 14, button},
            {u"Button", u"Open Site", IDOK, 187, 233, 55, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 246, 233, 55, 14, button},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 305, 233, 55, 14, button},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CSiteSessionDataDialog::CSiteSessionDataDialog(const CString& siteName, CWnd* pParent) : m_strSiteName(siteName)
{
    InitModalIndirect(&SiteConfigurationsTemplate(), pParent);
}

unsigned short CSiteSessionDataDialog::PortFromText(const CString& text)
{
    unsigned value = 0;
    // Cutting to 16 bits at each step keeps the multiplication from overflowing, however many
    // digits there are. "80a" gives 80, and "65557" reaches 65557 at its last digit and wraps to
    // 21.
    for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = (value * 10 + unsigned(text[i] - u'0')) & 0xFFFF;
    return static_cast<unsigned short>(value);
}

BOOL CSiteSessionDataDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_sites.SubclassDlgItem(IDC_SITES, this);
    const std::vector<SiteSessionData> sites = g_sites.Sites();
    // Taken before the controls are filled, so that no handler can have stored anything yet and
    // Cancel returns to the table as it was at opening.
    g_sitesBackup.Replace(sites);
    // Points into the local copy of the sites, which lives until the method ends.
    const SiteSessionData* shown = nullptr;
    for (const SiteSessionData& site : sites) {
        m_sites.AddString(site.m_strName);
        // If several sites carry the mark, the first one in the table wins.
        if (site.m_bLastUsed && !shown) shown = &site;
    }
    // Without a marked site the top entry of the sorted list is shown, which need not be the
    // table's first, so its text is read back and looked up.
    if (!shown && m_sites.GetCount() > 0) {
        CString first;
        m_sites.GetText(0, first);
        for (const SiteSessionData& site : sites)
            if (site.m_strName == first) shown = &site;
    }
    if (shown) {
        m_strSiteName = shown->m_strName;
        // Looked up after all names are in, because each sorted insert can move earlier entries.
        m_sites.SetCurSel(FindEntry(shown->m_strName));
        ShowSite(*shown);
    } else {
        // With no sites at all, the caller's name is offered for a new one, with password saving
        // switched on.
        SetDlgItemText(IDC_SESSION_NAME, m_strSiteName);
        CheckDlgButton(IDC_SAVE_PASSWORD, BST_CHECKED);
    }
    UpdateButtons();
    // The focus starts in the boxes: the list taking it stores them.
    if (CWnd* name = GetDlgItem(IDC_SESSION_NAME)) name->SetFocus();
    // FALSE keeps the focus set above. With TRUE the dialog would give it to the first tab stop,
    // which is the site list, and that would store the boxes at once.
    return FALSE;
}

CString CSiteSessionDataDialog::BoxText(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    return text;
}

int CSiteSessionDataDialog::FindEntry(const CString& name) const
{
    // Exactly: "web" is not "Web", nor the start of "website".
    for (int i = 0; i < m_sites.GetCount(); ++i) {
        CString entry;
        m_sites.GetText(i, entry);
        if (entry == name) return i;
    }
    return LB_ERR;
}

void CSiteSessionDataDialog::ShowSite(const SiteSessionData& site)
{
    SetDlgItemText(IDC_SESSION_NAME, site.m_strName);
    SetDlgItemText(IDC_ADDRESS, site.m_strAddress);
    CString port;
    // A stored port of 0 is shown as 21, the standard FTP port, and becomes 21 in the table the
    // next time the boxes are stored.
    port.Format(u"%u", unsigned(site.m_nPort ? site.m_nPort : 21));
    SetDlgItemText(IDC_PORT, port);
    SetDlgItemText(IDC_REMOTE_DIRECTORY, site.m_strRemoteDirectory);
    SetDlgItemText(IDC_LOCAL_DIRECTORY, site.m_strLocalDirectory);
    SetDlgItemText(IDC_USER_NAME, site.m_strUserName);
    SetDlgItemText(IDC_PASSWORD, site.m_strPassword);
    CheckDlgButton(IDC_SAVE_PASSWORD, site.m_bSavePassword ? BST_CHECKED : BST_UNCHECKED);
}

// Leaves the proxy fields, the passive setting and the last-used mark alone, since this dialog has
// no boxes for them. What the caller put in the record decides their values.
void CSiteSessionDataDialog::ReadBoxes(SiteSessionData& site) const
{
    site.m_strName = BoxText(IDC_SESSION_NAME);
    site.m_strAddress = BoxText(IDC_ADDRESS);
    site.m_nPort = PortFromText(BoxText(IDC_PORT));
    site.m_strRemoteDirectory = BoxText(IDC_REMOTE_DIRECTORY);
    site.m_strLocalDirectory = BoxText(IDC_LOCAL_DIRECTORY);
    site.m_strUserName = BoxText(IDC_USER_NAME);
    site.m_strPassword = BoxText(IDC_PASSWORD);
    site.m_bSavePassword = IsDlgButtonChecked(IDC_SAVE_PASSWORD) == BST_CHECKED;
}

void CSiteSessionDataDialog::StoreAndSelect(const SiteSessionData& site)
{
    g_sites.Put(site);
    int entry = FindEntry(site.m_strName);
    // An entry is added just when no line has exactly this name, so storing a site again does not
    // list it twice. AddString answers the sorted position, which can be selected directly.
    if (entry == LB_ERR) entry = m_sites.AddString(site.m_strName);
    m_sites.SetCurSel(entry);
}

bool CSiteSessionDataDialog::CommitBoxes()
{
    const CString name = BoxText(IDC_SESSION_NAME);
    // A site without a name would end the site file early: none is stored.
    if (name.IsEmpty()) return false;
    SiteSessionData site; // a new site starts from the record's defaults
    // Loads the stored record first so that its proxy and passive settings outlive the commit;
    // ReadBoxes then writes over the fields the boxes show.
    g_sites.Find(name, site);
    ReadBoxes(site);
    StoreAndSelect(site);
    return true;
}

// Runs after each change of the name or address and once at the end of the set-up. All four
// buttons need both texts, so clearing either box switches them all off.
void CSiteSessionDataDialog::UpdateButtons()
{
    const BOOL both = !BoxText(IDC_SESSION_NAME).IsEmpty() && !BoxText(IDC_ADDRESS).IsEmpty();
    for (int id : {int(IDOK), int(IDC_TEST), int(IDC_NEW_SITE), int(IDC_DELETE_SITE)})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(both);
}

void CSiteSessionDataDialog::OnNameOrAddressChange() { UpdateButtons(); }

void CSiteSessionDataDialog::OnSiteSelected()
{
    const int entry = m_sites.GetCurSel();
    // Nothing is selected, for example after the selected entry was deleted.
    if (entry == LB_ERR) return;
    CString name;
    m_sites.GetText(entry, name);
    SiteSessionData site;
    // Overwrites all boxes without storing them. Edits are kept because the list stored them when
    // it took the focus.
    if (g_sites.Find(name, site)) ShowSite(site);
}

// The name box decides where the boxes go. Changing "web" to "test" and clicking the list adds a
// site "test" and leaves "web" in the table.
void CSiteSessionDataDialog::OnSitesFocus() { CommitBoxes(); }

void CSiteSessionDataDialog::OnNewSite()
{
    const CString name = BoxText(IDC_SESSION_NAME);
    // Unlike CommitBoxes, this refuses a name already in the table, so it cannot write over an
    // existing site.
    if (name.IsEmpty() || g_sites.Contains(name)) return;
    // Starts from the defaults, so the proxy and passive settings of the site shown before are not
    // carried over.
    SiteSessionData site;
    ReadBoxes(site);
    StoreAndSelect(site);
}

void CSiteSessionDataDialog::OnDeleteSite()
{
    const CString name = BoxText(IDC_SESSION_NAME);
    SiteSessionData site;
    if (!g_sites.Find(name, site)) return;
    g_sites.Remove(name);
    // FindEntry compares exactly, so the search uses the name from the stored record and not the
    // typed one. That record was copied out before the removal.
    const int entry = FindEntry(site.m_strName);
    if (entry != LB_ERR) m_sites.DeleteString(entry);
}

void CSiteSessionDataDialog::OnAdvanced()
{
    SiteSessionData site;
    // Works on stored sites alone: for a name not yet in the table the button does nothing.
    if (!g_sites.Find(BoxText(IDC_SESSION_NAME), site)) return;
    CSitesAdvancedOptions options(this);
    options.m_strProxyName = site.m_strProxyName;
    options.m_strProxyBypass = site.m_strProxyBypass;
    options.m_bPassive = site.m_bPassive;
    if (options.DoModal() != IDOK) return;
    site.m_strProxyName = options.m_strProxyName;
    site.m_strProxyBypass = options.m_strProxyBypass;
    site.m_bPassive = options.m_bPassive;
    // Stores the record as found plus the three options. Edits still waiting in the boxes are not
    // part of it and are stored by a later commit.
    g_sites.Put(site);
}

void CSiteSessionDataDialog::OnTest()
{
    // Storing first puts the address, user name and password now in the boxes into the table; the
    // test itself is handed just the name and the remote directory. Without a name there is no
    // test.
    if (!CommitBoxes()) return;
    StartFtpConnectionTest({BoxText(IDC_SESSION_NAME), BoxText(IDC_REMOTE_DIRECTORY)});
}

void CSiteSessionDataDialog::OnBrowseLocal()
{
    CString folder = BoxText(IDC_LOCAL_DIRECTORY);
    // The present folder is passed in, and the box changes just when the choice is confirmed.
    if (ChooseFolder(nullptr, u"Local Directory", folder, GetSafeHwnd())) SetDlgItemText(IDC_LOCAL_DIRECTORY, folder);
}

void CSiteSessionDataDialog::OnHelpButton() { ShowHelpTopic(u"ftpDefineSitesDialog.html"); }

void CSiteSessionDataDialog::OnOK()
{
    // Enter reaches here even while Open Site is disabled.
    if (BoxText(IDC_SESSION_NAME).IsEmpty() || BoxText(IDC_ADDRESS).IsEmpty()) return;
    CommitBoxes();
    // Both sides of the comparison below go through SiteTable::Key, so names are matched by key
    // and not by spelling.
    const CString chosen = SiteTable::Key(BoxText(IDC_SESSION_NAME));
    std::vector<SiteSessionData> sites = g_sites.Sites();
    // Sets the mark on the chosen site and clears it on the others, so the next opening starts
    // with this one. The vector is a copy, and the marks count once Replace has put it back.
    for (SiteSessionData& site : sites) site.m_bLastUsed = SiteTable::Key(site.m_strName) == chosen;
    g_sites.Replace(sites);
    // The backup holds complete records, passwords included, and is not needed once the changes
    // are accepted.
    g_sitesBackup.Clear();
    m_strSiteName = BoxText(IDC_SESSION_NAME);
    EndDialog(IDOK);
}

void CSiteSessionDataDialog::OnCancel()
{
    // Undoes everything stored since the opening, including what Test, Advanced and a focus change
    // wrote. It must come before the Clear, which would otherwise leave the table empty.
    g_sites.Replace(g_sitesBackup.Sites());
    g_sitesBackup.Clear();
    EndDialog(IDCANCEL);
}
