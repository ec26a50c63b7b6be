// The image button: the grey levels of its inactive image, its fit sizes and
// the placement of image and caption, its faces as pictures, and what clicks
// do: the tri-state cycle, a drop-down shown down while its owner handles the
// drop-down, hover capture, and the pseudo-disabled mode.
#include "controlpack/COXBitmapButton.h"

#include "framework/hooks/ControlPackGlobals.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/animate.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

constexpr UINT kStripes = 9001; // four vertical stripes and a magenta mask column
// WriteStripes paints the last stripe in this colour and Make hands it to LoadBitmap as the
// transparent one, so the two must stay the same value for the mask checks to hold.
constexpr COLORREF kMask = RGB(255, 0, 255);

// The directory is created on demand, and calling this again when it already exists does no harm.
std::filesystem::path Snapshots()
{
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    return dir;
}

// Lookup is installed as a plain function and cannot reach the fixture, so the picture's path is
// shared through this global. SetUp fills it before the lookup is installed.
std::string g_stripesPath;
// Turns a resource id and image type into the path of a picture file. The stripes serve both as a
// bitmap and as an icon. An empty path means no such resource, which is how the tests get their
// failing loads with ids such as 9999 and 9998.
std::string Lookup(HINSTANCE, LPCWSTR name, UINT type)
{
    // A name may be a real string pointer rather than an id in pointer form; such a name is turned
    // away before its address could be compared with the ids.
    if (!IS_INTRESOURCE(name)) return {};
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if ((type == IMAGE_BITMAP || type == IMAGE_ICON) && id == kStripes) return g_stripesPath;
    if (type == IMAGE_CURSOR && id == IDC_BITMAPBUTTON_HAND) return VESK_SOURCE_DIR "/res/Images/HyperlinkCursor.png";
    if (type == IMAGE_CURSOR && id == IDC_BITMAPBUTTON_HAND_NO)
        return VESK_SOURCE_DIR "/res/Images/HyperlinkNoCursor.png";
    return {};
}

// A 20 x 16 picture: columns 0-3 RGB(63,63,63), 4-7 RGB(64,64,64), 8-11
// RGB(200,30,30), 12-15 RGB(224,224,224), 16-19 the mask colour.
void WriteStripes(const std::string& path)
{
    // RGB24 has no alpha channel, so the magenta stripe is stored as an ordinary opaque colour and
    // becomes transparent through the mask colour alone.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 16);
    cairo_t* cr = cairo_create(s);
    const COLORREF colours[] = {RGB(63, 63, 63), RGB(64, 64, 64), RGB(200, 30, 30), RGB(224, 224, 224), kMask};
    for (int i = 0; i < 5; ++i) {
        // Cairo takes colour parts from 0 to 1, hence the division by 255. The values have to come
        // back exactly from the file: 63 and 64 lie on either side of a grey threshold.
        cairo_set_source_rgb(cr, GetRValue(colours[i]) / 255.0, GetGValue(colours[i]) / 255.0,
                             GetBValue(colours[i]) / 255.0);
        // Stripe i starts at column i * 4: the red one, i = 2, fills columns 8 to 11. The tests
        // sample it at column 9.
        cairo_rectangle(cr, i * 4, 0, 4, 16);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// The parent logs the button's notifications and, during a drop-down, how
// the button looked.
class CParent : public CWnd {
public:
    // Kept in order of arrival, and added to until a test clears it.
    std::vector<UINT> codes;
    int clicked = 0;
    // Runs inside the BBN_DROPDOWN notification, before the parent has answered, so a test can
    // look at the button in the middle of the drop-down. It may be left empty.
    std::function<void()> onDropDown;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->code == BBN_DROPDOWN || hdr->code == BBN_TOGGLE) {
                codes.push_back(hdr->code);
                if (hdr->code == BBN_DROPDOWN && onDropDown) onDropDown();
                return 0;
            }
        }
        // Counted without being consumed: the message still goes on to CWnd::WindowProc below.
        // Notifications with other codes take the same way.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++clicked;
        if (message == WM_ERASEBKGND) { // a dialog-like parent that paints its own background
            // For WM_ERASEBKGND wParam is the device context to paint on, and the TRUE returned
            // tells the system that the background is done. The hyperlink test compares button
            // pixels with this white.
            CRect client;
            GetClientRect(&client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a visible parent window, a caption font and the stripes picture behind an image
// lookup. Tests get their buttons from Make and read the parent's log to see what a button
// reported.
class BitmapButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path and the file have to be ready before the lookup goes in, since a load through
        // it opens the file at once by that path.
        g_stripesPath = (Snapshots() / "bitmap_button_stripes_source.png").string();
        WriteStripes(g_stripesPath);
        vesk::gdi::SetImageResourceLookup(&Lookup);
        ::InitCommonControls();
        app = std::make_unique<CWinApp>(u"BitmapButtonTest");
        // A failed assertion here keeps the test body from running, so the tests can rely on the
        // parent window being there.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"Buttons", WS_POPUP | WS_CAPTION | WS_VISIBLE, 30, 30, 560, 200,
                                    nullptr, nullptr));
        font.CreatePointFont(90, u"Sans");
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The button objects go while the parent window still exists; destroying the parent first
        // would destroy its child windows underneath them.
        buttons.clear();
        parent.DestroyWindow();
        ht::PumpUntilIdle();
        // The lookup outlives the fixture unless it is taken out, and would then go on answering
        // for later tests in the same process.
        vesk::gdi::SetImageResourceLookup(nullptr);
    }
    // Creates a child button, gives it the font and, unless told otherwise, the stripes. The
    // fixture keeps ownership: the pointer stays valid until TearDown, even after the button's
    // window is destroyed or more buttons are added, because the vector moves the owning pointers
    // and not the buttons.
    COXBitmapButton* Make(const char16_t* text, CRect rect, DWORD style = 0, bool image = true)
    {
        auto b = std::make_unique<COXBitmapButton>();
        // The control id is 100 plus the number of buttons made so far. Entries stay in the vector
        // until TearDown, so no two buttons of a test share an id. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(b->Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | style, rect, &parent,
                              static_cast<UINT>(100 + buttons.size())));
        b->SetTextFont(&font);
        if (image) EXPECT_TRUE(b->LoadBitmap(kStripes, FALSE, kMask));
        buttons.push_back(std::move(b));
        return buttons.back().get();
    }
    std::unique_ptr<CWinApp> app;
    CParent parent;
    // Buttons are given the address of this font. Members are destroyed in reverse order, so
    // declaring it before the buttons keeps it alive longer than they are.
    CFont font;
    std::vector<std::unique_ptr<COXBitmapButton>> buttons;
};

TEST_F(BitmapButtonTest, TheInactiveImageTakesFourGreyLevelsAtTheThresholds)
{
    // The grey pairs sit on both sides of the three thresholds: 63 and 64, 159 and 160, 223 and
    // 224. The pure colours show that the channels do not count alike: red and green come out as
    // 128, blue as 0.
    struct Case {
        COLORREF colour;
        BYTE grey;
    } cases[] = {{RGB(0, 0, 0), 0},       {RGB(63, 63, 63), 0},     {RGB(64, 64, 64), 128},
                 {RGB(159, 159, 159), 128}, {RGB(160, 160, 160), 192}, {RGB(223, 223, 223), 192},
                 {RGB(224, 224, 224), 255}, {RGB(255, 255, 255), 255}, {RGB(255, 0, 0), 128},
                 {RGB(0, 255, 0), 128},    {RGB(0, 0, 255), 0},       {RGB(200, 30, 30), 128}};
    for (const Case& c : cases)
        EXPECT_EQ(COXBitmapButton::GreyLevel(c.colour), c.grey)
            << int(GetRValue(c.colour)) << "," << int(GetGValue(c.colour)) << "," << int(GetBValue(c.colour));
    // Every pixel of the loaded picture, the mask colour left out.
    COXBitmapButton* b = Make(u"Grey", CRect(10, 10, 110, 50));
    CImageList& images = b->GetImageList();
    ASSERT_EQ(images.GetImageCount(), 3) << "normal, inactive and disabled";
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap canvas;
    // Made from the screen's context, not from the memory one: a new memory context holds a
    // monochrome bitmap, and a canvas compatible with that would lose the colours.
    canvas.CreateCompatibleBitmap(&screen, 20, 16);
    CBitmap* old = dc.SelectObject(&canvas);
    // The backdrop is a strong green that is none of the four greys, so a pixel the image left
    // untouched can be told from one it painted.
    dc.FillSolidRect(0, 0, 20, 16, RGB(10, 200, 10));
    // Image 1 is the inactive one, in the order normal, inactive, disabled.
    images.Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    const BYTE expected[] = {0, 128, 128, 255};
    // Samples columns 1, 5, 9 and 13, inside the stripes and clear of their edges. The sources 63,
    // 64, red and 224 give 0, 128, 128 and 255.
    for (int stripe = 0; stripe < 4; ++stripe)
        EXPECT_EQ(dc.GetPixel(stripe * 4 + 1, 8), RGB(expected[stripe], expected[stripe], expected[stripe]))
            << "stripe " << stripe;
    EXPECT_EQ(dc.GetPixel(17, 8), RGB(10, 200, 10)) << "the mask colour stays transparent";
    // The canvas has to leave the context before it is destroyed, since a bitmap still selected
    // into a context cannot be deleted.
    dc.SelectObject(old);
    // Lookup knows no 9999, so the load fails. A failed load does not fall back on the previous
    // picture: the list is emptied, as the next check shows.
    EXPECT_FALSE(b->LoadBitmap(9999u)) << "a missing resource";
    EXPECT_EQ(b->GetImageList().GetSafeHandle(), nullptr) << "the old images are gone";
}

TEST_F(BitmapButtonTest, AnIconLoadsAtItsSizeWithGreyAndDisabledImages)
{
    COXBitmapButton* b = Make(u"Icon", CRect(10, 10, 110, 60), 0, false);
    ASSERT_TRUE(b->LoadIcon(MAKEINTRESOURCE(kStripes), TRUE, 20, 16));
    EXPECT_EQ(b->GetImageList().GetImageCount(), 3);
    EXPECT_EQ(b->GetImageSize(), CSize(20, 16));
    // The image needs its 16 rows and 5 free above and below, 26 in all; the caption needs its
    // height and 6 above and below. The taller of the two decides.
    EXPECT_EQ(b->CalcFitSize().cy, std::max<LONG>(26, b->GetTextSize(TRUE).cy + 12));
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, 20, 16);
    CBitmap* old = dc.SelectObject(&canvas);
    dc.FillSolidRect(0, 0, 20, 16, RGB(10, 200, 10));
    b->GetImageList().Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(9, 8), RGB(128, 128, 128)) << "the red stripe in grey";
    EXPECT_EQ(dc.GetPixel(13, 8), RGB(255, 255, 255));
    // An icon of its own for the inactive and the disabled look, in place.
    EXPECT_TRUE(b->LoadInactiveIcon(MAKEINTRESOURCE(kStripes), 20, 16));
    EXPECT_TRUE(b->LoadDisabledIcon(MAKEINTRESOURCE(kStripes), 20, 16));
    // Still three images: the loads above replaced entries 1 and 2 and appended nothing.
    EXPECT_EQ(b->GetImageList().GetImageCount(), 3);
    // A transparent draw leaves the masked pixels alone, so the backdrop is laid again to remove
    // what the earlier image painted.
    dc.FillSolidRect(0, 0, 20, 16, RGB(10, 200, 10));
    b->GetImageList().Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_NE(dc.GetPixel(9, 8), RGB(128, 128, 128)) << "the inactive image is the icon's own colours now";
    EXPECT_FALSE(b->LoadInactiveIcon(MAKEINTRESOURCE(9998)));
    dc.SelectObject(old);
    EXPECT_FALSE(b->LoadIcon(MAKEINTRESOURCE(9998)));
    EXPECT_EQ(b->GetImageList().GetSafeHandle(), nullptr);
    EXPECT_FALSE(b->LoadDisabledIcon(MAKEINTRESOURCE(kStripes))) << "nothing to replace in an empty list";
}

TEST_F(BitmapButtonTest, AnAnimationTakesThePlaceOfTheImageAndPlaysOnHover)
{
    COXBitmapButton* b = Make(u"Clip", CRect(10, 10, 110, 60));
    ASSERT_TRUE(b->LoadAnimation(1234));
    ASSERT_TRUE(::IsWindow(b->GetAnimation()));
    EXPECT_EQ(b->GetImageList().GetSafeHandle(), nullptr) << "the images are gone";
    CRect child;
    ::GetWindowRect(b->GetAnimation(), &child);
    // The image size is taken from the clip's own window, two more in width and in height, so
    // layout can treat a clip like a picture.
    EXPECT_EQ(b->GetImageSize(), CSize(child.Width() + 2, child.Height() + 2));
    EXPECT_FALSE(::SendMessage(b->GetAnimation(), ACM_ISPLAYING, 0, 0));
    ht::MouseMove(b->m_hWnd, CPoint(20, 20));
    ht::PumpUntilIdle();
    EXPECT_TRUE(b->IsAnimationPlaying());
    EXPECT_TRUE(::SendMessage(b->GetAnimation(), ACM_ISPLAYING, 0, 0)) << "played on entering";
    // The button is 100 by 50, so this point lies outside it and ends the hover.
    ht::MouseMove(b->m_hWnd, CPoint(300, 150));
    ht::PumpUntilIdle();
    EXPECT_FALSE(b->IsAnimationPlaying()) << "ready to play again on the next visit";
    // A bitmap takes the clip's place again.
    const HWND clip = b->GetAnimation();
    ASSERT_TRUE(b->LoadBitmap(kStripes, FALSE, kMask));
    // The handle was saved before the load, so this asks about the old clip's window itself and
    // shows that the load destroyed it.
    EXPECT_FALSE(::IsWindow(clip));
    EXPECT_EQ(b->GetImageSize(), CSize(20, 16));
}

TEST_F(BitmapButtonTest, FitSizesHoldImageCaptionAndArrow)
{
    COXBitmapButton* probe = Make(u"Caption", CRect(10, 10, 110, 50), 0, false);
    const CSize text = probe->GetTextSize(TRUE);
    ASSERT_GT(text.cx, 0);
    // The room for the arrow is measured on a live button instead of being written down as a
    // number. The extended style is put back to 0 afterwards.
    const int reserve = [&] {
        probe->SetExtendedStyle(BBSX_DROPDOWN);
        const int r = probe->GetDropDownReserve().cx;
        probe->SetExtendedStyle(0);
        return r;
    }();
    EXPECT_GT(reserve, 2);
    // An image takes 5 on all sides: 20 by 16 becomes 30 by 26. A caption takes 7 left and right
    // and 6 above and below, which for no caption leaves 14 by 12. Together they share one margin.
    // A caption of 40 by 13 gives 30 + 40 + 7 = 77 by 26 side by side, and 54 by 26 + 13 + 6 = 45
    // with the image above.
    struct Case {
        const char* name;
        const char16_t* caption;
        bool image;
        DWORD style;
        DWORD exStyle;
        CSize fit;
    } cases[] = {
        {"nothing", u"", false, 0, 0, {14, 12}},
        {"nothing, drop-down", u"", false, 0, BBSX_DROPDOWN, {14 + reserve, 12}},
        {"nothing, drop-down without arrow", u"", false, 0, BBSX_DROPDOWN | BBSX_NOARROW, {14, 12}},
        {"nothing, on top", u"", false, BS_TOP, 0, {14, 12}},
        {"image only", u"", true, 0, 0, {30, 26}},
        {"caption only", u"Caption", false, 0, 0, {text.cx + 14, text.cy + 12}},
        {"side by side", u"Caption", true, 0, 0, {30 + text.cx + 7, std::max(26, int(text.cy) + 12)}},
        {"image above", u"Caption", true, BS_TOP, 0, {std::max(30, int(text.cx) + 14), 26 + text.cy + 6}},
        {"caption above, no image", u"Caption", false, BS_BOTTOM, 0, {text.cx + 14, text.cy + 12}},
    };
    for (const Case& c : cases) {
        // The starting size, 190 by 60, differs from the expected ones, so SizeToContent has to
        // change the window to pass.
        COXBitmapButton* b = Make(c.caption, CRect(10, 60, 200, 120), c.style, c.image);
        b->SetExtendedStyle(c.exStyle);
        EXPECT_EQ(b->CalcFitSize(), c.fit) << c.name;
        b->SizeToContent();
        CRect r;
        b->GetWindowRect(&r);
        EXPECT_EQ(r.Size(), c.fit) << c.name;
        // Takes the window off the parent, as the next case uses the same place. The object itself
        // stays in the fixture's list.
        b->DestroyWindow();
    }
    // A long multi-line caption is narrowed until it is less than 2.6 times as wide as high.
    COXBitmapButton* multi = Make(u"a caption of many short words that would make one very long line",
                                  CRect(10, 60, 200, 120), BS_MULTILINE, false);
    const CSize wrapped = multi->GetTextSize(TRUE);
    // Both sides are converted to float first; whole-number division would turn a ratio of 2.9
    // into 2 and let it pass. At 130 by 52 the ratio is 2.5 and passes, at 130 by 50 it is 2.6 and
    // does not.
    EXPECT_LT(float(wrapped.cx) / float(wrapped.cy), 2.6f);
    EXPECT_GT(wrapped.cy, text.cy) << "it wraps";
}

TEST_F(BitmapButtonTest, ImageAndCaptionSitWhereTheAlignmentSays)
{
    struct Case {
        const char* name;
        DWORD style;
        UINT state;
        // expected image and caption left/top, relative to the content
        std::function<void(const CRect& image, const CRect& text, int W, int H)> check;
    };
    // The checks use the 30 by 26 block around the image. With a client area of 180 by 80, the
    // centred image starts at (80 - 26) / 2 + 5 = 32 from the top.
    const Case cases[] = {
        {"centre, side by side", 0, 0,
         [](const CRect& i, const CRect& t, int, int H) {
             // The image is not centred across the button: it sits 5 from the left edge, and the
             // caption starts at 30, where the image's block ends.
             EXPECT_EQ(i.left, 5);
             EXPECT_EQ(i.top, (H - 26) / 2 + 5);
             EXPECT_EQ(t.left, 30);
         }},
        {"left: the caption first", BS_LEFT, 0,
         [](const CRect& i, const CRect& t, int, int) {
             // The order is turned round: the caption starts at its own margin of 7 and the image
             // follows 5 behind it. A caption 40 wide puts the image at 52.
             EXPECT_EQ(t.left, 7);
             EXPECT_EQ(i.left, t.Width() + 7 + 5);
         }},
        {"top, centred", BS_TOP, 0,
         [](const CRect& i, const CRect& t, int W, int) {
             EXPECT_EQ(i.top, 5);
             // At 180 wide this is 75 + 5 = 80. The caption then starts at 26, directly under the
             // image's block.
             EXPECT_EQ(i.left, (W - 30) / 2 + 5);
             EXPECT_EQ(t.top, 26);
         }},
        {"bottom, right", BS_BOTTOM | BS_RIGHT, 0,
         [](const CRect& i, const CRect& t, int W, int H) {
             EXPECT_EQ(i.top, H - 16 - 5);
             // At 180 wide the image spans 155 to 175, which leaves its margin of 5 at the right
             // edge.
             EXPECT_EQ(i.left, W - 30 + 5);
             EXPECT_EQ(t.top, 6);
         }},
        {"pressed moves both by two", BS_TOP, ODS_SELECTED,
         [](const CRect& i, const CRect& t, int W, int) {
             // The same place as in the "top, centred" case plus 2 each way: 5 becomes 7, and the
             // caption's 26 becomes 28.
             EXPECT_EQ(i.top, 7);
             EXPECT_EQ(i.left, (W - 30) / 2 + 7);
             EXPECT_EQ(t.top, 28);
         }},
    };
    for (const Case& c : cases) {
        COXBitmapButton* b = Make(u"Caption", CRect(10, 10, 190, 90), c.style);
        CRect client;
        b->GetClientRect(&client);
        CRect image, text;
        // The state is handed in as an argument, so the pressed layout is checked without pressing
        // the button.
        b->LayoutContents(c.state, client, image, text);
        // The checks run inside lambdas whose failure lines do not say which case was running; the
        // trace adds its name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(image.Size(), CSize(20, 16));
        EXPECT_FALSE(text.IsRectEmpty());
        c.check(image, text, client.Width(), client.Height());
        b->DestroyWindow();
    }
    // A caption wider than the button is cut to the room left, never below 0.
    COXBitmapButton* narrow = Make(u"A caption far wider than the button", CRect(10, 10, 40, 40));
    // The button is 30 wide and the image's block takes all 30, so there is no room left for the
    // caption. That is the hardest case for the cut.
    CRect client, image, text;
    narrow->GetClientRect(&client);
    narrow->LayoutContents(0, client, image, text);
    EXPECT_LE(text.right, client.right);
    EXPECT_GE(text.Width(), 0);
}

TEST_F(BitmapButtonTest, FacesByStateAsPictures)
{
    // The order matters: the checks below pick the plain, flat and drop-down buttons out as 0, 5
    // and 6.
    struct Row {
        const char16_t* caption;
        DWORD exStyle;
        DWORD state;
        bool track;
        bool disabled;
        bool focus;
    } rows[] = {
        {u"Plain", 0, 0, false, false, false},       {u"Focus", 0, 0, false, false, true},
        {u"Down", BBSX_TOGGLE, BBST_DOWN, false, false, false},
        {u"Third", BBSX_TOGGLE, BBST_DOWN | BBST_INDETERMINATE, false, false, false},
        {u"Off", 0, 0, false, true, false},         {u"Flat", 0, 0, true, false, false},
        {u"Menu", BBSX_DROPDOWN, 0, false, false, false},
    };
    int x = 5;
    std::vector<COXBitmapButton*> made;
    for (const Row& r : rows) {
        COXBitmapButton* b = Make(r.caption, CRect(x, 10, x + 76, 70), BS_TOP);
        b->SetExtendedStyle(r.exStyle);
        b->SetState(r.state);
        if (r.track) b->SetTrackLook(TRUE);
        if (r.disabled) b->EnableWindow(FALSE);
        if (r.focus) b->SetFocus();
        made.push_back(b);
        // Buttons are 76 wide with a gap of 2. The seventh starts at 473 and ends at 549, inside
        // the 560 wide parent.
        x += 78;
    }
    // RDW_UPDATENOW with RDW_ALLCHILDREN paints the parent and the buttons before the call
    // returns, so the pixels read below belong to the states just set.
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ht::PumpUntilIdle();
    // The picture is for looking at; the test checks that it could be saved and compares it with
    // nothing.
    EXPECT_TRUE(ht::SaveWindowPng(parent.m_hWnd, (Snapshots() / "bitmap_button_faces.png").string()));
    // The flat look: the face colour, no frame, the grey image.
    COXBitmapButton* flat = made[5];
    EXPECT_EQ(ht::PixelAt(flat->m_hWnd, 0, 0), OXButtonFaceColor());
    CRect client, image, text;
    flat->GetClientRect(&client);
    // The image rectangle found here also serves for the plain button below: both have the same
    // size, style and picture, and with BS_TOP the image's place does not depend on the caption.
    flat->LayoutContents(0, client, image, text);
    EXPECT_EQ(ht::PixelAt(flat->m_hWnd, image.left + 9, image.top + 8), RGB(128, 128, 128)) << "the red stripe turned grey";
    // The plain one shows its colours and a raised frame.
    COXBitmapButton* plain = made[0];
    EXPECT_EQ(ht::PixelAt(plain->m_hWnd, image.left + 9, image.top + 8), RGB(200, 30, 30));
    EXPECT_NE(ht::PixelAt(plain->m_hWnd, client.right - 1, 30), OXButtonFaceColor());
    // The drop-down one has its arrow area: the caption is centred left of it.
    EXPECT_TRUE(made[6]->HasDropDownArrow());
}

TEST_F(BitmapButtonTest, ClicksCycleTheToggleAndShowADropDownDownWhileItRuns)
{
    COXBitmapButton* toggle = Make(u"Toggle", CRect(10, 10, 110, 60));
    // With both styles a click moves on by one of three states: down, down and indeterminate, up.
    // Each step also sends BBN_TOGGLE.
    toggle->SetExtendedStyle(BBSX_TOGGLE | BBSX_TRISTATE);
    std::vector<DWORD> states;
    for (int i = 0; i < 3; ++i) {
        // Points far enough apart that no two clicks make a double click.
        ht::Click(toggle->m_hWnd, CPoint(20 + 30 * i, 15 + 10 * i));
        ht::PumpUntilIdle();
        states.push_back(toggle->GetState());
    }
    EXPECT_EQ(states, (std::vector<DWORD>{BBST_DOWN, BBST_DOWN | BBST_INDETERMINATE, 0}));
    EXPECT_EQ(parent.codes, (std::vector<UINT>{BBN_TOGGLE, BBN_TOGGLE, BBN_TOGGLE}));
    EXPECT_EQ(parent.clicked, 3) << "the parent gets BN_CLICKED as well";
    // BM_CLICK is a press and a release: one step, not two.
    toggle->SetExtendedStyle(BBSX_TOGGLE);
    // Without the tri-state style there are two states. Starting from up, a button that stepped on
    // the press and again on the release would end up at 0, and the check below would catch it.
    toggle->SetState(0);
    toggle->SendMessage(BM_CLICK);
    ht::PumpUntilIdle();
    EXPECT_EQ(toggle->GetState(), BBST_DOWN);

    COXBitmapButton* drop = Make(u"Menu", CRect(120, 10, 220, 60));
    drop->SetExtendedStyle(BBSX_DROPDOWN | BBSX_NOARROW);
    // Both start with values the checks refuse, so the test also fails if the drop-down handler is
    // never run.
    DWORD during = 0;
    COLORREF corner = CLR_INVALID;
    // The handler writes to locals of this test, so it must not be run once the test body has
    // ended.
    parent.onDropDown = [&] {
        during = drop->GetState();
        // Reads the button's pixel while the notification is still being handled, so the button
        // must have painted itself down before telling its owner.
        corner = ht::PixelAt(drop->m_hWnd, 0, 0);
    };
    // Drops the toggle's notifications, leaving the drop-down's alone to be compared.
    parent.codes.clear();
    ht::Click(drop->m_hWnd, CPoint(50, 25));
    ht::PumpUntilIdle();
    EXPECT_EQ(parent.codes, std::vector<UINT>{BBN_DROPDOWN}) << "sent even without the arrow";
    EXPECT_EQ(during, BBST_DOWN) << "shown down while the owner handles it";
    EXPECT_EQ(corner, ::GetSysColor(COLOR_3DDKSHADOW)) << "a pushed frame's dark corner";
    EXPECT_EQ(drop->GetState(), 0u) << "up again afterwards";
}

TEST_F(BitmapButtonTest, HoverTakesTheCaptureAndHeldButtonsKeepIt)
{
    COXBitmapButton* b = Make(u"Track", CRect(10, 10, 110, 60));
    ASSERT_TRUE(b->SetTrackLook(TRUE));
    ht::MouseMove(b->m_hWnd, CPoint(20, 20));
    ht::PumpUntilIdle();
    EXPECT_TRUE(b->GetHover());
    EXPECT_EQ(::GetCapture(), b->m_hWnd);
    ht::MouseMove(b->m_hWnd, CPoint(300, 100)); // outside, the capture still sees it
    ht::PumpUntilIdle();
    EXPECT_FALSE(b->GetHover());
    EXPECT_NE(::GetCapture(), b->m_hWnd);
    // Leaving with the button held clears the hover but keeps the capture.
    ht::MouseMove(b->m_hWnd, CPoint(20, 20));
    ht::MouseDown(b->m_hWnd, CPoint(20, 20));
    ht::PumpUntilIdle();
    ht::MouseMove(b->m_hWnd, CPoint(300, 100));
    ht::PumpUntilIdle();
    EXPECT_FALSE(b->GetHover());
    // With the capture kept, the release outside the button still reaches it, so the press can be
    // brought to an end.
    EXPECT_EQ(::GetCapture(), b->m_hWnd);
    ht::MouseUp(b->m_hWnd, CPoint(300, 100));
    ht::PumpUntilIdle();
    // Without BS_OWNERDRAW (a subclassed template button) the track look is refused.
    HWND plain = ::CreateWindowEx(0, u"BUTTON", u"x", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, parent.m_hWnd, nullptr,
                                  nullptr, nullptr);
    // This one is a local outside the fixture's list, so the test destroys its window itself
    // before the object goes.
    COXBitmapButton attached;
    ASSERT_TRUE(attached.SubclassWindow(plain));
    EXPECT_FALSE(attached.SetTrackLook(TRUE));
    attached.DestroyWindow();
}

TEST_F(BitmapButtonTest, APseudoDisabledButtonLooksDisabledAndTakesNoClicks)
{
    // The second case starts without a tab stop, to show that enabling restores what was there
    // before and does not simply switch the style on.
    struct Case {
        bool tabStop;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        COXBitmapButton* b = Make(u"Pseudo", CRect(10, 10, 110, 60));
        if (!c.tabStop) b->ModifyStyle(WS_TABSTOP, 0);
        // Has to come before EnableWindow, which would otherwise disable the real window.
        b->SetPseudoDisableMode();
        parent.clicked = 0;
        // The answer is whether the button was enabled before, so TRUE here and FALSE on enabling
        // again below. The Win32 function of that name answers the other way round, nonzero for a
        // window that was disabled.
        EXPECT_TRUE(b->EnableWindow(FALSE)) << "answers the previous state";
        EXPECT_FALSE(b->IsWindowEnabled());
        EXPECT_TRUE(::IsWindowEnabled(b->m_hWnd)) << "the window itself stays enabled";
        EXPECT_FALSE(b->GetStyle() & WS_TABSTOP);
        ht::Click(b->m_hWnd, CPoint(50, 25));
        ht::Press(VK_SPACE);
        ht::PumpUntilIdle();
        EXPECT_EQ(parent.clicked, 0);
        b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        ht::PumpUntilIdle();
        CRect client, image, text;
        b->GetClientRect(&client);
        b->LayoutContents(ODS_DISABLED, client, image, text);
        // Samples the red stripe, column 9 and row 8 of the image. Its own colour there would mean
        // that the normal image was drawn.
        EXPECT_NE(ht::PixelAt(b->m_hWnd, image.left + 9, image.top + 8), RGB(200, 30, 30)) << "the disabled image";
        EXPECT_FALSE(b->EnableWindow(TRUE));
        EXPECT_EQ((b->GetStyle() & WS_TABSTOP) != 0, c.tabStop) << "the tab stop comes back only if it was there";
        ht::Click(b->m_hWnd, CPoint(80, 10)); // away from the last click: not a double click
        ht::PumpUntilIdle();
        EXPECT_EQ(parent.clicked, 1);
        // Makes room for the second button, which uses the same rectangle. That one is left in
        // place for the picture saved after the loop.
        if (c.tabStop) b->DestroyWindow();
    }
    if (HasFailure()) return;
    EXPECT_TRUE(ht::SaveWindowPng(parent.m_hWnd, (Snapshots() / "bitmap_button_pseudo_disabled.png").string()));
}

TEST_F(BitmapButtonTest, TheWindowTextHoldsTheCaptionThenTheTip)
{
    COXBitmapButton* b = Make(u"", CRect(10, 10, 110, 60), 0, false);
    // The text is split at line breaks: the first part is the caption, the second the tip, and a
    // third is dropped. An empty first part gives a tip without a caption.
    struct Case {
        const char16_t* windowText;
        const char16_t* caption;
        const char16_t* tip;
    } cases[] = {{u"Plain", u"Plain", u""},
                 {u"Open\nOpens a file", u"Open", u"Opens a file"},
                 {u"Open\nOpens\nand more", u"Open", u"Opens"},
                 {u"\nOnly a tip", u"", u"Only a tip"}};
    for (const Case& c : cases) {
        b->SetWindowText(c.windowText);
        // The loop variable is a reference into the array, so its address less the start of the
        // array is the case's index. With a copy this would be meaningless.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(b->GetText(), CString(c.caption));
        EXPECT_EQ(b->GetToolTipText(), CString(c.tip));
    }
    b->SetWindowText(u"Open\nOpens a file");
    // SetText replaces the part before the line break and keeps the tip behind it.
    b->SetText(u"Save");
    CString all;
    b->GetWindowText(all);
    EXPECT_EQ(all, CString(u"Save\nOpens a file"));
    // The tool tip's tool 1000 carries the tip and follows the text.
    ASSERT_TRUE(b->CreateToolTip());
    EXPECT_TRUE(b->HasToolTip());
    EXPECT_EQ(b->GetToolTip().GetToolCount(), 1);
    CString tip;
    b->GetToolTip().GetText(tip, b, 1000);
    EXPECT_EQ(tip, CString(u"Opens a file"));
    // Changing the tip reaches the existing tool directly; the tool tip is not created again.
    b->SetToolTipText(u"Saves it");
    b->GetToolTip().GetText(tip, b, 1000);
    EXPECT_EQ(tip, CString(u"Saves it"));
    b->SetToolTipText(u"");
    b->GetWindowText(all);
    EXPECT_EQ(all, CString(u"Save")) << "no tip: the caption alone";
    EXPECT_EQ(b->GetToolTip().GetToolCount(), 0) << "an empty tip has no tool";
}

TEST_F(BitmapButtonTest, TheHyperlinkLookShowsTheParentAndItsHandCursors)
{
    COXBitmapButton* b = Make(u"Link", CRect(10, 10, 110, 60));
    EXPECT_EQ(b->GetNormalCursor(), 0u);
    // This one call brings three things: the frameless look, the pseudo-disabled mode and the two
    // hand cursors.
    ASSERT_TRUE(b->SetHyperLook(TRUE));
    EXPECT_TRUE(b->GetPseudoDisableMode());
    EXPECT_EQ(b->GetNormalCursor(), IDC_BITMAPBUTTON_HAND);
    EXPECT_EQ(b->GetDisabledCursor(), IDC_BITMAPBUTTON_HAND_NO);
    parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ht::PumpUntilIdle();
    // No frame: the parent's own background where the frame would be.
    EXPECT_EQ(ht::PixelAt(b->m_hWnd, 0, 0), ht::PixelAt(parent.m_hWnd, 5, 5));
    // The last pixel of the 100 by 50 button, opposite the corner checked above. Point (5, 5) of
    // the parent lies outside the button, which starts at (10, 10).
    EXPECT_EQ(ht::PixelAt(b->m_hWnd, 99, 49), ht::PixelAt(parent.m_hWnd, 5, 5));
    // The cursor follows the logical state.
    struct Case {
        BOOL enabled;
        UINT cursor;
    } cases[] = {{TRUE, IDC_BITMAPBUTTON_HAND}, {FALSE, IDC_BITMAPBUTTON_HAND_NO}};
    for (const Case& c : cases) {
        b->EnableWindow(c.enabled);
        ::SetCursor(nullptr);
        // Sent by hand, so no real pointer has to be over the button. The cursor was cleared just
        // before, so one left from the previous case cannot pass for this one's.
        b->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(b->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(c.cursor))) << c.cursor;
        // If both the loaded and the current cursor were null the comparison above would still
        // succeed; this rules that out.
        EXPECT_NE(::GetCursor(), nullptr);
    }
    // The loop ends with the button logically disabled. Its window has to stay enabled, because a
    // disabled window gets no mouse input and could not show its own cursor.
    EXPECT_TRUE(::IsWindowEnabled(b->m_hWnd));
    b->EnableWindow(TRUE);
    EXPECT_TRUE(ht::SaveWindowPng(parent.m_hWnd, (Snapshots() / "bitmap_button_hyperlink.png").string()));
    // Turning the look off forgets the cursors; the pseudo-disabled mode stays.
    b->SetHyperLook(FALSE);
    EXPECT_EQ(b->GetNormalCursor(), 0u);
    EXPECT_TRUE(b->GetPseudoDisableMode());
}

} // namespace
