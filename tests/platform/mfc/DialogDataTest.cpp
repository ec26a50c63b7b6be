// CDialog with data exchange: values going into the controls and back,
// refused input (parse errors and DDV_ ranges) keeping the dialog up with
// the focus on the culprit, modal runs answered by input played from a
// timer inside the modal loop, and modeless dialogs.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"

#include <functional>
#include <string>
#include <vector>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

// Puts one settings dialog through data exchange in two ways: modeless, where a test sets the
// controls and calls UpdateData itself, and modal, where step functions type into it.
// DoDataExchange serves both directions: UpdateData(FALSE) copies members into controls, and
// UpdateData(TRUE) reads them back and stops at the first value refused. For a modal run the steps
// must be filled in before DoModal, because OnInitDialog starts the timer only if there are some;
// OnTimer then plays one per tick. A BoxAnswers object has to exist before input is refused, since
// it answers the message box and keeps its text.
constexpr UINT IDD_SETTINGS = 7100;
enum : int {
    IDC_NAME = 1001,
    IDC_COUNT,
    IDC_RATIO,
    IDC_LEVEL,
    IDC_WRAP,
    IDC_R0,
    IDC_R1,
    IDC_R2,
    IDC_KIND,
    IDC_FONT,
    IDC_FILES,
    IDC_SPAN,
};

// Built once and kept until the program ends, as the registration below holds on to its address.
const DLGTEMPLATE& SettingsTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 220;
        d.cy = 150;
        d.title = u"Settings";
        // The order of the items is the tab order. WS_GROUP on the first radio button opens the
        // group and WS_GROUP on the combo box after it closes it; DDX_Radio and the arrow keys
        // depend on both. The lists are not sorted, so an index is the position in the strings
        // given here.
        d.items = {
            {u"Edit", u"", IDC_NAME, 7, 7, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Edit", u"", IDC_COUNT, 7, 23, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Edit", u"", IDC_RATIO, 52, 23, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Edit", u"", IDC_LEVEL, 97, 23, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Button", u"Wrap", IDC_WRAP, 7, 39, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE},
            {u"Button", u"Left", IDC_R0, 7, 53, 50, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"Centre", IDC_R1, 60, 53, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"Right", IDC_R2, 113, 53, 50, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"ComboBox", u"", IDC_KIND, 7, 67, 100, 60, WS_VISIBLE | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 0,
             {u"Applet", u"Application", u"Servlet"}},
            {u"ComboBox", u"", IDC_FONT, 112, 67, 100, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 0,
             {u"Courier", u"Courier New", u"Monospace"}},
            {u"ListBox", u"", IDC_FILES, 7, 83, 100, 40, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0,
             {u"build.xml", u"Main.java", u"Util.java"}},
            {u"Edit", u"", IDC_SPAN, 112, 83, 40, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Button", u"OK", IDOK, 108, 130, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 130, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

// Runs before main, so IDD_SETTINGS can be found by the first dialog any test creates.
const bool g_registered = [] {
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_SETTINGS), &SettingsTemplate());
    return true;
}();

class CSettingsDlg : public CDialog {
public:
    CSettingsDlg() : CDialog(IDD_SETTINGS) {}

    // The starting values pass their own checks and differ from what an empty control would give,
    // so a load that did nothing would be noticed.
    CString m_name = u"alpha";
    int m_count = 5;
    double m_ratio = 0.25;
    UINT m_level = 7;
    int m_wrap = 1;
    // A position within the radio group, not a control id: 2 stands for IDC_R2, and -1 for no
    // button checked.
    int m_align = 2;
    int m_kind = 1;
    CString m_font = u"Courier New";
    CString m_file = u"Main.java";
    long m_size = -3;

    // Steps played one per timer tick from inside the modal loop: a tick
    // comes only after the input of the step before has been read.
    std::vector<std::function<void(CSettingsDlg&)>> steps;
    size_t next = 0;
    // Counts passes in both directions: a cancelled run has one, the load, and an accepted one has
    // at least two.
    int exchanges = 0;

    // Each DDV_ call directly follows the DDX_ call for the same control, because a failed check
    // puts the focus on the control exchanged last. A refusal leaves the function at once, so the
    // order here also decides which members have already been updated.
    void DoDataExchange(CDataExchange* pDX) override
    {
        ++exchanges;
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 10);
        DDX_Text(pDX, IDC_RATIO, m_ratio);
        DDV_MinMaxDouble(pDX, m_ratio, 0.0, 1.0);
        DDX_Text(pDX, IDC_LEVEL, m_level);
        DDX_Check(pDX, IDC_WRAP, m_wrap);
        // Names the first button of the group only; the others are found by walking on to the next
        // WS_GROUP.
        DDX_Radio(pDX, IDC_R0, m_align);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
        DDX_CBString(pDX, IDC_FONT, m_font);
        DDX_LBString(pDX, IDC_FILES, m_file);
        DDX_Text(pDX, IDC_SPAN, m_size);
        DDV_MinMaxLong(pDX, m_size, -100, 100);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Without steps no timer runs, so the modeless tests are not disturbed by ticks.
        if (!steps.empty()) SetTimer(1, 5);
        return TRUE;
    }

protected:
    afx_msg void OnTimer(UINT_PTR)
    {
        // A message box disables the dialog while it is up, yet its own loop still delivers timer
        // messages. Playing a step then would send its keys to the box.
        if (!IsWindowEnabled()) return;  // a message box of ours is up
        // The index moves on before the step is called, so a tick arriving while that step is
        // still running cannot play it again.
        if (next < steps.size()) steps[next++](*this);
        else KillTimer(1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

std::string Text(CWnd& dlg, int id)
{
    CString s;
    dlg.GetDlgItemText(id, s);
    return Narrow(s);
}

// Select all of a field and type over it, as a user would (the keys are
// read after the step returns: one field per step).
void Retype(CDialog& dlg, int id, const std::u16string& text)
{
    // The focus must be on the field first, as the keys go to whichever control has it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(id));
    // The range 0 to -1 selects the whole text, so the first key typed replaces it.
    dlg.SendDlgItemMessage(id, EM_SETSEL, 0, -1);
    dt::Type(text);
}

// Supplies only the application object and an owner window; each test makes its own dialog,
// because steps and members have to be set beforehand.
class DialogDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 400, nullptr, nullptr);
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        dt::PumpUntilIdle();
    }
    std::unique_ptr<CTestApp> app;
    CWnd owner;
};

TEST_F(DialogDataTest, ValuesGoIntoTheControlsAndComeBack)
{
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &owner));
    // OnInitDialog loaded the members.
    EXPECT_EQ(Text(dlg, IDC_NAME), "alpha");
    EXPECT_EQ(Text(dlg, IDC_COUNT), "5");
    EXPECT_EQ(Text(dlg, IDC_RATIO), "0.25");
    EXPECT_EQ(Text(dlg, IDC_LEVEL), "7");
    EXPECT_EQ(Text(dlg, IDC_SPAN), "-3");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_WRAP), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R0), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R2), 1u);
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_KIND, CB_GETCURSEL), 1);
    EXPECT_EQ(Text(dlg, IDC_FONT), "Courier New");
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_FILES, LB_GETCURSEL), 1);
    // DDV_MaxChars limits the edit when loading.
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_NAME, EM_GETLIMITTEXT), 8);

    // The user changes every control; saving reads them all back.
    dlg.SetDlgItemText(IDC_NAME, u"beta");
    // Blanks around a number are accepted, so this reads as 9.
    dlg.SetDlgItemText(IDC_COUNT, u" 9 ");
    dlg.SetDlgItemText(IDC_RATIO, u"1e-1");
    // Too large for an int, whose maximum is 2147483647, but within UINT, so it shows that the
    // value is parsed as unsigned.
    dlg.SetDlgItemText(IDC_LEVEL, u"4000000000");
    // The lower limit itself is allowed; -101 is refused in the next test.
    dlg.SetDlgItemText(IDC_SPAN, u"-100");
    dlg.CheckDlgButton(IDC_WRAP, 2);
    dlg.CheckRadioButton(IDC_R0, IDC_R2, IDC_R0);
    dlg.SendDlgItemMessage(IDC_KIND, CB_SETCURSEL, 2);
    // This combo box has an edit field, so a text that is not among its items can be entered.
    dlg.SetDlgItemText(IDC_FONT, u"Mono Sans");
    dlg.SendDlgItemMessage(IDC_FILES, LB_SETCURSEL, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(Narrow(dlg.m_name), "beta");
    EXPECT_EQ(dlg.m_count, 9);
    EXPECT_DOUBLE_EQ(dlg.m_ratio, 0.1);
    EXPECT_EQ(dlg.m_level, 4000000000u);
    EXPECT_EQ(dlg.m_size, -100);
    EXPECT_EQ(dlg.m_wrap, 2);
    EXPECT_EQ(dlg.m_align, 0);
    EXPECT_EQ(dlg.m_kind, 2);
    EXPECT_EQ(Narrow(dlg.m_font), "Mono Sans");
    EXPECT_EQ(Narrow(dlg.m_file), "build.xml");

    // No radio checked reads as -1; a string no item starts with leaves the
    // list without selection and reads back empty; a combo text that is no
    // item stays as typed.
    dlg.CheckRadioButton(IDC_R0, IDC_R2, 0);
    dlg.m_file = u"nothing";
    dlg.m_font = u"Fixed";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_FILES, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Text(dlg, IDC_FONT), "Fixed");
    // Loading set the first radio button again, because m_align was still 0, so the group is
    // cleared once more before it is read.
    dlg.CheckRadioButton(IDC_R0, IDC_R2, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_align, -1);
    EXPECT_EQ(Narrow(dlg.m_file), "");
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogDataTest, RefusedInputIsToldAndFocusesItsControl)
{
    struct Case {
        int id;
        const char16_t* text;
        const char* message;
    };
    // The cases sit right at the limits: 11 and 0 lie just outside 1 to 10, 4294967296 is one more
    // than a UINT can hold, and ninechars is one character over 8. A number too big for its type,
    // such as 99999999999 or 1e999, counts as unreadable and gets the parse message, not the range
    // message.
    const Case cases[] = {
        {IDC_COUNT, u"abc", "Please enter an integer."},
        {IDC_COUNT, u"12x", "Please enter an integer."},
        {IDC_COUNT, u"", "Please enter an integer."},
        {IDC_COUNT, u"99999999999", "Please enter an integer."},
        {IDC_COUNT, u"11", "Please enter an integer between 1 and 10."},
        {IDC_COUNT, u"0", "Please enter an integer between 1 and 10."},
        {IDC_RATIO, u"1.5", "Please enter a number between 0 and 1."},
        {IDC_RATIO, u"nan", "Please enter a number."},
        {IDC_RATIO, u"1e999", "Please enter a number."},
        {IDC_LEVEL, u"-1", "Please enter a positive integer."},
        {IDC_LEVEL, u"4294967296", "Please enter a positive integer."},
        {IDC_SPAN, u"-101", "Please enter an integer between -100 and 100."},
        {IDC_NAME, u"ninechars", "Please enter no more than 8 characters."},
    };
    // A new dialog for each case keeps the other fields at their valid starting values, so the
    // refusal can come only from the field that was changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CString(c.text)));
        BoxAnswers boxes({IDOK});
        CSettingsDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &owner));
        dlg.ShowWindow(SW_SHOW);
        // Set the text directly: DDV_MaxChars limits what can be typed.
        dlg.SendDlgItemMessage(IDC_NAME, EM_LIMITTEXT, 0);
        dlg.SetDlgItemText(c.id, c.text);
        const int countBefore = dlg.m_count;
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        // Exactly one box, as the exchange stops at the first refusal and does not go on to
        // complain about later fields.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(Narrow(CString(boxes.texts[0].c_str())), c.message);
        EXPECT_EQ(boxes.types[0] & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, c.id));
        // The start of the selection is in the low word and its end in the high word. For abc that
        // is 0 and 3: everything is selected, ready to be typed over. An empty field gives 0 and
        // 0.
        DWORD sel = static_cast<DWORD>(dlg.SendDlgItemMessage(c.id, EM_GETSEL));
        EXPECT_EQ(LOWORD(sel), 0);
        EXPECT_EQ(HIWORD(sel), lstrlen(c.text));
        // Members after the failing control keep their values.
        if (c.id == IDC_NAME) {
            EXPECT_EQ(dlg.m_count, countBefore);
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DialogDataTest, ModalRunTakesTypedValuesOnlyOnceTheyPass)
{
    BoxAnswers boxes({IDOK});
    CSettingsDlg dlg;
    std::string shownCount;
    bool ownerDisabled = false;
    // The steps capture local variables by reference, which holds because DoModal returns before
    // those variables go away.
    dlg.steps = {
        [&](CSettingsDlg& d) {
            shownCount = Text(d, IDC_COUNT);
            ownerDisabled = !owner.IsWindowEnabled();
            Retype(d, IDC_NAME, u"gamma");
        },
        [&](CSettingsDlg& d) {
            // 42 is a proper integer, so it passes the parse and fails the check for 1 to 10.
            Retype(d, IDC_COUNT, u"42");
            dt::Press(VK_RETURN);  // the default button: OK, refused
        },
        [&](CSettingsDlg& d) {
            // Still up, the count field focused with its text selected: the
            // user types over it.
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.m_hWnd, IDC_COUNT));
            // Replaces the selected 42, so the field holds 3 and the second Enter is accepted.
            dt::Type(u"3");
            dt::Press(VK_RETURN);
        },
    };
    dlg.m_pParentWnd = &owner;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownCount, "5");
    EXPECT_TRUE(ownerDisabled);
    // The owner was disabled for the length of the run and must be usable again afterwards.
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(Narrow(CString(boxes.texts[0].c_str())), "Please enter an integer between 1 and 10.");
    EXPECT_EQ(Narrow(dlg.m_name), "gamma");
    EXPECT_EQ(dlg.m_count, 3);
}

TEST_F(DialogDataTest, CancelLeavesTheMembersAndMissingTemplatesFail)
{
    CSettingsDlg dlg;
    // The new count is typed but Escape ends the run without a save, so the member keeps its 5.
    dlg.steps = {[&](CSettingsDlg& d) {
        Retype(d, IDC_COUNT, u"8");
        dt::Press(VK_ESCAPE);
    }};
    dlg.m_pParentWnd = &owner;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_count, 5);
    EXPECT_EQ(dlg.exchanges, 1);  // loaded, never saved

    // EndDialog from OnInitDialog ends the run before the loop shows anything.
    class CQuick : public CDialog {
    public:
        CQuick() : CDialog(IDD_SETTINGS) {}
        BOOL OnInitDialog() override
        {
            // The base class is not called, so nothing is loaded; DoModal returns the 77 given
            // here.
            EndDialog(77);
            return TRUE;
        }
    } quick;
    EXPECT_EQ(quick.DoModal(), 77);

    // No template is registered under this id. DoModal reports that as -1, which cannot be
    // confused with IDOK or IDCANCEL, while Create returns FALSE and leaves the reason in the last
    // error.
    CDialog missing(7199u);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(7199u, &owner));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(DialogDataTest, DialogManagerCallsMoveFocusAndDefaultButton)
{
    CSettingsDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &owner));
    dlg.ShowWindow(SW_SHOW);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NAME));
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_NAME));
    // Moves along the template's order, from the name to the count field that follows it.
    dlg.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_COUNT));
    dlg.PrevDlgCtrl();
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, IDC_NAME));
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
    // The high word is a flag telling that a default button exists; the low word is its id.
    EXPECT_EQ(HIWORD(dlg.GetDefID()), DC_HASDEFID);
    dlg.SetDefID(IDCANCEL);
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
    CRect r(0, 0, 4, 8);
    dlg.MapDialogRect(&r);
    // Four horizontal units are one average character; eight vertical ones its height.
    EXPECT_GT(r.Width(), 3);
    EXPECT_GT(r.Height(), r.Width());
    // A DoDataExchange naming a control the template lacks fails, it does
    // not crash.
    class CWrongDlg : public CDialog {
    public:
        void DoDataExchange(CDataExchange* pDX) override
        {
            int v = 0;
            // No item of the template has this id, so the exchange fails in either direction.
            DDX_Text(pDX, 4242, v);
        }
    } wrong;
    BoxAnswers boxes({IDOK});
    // Creation still succeeds: the failed load inside OnInitDialog shows its box but does not stop
    // the window from being made.
    ASSERT_TRUE(wrong.Create(IDD_SETTINGS, &owner));
    EXPECT_FALSE(wrong.UpdateData(TRUE));
    EXPECT_EQ(boxes.texts.size(), 2u);  // once from OnInitDialog's load, once now
    wrong.DestroyWindow();
    dlg.DestroyWindow();
}

} // namespace
