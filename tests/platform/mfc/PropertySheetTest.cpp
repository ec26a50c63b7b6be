// Property sheets: pages made on first showing, switching tabs through the
// pages' OnKillActive/OnSetActive, Apply and OK running every made page's
// OnApply (a refused value keeps the sheet up on its page), Cancel asking
// the active page, modeless sheets with pages added and removed.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/win/commctrl/tabctrl.h"

#include <filesystem>
#include <functional>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

// The control ids tie each template to its page's data exchange and to the message map.
// CLoggedPage's map lists the name and jobs ids for every page class, so reusing either on another
// page would route that control's changes there too.
constexpr UINT IDD_PAGE_GENERAL = 7400, IDD_PAGE_BUILD = 7401, IDD_PAGE_RUN = 7402;
constexpr int IDC_G_NAME = 1201, IDC_B_JOBS = 1202, IDC_B_OPT = 1203, IDC_R_ARGS = 1204;

// Takes the items by value and moves them into the template, so callers can pass a braced list. No
// page is both the widest and the tallest: General has the width (200), Build the height (100).
DLGTEMPLATE Page(LPCWSTR title, short cx, short cy, std::vector<DLGITEMTEMPLATE> items)
{
    DLGTEMPLATE d;
    d.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    d.cx = cx;
    d.cy = cy;
    d.title = title;
    d.items = std::move(items);
    return d;
}

// The variable exists only so that the lambda runs during static initialisation, before a test
// constructs a page. The templates are static, so the addresses handed over stay valid for the
// whole run.
const bool g_registered = [] {
    static const DLGTEMPLATE general = Page(u"General", 200, 80,
        {{u"Static", u"&Name:", 0xFFFF, 7, 9, 30, 8, WS_VISIBLE},
         {u"Edit", u"", IDC_G_NAME, 40, 7, 120, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL}});
    static const DLGTEMPLATE build = Page(u"Build", 180, 100,
        {{u"Static", u"&Jobs:", 0xFFFF, 7, 9, 30, 8, WS_VISIBLE},
         {u"Edit", u"", IDC_B_JOBS, 40, 7, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
         {u"Button", u"&Optimise", IDC_B_OPT, 7, 25, 80, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX}});
    static const DLGTEMPLATE run = Page(u"Run", 150, 60,
        {{u"Edit", u"", IDC_R_ARGS, 7, 7, 120, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP}});
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PAGE_GENERAL), &general);
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PAGE_BUILD), &build);
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PAGE_RUN), &run);
    return true;
}();

// All pages write to this one trail, so a comparison checks the order of calls across pages as
// well as within one.
std::vector<std::string>& Log() { return Trail(); }

class CLoggedPage : public CPropertyPage {
public:
    CLoggedPage(UINT id, const char* name) : CPropertyPage(id), m_tag(name) {}
    // The entry is written before the base class runs, so the trail shows the order in which calls
    // began, even when one fails.
    BOOL OnSetActive() override
    {
        Log().push_back("set:" + m_tag);
        // Loading the controls changes their text: not the user's change.
        m_loading = true;
        const BOOL ok = CPropertyPage::OnSetActive();
        m_loading = false;
        return ok;
    }
    // The first fill of the controls happens here, outside OnSetActive, so it needs the same
    // guard; otherwise a page would count as modified as soon as it was made.
    BOOL OnInitDialog() override
    {
        m_loading = true;
        CPropertyPage::OnInitDialog();
        m_loading = false;
        return TRUE;
    }
    // The base class reads the controls through DoDataExchange and returns FALSE when a value is
    // refused, which is what holds the sheet on this page.
    BOOL OnKillActive() override
    {
        Log().push_back("kill:" + m_tag);
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        Log().push_back("apply:" + m_tag);
        return CPropertyPage::OnApply();
    }
    void OnReset() override { Log().push_back("reset:" + m_tag); }
    // The answer comes from a public member, so a step can change it while the sheet is up.
    BOOL OnQueryCancel() override
    {
        Log().push_back("querycancel:" + m_tag);
        return m_allowCancel;
    }
    std::string m_tag;
    BOOL m_allowCancel = TRUE;
    bool m_loading = false;

protected:
    // SetModified is what enables the sheet's Apply button, so only changes made outside loading
    // may reach it.
    afx_msg void OnChanged()
    {
        if (!m_loading) SetModified();
    }
    DECLARE_MESSAGE_MAP()
};

// One map serves all the page classes. The Optimise box and the Run page's edit have no entry, so
// changing them does not mark their page as modified.
BEGIN_MESSAGE_MAP(CLoggedPage, CPropertyPage)
    ON_EN_CHANGE(IDC_G_NAME, OnChanged)
    ON_EN_CHANGE(IDC_B_JOBS, OnChanged)
END_MESSAGE_MAP()

class CGeneralPage : public CLoggedPage {
public:
    CGeneralPage() : CLoggedPage(IDD_PAGE_GENERAL, "general") {}
    CString m_name = u"demo";
    // The check must directly follow the exchange of its control, because a failure puts the focus
    // on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_G_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 12);
    }
};

class CBuildPage : public CLoggedPage {
public:
    CBuildPage() : CLoggedPage(IDD_PAGE_BUILD, "build") {}
    int m_jobs = 2;
    int m_opt = 0;
    // The range check looks at the member, so the exchange has already stored the value by then:
    // after a refused 20, m_jobs holds 20 until a valid entry replaces it.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_B_JOBS, m_jobs);
        DDV_MinMaxInt(pDX, m_jobs, 1, 8);
        DDX_Check(pDX, IDC_B_OPT, m_opt);
    }
};

// The tests add this page but never show it, so an entry tagged "run" would mean the sheet called
// a page that was never made.
class CRunPage : public CLoggedPage {
public:
    CRunPage() : CLoggedPage(IDD_PAGE_RUN, "run") {}
};

// Steps played from a thread timer inside the sheet's modal loop, one per
// tick: a tick comes only after the input of the step before was read.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
UINT_PTR g_timer = 0;
// The index moves on before the step is called, so a tick arriving while a step is still running
// plays the next step instead of repeating this one. Ticks after the last step do nothing.
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

// Typed keys go to the focused window, hence the focus first; selecting everything makes the new
// text replace the old. The result is checked one step later, once the input has been read.
void Retype(CWnd* page, int id, const std::u16string& text)
{
    ::SetFocus(::GetDlgItem(page->m_hWnd, id));
    ::SendDlgItemMessage(page->m_hWnd, id, EM_SETSEL, 0, -1);
    dt::Type(text);
}

// The item's rectangle is in the tab control's own coordinates, so the click is aimed at that
// window. The switch follows when the input is read: modal tests check it in the next step,
// modeless ones pump first.
void ClickTab(CPropertySheet& sheet, int i)
{
    CTabCtrl* tab = sheet.GetTabControl();
    CRect r;
    tab->GetItemRect(i, &r);
    dt::Click(tab->m_hWnd, r.CenterPoint());
}

void ClickButton(CPropertySheet& sheet, int id)
{
    HWND b = ::GetDlgItem(sheet.m_hWnd, id);
    CRect r;
    ::GetClientRect(b, &r);
    dt::Click(b, r.CenterPoint());
}

std::string SnapshotPath(const char* name)
{
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class PropertySheetTest : public ::testing::Test {
protected:
    // The trail is cleared last, so nothing logged while the owner window came up reaches a test's
    // comparison.
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 640, 480, nullptr, nullptr);
        dt::PumpUntilIdle();
        Log().clear();
    }
    // RunModal leaves g_steps pointing at a vector local to the test body, which is gone by now,
    // so the pointer is dropped before messages are pumped again.
    void TearDown() override
    {
        if (g_timer) ::KillTimer(nullptr, g_timer);
        g_timer = 0;
        g_steps = nullptr;
        owner.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // DoModal blocks, so the timer has to be running before it is called. The steps are held by
    // address and must outlive the call, and one of them must close the sheet or the loop would
    // not return.
    INT_PTR RunModal(CPropertySheet& sheet, std::vector<std::function<void()>>& steps)
    {
        g_steps = &steps;
        g_next = 0;
        // A timer without a window gets its id from the system, so the returned value must be kept
        // to stop it.
        g_timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        const INT_PTR r = sheet.DoModal();
        ::KillTimer(nullptr, g_timer);
        g_timer = 0;
        EXPECT_EQ(g_next, steps.size()) << "the sheet ended before every step ran";
        return r;
    }
    std::unique_ptr<CTestApp> app;
    CWnd owner;
};

TEST_F(PropertySheetTest, SwitchingPagesAndApplying)
{
    // The pages are declared before the sheet, which refers to them by pointer, so they are
    // destroyed after it.
    CGeneralPage general;
    CBuildPage build;
    CRunPage run;
    CPropertySheet sheet(u"Project Options", &owner);
    sheet.AddPage(&general);
    sheet.AddPage(&build);
    sheet.AddPage(&run);
    // One answer for the single message box expected here, the one that refuses 20 jobs.
    BoxAnswers boxes({IDOK});
    // Filled in by the first step, as the button does not exist until the sheet is up; the later
    // steps reuse it.
    HWND apply = nullptr;
    std::vector<std::function<void()>> steps = {
        [&] {
            // Only the first page exists; it shows the member.
            EXPECT_NE(general.m_hWnd, nullptr);
            EXPECT_EQ(build.m_hWnd, nullptr);
            EXPECT_EQ(sheet.GetActivePage(), &general);
            EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
            CString s;
            general.GetDlgItemText(IDC_G_NAME, s);
            EXPECT_EQ(Narrow(s), "demo");
            apply = ::GetDlgItem(sheet.m_hWnd, static_cast<int>(ID_APPLY_NOW));
            EXPECT_FALSE(::IsWindowEnabled(apply));
            Retype(&general, IDC_G_NAME, u"Vesk");
        },
        [&] {
            EXPECT_TRUE(::IsWindowEnabled(apply));  // the page said it changed
            EXPECT_TRUE(general.IsModified());
            Log().clear();
            ClickTab(sheet, 1);
        },
        [&] {
            EXPECT_EQ(Log(), (std::vector<std::string>{"kill:general", "set:build"}));
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_NE(build.m_hWnd, nullptr);
            EXPECT_FALSE(general.IsWindowVisible());
            EXPECT_TRUE(build.IsWindowVisible());
            EXPECT_EQ(Narrow(general.m_name), "Vesk");  // taken when its page went
            ASSERT_TRUE(dt::SaveWindowPng(sheet.m_hWnd, SnapshotPath("mfc_property_sheet.png")));
            Retype(&build, IDC_B_JOBS, u"20");
        },
        [&] {
            Log().clear();
            ClickButton(sheet, static_cast<int>(ID_APPLY_NOW));
        },
        [&] {
            // Refused: told, nothing applied, the page and Apply stay.
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(Narrow(CString(boxes.texts[0].c_str())), "Please enter an integer between 1 and 8.");
            // The refusal comes from the active page's OnKillActive, before any OnApply, so the
            // valid change waiting on General is not applied either.
            EXPECT_EQ(Log(), (std::vector<std::string>{"kill:build"}));
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_TRUE(::IsWindowEnabled(apply));
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(build.m_hWnd, IDC_B_JOBS));
            // Typed without selecting first: m_jobs can become 4 only if the refusal left the old
            // 20 selected.
            dt::Type(u"4");
        },
        [&] {
            Log().clear();
            ClickButton(sheet, static_cast<int>(ID_APPLY_NOW));
        },
        [&] {
            // Every page made so far applies, in order; the third was never made.
            EXPECT_EQ(Log(), (std::vector<std::string>{"kill:build", "apply:general", "apply:build", "set:build"}));
            EXPECT_EQ(build.m_jobs, 4);
            EXPECT_FALSE(::IsWindowEnabled(apply));
            EXPECT_FALSE(build.IsModified());
            EXPECT_EQ(run.m_hWnd, nullptr);
            Log().clear();
            EXPECT_TRUE(sheet.SetActivePage(&general));
            // A switch made by the program is complete on return, so the trail can be checked
            // within the same step.
            EXPECT_EQ(Log(), (std::vector<std::string>{"kill:build", "set:general"}));
            EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
            // This drops only the entries of the switch above. The press is handled after the step
            // ends, so the OK sequence is still to come and is compared after the run.
            Log().clear();
        },
    };
    EXPECT_EQ(RunModal(sheet, steps), IDOK);
    // OK applies Build as well, although it is neither active nor modified: having been made is
    // enough. No page is set active again, since the sheet is closing.
    EXPECT_EQ(Log(), (std::vector<std::string>{"kill:general", "apply:general", "apply:build"}));
    EXPECT_EQ(Narrow(general.m_name), "Vesk");
    EXPECT_EQ(build.m_jobs, 4);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(general.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(PropertySheetTest, CancelAsksTheActivePageAndResetsTheMadeOnes)
{
    CGeneralPage general;
    CBuildPage build;
    CRunPage run;
    // Starting at index 1 leaves General unmade, so the trail can show that a page before the
    // active one is skipped too.
    CPropertySheet sheet(u"Options", &owner, 1);  // starts on the second page
    sheet.AddPage(&general);
    sheet.AddPage(&build);
    sheet.AddPage(&run);
    build.m_allowCancel = FALSE;
    std::vector<std::function<void()>> steps = {
        [&] {
            EXPECT_EQ(sheet.GetActivePage(), &build);
            EXPECT_EQ(general.m_hWnd, nullptr);
            Log().clear();
            dt::Press(VK_ESCAPE);  // refused by the page
        },
        [&] {
            EXPECT_EQ(Log(), (std::vector<std::string>{"querycancel:build"}));
            EXPECT_NE(sheet.m_hWnd, nullptr);
            build.m_allowCancel = TRUE;
            Log().clear();
            ClickButton(sheet, IDCANCEL);
        },
    };
    EXPECT_EQ(RunModal(sheet, steps), IDCANCEL);
    // Only Build had a window, so it alone is reset; the other two leave no entry.
    EXPECT_EQ(Log(), (std::vector<std::string>{"querycancel:build", "reset:build"}));
    EXPECT_EQ(build.m_jobs, 2);

    // The same pages serve a second run, starting afresh.
    std::vector<std::function<void()>> again = {[&] {
        EXPECT_EQ(sheet.GetActivePage(), &build);
        sheet.PressButton(PSBTN_OK);
    }};
    // Cleared before the run rather than in its step, so the activation on opening is part of the
    // comparison.
    Log().clear();
    EXPECT_EQ(RunModal(sheet, again), IDOK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"set:build", "kill:build", "apply:build"}));
}

TEST_F(PropertySheetTest, ModelessSheetAddsRemovesAndRefusesSwitches)
{
    CGeneralPage general;
    CBuildPage build;
    CPropertySheet sheet(u"Modeless");
    CPropertySheet empty(u"Empty");
    EXPECT_FALSE(empty.Create(&owner));  // a sheet needs a page
    sheet.AddPage(&general);
    sheet.AddPage(&general);  // once only
    EXPECT_EQ(sheet.GetPageCount(), 1);
    ASSERT_TRUE(sheet.Create(&owner));
    EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDOK), nullptr);  // no buttons
    sheet.AddPage(&build);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);

    // A value that does not pass keeps its page up, whether the program or
    // the tab asks.
    BoxAnswers boxes({IDOK, IDOK});
    // The text has 19 characters against a limit of 12, so the page cannot be left.
    general.SetDlgItemText(IDC_G_NAME, u"far too long a name");
    Log().clear();
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(build.m_hWnd, nullptr);
    ClickTab(sheet, 1);
    dt::PumpUntilIdle();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The click landed on the second tab, so the control's own selection must also end up back on
    // the page that stayed.
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
    EXPECT_EQ(boxes.texts.size(), 2u);
    general.SetDlgItemText(IDC_G_NAME, u"ok");
    dt::Click(general.m_hWnd, CPoint(2, 60));  // elsewhere, so the next click is not a double click
    ClickTab(sheet, 1);
    dt::PumpUntilIdle();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(Narrow(general.m_name), "ok");

    // Removing the active page brings up another and destroys its window.
    HWND buildWnd = build.m_hWnd;
    sheet.RemovePage(&build);
    // Checked through a handle saved beforehand, which still names the old window whatever the
    // page object holds now.
    EXPECT_FALSE(::IsWindow(buildWnd));
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetActivePage(), &general);
    EXPECT_TRUE(general.IsWindowVisible());
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 1);
    sheet.RemovePage(5);  // no such page: nothing happens
    EXPECT_FALSE(sheet.SetActivePage(3));
    EXPECT_TRUE(sheet.DestroyWindow());
    // Destroying the sheet takes its pages' windows along, while the page objects stay with the
    // test.
    EXPECT_EQ(general.m_hWnd, nullptr);
}

} // namespace
