// A sizeable dialog bar made from a template: its sizes start at the
// dialog's, and with SIZEBAR_SCALECONTROLS its controls follow the bar's
// size in proportion while a drop-down combo box keeps its height.
#include "framework/docking/COXSizeDialogBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ht = vesk::display::test;

namespace {

constexpr UINT IDD_SIZE_DIALOG_BAR = 0x7A41;
constexpr WORD ID_EDIT = 1001, ID_BUTTON = 1002, ID_DROPDOWN = 1003, ID_LIST = 1004;

void RegisterTemplate()
{
    // Static, because its address is handed over below and must stay valid, and because it needs
    // building only once although every test registers it.
    static const DLGTEMPLATE tmpl = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
        // Dialog units, not pixels: the size in pixels depends on the font, so the tests read it
        // from the bar and don't assume 160 x 80.
        t.cx = 160;
        t.cy = 80;
        t.items = {
            {u"Edit", u"", ID_EDIT, 8, 8, 90, 14, WS_VISIBLE | WS_BORDER},
            {u"Button", u"Go", ID_BUTTON, 104, 8, 48, 14, WS_VISIBLE | BS_PUSHBUTTON},
            {u"ComboBox", u"", ID_DROPDOWN, 8, 30, 90, 60, WS_VISIBLE | CBS_DROPDOWNLIST},
            {u"ListBox", u"", ID_LIST, 8, 50, 144, 24, WS_VISIBLE | WS_BORDER},
        };
        return t;
    }();
    ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_SIZE_DIALOG_BAR), &tmpl);
}

class SizeDialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTemplate();
        app = new CWinApp(u"SizeDialogBarTest");
        // In MFC a frame window deletes itself once its window is destroyed, so TearDown has no
        // delete for it.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The bar goes first, while its parent window still exists.
        bar.reset();
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        MSG msg;
        // Throws the leftover messages away undispatched, among them a WM_QUIT that the loss of
        // the main window may post, so the next test starts with an empty queue.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Drops the temporary window objects that calls such as GetDlgItem leave behind, before
        // the application object goes.
        CWnd::DeleteTempMap();
        delete app;
    }

    // The fixture owns the bar, so the reference is good until the next MakeBar or the end of the
    // test.
    COXSizeDialogBar& MakeBar(DWORD sizeBarStyle)
    {
        bar = std::make_unique<COXSizeDialogBar>(sizeBarStyle);
        // An ASSERT would need a void function, so a failure is only recorded here and the tests
        // check m_hWnd or the layout record themselves.
        EXPECT_TRUE(bar->Create(frame, IDD_SIZE_DIALOG_BAR, CBRS_BOTTOM | 0x10000000, 0xE901));
        return *bar;
    }

    // Gives the control's place in the bar's client coordinates, or an empty rectangle when there
    // is no such control.
    CRect ControlRect(WORD id)
    {
        CWnd* control = bar->GetDlgItem(id);
        CRect r;
        if (!control) return r;
        control->GetWindowRect(&r);
        bar->ScreenToClient(&r);
        return r;
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<COXSizeDialogBar> bar;
};

} // namespace

TEST_F(SizeDialogBarTest, TheDialogGivesTheBarItsSizesAndControls)
{
    COXSizeDialogBar& b = MakeBar(0);
    ASSERT_NE(b.m_hWnd, nullptr);
    EXPECT_EQ(b.GetDlgCtrlID(), 0xE901);
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_EQ(b.GetStyle() & WS_CAPTION, 0u);
    EXPECT_NE(b.GetStyle() & WS_CLIPSIBLINGS, 0u);
    CRect client;
    b.GetClientRect(&client);
    EXPECT_EQ(b.m_sizeDefault, client.Size());
    EXPECT_GT(b.m_sizeDefault.cx, 100);
    EXPECT_EQ(b.m_sizeFloat, b.m_sizeDefault);
    EXPECT_EQ(b.m_sizeHorz, b.m_sizeDefault);
    EXPECT_EQ(b.m_sizeVert, b.m_sizeDefault);
    for (WORD id : {ID_EDIT, ID_BUTTON, ID_DROPDOWN, ID_LIST}) EXPECT_NE(b.GetDlgItem(id), nullptr) << id;
    // Without the scaling bit nothing is recorded and nothing moves.
    EXPECT_EQ(b.m_pControlLayout, nullptr);
    const CRect edit = ControlRect(ID_EDIT);
    // Twice the size with flag 1 is a call that moves the controls of a scaling bar, so an
    // unchanged edit field shows that the style bit decides.
    b.OnLayoutChanged(client.Width() * 2, client.Height() * 2, FALSE, 1);
    EXPECT_EQ(ControlRect(ID_EDIT), edit);

    // No template is registered under this id, so Create must fail and leave the bar without a
    // window.
    COXSizeDialogBar missing;
    EXPECT_FALSE(missing.Create(frame, 0x7A4F, CBRS_BOTTOM, 0xE902));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(SizeDialogBarTest, ControlsScaleWithTheBarAndADropDownKeepsItsHeight)
{
    COXSizeDialogBar& b = MakeBar(SIZEBAR_SCALECONTROLS);
    ASSERT_NE(b.m_pControlLayout, nullptr);
    ASSERT_EQ(b.m_nControlLayoutCount, 5);  // the client area and four controls
    const CSize size0 = b.m_sizeDefault;
    const CRect edit0 = ControlRect(ID_EDIT), button0 = ControlRect(ID_BUTTON), combo0 = ControlRect(ID_DROPDOWN),
                list0 = ControlRect(ID_LIST);
    // With a height of zero the later check that the height is kept would prove nothing.
    ASSERT_GT(combo0.Height(), 0);

    // Scales each edge by itself and multiplies before dividing, as integers. With a starting
    // width of 300 and a new one of 150, an edge at 13 lands at 150 * 13 / 300 = 6; dividing first
    // would give 0.
    const auto scaled = [&](const CRect& r, int w, int h) {
        return CRect(w * r.left / size0.cx, h * r.top / size0.cy, w * r.right / size0.cx, h * r.bottom / size0.cy);
    };
    // The cases run on one bar in this order. Each is measured against the starting rectangles, so
    // going back to the start after the narrow case must be exact: rounding may not add up from
    // one size to the next.
    const struct {
        const char* name;
        int width, height;
        UINT flags;
        bool moves;
    } cases[] = {
        {"twice the size", size0.cx * 2, size0.cy * 2, 1, true},
        {"narrower and taller", size0.cx / 2, size0.cy * 3 / 2, 1, true},
        {"back to the start", size0.cx, size0.cy, 1, true},
        {"only the floating state changed", size0.cx * 3, size0.cy * 3, 2, false},
        {"no width", 0, size0.cy * 2, 1, false},
        {"no height", size0.cx * 2, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect editBefore = ControlRect(ID_EDIT);
        b.OnLayoutChanged(c.width, c.height, FALSE, c.flags);
        // Without bit 1, or with a width or height of zero, the call must leave the controls where
        // the case before put them.
        if (!c.moves) {
            EXPECT_EQ(ControlRect(ID_EDIT), editBefore);
            continue;
        }
        EXPECT_EQ(ControlRect(ID_EDIT), scaled(edit0, c.width, c.height));
        EXPECT_EQ(ControlRect(ID_BUTTON), scaled(button0, c.width, c.height));
        EXPECT_EQ(ControlRect(ID_LIST), scaled(list0, c.width, c.height));
        // The drop-down's box scales in width and place, never in height.
        const CRect combo = ControlRect(ID_DROPDOWN);
        const CRect expected = scaled(combo0, c.width, c.height);
        EXPECT_EQ(combo.left, expected.left);
        EXPECT_EQ(combo.right, expected.right);
        EXPECT_EQ(combo.top, expected.top);
        EXPECT_EQ(combo.Height(), combo0.Height());
    }

    // Kept beside the other snapshots of the build for a look by eye: the
    // bar at twice its size, its controls spread over it.
    b.MoveWindow(0, 0, size0.cx * 2, size0.cy * 2);
    CRect client;
    b.GetClientRect(&client);
    // Passes on the client size the bar really has after the move, so the controls fit the
    // picture.
    b.OnLayoutChanged(client.Width(), client.Height(), FALSE, 1);
    b.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "size_dialog_bar_scaled.png").string()));
}

TEST_F(SizeDialogBarTest, AControlDestroyedSinceTheRecordIsLeftAlone)
{
    COXSizeDialogBar& b = MakeBar(SIZEBAR_SCALECONTROLS);
    CWnd* list = b.GetDlgItem(ID_LIST);
    ASSERT_NE(list, nullptr);
    // The bar's record was made when it was created, so it still holds the handle of the list box
    // destroyed here.
    list->DestroyWindow();
    // A window made since may get the old handle's place in the record: it is
    // no child of the bar and must not be moved.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE, CRect(5, 5, 25, 25), frame, 0x77));
    const CRect before = [&] {
        CRect r;
        other.GetWindowRect(&r);
        return r;
    }();
    // Doubling the size would move any window the record still reached, so a stray move of the
    // other window would show.
    b.OnLayoutChanged(b.m_sizeDefault.cx * 2, b.m_sizeDefault.cy * 2, FALSE, 1);
    CRect after;
    other.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    // A stack object as well, so its window is destroyed before it goes out of scope.
    other.DestroyWindow();
}
