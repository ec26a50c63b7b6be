// Custom window button types of the cool toolbar: registration once per
// process, insertion as placeholder plus window (a copy of its own on a
// second bar), the common controls' Insert helpers, the window's place over
// its placeholder in each docking state, and pictures of a combo box on a
// bar docked along the top, at the side and floating.
#include "framework/toolbar/COXCoolToolBar.h"
#include "framework/toolbar/COXCustomTBControl.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDateTimeCtrl.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/datetimepick.h"
#include "platform/win/commctrl/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

// Registered types live as long as the process, so their objects do too.
template <class T>
T& Object(LPCTSTR lpszClass = nullptr, DWORD dwStyle = 0)
{
    // There is one object per type T, and the arguments count only in the first call for that T.
    // Later calls without arguments get the same object, which lets a test compare its address
    // with the registered one.
    static T object(lpszClass, dwStyle);
    return object;
}

// An object whose window cannot be made.
class CFailingObject : public COXCustomTBButtonTemplate {
public:
    CWnd* GetButtonWindow() const override { return nullptr; }
    // Both ways to a window fail: making one for the registered object and copying the object for
    // another bar. An insertion of this type must therefore be undone.
    BOOL CreateButtonWindow(UINT, COXCoolToolBar*, DWORD, DWORD, LPCTSTR, LPCTSTR) override { return FALSE; }
    COXCustomTBButtonTemplate* CopyForBar(COXCoolToolBar*) override { return nullptr; }
};

using CComboButton = COXCustomTBControl<CComboBox>;
using CEditButton = COXCustomTBControl<CEdit>;

// Control ids of this file's types (each registered once per process).
constexpr UINT kComboId = 3101;
// The tests below also use 3105, 3106 and 3107 directly. An id can be registered only once per
// process, so a new type needs a number that none of these takes.
constexpr UINT kEditId = 3102;
constexpr UINT kFailingId = 3103;
constexpr UINT kSnapshotComboId = 3104;
// The ten helpers take 3110 to 3119, one for each row of the table in their test.
constexpr UINT kHelperBase = 3110;  // one per Insert helper

int ComboType()
{
    // Width 80, height 120, docking flags 7 and image 2; the registration test checks that these
    // survive a second attempt with other numbers.
    static const int type = COXCoolToolBar::AddCustomButtonType(&Object<CComboButton>(nullptr, CBS_DROPDOWNLIST),
                                                                kComboId, 80, 120, 7, 2);
    return type;
}

int EditType()
{
    // Height -1 lets the edit field fill its placeholder. The width of 60 is the one the update
    // test changes and puts back.
    static const int type = COXCoolToolBar::AddCustomButtonType(&Object<CEditButton>(), kEditId, 60, -1, 7, 3);
    return type;
}

int FailingType()
{
    static CFailingObject failing;
    static const int type = COXCoolToolBar::AddCustomButtonType(&failing, kFailingId, 40);
    return type;
}

TBBUTTON Button(int id, int image = 0)
{
    TBBUTTON b{};
    // For a separator iBitmap is the width, here 8, and the image passed in is ignored.
    b.iBitmap = id == 0 ? 8 : image;
    b.idCommand = id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = id == 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    b.iString = -1;
    return b;
}

HIMAGELIST ColourImages(int count)
{
    HIMAGELIST il = ImageList_Create(16, 15, ILC_COLOR24, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 15);
        HDC dc = ::CreateCompatibleDC(screen);
        // The old bitmap is kept to be selected back later, because a bitmap should not be
        // selected into a device context while the image list reads it.
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT r{0, 0, 16, 15};
        // The remainders keep the channels within a byte while neighbouring pictures differ: image
        // 0 is (50, 200, 90), image 1 is (90, 170, 140) and image 5 is (50, 200, 180).
        HBRUSH b = ::CreateSolidBrush(RGB(50 + 40 * i % 200, 200 - 30 * i % 150, 90 + 50 * i % 160));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        // The list copies the picture, so the bitmap can be deleted right after.
        ImageList_Add(il, bmp, nullptr);
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
    return il;
}

// Sets up two bars on one frame, because a type shown on both needs a second object and window.
// Types stay registered between tests, so a test takes its custom buttons off with Clear and puts
// changed type settings back.
class CustomButtonTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"CustomButtonTypesTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Types", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 320)));
        app->m_pMainWnd = frame;
        for (COXCoolToolBar* b : {&bar, &second}) {
            ASSERT_TRUE(b->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS,
                                  b == &bar ? AFX_IDW_TOOLBAR : AFX_IDW_TOOLBAR + 1));
            b->SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
            // Buttons of 23 by 22 with images of 16 by 15. The height of 22 is the one the
            // placement test starts from.
            b->SetSizes(CSize(23, 22), CSize(16, 15));
        }
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroying the frame takes both bars' windows along, and the frame object deletes itself
        // as MFC frames do. The image list goes last, when no bar uses it any more.
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        ImageList_Destroy(images);
    }
    static void Fill(COXCoolToolBar& b, const std::vector<int>& ids)
    {
        while (b.GetCount() > 0) b.SendMessage(TB_DELETEBUTTON, 0);
        std::vector<TBBUTTON> buttons;
        int image = 0;
        // Separators do not use up a picture, so the real buttons get the images 0, 1, 2 in turn.
        for (int id : ids) buttons.push_back(Button(id, id ? image++ : 0));
        b.SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    }
    // Command ids in order (placeholders carry their window's id).
    static std::vector<int> Ids(const COXCoolToolBar& b)
    {
        std::vector<int> ids;
        for (int i = 0; i < b.GetCount(); ++i) ids.push_back(static_cast<int>(b.GetItemID(i)));
        return ids;
    }
    // The control id of each index's custom button, -1 where there is none.
    static std::vector<int> Customs(COXCoolToolBar& b)
    {
        std::vector<int> out;
        for (int i = 0; i < b.GetCount(); ++i)
            out.push_back(b.IsCustomButton(i) ? static_cast<int>(b.GetCustomButton(i)->m_nID) : -1);
        return out;
    }
    // Takes every custom button off a bar (copies go with their windows).
    static void Clear(COXCoolToolBar& b)
    {
        // Runs from the back so that a deletion does not shift the indices still to be looked at.
        // It also leaves the registered object without a window, ready for the next insertion.
        for (int i = b.GetCount() - 1; i >= 0; --i)
            if (b.IsCustomButton(i)) b.SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(i));
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    COXCoolToolBar bar;
    COXCoolToolBar second;
    // Made with the fixture object, before SetUp hands the list to the bars.
    HIMAGELIST images = ColourImages(8);
};

TEST_F(CustomButtonTypesTest, ATypeIsRegisteredOnceAndFoundByIdOrWindow)
{
    const int combo = ComboType();
    const int edit = EditType();
    ASSERT_GE(combo, 0);
    ASSERT_GE(edit, 0);
    // Addressed in the order of registration.
    static CEditButton first, second;
    // These are static like all registered objects, since the type table goes on pointing to them
    // after the test.
    static const int firstType = COXCoolToolBar::AddCustomButtonType(&first, 3106);
    static const int secondType = COXCoolToolBar::AddCustomButtonType(&second, 3107);
    EXPECT_EQ(secondType, firstType + 1);
    // The lookup is overloaded for an id and for a window. Writing UINT{...} picks the first, and
    // the cast null pointer further down picks the second.
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(UINT{3107}), secondType);
    // The same id again: refused, the first settings kept.
    static CEditButton other;
    // The numbers differ from those of ComboType, so the checks below would notice if the refused
    // call had overwritten the width of 80 or the height of 120.
    EXPECT_EQ(COXCoolToolBar::AddCustomButtonType(&other, kComboId, 10, 10, 1, 0), -1);
    const OXCUSTOMBUTTONDESCRIPTOR* d = COXCoolToolBar::GetCustomButtonType(combo);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_pCBTemplate, &Object<CComboButton>());
    EXPECT_EQ(d->m_nWidth, 80);
    EXPECT_EQ(d->m_nHeight, 120);
    EXPECT_EQ(d->m_nImage, 2);
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(kComboId), combo);
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(kEditId), edit);
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(UINT{9999}), -1);
    EXPECT_EQ(COXCoolToolBar::GetCustomButtonType(-1), nullptr);
    // The count is one past the last valid index, so it has to be refused like -1.
    EXPECT_EQ(COXCoolToolBar::GetCustomButtonType(COXCoolToolBar::GetCustomButtonTypeCount()), nullptr);

    Fill(bar, {1, 2});
    ASSERT_TRUE(bar.InsertComboBox(1, combo));
    CWnd* window = bar.GetCustomButtonWindow(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(window), combo);
    EXPECT_EQ(COXCoolToolBar::FindCustomButtonType(static_cast<const CWnd*>(nullptr)), -1);
    EXPECT_EQ(bar.FindCustomButtonByControl(kComboId), 1);
    EXPECT_TRUE(bar.IsCustomButtonControl(kComboId));
    EXPECT_FALSE(bar.IsCustomButtonControl(kEditId));
    EXPECT_EQ(bar.FindCustomButtonByControl(kEditId), -1);
    Clear(bar);
}

TEST_F(CustomButtonTypesTest, InsertingShiftsTheCustomButtonsAfterIt)
{
    Fill(bar, {1, 2, 3});
    // The order of insertion matters: the combo box goes in front of button 1, and only then does
    // index 2 lie between buttons 1 and 2. The bar now reads combo, 1, edit, 2, 3.
    ASSERT_TRUE(bar.InsertComboBox(0, ComboType()));
    ASSERT_TRUE(bar.InsertEditBox(2, EditType(), u"text"));
    EXPECT_EQ(Customs(bar), (std::vector<int>{int{kComboId}, -1, int{kEditId}, -1, -1}));
    // A third at index 0 moves those at 0 and 2 to 1 and 3; the bar's
    // second combo is a copy with a window of its own.
    ASSERT_TRUE(bar.InsertComboBox(0, ComboType()));
    EXPECT_EQ(Customs(bar), (std::vector<int>{int{kComboId}, int{kComboId}, -1, int{kEditId}, -1, -1}));
    EXPECT_EQ(Ids(bar), (std::vector<int>{int{kComboId}, int{kComboId}, 1, int{kEditId}, 2, 3}));
    // Index 0 holds the newcomer, which is the copy, and index 1 the first combo box, which still
    // uses the registered object.
    CWnd* first = bar.GetCustomButtonWindow(0);
    CWnd* moved = bar.GetCustomButtonWindow(1);
    ASSERT_TRUE(first && moved);
    EXPECT_NE(first->m_hWnd, moved->m_hWnd);
    EXPECT_NE(bar.GetCustomButton(0)->m_pCBTemplate, &Object<CComboButton>());
    // A copy belongs to its button alone and deletes itself with its window; the registered object
    // does not.
    EXPECT_TRUE(bar.GetCustomButton(0)->m_pCBTemplate->IsAutoDelete());

    // Out of range: refused, nothing changed.
    const std::vector<int> before = Ids(bar);
    EXPECT_FALSE(bar.InsertComboBox(-1, ComboType()));
    // An index equal to the count would append and is allowed, so the first one refused is the
    // count plus one.
    EXPECT_FALSE(bar.InsertComboBox(bar.GetCount() + 1, ComboType()));
    EXPECT_FALSE(bar.InsertComboBox(0, -1));
    EXPECT_FALSE(bar.InsertComboBox(0, COXCoolToolBar::GetCustomButtonTypeCount()));
    EXPECT_EQ(Ids(bar), before);

    // Removing the copy's button takes its window (and the copy) away.
    const HWND copyWindow = first->m_hWnd;
    bar.SendMessage(TB_DELETEBUTTON, 0);
    EXPECT_FALSE(::IsWindow(copyWindow));
    EXPECT_EQ(Customs(bar), (std::vector<int>{int{kComboId}, -1, int{kEditId}, -1, -1}));
    Clear(bar);
}

TEST_F(CustomButtonTypesTest, AWindowThatCannotBeMadeLeavesTheBarAsItWas)
{
    // A trailing separator would go with a placeholder deleted the usual way.
    Fill(bar, {1, 0, 2, 0});
    // The bar is now 1, separator, edit field, 2, separator, so it has five entries, and the
    // insertions below are tried at the front, before the custom button and at the end.
    ASSERT_TRUE(bar.InsertEditBox(2, EditType()));
    // Both this index and m_nDerivedItem point behind the places 0 and 2. If the failed insertion
    // has moved them along with the buttons, it also has to move them back.
    bar.SetCustomizedButton(3);
    bar.m_nDerivedItem = 4;
    const std::vector<int> ids = Ids(bar), customs = Customs(bar);
    for (int at : {0, 2, 5}) {
        SCOPED_TRACE(at);
        EXPECT_FALSE(bar.InsertCustomButton(at, FailingType(), WS_CHILD | WS_VISIBLE, 0, u"Static", u""));
        EXPECT_EQ(Ids(bar), ids);
        EXPECT_EQ(Customs(bar), customs);
        EXPECT_EQ(bar.GetCustomizedButton(), 3);
        EXPECT_EQ(bar.m_nDerivedItem, 4);
    }
    bar.SetCustomizedButton(-1);
    Clear(bar);
}

TEST_F(CustomButtonTypesTest, UpdatingATypeReachesEveryBarShowingIt)
{
    Fill(bar, {1, 2});
    Fill(second, {1, 2, 3});
    ASSERT_TRUE(bar.InsertEditBox(1, EditType()));
    // The registered object is already in use on the first bar, so this one gets a copy with the
    // same control id.
    ASSERT_TRUE(second.InsertEditBox(2, EditType()));
    CWnd* onSecond = second.GetCustomButtonWindow(2);
    ASSERT_NE(onSecond, nullptr);
    EXPECT_EQ(onSecond->GetParent()->m_hWnd, second.m_hWnd) << "the copy stands on its own bar";
    EXPECT_EQ(onSecond->GetDlgCtrlID(), static_cast<int>(kEditId));

    OXCUSTOMBUTTONDESCRIPTOR wider = *COXCoolToolBar::GetCustomButtonType(EditType());
    // Kept to undo the change at the end, since the type table is shared by the tests that run in
    // this process.
    const OXCUSTOMBUTTONDESCRIPTOR original = wider;
    wider.m_nWidth = 95;
    wider.m_nImage = 5;
    EXPECT_TRUE(bar.UpdateCustomButtonType(EditType(), wider));
    EXPECT_EQ(COXCoolToolBar::GetCustomButtonType(EditType())->m_nWidth, 95);
    // The update replaces the settings and must leave the registered object in place, because the
    // first bar is still using it.
    EXPECT_EQ(COXCoolToolBar::GetCustomButtonType(EditType())->m_pCBTemplate, &Object<CEditButton>());
    for (COXCoolToolBar* b : {&bar, &second}) {
        // The button stands at index 1 on the first bar and at 2 on the second, so it is looked up
        // by its control id. The update was called on the first bar only, yet both have to show
        // it.
        const int index = b->FindCustomButtonByControl(kEditId);
        ASSERT_GE(index, 0);
        EXPECT_EQ(b->GetCustomButton(index)->m_nWidth, 95);
        EXPECT_EQ(b->GetCustomButton(index)->m_nImage, 5);
        CRect item, window;
        b->GetItemRect(index, &item);
        b->GetCustomButtonWindow(index)->GetWindowRect(&window);
        EXPECT_EQ(item.Width(), 95);
        // The window leaves two pixels free on each side, so an item of 95 holds a window of 91.
        EXPECT_EQ(window.Width(), item.Width() - 4) << "placed over the wider placeholder";
    }
    EXPECT_FALSE(bar.UpdateCustomButtonType(-1, wider));
    EXPECT_TRUE(bar.UpdateCustomButtonType(EditType(), original));
    Clear(bar);
    Clear(second);
}

TEST_F(CustomButtonTypesTest, InsertHelpersMakeTheCommonControls)
{
    // One row per helper. A null text means that the control's text is not compared, as for the
    // date picker, which shows the date.
    struct Case {
        const char* name;
        BOOL (*insert)(COXCoolToolBar&, int index, int type);
        const char16_t* className;
        const char16_t* text;
    };
    const Case cases[] = {
        {"combo", [](COXCoolToolBar& b, int i, int t) { return b.InsertComboBox(i, t); }, u"ComboBox", u""},
        {"edit", [](COXCoolToolBar& b, int i, int t) { return b.InsertEditBox(i, t, u"typed"); }, u"Edit", u"typed"},
        {"rich", [](COXCoolToolBar& b, int i, int t) { return b.InsertRichEdit(i, t); }, u"RICHEDIT", u""},
        {"static", [](COXCoolToolBar& b, int i, int t) { return b.InsertStaticText(i, t, u"Label"); }, u"Static",
         u"Label"},
        {"hotkey", [](COXCoolToolBar& b, int i, int t) { return b.InsertHotKey(i, t); }, u"msctls_hotkey32", u""},
        {"button", [](COXCoolToolBar& b, int i, int t) { return b.InsertButtonControl(i, t, u"Go"); }, u"Button",
         u"Go"},
        {"progress", [](COXCoolToolBar& b, int i, int t) { return b.InsertProgressBar(i, t); }, u"msctls_progress32",
         u""},
        {"slider", [](COXCoolToolBar& b, int i, int t) { return b.InsertSlider(i, t); }, u"msctls_trackbar32", u""},
        {"date", [](COXCoolToolBar& b, int i, int t) { return b.InsertDateTimePicker(i, t); }, u"SysDateTimePick32",
         nullptr},  // shows the date
        {"ip", [](COXCoolToolBar& b, int i, int t) { return b.InsertIPAddress(i, t); }, u"SysIPAddress32", u""},
    };
    // Registered, so they live with the process.
    static COXCustomTBControl<CWnd> objects[std::size(cases)];
    static std::vector<int> types;
    // The vector is filled in the first run only. Registering the same ids again, for instance in
    // a repeated run, would give -1 for each of them.
    if (types.empty()) {
        for (size_t i = 0; i < std::size(cases); ++i)
            types.push_back(
                COXCoolToolBar::AddCustomButtonType(&objects[i], kHelperBase + static_cast<UINT>(i), 70));
    }
    Fill(bar, {1, 2});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.insert(bar, 1, types[i]));
        CWnd* window = bar.GetCustomButtonWindow(1);
        ASSERT_NE(window, nullptr);
        WCHAR className[64] = {};
        ::GetClassName(window->m_hWnd, className, 64);
        EXPECT_EQ(std::u16string(className), std::u16string(c.className));
        CString text;
        window->GetWindowText(text);
        if (c.text) EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(text)), std::u16string(c.text));
        // The control id follows the row's position, so the window belongs to the type registered
        // for this row.
        EXPECT_EQ(window->GetDlgCtrlID(), static_cast<int>(kHelperBase + i));
        EXPECT_EQ(window->GetParent()->m_hWnd, bar.m_hWnd);
        // Its window goes with the button.
        const HWND hwnd = window->m_hWnd;
        bar.SendMessage(TB_DELETEBUTTON, 1);
        EXPECT_FALSE(::IsWindow(hwnd));
        // The registered object outlives its button but holds no window any more, so the same type
        // can be inserted again, as is done below for the date picker.
        EXPECT_EQ(objects[i].GetButtonWindow(), nullptr);
    }
    // The picker shows the time it was given.
    SYSTEMTIME when{2024, 2, 0, 29, 13, 45, 0, 0};
    // The row of the date picker in the table above. It has to follow when rows are added or
    // moved.
    const size_t date = 8;
    ASSERT_TRUE(bar.InsertDateTimePicker(1, types[date], &when));
    SYSTEMTIME shown{};
    EXPECT_EQ(bar.GetCustomButtonWindow(1)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)),
              GDT_VALID);
    EXPECT_EQ(shown.wYear, 2024);
    EXPECT_EQ(shown.wMonth, 2);
    EXPECT_EQ(shown.wDay, 29);
    bar.SendMessage(TB_DELETEBUTTON, 1);
}

// The window over its placeholder: a height smaller than the item's is
// centred, -1 fills it, a larger one hangs below; with docking flags 2 the
// window shows only while the bar lies along the top or bottom, and an image
// button stands in for it at a side or floating.
TEST_F(CustomButtonTypesTest, TheWindowTakesItsPlaceInEachDockingState)
{
    static CEditButton object;
    static const int type = COXCoolToolBar::AddCustomButtonType(&object, 3105, 60, -1, 7, 4);
    Fill(bar, {1, 0, 2});
    // The bar now reads 1, edit field, separator, 2. The button after a custom one is an ordinary
    // separator here, and the item looked at below stays at index 1.
    ASSERT_TRUE(bar.InsertEditBox(1, type));
    struct Height {
        int height, topOffset, heightAfter;
    };
    // For an item 22 high, a window of 16 starts (22 - 16) / 2 = 3 below the top. -1 gives the
    // full 22, and a window of 30 starts at the top and reaches 8 below the item.
    for (const Height& h : {Height{16, 3, 16}, Height{-1, 0, 22}, Height{30, 0, 30}}) {
        SCOPED_TRACE(h.height);
        OXCUSTOMBUTTONDESCRIPTOR d = *COXCoolToolBar::GetCustomButtonType(type);
        d.m_nHeight = h.height;
        ASSERT_TRUE(bar.UpdateCustomButtonType(type, d));
        CRect item, r;
        bar.GetItemRect(1, &item);
        ASSERT_EQ(item.Height(), 22);
        object.GetControl().GetWindowRect(&r);
        // GetWindowRect gives screen coordinates while GetItemRect gives those of the bar, so one
        // has to be converted before they are compared.
        bar.ScreenToClient(&r);
        EXPECT_EQ(r.left, item.left + 2);
        EXPECT_EQ(r.right, item.right - 2);
        EXPECT_EQ(r.top, item.top + h.topOffset);
        EXPECT_EQ(r.Height(), h.heightAfter);
    }

    OXCUSTOMBUTTONDESCRIPTOR d = *COXCoolToolBar::GetCustomButtonType(type);
    d.m_nHeight = -1;
    d.m_nFlags = 2;
    ASSERT_TRUE(bar.UpdateCustomButtonType(type, d));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    struct Dock {
        const char* where;
        UINT dockBar;  // 0: floating
        bool window;
    };
    // Ending at the bottom after two states without the window shows that the change works in both
    // directions: the window returns and the image button becomes a separator again.
    for (const Dock& dock : {Dock{"top", AFX_IDW_DOCKBAR_TOP, true}, Dock{"left", AFX_IDW_DOCKBAR_LEFT, false},
                             Dock{"floating", 0, false}, Dock{"bottom", AFX_IDW_DOCKBAR_BOTTOM, true}}) {
        SCOPED_TRACE(dock.where);
        if (dock.dockBar) frame->DockControlBar(&bar, dock.dockBar);
        else frame->FloatControlBar(&bar, CPoint(200, 200));
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        // Brings the placeholders in line with the present docking state before their style and
        // image are read.
        bar.RepositionCustomButtons(0, -1);
        UINT id = 0, style = 0;
        int image = 0;
        bar.GetButtonInfo(1, id, style, image);
        EXPECT_EQ(id, 3105u);
        // Tests the style bit of the window itself. IsWindowVisible would also depend on whether
        // the parents are shown.
        EXPECT_EQ((object.GetControl().GetStyle() & WS_VISIBLE) != 0, dock.window);
        EXPECT_EQ((style & TBBS_SEPARATOR) != 0, dock.window);
        // While the window shows, the placeholder is a separator and this number is its width, 60.
        // Otherwise it is a button and the number is image 4 from the registration.
        EXPECT_EQ(image, dock.window ? 60 : 4);
        if (!dock.window) EXPECT_TRUE(style & TBBS_AUTOSIZE);
    }
    Clear(bar);
}

TEST_F(CustomButtonTypesTest, SnapshotsOfAComboBoxDockedAlongTheTopAtTheSideAndFloating)
{
    // A flat bar with a combo box standing on it; the combo shows only while
    // the bar lies along the top or bottom (an image button elsewhere).
    static CComboButton combo(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL);
    static const int type = COXCoolToolBar::AddCustomButtonType(&combo, kSnapshotComboId, 110, 140, 2, 5);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    // Both bars start along the top, so the second one is hidden to stay out of the pictures.
    second.ShowWindow(SW_HIDE);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    Fill(bar, {1, 2, 0, 3, 4});
    // Index 3 lies behind the separator, so the bar reads 1, 2, separator, combo box, 3, 4.
    ASSERT_TRUE(bar.InsertComboBox(3, type));
    // The control's window object is the CComboBox inside the registered button object, which is
    // why the cast holds.
    auto& box = static_cast<CComboBox&>(*bar.GetCustomButtonWindow(3));
    box.AddString(u"Debug");
    box.AddString(u"Release");
    box.SetCurSel(1);
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    // Brings the bar to the state the user would see, and the order matters: first the layout
    // moves the windows, then the pending messages and the idle update settle the buttons, and
    // only then is everything repainted, the combo box included, for the picture.
    auto settle = [&] {
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        // The idle update the program's message loop sends.
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        ht::PumpUntilIdle();
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        frame->UpdateWindow();
        ht::PumpUntilIdle();
    };
    settle();
    // The bar is as long as its buttons with the combo box among them.
    CRect barRect, last;
    bar.GetClientRect(&barRect);
    bar.GetItemRect(bar.GetCount() - 1, &last);
    // The client area starts at 0, so its right edge is the bar's length. If the layout left the
    // combo box out of the sum, the last button would stick out past it.
    EXPECT_GE(barRect.right, last.right);
    EXPECT_TRUE(box.GetStyle() & WS_VISIBLE);
    CRect item, window;
    bar.GetItemRect(3, &item);
    box.GetWindowRect(&window);
    bar.ScreenToClient(&window);
    EXPECT_EQ(window.left, item.left + 2);
    // The registered height of 140 is larger than the item, so the window starts at the item's top
    // instead of being centred.
    EXPECT_EQ(window.top, item.top);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "cool_toolbar_combo_docked_top.png").string()));

    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    settle();
    // The type's docking flags are 2, so the box is hidden at a side and while floating, and the
    // pictures show its image button instead.
    EXPECT_FALSE(box.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "cool_toolbar_combo_docked_left.png").string()));

    frame->FloatControlBar(&bar, CPoint(160, 120));
    settle();
    EXPECT_FALSE(box.GetStyle() & WS_VISIBLE);
    // While floating, the bar sits in a small frame window of its own and not in the main frame,
    // so the picture is taken from that window.
    CWnd* floating = bar.GetParentFrame();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(ht::SaveWindowPng(floating->m_hWnd, (snapshots / "cool_toolbar_combo_floating.png").string()));
    Clear(bar);
}

} // namespace
