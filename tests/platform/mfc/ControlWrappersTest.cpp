// The control wrappers over the layer's controls: a dialog built on CDialog
// whose controls are wrapped with DDX_Control and filled through them
// (painted headless and saved as a PNG snapshot), and the wrappers'
// calls grouped by kind of control: text, lists, common controls, a check
// list box driven by the mouse and an owner-drawn bitmap button.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxext.h"

#include <algorithm>
#include <filesystem>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

// Registers a dialog template with the controls to wrap before main runs, and gives each test a
// fresh modeless dialog made from it. OnInitDialog lets the base class run DoDataExchange, which
// ties the wrapper members to their controls, then fills the controls through those members. The
// tests start from exactly those contents, so a string, index or position changed there must be
// changed in the expectations too. Within a test the steps build on one another: an insert, a
// deletion or a selection sets up values expected further down. Painting and input are followed by
// PumpUntilIdle before their results are looked at.
constexpr UINT IDD_PROJECT = 7200;
enum : int {
    IDC_P_NAME = 1101,
    IDC_P_KIND,
    IDC_P_FILES,
    IDC_P_TREE,
    IDC_P_LIST,
    IDC_P_CHECKS,
    IDC_P_PROGRESS,
    IDC_P_SLIDER,
    IDC_P_SPIN,
    IDC_P_BUDDY,
    IDC_P_TABS,
    IDC_P_DEBUG,
    IDC_P_LABEL,
};

// The template is built on the first call and lives until the program ends, so the pointer handed
// to RegisterDialogTemplate stays valid for every dialog made later. Positions and sizes are in
// dialog units, which the font scales to pixels, so tests ask the controls for their rectangles
// instead of using these numbers.
const DLGTEMPLATE& ProjectTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 320;
        d.cy = 210;
        d.title = u"Project Settings";
        d.items = {
            {u"Static", u"&Name:", IDC_P_LABEL, 7, 9, 30, 8, WS_VISIBLE},
            {u"Edit", u"", IDC_P_NAME, 40, 7, 110, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"ComboBox", u"", IDC_P_KIND, 40, 23, 110, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {u"Button", u"&Debug build", IDC_P_DEBUG, 40, 39, 110, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"ListBox", u"", IDC_P_FILES, 7, 53, 70, 52, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL},
            {u"ListBox", u"", IDC_P_CHECKS, 80, 53, 70, 52,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY},
            {WC_TREEVIEW, u"", IDC_P_TREE, 160, 7, 153, 60,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT},
            {WC_LISTVIEW, u"", IDC_P_LIST, 160, 71, 153, 58, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT},
            {WC_TABCONTROL, u"", IDC_P_TABS, 7, 110, 143, 20, WS_VISIBLE | WS_TABSTOP},
            {TRACKBAR_CLASS, u"", IDC_P_SLIDER, 7, 134, 110, 16, WS_VISIBLE | WS_TABSTOP},
            {u"Edit", u"", IDC_P_BUDDY, 120, 135, 22, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {UPDOWN_CLASS, u"", IDC_P_SPIN, 142, 135, 10, 12, WS_VISIBLE},
            {PROGRESS_CLASS, u"", IDC_P_PROGRESS, 160, 136, 153, 10, WS_VISIBLE},
            {u"Button", u"OK", IDOK, 208, 189, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 263, 189, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    return t;
}

// The value is of no interest; its initialiser runs before main and puts the template under
// IDD_PROJECT, where Create looks it up. Calling ProjectTemplate() rather than reading a global
// keeps this independent of initialisation order.
const bool g_registered = [] {
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_PROJECT), &ProjectTemplate());
    return true;
}();

// Holds one wrapper per control under test. The wrappers have no window until the dialog is
// created, so they can be used only from OnInitDialog's base call onwards.
class CProjectDlg : public CDialog {
public:
    CProjectDlg() : CDialog(IDD_PROJECT) {}
    CEdit m_name;
    CComboBox m_kind;
    CButton m_debug;
    CListBox m_files;
    CCheckListBox m_checks;
    CTreeCtrl m_tree;
    CListCtrl m_list;
    CTabCtrl m_tabs;
    CSliderCtrl m_slider;
    CSpinButtonCtrl m_spin;
    CProgressCtrl m_progress;
    CStatic m_label;
    // One entry for each CLBN_CHKCHANGE that reaches the dialog, so a test can tell both that a
    // notification came and how many did.
    std::vector<std::string> notes;

    // Reached through the base OnInitDialog. The spin control's buddy edit is left without a
    // wrapper on purpose of reach: code that needs it goes through GetDlgItem.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_P_NAME, m_name);
        DDX_Control(pDX, IDC_P_KIND, m_kind);
        DDX_Control(pDX, IDC_P_DEBUG, m_debug);
        DDX_Control(pDX, IDC_P_FILES, m_files);
        DDX_Control(pDX, IDC_P_CHECKS, m_checks);
        DDX_Control(pDX, IDC_P_TREE, m_tree);
        DDX_Control(pDX, IDC_P_LIST, m_list);
        DDX_Control(pDX, IDC_P_TABS, m_tabs);
        DDX_Control(pDX, IDC_P_SLIDER, m_slider);
        DDX_Control(pDX, IDC_P_SPIN, m_spin);
        DDX_Control(pDX, IDC_P_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_P_LABEL, m_label);
    }

    // The base call has to come first, because the lines after it send messages through wrappers
    // that it attaches.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();  // attaches the wrappers
        m_name.SetWindowText(u"HelloApplet");
        for (LPCTSTR k : {u"Applet", u"Application", u"Servlet"}) m_kind.AddString(k);
        m_kind.SetCurSel(0);
        m_debug.SetCheck(BST_CHECKED);
        for (LPCTSTR f : {u"Main.java", u"Util.java", u"index.html", u"style.css"}) m_files.AddString(f);
        m_files.SetCurSel(1);
        for (LPCTSTR c : {u"Compile", u"Package", u"Deploy"}) m_checks.AddString(c);
        // Items 0 and 2 are ticked and item 1 is not, which gives the pixel test a ticked and an
        // unticked row to compare.
        m_checks.SetCheck(0, 1);
        m_checks.SetCheck(2, 1);
        // Passing src as the parent makes two children, while web becomes a second root. That is
        // four items in all, and deleting src later takes three of them.
        HTREEITEM src = m_tree.InsertItem(u"src");
        m_tree.InsertItem(u"Main.java", src);
        m_tree.InsertItem(u"Util.java", src);
        m_tree.InsertItem(u"web");
        m_tree.Expand(src, TVE_EXPAND);
        m_list.InsertColumn(0, u"File", LVCFMT_LEFT, 110);
        m_list.InsertColumn(1, u"Size", LVCFMT_RIGHT, 80);
        m_list.InsertItem(0, u"Main.java");
        m_list.SetItemText(0, 1, u"2 KB");
        m_list.InsertItem(1, u"Util.java");
        m_list.SetItemText(1, 1, u"1 KB");
        m_tabs.InsertItem(0, u"General");
        m_tabs.InsertItem(1, u"Build");
        m_tabs.InsertItem(2, u"Run");
        // The range goes in before the position, since a position is clamped to the range in
        // force: 7 fits in 0 to 10, and a later 99 ends up as 10.
        m_slider.SetRange(0, 10, TRUE);
        m_slider.SetPos(7);
        // The buddy is an unwrapped edit, so the CWnd returned here is not a member of the dialog.
        // The test therefore compares window handles, not object pointers.
        m_spin.SetBuddy(GetDlgItem(IDC_P_BUDDY));
        m_spin.SetRange32(1, 99);
        m_spin.SetPos(12);
        // With a range of 0 to 100 the position is also the percentage filled, which the pixel
        // samples at half and three quarters of the width rely on.
        m_progress.SetRange32(0, 100);
        m_progress.SetPos(60);
        // TRUE leaves the initial focus to the dialog manager; FALSE would be right only if this
        // method had set the focus itself.
        return TRUE;
    }

protected:
    afx_msg void OnCheckChange() { notes.push_back("chkchange"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProjectDlg, CDialog)
    ON_CONTROL(CLBN_CHKCHANGE, IDC_P_CHECKS, OnCheckChange)
END_MESSAGE_MAP()

std::string SnapshotPath(const char* name)
{
    // The path starts at the source directory, so the result does not depend on where the test is
    // run from. create_directories accepts a directory that already exists and throws if it cannot
    // make one.
    std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Members are destroyed in reverse order, so the application object, declared first, outlives both
// window objects.
class ControlWrappersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::InitCommonControls();
        // The application object comes before the first window. The common control classes were
        // registered just above, because the template names them and creating the dialog would
        // fail on an unknown class.
        app = std::make_unique<CTestApp>();
        owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700, 500, nullptr, nullptr);
        // A failed assertion here makes the framework skip the test body, so tests can use the
        // wrappers without checking that they are attached.
        ASSERT_TRUE(dlg.Create(IDD_PROJECT, &owner));
        dlg.ShowWindow(SW_SHOW);
        // Lets creation, activation and first painting finish, so that messages left over from the
        // setup do not mix with those a test causes.
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The dialog goes before its owner, since destroying an owner also destroys the windows it
        // owns.
        dlg.DestroyWindow();
        owner.DestroyWindow();
        dt::PumpUntilIdle();
    }
    std::unique_ptr<CTestApp> app;
    CWnd owner;
    CProjectDlg dlg;
};

TEST_F(ControlWrappersTest, DialogOfWrappedControlsPaintsAndSnapshots)
{
    // Each wrapper is the permanent object of its control.
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_P_TREE)), &dlg.m_tree);
    EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_P_CHECKS)), &dlg.m_checks);
    // RDW_ALLCHILDREN includes the controls and RDW_UPDATENOW paints before the call returns, so
    // the snapshot and the samples below see finished controls.
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
    dt::PumpUntilIdle();
    ASSERT_TRUE(dt::SaveWindowPng(dlg.m_hWnd, SnapshotPath("mfc_dialog_controls.png")));

    // The check list box drew its boxes: the ticked first item has dark
    // pixels in its box, the unticked second none.
    CRect item0, item1;
    dlg.m_checks.GetItemRect(0, &item0);
    dlg.m_checks.GetItemRect(1, &item1);
    // Counts dark pixels inside an item's check box, taken as a square at the left of the row with
    // the row's height as its side. The insets keep the box's frame out, or an unticked box would
    // count too. For a row at (0, 0) that is 16 high, the area is x 4 to 12 and y 3 to 12, or 90
    // pixels.
    auto darkIn = [&](const CRect& r) {
        int dark = 0;
        CRect box(r.left + 4, r.top + 3, r.left + r.Height() - 3, r.bottom - 3);
        // Item rectangles are relative to the list box, while the pixels are read from the dialog,
        // so the box is moved into the dialog's coordinates first.
        dlg.m_checks.MapWindowPoints(&dlg, &box);
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                COLORREF c = dt::PixelAt(dlg.m_hWnd, x, y);
                // All three channels must be low. A strong colour such as RGB(0, 0, 128) is not
                // dark by this test, as its blue channel is above the limit.
                if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
            }
        return dark;
    };
    // A low threshold rather than an exact count leaves the shape and size of the tick free to
    // change.
    EXPECT_GT(darkIn(item0), 3);
    EXPECT_EQ(darkIn(item1), 0);
    // The progress bar is filled to 60%: highlight colour at 50%, not at 75%.
    CRect bar;
    dlg.m_progress.GetWindowRect(&bar);
    dlg.ScreenToClient(&bar);
    // With a bar 200 pixels wide, 60% is filled up to 120; the samples lie at 100 and 150, one on
    // each side of that edge. Comparing them with each other avoids naming the theme's colours.
    const COLORREF fillAt50 = dt::PixelAt(dlg.m_hWnd, bar.left + bar.Width() / 2, bar.top + bar.Height() / 2);
    const COLORREF fillAt75 = dt::PixelAt(dlg.m_hWnd, bar.left + bar.Width() * 3 / 4, bar.top + bar.Height() / 2);
    EXPECT_NE(fillAt50, fillAt75);
}

TEST_F(ControlWrappersTest, TextControls)
{
    CEdit& e = dlg.m_name;
    EXPECT_EQ(Narrow([&] { CString s; e.GetWindowText(s); return s; }()), "HelloApplet");
    // The end is exclusive: positions 5 to 8 of HelloApplet cover App. Replacing that with two
    // dashes gives Hello--let.
    e.SetSel(5, 8);
    int a = 0, b = 0;
    e.GetSel(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 8);
    // The packed form holds the start in the low word and the end in the high word, here
    // 0x00080005. It has room for 16 bits each, unlike the overload with two integers.
    EXPECT_EQ(e.GetSel(), static_cast<DWORD>(MAKELONG(5, 8)));
    // TRUE records the replacement for undo; the CanUndo and Undo checks below depend on it.
    e.ReplaceSel(u"--", TRUE);
    CString s;
    e.GetWindowText(s);
    EXPECT_EQ(Narrow(s), "Hello--let");
    EXPECT_TRUE(e.CanUndo());
    e.Undo();
    e.GetWindowText(s);
    EXPECT_EQ(Narrow(s), "HelloApplet");
    // The limit restrains what a user enters, not what is already there: the text of 11 characters
    // stays, and GetLine still finds Hello in it.
    e.SetLimitText(4);
    EXPECT_EQ(e.GetLimitText(), 4u);
    EXPECT_EQ(e.GetLineCount(), 1);
    TCHAR line[32]{};
    // The count of 5 leaves no promise of a terminating null, so the comparison below builds its
    // string from the returned length.
    EXPECT_EQ(e.GetLine(0, line, 5), 5);
    EXPECT_EQ(std::u16string(line, 5), u"Hello");
    // A null buffer is accepted and reported as zero characters copied.
    EXPECT_EQ(e.GetLine(0, nullptr, 5), 0);

    // A rich edit here is a multi-line plain edit.
    CRichEditCtrl rich;
    // ES_MULTILINE is needed for the line calls. The line break counts as two characters, so the
    // second line starts at 10 + 2 = 12, its first word spans 12 to 18, and the whole text is 12 +
    // 11 = 23 long.
    ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 60), &dlg, 1500));
    rich.SetWindowText(u"first line\r\nsecond line");
    EXPECT_EQ(rich.GetLineCount(), 2);
    EXPECT_EQ(rich.LineIndex(1), 12);
    rich.SetSel(12, 18);
    EXPECT_EQ(Narrow(rich.GetSelText()), "second");
    EXPECT_EQ(rich.LineFromChar(14), 1);
    EXPECT_EQ(rich.GetTextLength(), 23);
}

TEST_F(ControlWrappersTest, ListAndComboBoxes)
{
    CListBox& l = dlg.m_files;
    EXPECT_EQ(l.GetCount(), 4);
    EXPECT_EQ(l.GetCurSel(), 1);
    CString s;
    l.GetText(2, s);
    EXPECT_EQ(Narrow(s), "index.html");
    // The string still holds index.html from the call before, so finding it empty shows that a bad
    // index clears it rather than leaving it alone.
    l.GetText(99, s);
    EXPECT_TRUE(s.IsEmpty());
    // Starting at -1 searches from the first item on. A start of 0 would look at item 0 last.
    EXPECT_EQ(l.FindStringExact(-1, u"style.css"), 3);
    // FindString matches the beginning of an item and ignores case, so ut finds Util.java.
    EXPECT_EQ(l.FindString(-1, u"ut"), 1);
    int payload = 42;
    l.SetItemDataPtr(2, &payload);
    EXPECT_EQ(l.GetItemDataPtr(2), &payload);
    // Inserting in front moves index.html from 2 to 3, and its data pointer must be found there.
    EXPECT_EQ(l.InsertString(0, u"build.xml"), 0);
    EXPECT_EQ(l.GetItemDataPtr(3), &payload);  // moved with its item
    // DeleteString returns how many items remain: five less one.
    EXPECT_EQ(l.DeleteString(0), 4);
    EXPECT_EQ(l.SelectString(-1, u"Main"), 0);

    CComboBox& c = dlg.m_kind;
    EXPECT_EQ(c.GetCount(), 3);
    c.GetLBText(2, s);
    EXPECT_EQ(Narrow(s), "Servlet");
    EXPECT_EQ(c.GetLBTextLen(2), 7);
    // Both Applet and Application start with App, and the first in list order wins. The exact
    // search below is what tells them apart.
    EXPECT_EQ(c.SelectString(-1, u"App"), 0);
    EXPECT_EQ(c.FindStringExact(-1, u"Application"), 1);
    EXPECT_EQ(c.InsertString(1, u"Library"), 1);
    // The insertion made four items, so three remain, and the original order is restored.
    EXPECT_EQ(c.DeleteString(1), 3);
    c.ResetContent();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetCurSel(), CB_ERR);
}

TEST_F(ControlWrappersTest, CommonControls)
{
    // Tree: structure, text, data.
    CTreeCtrl& t = dlg.m_tree;
    HTREEITEM root = t.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Narrow(t.GetItemText(root)), "src");
    EXPECT_TRUE(t.ItemHasChildren(root));
    HTREEITEM child = t.GetChildItem(root);
    EXPECT_EQ(Narrow(t.GetItemText(child)), "Main.java");
    EXPECT_EQ(Narrow(t.GetItemText(t.GetNextSiblingItem(child))), "Util.java");
    EXPECT_EQ(t.GetParentItem(child), root);
    EXPECT_EQ(Narrow(t.GetItemText(t.GetNextSiblingItem(root))), "web");
    EXPECT_TRUE(t.SetItemData(child, 77));
    EXPECT_EQ(t.GetItemData(child), 77u);
    EXPECT_TRUE(t.SetItemText(child, u"App.java"));
    EXPECT_EQ(Narrow(t.GetItemText(child)), "App.java");
    EXPECT_TRUE(t.SelectItem(child));
    EXPECT_EQ(t.GetSelectedItem(), child);
    EXPECT_EQ(t.GetCount(), 4u);
    CRect r;
    // TRUE asks for the rectangle of the text alone. The child has a rectangle only because
    // OnInitDialog expanded src; an item under a collapsed parent has none.
    EXPECT_TRUE(t.GetItemRect(child, &r, TRUE));
    EXPECT_EQ(t.HitTest(r.CenterPoint()), child);
    // Children go with their parent, so only web is left. The handles root and child are dead from
    // here on.
    EXPECT_TRUE(t.DeleteItem(root));
    EXPECT_EQ(t.GetCount(), 1u);

    // List view: text of sub-items, data, the selection walk.
    CListCtrl& l = dlg.m_list;
    EXPECT_EQ(l.GetItemCount(), 2);
    EXPECT_EQ(Narrow(l.GetItemText(0, 1)), "2 KB");
    EXPECT_EQ(l.GetColumnWidth(0), 110);
    EXPECT_NE(l.GetHeaderCtrl(), nullptr);
    EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 2);
    // The third row makes a gap possible: rows 0 and 2 are selected and row 1 is not, so the walk
    // below must skip an item to pass.
    EXPECT_EQ(l.InsertItem(2, u"Extra.java"), 2);
    EXPECT_TRUE(l.SetItemData(2, 0xBEEF));
    EXPECT_EQ(l.GetItemData(2), 0xBEEFu);
    l.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(l.GetSelectedCount(), 2u);
    std::vector<int> picked;
    // GetNextSelectedItem returns the current row and moves pos on by reference, to null after the
    // last one. That is why the loop has no step of its own.
    for (POSITION pos = l.GetFirstSelectedItemPosition(); pos;) picked.push_back(l.GetNextSelectedItem(pos));
    EXPECT_EQ(picked, (std::vector<int>{0, 2}));
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetFirstSelectedItemPosition(), nullptr);

    // Tabs, slider, spin, progress.
    CTabCtrl& tabs = dlg.m_tabs;
    EXPECT_EQ(tabs.GetItemCount(), 3);
    // SetCurSel returns the tab that was selected before, which is 0 because the first tab
    // inserted becomes the current one.
    EXPECT_EQ(tabs.SetCurSel(2), 0);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(dlg.m_slider.GetPos(), 7);
    EXPECT_EQ(dlg.m_slider.GetRangeMax(), 10);
    dlg.m_slider.SetPos(99);
    EXPECT_EQ(dlg.m_slider.GetPos(), 10);  // clamped
    EXPECT_EQ(dlg.m_spin.GetPos(), 12);
    int lo = 0, hi = 0;
    dlg.m_spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(dlg.m_spin.GetBuddy()->m_hWnd, ::GetDlgItem(dlg.m_hWnd, IDC_P_BUDDY));
    EXPECT_EQ(dlg.m_progress.GetPos(), 60);
    dlg.m_progress.GetRange(lo, hi);
    EXPECT_EQ(hi, 100);
    dlg.m_progress.SetStep(15);
    EXPECT_EQ(dlg.m_progress.StepIt(), 60);  // the position before the step
    EXPECT_EQ(dlg.m_progress.GetPos(), 75);

    // Made by their own Create: hot key, address, date, status, toolbar, tooltip.
    CHotKeyCtrl hot;
    // Without WS_VISIBLE the control takes part in messages but is not drawn over the dialog.
    ASSERT_TRUE(hot.Create(WS_CHILD, CRect(0, 0, 100, 20), &dlg, 1601));
    hot.SetHotKey('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    WORD vk = 0, mods = 0;
    hot.GetHotKey(vk, mods);
    EXPECT_EQ(vk, 'K');
    EXPECT_EQ(mods, HOTKEYF_CONTROL | HOTKEYF_SHIFT);

    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD, CRect(0, 0, 150, 20), &dlg, 1602));
    EXPECT_TRUE(ip.IsBlank());
    ip.SetAddress(192, 168, 1, 20);
    BYTE f0 = 0, f1 = 0, f2 = 0, f3 = 0;
    // The return value counts the fields that are filled in, so 4 means a complete address; on a
    // blank control it would be 0.
    EXPECT_EQ(ip.GetAddress(f0, f1, f2, f3), 4);
    EXPECT_EQ(f0, 192);
    EXPECT_EQ(f3, 20);

    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD, CRect(0, 0, 150, 20), &dlg, 1603));
    // SYSTEMTIME has the day of the week between month and day, so the 29 is the day: 29 February
    // 2024 at 10:30, a date that only a leap year has.
    SYSTEMTIME st{2024, 2, 0, 29, 10, 30, 0, 0};
    EXPECT_TRUE(date.SetTime(&st));
    SYSTEMTIME got{};
    EXPECT_EQ(date.GetTime(&got), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.wDay, 29);

    CStatusBarCtrl status;
    ASSERT_TRUE(status.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &dlg, 1604));
    // These are right edges, not widths: part 1 runs from 100 to 200, and -1 stretches the last
    // part to the end of the bar.
    int widths[] = {100, 200, -1};
    EXPECT_TRUE(status.SetParts(3, widths));
    // With no room offered and a null array, the call just reports the number of parts.
    EXPECT_EQ(status.GetParts(0, nullptr), 3);
    EXPECT_TRUE(status.SetText(u"Ready", 0, 0));
    EXPECT_TRUE(status.SetText(u"Ln 4", 1, SBT_NOBORDERS));
    int type = -1;
    EXPECT_EQ(Narrow(status.GetText(1, &type)), "Ln 4");
    EXPECT_EQ(type, static_cast<int>(SBT_NOBORDERS));
    EXPECT_EQ(status.GetTextLength(0), 5);

    CToolBarCtrl tb;
    ASSERT_TRUE(tb.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &dlg, 1605));
    // The toolbar must know the size of the structure before AddButtons passes an array of them.
    tb.SetButtonStructSize(sizeof(TBBUTTON));
    TBBUTTON buttons[3]{};
    // The leading members are image, command, state and style. The separator takes up an index as
    // well, so command 0x9002 is found at 2, not 1.
    buttons[0] = {0, 0x9001, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0};
    buttons[1] = {0, 0, 0, BTNS_SEP, {}, 0, 0};
    buttons[2] = {1, 0x9002, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0};
    EXPECT_TRUE(tb.AddButtons(3, buttons));
    EXPECT_EQ(tb.GetButtonCount(), 3);
    EXPECT_EQ(tb.CommandToIndex(0x9002), 2u);
    EXPECT_TRUE(tb.CheckButton(0x9002));
    EXPECT_TRUE(tb.IsButtonChecked(0x9002));
    EXPECT_TRUE(tb.EnableButton(0x9001, FALSE));
    EXPECT_FALSE(tb.IsButtonEnabled(0x9001));
    TBBUTTON back{};
    EXPECT_TRUE(tb.GetButton(2, &back));
    EXPECT_EQ(back.idCommand, 0x9002);

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&dlg));
    // The tool is identified by the window it belongs to, so the later calls pass the same wrapper
    // to read, change and remove it.
    EXPECT_TRUE(tips.AddTool(&dlg.m_name, u"The project's name"));
    EXPECT_EQ(tips.GetToolCount(), 1);
    CString tip;
    tips.GetText(tip, &dlg.m_name);
    EXPECT_EQ(Narrow(tip), "The project's name");
    tips.UpdateTipText(u"Name", &dlg.m_name);
    tips.GetText(tip, &dlg.m_name);
    EXPECT_EQ(Narrow(tip), "Name");
    tips.DelTool(&dlg.m_name);
    EXPECT_EQ(tips.GetToolCount(), 0);
    tips.DestroyWindow();
}

TEST_F(ControlWrappersTest, CheckListBoxTicksByMouseAndKeyAndKeepsItemData)
{
    CCheckListBox& c = dlg.m_checks;
    EXPECT_EQ(c.GetCheck(0), 1);
    EXPECT_EQ(c.GetCheck(1), 0);
    // The program's item data is its own, with the check state kept apart.
    EXPECT_EQ(c.SetItemData(1, 0x1234), 0);
    EXPECT_EQ(c.GetItemData(1), 0x1234u);
    EXPECT_EQ(c.GetCheck(1), 0);
    // Data was set before the check state and is read again after it, so neither of the two may
    // overwrite the other.
    c.SetCheck(1, 1);
    EXPECT_EQ(c.GetItemData(1), 0x1234u);

    // A click in the box of item 2 turns it off and tells the dialog.
    CRect r;
    c.GetItemRect(2, &r);
    // Five pixels from the left edge at half the row's height falls inside the check box.
    dt::Click(c.m_hWnd, CPoint(r.left + 5, r.top + r.Height() / 2));
    dt::PumpUntilIdle();
    EXPECT_EQ(c.GetCheck(2), 0);
    // Exactly one entry: the SetCheck calls made by the program, here and in OnInitDialog, sent no
    // notification.
    EXPECT_EQ(dlg.notes, std::vector<std::string>{"chkchange"});
    // A click on the text only selects.
    dt::Click(c.m_hWnd, CPoint(r.right - 5, r.top + r.Height() / 2));
    dt::PumpUntilIdle();
    EXPECT_EQ(c.GetCheck(2), 0);
    EXPECT_EQ(c.GetCurSel(), 2);
    // Space on the selected item; a disabled item does not turn.
    c.SetFocus();
    // The key goes to the control with the focus and acts on item 2, which the click on its text
    // left selected.
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(c.GetCheck(2), 1);
    c.Enable(2, FALSE);
    EXPECT_FALSE(c.IsEnabled(2));
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(c.GetCheck(2), 1);
    // Three states only with a three-state style.
    c.SetCheck(0, 2);
    // With the default two-state style, a state of 2 is stored as plain checked.
    EXPECT_EQ(c.GetCheck(0), 1);
    c.SetCheckStyle(BS_AUTO3STATE);
    c.SetCheck(0, 2);
    EXPECT_EQ(c.GetCheck(0), 2);
    // Deleting an item takes its state with it.
    EXPECT_EQ(c.DeleteString(0), 2);
    // The old item 1 has moved up with its own state and data. The deleted item's state was 2, so
    // reading 1 shows that the states moved along with the items.
    EXPECT_EQ(c.GetCheck(0), 1);
    EXPECT_EQ(c.GetItemData(0), 0x1234u);
    // An index past the end reads as unchecked.
    EXPECT_EQ(c.GetCheck(7), 0);
}

TEST_F(ControlWrappersTest, BitmapButtonDrawsTheBitmapOfItsState)
{
    // Fills a 40 by 20 bitmap with one colour, so that a single pixel is enough to tell which
    // bitmap the button drew.
    auto solid = [](CBitmap& b, COLORREF colour) {
        HDC screen = ::GetDC(nullptr);
        HBITMAP h = ::CreateCompatibleBitmap(screen, 40, 20);
        HDC mem = ::CreateCompatibleDC(screen);
        // The previous bitmap is kept so it can be put back before the memory DC is deleted; the
        // new bitmap must not stay selected when the button comes to draw it.
        HGDIOBJ old = ::SelectObject(mem, h);
        HBRUSH brush = ::CreateSolidBrush(colour);
        RECT all{0, 0, 40, 20};
        ::FillRect(mem, &all, brush);
        ::DeleteObject(brush);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ::ReleaseDC(nullptr, screen);
        // Attach hands the handle to the CBitmap, which deletes it when destroyed, so it is not
        // deleted here.
        b.Attach(h);
    };
    CBitmapButton button;
    ASSERT_TRUE(button.Create(u"Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(250, 300, 260, 310), &dlg, 1700));
    solid(button.m_bitmap, RGB(0, 200, 0));
    solid(button.m_bitmapDisabled, RGB(200, 0, 0));
    // Takes the size from the normal bitmap, so that one must be set beforehand. The button grows
    // from 10 by 10 to 40 by 20.
    button.SizeToContent();
    CRect wr;
    button.GetWindowRect(&wr);
    EXPECT_EQ(wr.Width(), 40);
    EXPECT_EQ(wr.Height(), 20);
    button.RedrawWindow();
    dt::PumpUntilIdle();
    // The point (260, 310) lies just outside the rectangle the button was created with and inside
    // the enlarged one, so it also shows that the new area is painted.
    EXPECT_EQ(dt::PixelAt(dlg.m_hWnd, 260, 310), RGB(0, 200, 0));
    button.EnableWindow(FALSE);
    button.RedrawWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(dlg.m_hWnd, 260, 310), RGB(200, 0, 0));
    EXPECT_FALSE(button.LoadBitmaps(7777u));  // no such bitmap
}

} // namespace
