// The Site Configurations dialog on the live site table: what its buttons
// store, what Cancel puts back, which site it opens on and when its
// buttons may be pressed. The connection test is left to the program checks.
#include "projects/ftp/CSiteSessionDataDialog.h"

#include "projects/ftp/CSitesAdvancedOptions.h"
#include "projects/ftp/SiteTable.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dt = vesk::display::test;
using D = CSiteSessionDataDialog;

namespace {

// Drives the modal site dialog from inside its own message loop. Run registers the steps with
// modal_step and DoModal then blocks; once a foreground window with the right caption is found,
// the steps fill boxes and press buttons through window messages. The outcome is read from
// g_sites, which the tests and the dialog share and which the fixture empties around each test.
// Set, Press, FocusList and Select pump messages until idle, so the next step meets a settled
// dialog. The steps must end by closing the dialog, as Run returns only after DoModal does.
HWND Captioned(const char16_t* caption)
{
    const HWND window = ::GetForegroundWindow();
    char16_t text[64] = {};
    if (window) ::GetWindowText(window, text, 64);
    return std::u16string(text) == caption ? window : nullptr;
}

// The port is left at its default, which the table holds as 0 and the dialog shows as 21. Expected
// strings below therefore tell an untouched record (0) from one stored out of the boxes (21).
SiteSessionData Site(const char16_t* name, const char16_t* password, bool lastUsed = false)
{
    SiteSessionData site;
    site.m_strName = name;
    site.m_strAddress = u"127.0.0.1";
    site.m_strUserName = u"bob";
    site.m_strPassword = password;
    site.m_bLastUsed = lastUsed;
    return site;
}

// Every site of the table, sorted by name, as
// "name:address:port:user:password:save:passive:last:proxy".
std::string Sites()
{
    std::string all;
    for (const SiteSessionData& s : g_sites.Sites()) {
        CString line;
        line.Format(u"%s:%s:%u:%s:%s:%d:%d:%d:%s", s.m_strName.GetString(), s.m_strAddress.GetString(),
                    unsigned(s.m_nPort), s.m_strUserName.GetString(), s.m_strPassword.GetString(),
                    int(s.m_bSavePassword), int(s.m_bPassive), int(s.m_bLastUsed), s.m_strProxyName.GetString());
        // The blank goes between sites only, so an empty table gives an empty string.
        all += (all.empty() ? "" : " ") + vesk::Utf16ToUtf8(std::u16string(line.View()));
    }
    return all;
}

std::u16string Box(HWND dialog, int id)
{
    char16_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return text;
}

void Set(HWND dialog, int id, const char16_t* text)
{
    ::SetDlgItemText(dialog, id, text);
    dt::PumpUntilIdle();
}

// The click goes straight to the dialog, whether or not the button is enabled. This lets a case
// reach a handler that a disabled button would keep a user from.
void Press(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    dt::PumpUntilIdle();
}

// Select and Press only send messages and leave the focus where it is, so steps that need it on
// the list call this first.
void FocusList(HWND dialog)
{
    ::SetFocus(::GetDlgItem(dialog, D::IDC_SITES));
    dt::PumpUntilIdle();
}

// LB_SELECTSTRING takes the first entry that begins with the name, so "web" could also land on
// "website". It sends no notification of its own, hence the LBN_SELCHANGE by hand; without it the
// dialog would not learn of the new selection.
void Select(HWND dialog, const char16_t* name)
{
    const HWND list = ::GetDlgItem(dialog, D::IDC_SITES);
    ::SendMessage(list, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(name));
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(D::IDC_SITES, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    dt::PumpUntilIdle();
}

std::vector<std::u16string> Entries(HWND dialog)
{
    const HWND list = ::GetDlgItem(dialog, D::IDC_SITES);
    std::vector<std::u16string> out;
    for (int i = 0; i < int(::SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
        // LB_GETTEXT is given no buffer size, so site names in these tests must stay below 128
        // characters.
        char16_t text[128] = {};
        ::SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

class SiteDialogTest : public ::testing::Test {
protected:
    void SetUp() override { g_sites.Clear(); }
    void TearDown() override
    {
        // Steps whose window never came up would otherwise stay armed and could act on a dialog of
        // the next test.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        g_sites.Clear();
        g_sitesBackup.Clear();
    }
    // Runs the dialog with the steps acted on it; its answer and the name it chose.
    std::pair<int, std::u16string> Run(const std::function<void(HWND)>& steps, const CString& start = CString())
    {
        D dialog(start);
        // Must come before DoModal, which does not return until the dialog is closed. Capturing
        // the steps by reference works because Run is still on the stack while they run.
        modal_step::WhenUp([] { return Captioned(u"Site Configurations"); }, [&](HWND d) {
            dt::PumpUntilIdle();
            steps(d);
        });
        const int answer = int(dialog.DoModal());
        return {answer, std::u16string(dialog.m_strSiteName.View())};
    }
};

} // namespace

TEST_F(SiteDialogTest, ButtonsStoreTheBoxesAndCancelPutsEverythingBack)
{
    struct Case {
        const char* what;
        std::vector<SiteSessionData> before;
        std::function<void(HWND)> steps;
        int answer;
        std::u16string chosen;
        std::string after;
    } cases[] = {
        {"a new site typed in and opened",
         {},
         [](HWND d) {
             Set(d, D::IDC_SESSION_NAME, u"web");
             Set(d, D::IDC_ADDRESS, u"127.0.0.1");
             Set(d, D::IDC_PORT, u"2121");
             Set(d, D::IDC_USER_NAME, u"bob");
             Set(d, D::IDC_PASSWORD, u"pw");
             // Save Password and passive mode are not touched, so "1:0" in the result are their
             // defaults. The 1 after them is the last-used mark that opening the site sets.
             Press(d, IDOK);
         },
         IDOK, u"web", "web:127.0.0.1:2121:bob:pw:1:0:1:"},
        {"letters in Port store 0, digits before letters their number",
         {},
         [](HWND d) {
             Set(d, D::IDC_SESSION_NAME, u"a");
             Set(d, D::IDC_ADDRESS, u"h");
             Set(d, D::IDC_PORT, u"ftp");
             Press(d, D::IDC_NEW_SITE);
             Set(d, D::IDC_SESSION_NAME, u"b");
             // Reading stops at the first letter, so "99x1" gives 99. The address "h" is still in
             // its box after New Site, which is why "b" is stored with it too.
             Set(d, D::IDC_PORT, u"99x1");
             Press(d, IDOK);
         },
         IDOK, u"b", "a:h:0:::1:0:0: b:h:99:::1:0:1:"},
        {"Cancel after a changed password and a deleted site",
         {Site(u"web", u"pw", true), Site(u"other", u"secret")},
         [](HWND d) {
             Set(d, D::IDC_PASSWORD, u"changed");
             FocusList(d);
             Select(d, u"other");
             Press(d, D::IDC_DELETE_SITE);
             // Both the changed password and the deleted site must be undone. The ports come back
             // as 0, not as the 21 on show, so the old records return as they were. The chosen
             // name is not compared for this answer.
             Press(d, IDCANCEL);
         },
         IDCANCEL, u"web", "other:127.0.0.1:0:bob:secret:1:0:0: web:127.0.0.1:0:bob:pw:1:0:1:"},
        {"Open Site after Delete Site defines the site again from the boxes",
         {Site(u"web", u"pw")},
         [](HWND d) {
             Press(d, D::IDC_DELETE_SITE);
             // Deleting leaves the other boxes filled, so name, address and user come from them,
             // and the port is stored as the 21 shown.
             Set(d, D::IDC_PASSWORD, u"again");
             Press(d, IDOK);
         },
         IDOK, u"web", "web:127.0.0.1:21:bob:again:1:0:1:"},
        {"New Site beside a site whose name it begins; New Site of an existing name does nothing",
         {Site(u"website", u"pw", true)},
         [](HWND d) {
             Set(d, D::IDC_SESSION_NAME, u"web");
             Press(d, D::IDC_NEW_SITE);
             Set(d, D::IDC_PASSWORD, u"other");
             // "web" exists by now, so this press must not overwrite it: its password stays "pw"
             // although the box says "other".
             Press(d, D::IDC_NEW_SITE);
             Select(d, u"website");
             Press(d, IDOK);
         },
         IDOK, u"website", "web:127.0.0.1:21:bob:pw:1:0:0: website:127.0.0.1:21:bob:pw:1:0:1:"},
        {"an empty session name stores nothing",
         {},
         [](HWND d) {
             Set(d, D::IDC_ADDRESS, u"h");
             FocusList(d);
             Press(d, D::IDC_NEW_SITE);
             // Neither press may store a site without a name, and this one must also leave the
             // dialog open, since the steps after it still need the window.
             Press(d, IDOK);
             Set(d, D::IDC_SESSION_NAME, u"x");
             Press(d, IDOK);
         },
         IDOK, u"x", "x:h:0:::1:0:1:"},
        {"Save Password off is kept",
         {Site(u"web", u"pw", true)},
         [](HWND d) {
             ::CheckDlgButton(d, D::IDC_SAVE_PASSWORD, BST_UNCHECKED);
             // Only the save flag changes to 0; the record in memory keeps its password "pw".
             Press(d, IDOK);
         },
         IDOK, u"web", "web:127.0.0.1:21:bob:pw:0:0:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_sites.Replace(c.before);
        const auto [answer, chosen] = Run(c.steps);
        EXPECT_EQ(answer, c.answer);
        if (answer == IDOK) {
            EXPECT_EQ(chosen, c.chosen);
        }
        EXPECT_EQ(Sites(), c.after);
        // Whichever way the dialog was closed, no backup copy may be left behind.
        EXPECT_TRUE(g_sitesBackup.Sites().empty());
    }
}

TEST_F(SiteDialogTest, OpensOnTheLastUsedSiteElseTheFirstAndGatesItsButtonsOnNameAndAddress)
{
    // The order here is the order of the digits in each state string: "1111" means all four can be
    // pressed.
    const int gated[] = {IDOK, D::IDC_TEST, D::IDC_NEW_SITE, D::IDC_DELETE_SITE};
    auto enabled = [&](HWND d) {
        std::string states;
        for (int id : gated) states += ::IsWindowEnabled(::GetDlgItem(d, id)) ? '1' : '0';
        return states;
    };

    // No sites: the name the caller gave, and nothing to press until a name
    // and an address are there.
    std::vector<std::string> states;
    std::u16string shownName;
    Run(
        [&](HWND d) {
            shownName = Box(d, D::IDC_SESSION_NAME);
            states.push_back(enabled(d));
            Set(d, D::IDC_ADDRESS, u"h");
            states.push_back(enabled(d));
            Set(d, D::IDC_SESSION_NAME, u"");
            states.push_back(enabled(d));
            Press(d, IDCANCEL);
        },
        u"asked");
    EXPECT_EQ(shownName, u"asked");
    // The states are a name without an address, then both, then an address without a name. Delete
    // Site follows the same rule as the others, even with no site stored.
    EXPECT_EQ(states, (std::vector<std::string>{"0000", "1111", "0000"}));

    // The site last used, its port 0 shown as 21; without one, the first entry.
    for (bool lastUsed : {true, false}) {
        // "beta" comes second, so opening on it can only be due to its last-used mark; without the
        // mark "alpha" is expected.
        g_sites.Replace({Site(u"alpha", u"a"), Site(u"beta", u"b", lastUsed)});
        std::u16string name, port, password;
        std::vector<std::u16string> entries;
        Run([&](HWND d) {
            name = Box(d, D::IDC_SESSION_NAME);
            port = Box(d, D::IDC_PORT);
            password = Box(d, D::IDC_PASSWORD);
            entries = Entries(d);
            states.push_back(enabled(d));
            Press(d, IDCANCEL);
        });
        EXPECT_EQ(name, lastUsed ? u"beta" : u"alpha");
        EXPECT_EQ(port, u"21");
        EXPECT_EQ(password, lastUsed ? u"b" : u"a");
        EXPECT_EQ(entries, (std::vector<std::u16string>{u"alpha", u"beta"}));
        EXPECT_EQ(states.back(), "1111");
    }
}

TEST_F(SiteDialogTest, AdvancedStoresProxyAndPassiveOnOkOnly)
{
    g_sites.Replace({Site(u"web", u"pw", true)});
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        // Starts as true so that the check below also fails if the inner steps never run.
        bool shownPassive = true;
        Run([&](HWND d) {
            // Armed from within the outer steps and before the press on Advanced, because that
            // press does not return until the inner dialog has closed.
            modal_step::WhenUp([] { return Captioned(u"Advanced Options"); }, [&](HWND a) {
                dt::PumpUntilIdle();
                shownPassive = ::IsDlgButtonChecked(a, CSitesAdvancedOptions::IDC_PASSIVE) == BST_CHECKED;
                ::SetDlgItemText(a, CSitesAdvancedOptions::IDC_PROXY_NAME, u"proxy:3128");
                ::CheckDlgButton(a, CSitesAdvancedOptions::IDC_PASSIVE, BST_CHECKED);
                ::SendMessage(a, WM_COMMAND, answer, 0);
            });
            Press(d, D::IDC_ADVANCED);
            // The outer dialog is confirmed in both rounds, so a difference in the stored site can
            // only come from the inner answer.
            Press(d, IDOK);
        });
        EXPECT_FALSE(shownPassive);
        EXPECT_EQ(Sites(), answer == IDOK ? "web:127.0.0.1:21:bob:pw:1:1:1:proxy:3128"
                                          : "web:127.0.0.1:21:bob:pw:1:0:1:");
        // The first round has stored the site again from the boxes; the second must start from the
        // same record.
        g_sites.Replace({Site(u"web", u"pw", true)});
    }
}
