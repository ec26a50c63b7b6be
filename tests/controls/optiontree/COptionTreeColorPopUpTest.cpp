// The colour picker pop-up opened from a window that logs what it reports:
// the palette, the entry of the opening colour, every arrow wrap, the ways
// it ends, and the colour item that opens it from a tree row.
#include "controls/optiontree/COptionTreeColorPopUp.h"
#include "controls/optiontree/COptionTreeItemColor.h"

#include "tests/controls/ModalStep.h"
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using Reports = std::vector<std::pair<UINT, COLORREF>>;

// The opener: keeps every pop-up message with its colour.
class Opener : public CWnd {
public:
    // Filled in order of arrival by WindowProc. The fixture's Open() empties it once the pop-up
    // stands, so a test compares only what its own input caused.
    Reports reports;
    BOOL CreateOpener()
    {
        // A window class takes a system colour index plus one in place of a real brush, so there
        // is no brush to delete later.
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        // Top 100 plus height 60 puts the bottom edge at 160, the y that the fixture's Open()
        // passes by default, so the pop-up starts right under its opener.
        return CreateEx(0, cls, u"Opener", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 60, nullptr,
                        nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range test needs the pop-up's message ids to be numbered in one run: OTREECP_ACCEPT
        // reaches the log only because it lies between the two ends.
        if (message >= OTREECP_PREVIEW && message <= OTREECP_CANCEL) {
            reports.emplace_back(message, static_cast<COLORREF>(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of
// the usual web notation.
constexpr COLORREF kRed = 0x0000FF;      // palette entry 16
// Because no swatch has this colour, opening with it can match only the default entry, never a
// palette index.
constexpr COLORREF kAutomatic = 0x123456; // not in the palette

class ColorPopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key state outlives a single test, so every key is set to up before the pop-up sees any
        // input.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without an
        // opener.
        ASSERT_TRUE(opener.CreateOpener());
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Many tests end the pop-up themselves and leave the old handle behind, hence the IsWindow
        // check. The pop-up goes before the opener it reports to.
        if (popUpHwnd && ::IsWindow(popUpHwnd)) ::DestroyWindow(popUpHwnd);
        // A test can end before its dialog came up, so the waiting step is withdrawn here and
        // cannot fire in a later test.
        modal_step::Disarm();
        opener.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Opens a pop-up with its default colour set to kAutomatic and returns it with an empty report
    // log. An empty text leaves out the matching text entry. The tests never delete the returned
    // object and do not use the pointer once the window has ended.
    COptionTreeColorPopUp* Open(COLORREF initial, const CString& defaultText = u"Automatic",
                                const CString& customText = u"More Colors...", int x = 100, int y = 160)
    {
        auto* p = new COptionTreeColorPopUp;
        // Set before Create so that the default colour is known when the opening colour is matched
        // to an entry.
        p->SetDefaultColor(kAutomatic);
        // EXPECT and not ASSERT, since the ASSERT macros can only be used in functions that return
        // void.
        EXPECT_TRUE(p->Create(initial, &opener, x, y, defaultText, customText));
        // The handle is kept apart from the object because it can still be asked about with
        // IsWindow after the pop-up has closed itself.
        popUpHwnd = p->m_hWnd;
        dt::PumpUntilIdle();
        // Drops whatever was reported while the window opened, so the first entry a test sees
        // comes from its own hover or key.
        opener.reports.clear();
        return p;
    }
    // Chosen by the empty argument list; the overload above needs at least an opening colour. True
    // only while the last opened window still exists.
    bool Open() const { return popUpHwnd && ::IsWindow(popUpHwnd); }
    void KeyTo(UINT vk)
    {
        ::SendMessage(popUpHwnd, WM_KEYDOWN, vk, 0);
    }
    // Moves the pointer to the middle of an entry. Entry rectangles are in client coordinates, as
    // WM_MOUSEMOVE expects, and kDefault and kCustom work here as well as 0 to 39.
    void HoverOver(COptionTreeColorPopUp* p, int entry)
    {
        const CRect r = p->GetEntryRect(entry);
        ::SendMessage(popUpHwnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    }

    Opener opener;
    // Not reset when the pop-up closes, so it may name a dead window; Open() and TearDown check it
    // with IsWindow before relying on it.
    HWND popUpHwnd = nullptr;
};

TEST_F(ColorPopUpTest, ThePaletteHoldsFortyNamedColoursRowByRow)
{
    // Samples from both ends and the middle of the table. The indexes 40 and -1 lie just outside 0
    // to 39 and must give CLR_INVALID and an empty name instead of reading past the table. The
    // comparison is exact, so the space that ends "Pale Green " counts.
    struct Entry {
        int index;
        COLORREF color;
        const char* name;
    } entries[] = {{0, 0x000000, "Black"},       {7, 0x282828, "Gray-80%"},   {16, 0x0000FF, "Red"},
                   {29, 0xFFFFC0, "Skyblue"},    {35, 0x98FB98, "Pale Green "}, {39, 0xFFFFFF, "White"},
                   {40, CLR_INVALID, ""},        {-1, CLR_INVALID, ""}};
    for (const Entry& e : entries) {
        EXPECT_EQ(COptionTreeColorPopUp::GetPaletteColor(e.index), e.color) << e.index;
        EXPECT_EQ(vesk::Utf16ToUtf8(COptionTreeColorPopUp::GetPaletteColorName(e.index)), e.name) << e.index;
    }
}

TEST_F(ColorPopUpTest, TheOpeningColourChoosesItsEntryAndTheGridIsEightByFive)
{
    // The rows fix the order of matching. kAutomatic picks the default entry only if that entry
    // has a text; without it the custom entry takes the unknown colour, and without a custom text
    // nothing is chosen. White is found in the palette as 39 with both texts empty.
    struct Case {
        COLORREF initial;
        const char16_t* defaultText;
        const char16_t* customText;
        int chosen;
    } cases[] = {
        {kRed, u"Automatic", u"More Colors...", 16},
        {kAutomatic, u"Automatic", u"More Colors...", COptionTreeColorPopUp::kDefault},
        {kAutomatic, u"", u"More Colors...", COptionTreeColorPopUp::kCustom},
        {0x010203, u"Automatic", u"", COptionTreeColorPopUp::kNone},
        {0xFFFFFF, u"", u"", 39},
    };
    for (const Case& c : cases) {
        COptionTreeColorPopUp* p = Open(c.initial, c.defaultText, c.customText);
        EXPECT_EQ(p->GetChosenEntry(), c.chosen) << c.initial;
        // The pop-up must hold the mouse capture from the start, as that is how it learns of
        // clicks outside its own window.
        EXPECT_EQ(::GetCapture(), popUpHwnd);
        // Swatches 18 pixels square in 8 columns, below the default entry.
        const CRect first = p->GetEntryRect(0), ninth = p->GetEntryRect(8), last = p->GetEntryRect(39);
        EXPECT_EQ(first.Size(), CSize(18, 18));
        EXPECT_EQ(ninth.left, first.left);
        EXPECT_EQ(ninth.top, first.top + 18);
        // Entry 39 is 4 * 8 + 7, so it stands in column 7 of row 4: 126 pixels right of entry 0
        // and 72 below it.
        EXPECT_EQ(last.left, first.left + 7 * 18);
        EXPECT_EQ(last.top, first.top + 4 * 18);
        CRect client;
        p->GetClientRect(&client);
        // Only a lower bound: eight swatches take 144 pixels and at least 4 more are left for the
        // edges.
        EXPECT_GE(client.Width(), 8 * 18 + 4);
        // Both sides are bools: the default entry has a rectangle exactly when it has a text.
        EXPECT_EQ(*c.defaultText != 0, !p->GetEntryRect(COptionTreeColorPopUp::kDefault).IsRectEmpty());
        if (*c.customText) {
            EXPECT_GT(p->GetEntryRect(COptionTreeColorPopUp::kCustom).top, last.bottom);
        }
        ::DestroyWindow(popUpHwnd);
    }
}

TEST_F(ColorPopUpTest, ArrowsWrapRowByRowThroughTheTextEntries)
{
    constexpr int D = COptionTreeColorPopUp::kDefault, C = COptionTreeColorPopUp::kCustom;
    // The entries form a ring: default, 0 to 39, custom, with absent text entries skipped. Left
    // and right move by one, up and down by eight. Leaving the grid goes to the text entry on that
    // side, or else to the next one round: 35 + 8 is 43, past 39, so down lands on custom, then
    // default, then 0. Going up from custom gives 39, whatever column was used before.
    struct Case {
        bool withDefault, withCustom;
        int from;
        UINT key;
        int to;
    } cases[] = {
        // Left
        {true, true, 9, VK_LEFT, 8},   {true, true, 8, VK_LEFT, 7},   {true, true, 0, VK_LEFT, D},
        {false, true, 0, VK_LEFT, C},  {false, false, 0, VK_LEFT, 39}, {true, true, D, VK_LEFT, C},
        {true, false, D, VK_LEFT, 39}, {true, true, C, VK_LEFT, 39},
        // Up
        {true, true, 12, VK_UP, 4},    {true, true, 4, VK_UP, D},     {false, true, 4, VK_UP, C},
        {false, false, 4, VK_UP, 39},  {true, true, D, VK_UP, C},     {true, false, D, VK_UP, 39},
        {true, true, C, VK_UP, 39},
        // Right
        {true, true, 7, VK_RIGHT, 8},  {true, true, 39, VK_RIGHT, C}, {true, false, 39, VK_RIGHT, D},
        {false, false, 39, VK_RIGHT, 0}, {true, true, D, VK_RIGHT, 0}, {true, true, C, VK_RIGHT, D},
        {false, true, C, VK_RIGHT, 0},
        // Down
        {true, true, 3, VK_DOWN, 11},  {true, true, 35, VK_DOWN, C},  {true, false, 35, VK_DOWN, D},
        {false, false, 35, VK_DOWN, 0}, {true, true, C, VK_DOWN, D},  {false, true, C, VK_DOWN, 0},
        {true, true, D, VK_DOWN, 0},
    };
    for (const Case& c : cases) {
        COptionTreeColorPopUp* p =
            Open(kRed, c.withDefault ? u"Automatic" : u"", c.withCustom ? u"More Colors..." : u"");
        // The pointer sets the starting entry, so each case begins where it says although the
        // pop-up was opened on red.
        HoverOver(p, c.from);
        // Fatal, because a wrong starting entry would make the result of the arrow key
        // meaningless.
        ASSERT_EQ(p->GetHotEntry(), c.from);
        KeyTo(c.key);
        EXPECT_EQ(p->GetHotEntry(), c.to) << "from " << c.from << " key " << c.key << " default " << c.withDefault
                                          << " custom " << c.withCustom;
        ::DestroyWindow(popUpHwnd);
    }
}

TEST_F(ColorPopUpTest, PreviewsFollowThePointerAndEveryWayOutReportsOnce)
{
    // Enter takes the previewed colour.
    COptionTreeColorPopUp* p = Open(kRed);
    HoverOver(p, 13); // blue
    HoverOver(p, COptionTreeColorPopUp::kDefault);
    KeyTo(VK_RETURN);
    // The whole log is compared, so a repeated preview or a second accept would fail. Enter ends
    // the pop-up with the hot entry, here the default one, and not with the opening red.
    EXPECT_EQ(opener.reports, (Reports{{OTREECP_PREVIEW, 0xFF0000}, {OTREECP_PREVIEW, kAutomatic},
                                        {OTREECP_ACCEPT, kAutomatic}}));
    EXPECT_FALSE(Open());

    // Escape and a click outside cancel with the opening colour, whatever
    // was previewed.
    for (int way = 0; way < 2; ++way) {
        p = Open(kRed);
        HoverOver(p, 0);
        // Removes the preview of black, leaving only what the way out itself reports.
        opener.reports.clear();
        if (way == 0) {
            KeyTo(VK_ESCAPE);
        } else {
            // The point lies above and to the left of the client area and reaches the pop-up
            // through the capture.
            dt::Click(popUpHwnd, POINT{-30, -30});
            dt::PumpUntilIdle();
        }
        EXPECT_EQ(opener.reports, (Reports{{OTREECP_CANCEL, kRed}})) << way;
        EXPECT_FALSE(Open());
        // A capture left behind would keep sending the mouse to a window that no longer exists.
        EXPECT_EQ(::GetCapture(), nullptr);
    }

    // A click on a swatch chooses it; a click between entries inside the
    // window accepts the hot one.
    p = Open(kRed);
    // Entry 26 is 3 * 8 + 2, so row 3, column 2: yellow, 0x00FFFF as a COLORREF.
    const CRect cell = p->GetEntryRect(26);
    dt::MouseMove(popUpHwnd, cell.CenterPoint());
    dt::Click(popUpHwnd, cell.CenterPoint());
    dt::PumpUntilIdle();
    // Fatal, since calling back() on an empty vector is undefined.
    ASSERT_FALSE(opener.reports.empty());
    // Only the last report is checked, as the pointer movement before the click may add previews.
    EXPECT_EQ(opener.reports.back(), std::make_pair(OTREECP_ACCEPT, COLORREF{0x00FFFF}));
    EXPECT_FALSE(Open());
}

TEST_F(ColorPopUpTest, MoreColorsCancelledInTheColourDialogCancelsThePopUp)
{
    COptionTreeColorPopUp* p = Open(kRed);
    HoverOver(p, COptionTreeColorPopUp::kCustom);
    EXPECT_EQ(opener.reports, (Reports{{OTREECP_PREVIEW, kRed}})); // the custom entry previews the initial colour
    opener.reports.clear();
    bool seen = false;
    // Armed before Enter is sent, because that call does not return until the colour dialog has
    // closed. The first function recognises the dialog by its COLOR_RED control and gives null
    // while another window is active; the second then works on the window found.
    modal_step::WhenUp(
        [] {
            const HWND active = ::GetActiveWindow();
            return active && ::GetDlgItem(active, COLOR_RED) ? active : nullptr;
        },
        [&](HWND dialog) {
            seen = true;
            // The dialog must belong to the pop-up, which therefore has to stay alive until the
            // dialog is done.
            EXPECT_EQ(::GetWindow(dialog, GW_OWNER), popUpHwnd);
            dt::Press(VK_ESCAPE);
        });
    KeyTo(VK_RETURN);
    // Without this check the test could not tell a cancelled dialog from one that never opened.
    EXPECT_TRUE(seen);
    EXPECT_EQ(opener.reports, (Reports{{OTREECP_CANCEL, kRed}}));
    EXPECT_FALSE(Open());
}

TEST_F(ColorPopUpTest, NearTheScreenBottomItOpensAboveItsOpener)
{
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    CRect openerRect;
    opener.GetWindowRect(&openerRect);
    // Only 20 pixels remain below this y, too few for five rows of swatches.
    COptionTreeColorPopUp* p = Open(kRed, u"Automatic", u"More Colors...", 100, screenHeight - 20);
    CRect r;
    p->GetWindowRect(&r);
    EXPECT_LT(r.bottom, screenHeight);
    // The y passed in stands for the opener's bottom edge, so opening above means going up by the
    // pop-up's height and the opener's too. On a screen 1080 high with a pop-up of 150 and an
    // opener of 60, the top is 1060 - 150 - 60 = 850.
    EXPECT_EQ(r.top, screenHeight - 20 - r.Height() - openerRect.Height());
    ::DestroyWindow(popUpHwnd);
    // Off the right edge it is shifted back.
    p = Open(kRed, u"Automatic", u"More Colors...", ::GetSystemMetrics(SM_CXSCREEN) - 10, 100);
    p->GetWindowRect(&r);
    // The right edge of a window rectangle is exclusive, so equality means the last pixel column
    // is still on the screen.
    EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN));
    ASSERT_TRUE(dt::SaveWindowPng(popUpHwnd, modal_step::SnapshotPath("option_tree_color_popup.png")));
}

// The colour row of a tree: a click on the shown swatch opens the pop-up,
// the choice is committed once and drawn as "#RRGGBB", red first.
TEST(OptionTreeColorItemTest, AChosenColourIsCommittedAndShownRedFirst)
{
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    otsample::Sample s;
    ASSERT_TRUE(s.Build());
    auto* color = new COptionTreeItemColor;
    color->SetLabelText(u"Highlight");
    // The item must be in a tree before CreateColorItem is called; the next check shows that it
    // fails without one.
    s.tree->InsertItem(s.general, color);
    EXPECT_FALSE(COptionTreeItemColor().CreateColorItem(0, 0, 0)); // no owner
    ASSERT_TRUE(color->CreateColorItem(OTREE_OPTION_HEXTEXT, RGB(255, 0, 0), kAutomatic));
    EXPECT_FALSE(color->CreateColorItem(0, 0, 0)); // twice
    s.tree->UpdateView();
    dt::PumpUntilIdle();

    // RGB(0x12, 0x34, 0x56) is stored as 0x563412, so a plain hexadecimal print would give the
    // bytes in the wrong order. Without the option the parts are shown in decimal.
    struct Text {
        COLORREF color;
        DWORD options;
        const char* text;
    } texts[] = {{RGB(255, 0, 0), OTREE_OPTION_HEXTEXT, "#FF0000"},
                 {RGB(0x12, 0x34, 0x56), OTREE_OPTION_HEXTEXT, "#123456"},
                 {RGB(255, 0, 0), 0, "RGB (255, 0, 0)"}};
    for (const Text& t : texts) {
        color->SetColor(t.color);
        color->SetOption(OTREE_OPTION_HEXTEXT, t.options ? TRUE : FALSE);
        EXPECT_EQ(vesk::Utf16ToUtf8(color->GetColorText().View()), t.text);
    }
    // The loop ends with the hex option off. Red and the option are both needed below: the right
    // arrow starts from entry 16 and the final text is in hex.
    color->SetColor(RGB(255, 0, 0));
    color->SetOption(OTREE_OPTION_HEXTEXT, TRUE);

    dt::Click(s.List(), s.LabelPoint(color));
    dt::PumpUntilIdle();
    // The click on the row brings up the item's own window, which then takes the click that opens
    // the pop-up.
    ASSERT_TRUE(color->IsWindowVisible());
    // Take() is called for its side effect: it empties the owner's log before the part that is
    // compared.
    s.owner->Take();
    dt::Click(color->m_hWnd, POINT{8, 10});
    dt::PumpUntilIdle();
    // The item creates the pop-up itself and the test has no pointer to it, so the window is found
    // through the capture it holds.
    const HWND popUp = ::GetCapture();
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(color->IsWindowVisible());
    EXPECT_EQ(s.owner->Take(), std::vector<std::string>{}); // opening commits nothing
    ::SendMessage(popUp, WM_KEYDOWN, VK_RIGHT, 0);           // red -> light orange
    ::SendMessage(popUp, WM_KEYDOWN, VK_RETURN, 0);
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(popUp));
    // One step right of red, 16 + 1. Its COLORREF is 0x5BADFF, which the row must show as #FFAD5B.
    EXPECT_EQ(color->GetColor(), COptionTreeColorPopUp::GetPaletteColor(17));
    EXPECT_EQ(s.owner->Take(), std::vector<std::string>{"CHANGED Highlight"});
    EXPECT_EQ(color->GetColorText(), CString(u"#FFAD5B"));
    // The value is drawn again and the keys are back with the rows.
    EXPECT_FALSE(color->HasEditFocus());
    EXPECT_EQ(::GetFocus(), s.List());
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, modal_step::SnapshotPath("option_tree_color_row.png")));

    // A tree destroyed while its pop-up is open: the pop-up ends quietly.
    dt::Click(s.List(), s.LabelPoint(color));
    dt::PumpUntilIdle();
    dt::Click(color->m_hWnd, POINT{8, 10});
    dt::PumpUntilIdle();
    const HWND orphan = ::GetCapture();
    ASSERT_NE(orphan, nullptr);
    s.tree->DestroyWindow();
    // The pop-up now outlives the tree that opened it. From here on the test uses only the window
    // handle and no longer touches the colour item.
    s.tree.reset();
    ::SendMessage(orphan, WM_KEYDOWN, VK_ESCAPE, 0);
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(orphan));
}

} // namespace
