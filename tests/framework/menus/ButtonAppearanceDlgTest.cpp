// The Button Appearance dialog: which controls are on for a menu item, a
// toolbar button and a toolbar's window button, the text edit following the
// style radios at once, the controls filled from the members, and the
// members filled from the controls by OK.
#include "framework/menus/COXButtonAppearanceDlg.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/sysparams.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

using D = COXButtonAppearanceDlg;

// Every control whose enabling the dialog decides.
const int kDecided[] = {D::IDC_TEXT,        D::IDC_STYLE_IMAGE_ONLY, D::IDC_STYLE_IMAGE_TEXT, D::IDC_IMAGES,
                        D::IDC_DROPDOWN,    D::IDC_ACCELERATOR,      D::IDC_HEIGHT,           D::IDC_HEIGHT_SPIN,
                        D::IDC_WIDTH,       D::IDC_WIDTH_SPIN,       D::IDC_HORZ_DOCKED,      D::IDC_VERT_DOCKED,
                        D::IDC_FLOATING};

// Builds a list of 16 by 16 images that can be told apart in a snapshot. The caller owns the
// returned handle; here the fixture attaches it and deletes it in TearDown.
HIMAGELIST SolidImages(int count)
{
    static const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 150, 30), RGB(30, 30, 200), RGB(220, 180, 0),
                                       RGB(140, 0, 160), RGB(0, 140, 140), RGB(90, 90, 90), RGB(240, 120, 0)};
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT r{0, 0, 16, 16};
        ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        HBRUSH b = ::CreateSolidBrush(colours[i % 8]);
        // The size varies as well as the colour, so images stay distinct when the eight colours
        // repeat. Image 5 runs from 2 + 5 % 3 = 4 on the left to 14 - 5 % 4 = 13 at the bottom.
        RECT inner{2 + i % 3, 2, 14, 14 - i % 4};
        ::FillRect(dc, &inner, b);
        ::DeleteObject(b);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        // White becomes transparent, which leaves just the coloured block. The bitmap must no
        // longer be selected into a DC at this point, and as the list copies it, it can be deleted
        // right after.
        ImageList_AddMasked(il, bmp, RGB(255, 255, 255));
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
    return il;
}

std::string TextOf(HWND w)
{
    // The buffer holds 255 characters and the terminator; a longer text is cut. It starts zeroed,
    // so a failed read gives an empty string.
    char16_t buffer[256] = {};
    ::GetWindowText(w, buffer, 256);
    return vesk::Utf16ToUtf8(buffer);
}

class ButtonAppearanceDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before the frame, which becomes its main window a
        // few lines further on.
        app = new CWinApp(u"ButtonAppearanceDlgTest");
        // A CFrameWnd deletes itself when its window is destroyed, so it is made with new and
        // never deleted by the fixture.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 500)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        images.Attach(SolidImages(8));
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // A step that never fired is taken away first, so it cannot act on a window of a later
        // test.
        modal_step::Disarm();
        if (frame) frame->DestroyWindow();
        // Closing the main window posts WM_QUIT, which would end the next
        // test's modal loop at once.
        MSG msg;
        // PeekMessage also takes WM_QUIT out of the queue, so the loop goes on until nothing is
        // left.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        images.DeleteImageList();
        delete app;
    }
    // The controls of the modeless dialog that are enabled, by id.
    static std::set<int> Enabled(CDialog& dialog)
    {
        std::set<int> on;
        // A control that does not exist is skipped and so counts as not enabled. It shows up as a
        // difference only where a case expects it to be on.
        for (int id : kDecided)
            if (CWnd* c = dialog.GetDlgItem(id); c && c->IsWindowEnabled()) on.insert(id);
        return on;
    }
    // Runs the dialog modally with `step` acting once it is up.
    INT_PTR Run(D& dialog, std::function<void(HWND)> step)
    {
        // The dialog counts as up once the active window is one other than the owner frame. While
        // there is no active window the result is null, and the step keeps waiting.
        modal_step::WhenUp([] { return ::GetActiveWindow() != frame_hwnd ? ::GetActiveWindow() : nullptr; }, std::move(step));
        // The probe above captures nothing and reads this static member, so it has to be set
        // before DoModal starts its message loop.
        frame_hwnd = frame->m_hWnd;
        const INT_PTR result = dialog.DoModal();
        // DoModal may have ended without the step having run, so it is disarmed here as well.
        modal_step::Disarm();
        return result;
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    CImageList images;
    static inline HWND frame_hwnd = nullptr;
};

// The table shows which flag wins. A window button ignores the text-only flag and the style and
// gets the size group and the images. Otherwise text-only turns off the styles, the images and the
// drop-down box. The text edit is on for text-only or for style 1, so style -1 leaves it off.
TEST_F(ButtonAppearanceDlgTest, EnablesTheControlsThatApplyToWhatIsEdited)
{
    struct Case {
        const char* what;
        BOOL textOnly, noDropDown, noAccelerator, customButton;
        int style;
        std::set<int> enabled;
    };
    const std::set<int> sizes = {D::IDC_HEIGHT, D::IDC_HEIGHT_SPIN, D::IDC_WIDTH, D::IDC_WIDTH_SPIN,
                                 D::IDC_HORZ_DOCKED, D::IDC_VERT_DOCKED, D::IDC_FLOATING};
    std::set<int> custom = sizes;
    custom.insert(D::IDC_IMAGES);
    const Case cases[] = {
        // A menu item: only its text and its accelerator string.
        {"menu item", TRUE, TRUE, FALSE, FALSE, -1, {D::IDC_TEXT, D::IDC_ACCELERATOR}},
        {"image-only button", FALSE, FALSE, TRUE, FALSE, 0,
         {D::IDC_STYLE_IMAGE_ONLY, D::IDC_STYLE_IMAGE_TEXT, D::IDC_IMAGES, D::IDC_DROPDOWN}},
        {"button with text", FALSE, FALSE, TRUE, FALSE, 1,
         {D::IDC_TEXT, D::IDC_STYLE_IMAGE_ONLY, D::IDC_STYLE_IMAGE_TEXT, D::IDC_IMAGES, D::IDC_DROPDOWN}},
        {"button without drop-down, with accelerator", FALSE, TRUE, FALSE, FALSE, 1,
         {D::IDC_TEXT, D::IDC_STYLE_IMAGE_ONLY, D::IDC_STYLE_IMAGE_TEXT, D::IDC_IMAGES, D::IDC_ACCELERATOR}},
        {"no style chosen", FALSE, FALSE, TRUE, FALSE, -1,
         {D::IDC_STYLE_IMAGE_ONLY, D::IDC_STYLE_IMAGE_TEXT, D::IDC_IMAGES, D::IDC_DROPDOWN}},
        // A window button: its size and where it shows, and the images.
        {"window button", FALSE, FALSE, FALSE, TRUE, 1, custom},
        {"text-only window button", TRUE, FALSE, FALSE, TRUE, 1, custom},
    };
    for (const Case& c : cases) {
        D dialog(frame);
        dialog.m_bTextOnly = c.textOnly;
        dialog.m_bNoDropDown = c.noDropDown;
        dialog.m_bNoAccelerator = c.noAccelerator;
        dialog.m_bCustomButton = c.customButton;
        dialog.m_nStyle = c.style;
        // The dialog keeps a pointer to the list, so the fixture's list has to outlive it.
        dialog.m_pImageList = &images;
        // The members are set before Create, because the controls are filled and enabled while the
        // dialog is being created.
        ASSERT_TRUE(dialog.Create(D::IDD, frame)) << c.what;
        EXPECT_EQ(Enabled(dialog), c.enabled) << c.what;
        EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled()) << c.what;
        EXPECT_TRUE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled()) << c.what;
        // The window is destroyed before the dialog object goes out of scope at the end of the
        // round.
        dialog.DestroyWindow();
    }
}

// The test clicks with the mouse, so the message takes the same way as a user's click. The
// dialog's handler has to change both the edit and m_nStyle without waiting for OK.
TEST_F(ButtonAppearanceDlgTest, TheStyleRadiosSwitchTheTextEditAtOnce)
{
    D dialog(frame);
    dialog.m_nStyle = 0;
    dialog.m_bNoAccelerator = TRUE;
    dialog.m_pImageList = &images;
    ASSERT_TRUE(dialog.Create(D::IDD, frame));
    dialog.ShowWindow(SW_SHOW);
    ht::PumpUntilIdle();
    CWnd* text = dialog.GetDlgItem(D::IDC_TEXT);
    EXPECT_FALSE(text->IsWindowEnabled());

    CRect radio;
    dialog.GetDlgItem(D::IDC_STYLE_IMAGE_TEXT)->GetWindowRect(&radio);
    dialog.ScreenToClient(&radio);
    // The click lands 5 pixels from the left edge at middle height, on the round button itself, in
    // the dialog's client coordinates.
    ht::Click(dialog.m_hWnd, POINT{radio.left + 5, radio.CenterPoint().y});
    ht::PumpUntilIdle();
    EXPECT_TRUE(text->IsWindowEnabled());
    EXPECT_EQ(dialog.m_nStyle, 1);

    dialog.GetDlgItem(D::IDC_STYLE_IMAGE_ONLY)->GetWindowRect(&radio);
    dialog.ScreenToClient(&radio);
    ht::Click(dialog.m_hWnd, POINT{radio.left + 5, radio.CenterPoint().y});
    ht::PumpUntilIdle();
    EXPECT_FALSE(text->IsWindowEnabled());
    EXPECT_EQ(dialog.m_nStyle, 0);
    dialog.DestroyWindow();
}

// All the groups are given values at once. A window button has its text and accelerator turned
// off, but these controls must still show what the members hold.
TEST_F(ButtonAppearanceDlgTest, TheControlsShowTheMembers)
{
    D dialog(frame);
    dialog.m_sText = u"Open";
    dialog.m_arrAccelerators.Add(u"Ctrl+O");
    dialog.m_arrAccelerators.Add(u"F3");
    // The index counts the "None" entry that the dialog puts in front, so 2 means the second
    // string in the array, F3.
    dialog.m_nAcceleratorIndex = 2;
    dialog.m_bNoAccelerator = FALSE;
    dialog.m_nImageIndex = 3;
    dialog.m_nStyle = 1;
    dialog.m_bDropDown = TRUE;
    dialog.m_bCustomButton = TRUE;
    dialog.m_nHeight = 22;
    dialog.m_nWidth = 140;
    dialog.m_bVertDocked = TRUE;
    dialog.m_pImageList = &images;
    ASSERT_TRUE(dialog.Create(D::IDD, frame));

    EXPECT_EQ(TextOf(dialog.GetDlgItem(D::IDC_TEXT)->m_hWnd), "Open");
    CComboBox* combo = &dialog.m_comboAccelerator;
    // Two strings were added, and "None" makes it three.
    ASSERT_EQ(combo->GetCount(), 3);
    std::vector<std::string> items;
    for (int i = 0; i < 3; ++i) {
        CString s;
        combo->GetLBText(i, s);
        items.push_back(vesk::Utf16ToUtf8(s.GetString()));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"None", "Ctrl+O", "F3"}));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(dialog.m_listImages.GetCount(), 8);
    EXPECT_EQ(dialog.m_listImages.GetCurSel(), 3);
    EXPECT_EQ(dialog.m_listImages.GetBackgroundColor(), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_STYLE_IMAGE_TEXT), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_STYLE_IMAGE_ONLY), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_DROPDOWN), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_VERT_DOCKED), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_HORZ_DOCKED), BST_UNCHECKED);
    EXPECT_EQ(dialog.GetDlgItemInt(D::IDC_HEIGHT), 22u);
    EXPECT_EQ(dialog.GetDlgItemInt(D::IDC_WIDTH), 140u);
    int lower = -1, upper = -1;
    dialog.m_spinWidth.GetRange32(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1000);
    // Both limits are overwritten by this call, so only the upper one is looked at again.
    dialog.m_spinHeight.GetRange32(lower, upper);
    EXPECT_EQ(upper, 1000);
    dialog.DestroyWindow();
}

// OK reads the controls into the members. Cancel does not read them again, but it does not take
// back what an earlier click on a style radio has already read either.
TEST_F(ButtonAppearanceDlgTest, OkStoresTheControlsAndCancelKeepsTheLastReading)
{
    {
        D dialog(frame);
        dialog.m_sText = u"Save";
        dialog.m_bTextOnly = TRUE;
        dialog.m_bNoDropDown = TRUE;
        dialog.m_bNoAccelerator = FALSE;
        dialog.m_arrAccelerators.Add(u"Ctrl+S");
        dialog.m_pImageList = &images;
        // The step runs inside DoModal and has to close the dialog itself, or the call would not
        // return. Selecting by message sends the parent no notification, so the accelerator index
        // can only come from the reading done by OK.
        const INT_PTR result = Run(dialog, [](HWND d) {
            ::SetDlgItemText(d, D::IDC_TEXT, u"Save All");
            ::SendDlgItemMessage(d, D::IDC_ACCELERATOR, CB_SETCURSEL, 1, 0);
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_sText.GetString()), "Save All");
        EXPECT_EQ(dialog.m_nAcceleratorIndex, 1);
    }
    {
        D dialog(frame);
        dialog.m_nStyle = 0;
        dialog.m_pImageList = &images;
        // BM_SETCHECK neither clears the other radio nor notifies the parent. Both buttons are
        // therefore set by hand and the click notification is sent separately.
        const INT_PTR result = Run(dialog, [](HWND d) {
            // Clicking a radio reads the controls back; typing afterwards
            // is lost by Cancel.
            ::SendDlgItemMessage(d, D::IDC_STYLE_IMAGE_ONLY, BM_SETCHECK, BST_UNCHECKED, 0);
            ::SendDlgItemMessage(d, D::IDC_STYLE_IMAGE_TEXT, BM_SETCHECK, BST_CHECKED, 0);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(D::IDC_STYLE_IMAGE_TEXT, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(d, D::IDC_STYLE_IMAGE_TEXT)));
            ::SetDlgItemText(d, D::IDC_TEXT, u"typed later");
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(dialog.m_nStyle, 1);
        // The text was typed after the reading caused by the click, so the member is still empty,
        // while the style from that click stays at 1.
        EXPECT_TRUE(dialog.m_sText.IsEmpty());
    }
}

// The sizes are checked loosely and the picture is saved for a look by eye; no pixels are
// compared.
TEST_F(ButtonAppearanceDlgTest, Snapshot)
{
    D dialog(frame);
    dialog.m_sText = u"Find in Files";
    dialog.m_nStyle = 1;
    dialog.m_nImageIndex = 2;
    dialog.m_bNoAccelerator = FALSE;
    dialog.m_arrAccelerators.Add(u"Ctrl+Shift+F");
    dialog.m_nAcceleratorIndex = 1;
    dialog.m_pImageList = &images;
    ASSERT_TRUE(dialog.Create(D::IDD, frame));
    dialog.ShowWindow(SW_SHOW);
    // The dialog and its child controls are painted at once, so the picture does not depend on
    // paint messages that are still waiting.
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ht::PumpUntilIdle();
    CRect window;
    dialog.GetWindowRect(&window);
    // 234 by 249 dialog units of an 8-point font: a little taller than wide.
    EXPECT_GT(window.Width(), 300);
    // The exact pixel size depends on the font, so just the proportion is tested.
    EXPECT_GT(window.Height(), window.Width());
    EXPECT_TRUE(ht::SaveWindowPng(dialog.m_hWnd, modal_step::SnapshotPath("button_appearance_dialog.png")));
    dialog.DestroyWindow();
}

} // namespace
