// The cool toolbar in customise mode, driven with injected mouse and keys:
// a click selects a button instead of pressing it and marks it with a drag
// rectangle, the right button opens the customisation popup whose steps are
// first offered to the notify window, the control's own customise dialog
// is told the customisable commands, and drags over the bar are refused.
#include "framework/toolbar/COXCoolToolBar.h"

#include "platform/base/stringtable.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

// The ids run without a gap, because the frame below claims commands by the range kCut to kWindow.
// An id outside it would fall through to CFrameWnd.
constexpr UINT kCut = 40201;     // "Cut the selection\nCut"
constexpr UINT kCopy = 40202;    // "Copy" (no line feed)
constexpr UINT kPaste = 40203;   // "Paste it\nPaste"
constexpr UINT kNone = 40204;    // no string
constexpr UINT kWindow = 40205;  // a custom window's placeholder

// The part after the line feed is the short name. The three shapes matter to the tests: kCut has
// both parts, kCopy has no line feed, and kNone is left out so that looking its string up fails.
const vesk::StringTableEntry kStrings[] = {
    {kCut, u"Cut the selection\nCut"},
    {kCopy, u"Copy"},
    {kPaste, u"Paste it\nPaste"},
};

// The popup's command ids as numbers. The frame finds them in nCustomizeEventID, and the tests
// compare them with the steps it recorded.
constexpr UINT kDelete = 32989, kAppearance = 32990, kImageOnly = 32991, kImageAndText = 32992,
               kSeparatorBefore = 32993, kSeparatorAfter = 32994;

// Keeps the customise steps it is told and answers as a test says.
class CCustomizeFrame : public CFrameWnd {
public:
    // TRUE ends the handling, with *pResult as the reply to the sender. All other notifications
    // must go on to CFrameWnd, which reflects them to the bar; the customise dialog test depends
    // on that path.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->code == OXCTBN_CUSTOMIZECMD) {
            const UINT command = reinterpret_cast<NMCTBCUSTOMIZE*>(lParam)->nCustomizeEventID;
            steps.push_back(command);
            // A step without an entry is answered 0, which lets the bar carry it out. A nonzero
            // answer makes the bar leave it alone. Using find keeps the lookup from adding entries
            // to the map.
            auto it = answers.find(command);
            *pResult = it == answers.end() ? 0 : it->second;
            return TRUE;
        }
        // Recorded and answered here. For a toolbar dwItemSpec is the command id of the button, so
        // a right click on Paste is kept as kPaste, not as index 4.
        if (nm->code == NM_RCLICK) {
            rightClicks.push_back(reinterpret_cast<NMMOUSE*>(lParam)->dwItemSpec);
            *pResult = 0;
            return TRUE;
        }
        return CFrameWnd::OnNotify(wParam, lParam, pResult);
    }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // MFC also calls this with a pHandlerInfo merely to ask whether a handler exists, and
        // disables buttons that have none. Both calls get TRUE, but only the one without
        // pHandlerInfo is a real press and is recorded.
        if (nCode == CN_COMMAND && nID >= kCut && nID <= kWindow) {
            if (!pHandlerInfo) commands.push_back(nID);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    // In order of arrival. Changes of selection (ID_OXCUSTTB_SELCHANGED) come the same way as the
    // popup's commands, so one right click and choice can leave two entries.
    std::vector<UINT> steps;
    std::map<UINT, LRESULT> answers;
    std::vector<UINT> commands;
    std::vector<DWORD_PTR> rightClicks;
};

// One item of the popup as it was shown.
struct PopupItem {
    std::u16string text;  // empty for a separator
    bool checked = false;
    bool grayed = false;
    // Compares text, check mark and graying together, so a test can compare a whole popup with one
    // vector comparison.
    bool operator==(const PopupItem&) const = default;
};

// Lets gtest print a readable popup when a comparison fails. Each UTF-16 unit is narrowed to a
// char, which is enough for the plain ASCII labels used here.
std::ostream& operator<<(std::ostream& os, const PopupItem& i)
{
    return os << std::string(i.text.begin(), i.text.end()) << (i.checked ? " [checked]" : "")
              << (i.grayed ? " [grayed]" : "");
}

// The bar, watched: the popup it shows, the keys a test plays while the
// popup waits, and what it answers the drop target.
class CWatchedBar : public COXCoolToolBar {
public:
    // The popup and the script are dealt with before the base class sees the message. The drop
    // answers are taken after it, because they are the base class's result.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Sent to the popup's owner just before the menu appears, so check marks and graying are
        // read as the user would see them.
        if (message == WM_INITMENUPOPUP) {
            ++popups;
            popup.clear();
            HMENU menu = reinterpret_cast<HMENU>(wParam);
            for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
                PopupItem item;
                // A separator has no text and leaves the zeroed buffer as it is. Its item then
                // equals a default PopupItem, which the popup test uses as its separator.
                WCHAR text[64] = {};
                ::GetMenuString(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                item.text = reinterpret_cast<const char16_t*>(text);
                const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                item.checked = (state & MF_CHECKED) != 0;
                item.grayed = (state & MF_GRAYED) != 0;
                popup.push_back(item);
            }
        }
        // The menu's own loop sends this whenever its queue runs empty, with the menu window in
        // lParam. Playing one step per idle lets the menu finish with a key before the next one
        // arrives.
        if (message == WM_ENTERIDLE) {
            popupWindow = reinterpret_cast<HWND>(lParam);
            // The count is not reset between popups, so the limit covers the whole life of the
            // bar, which is one test. With only the 20 ms timer causing idles, 2000 of them take
            // about 40 seconds.
            if (++idles > 2000) ::EndMenu();  // a stuck script must not hang the run
            if (!script.empty()) {
                // The step leaves the queue before it runs. A step may pump messages itself, as
                // the snapshot one does, and a nested WM_ENTERIDLE would otherwise run the same
                // step again.
                auto step = script.front();
                script.pop_front();
                step();
            }
        }
        // Index -1 means that the mark is taken away.
        if (message == TB_SETINSERTMARK) insertMarks.push_back(reinterpret_cast<TBINSERTMARK*>(lParam)->iButton);
        const LRESULT result = COXCoolToolBar::WindowProc(message, wParam, lParam);
        // Relies on the drag messages having consecutive numbers from enter to drop. Scroll lies
        // among them and is left out, so its result does not mix with the answers the drag test
        // checks.
        if (message >= UM_SHB_DRAGENTER && message <= UM_SHB_DROP && message != UM_SHB_DRAGSCROLL)
            dropAnswers.push_back(result);
        return result;
    }
    BOOL Dragging() const { return m_bDragging; }

    int popups = 0;
    int idles = 0;
    std::vector<PopupItem> popup;
    // Keeps its value after the popup has closed. RightClick tests this window's visibility to
    // learn that the menu is gone.
    HWND popupWindow = nullptr;
    std::deque<std::function<void()>> script;
    std::vector<int> insertMarks;
    std::vector<LRESULT> dropAnswers;
};

// A custom button's object that hears of the mode.
class CModeObject : public COXCustomTBButtonTemplate {
public:
    // This object neither has nor creates a window, so its button stays a bare placeholder on the
    // bar. All it does is record the mode changes it is told.
    CWnd* GetButtonWindow() const override { return nullptr; }
    BOOL CreateButtonWindow(UINT, COXCoolToolBar*, DWORD, DWORD, LPCTSTR, LPCTSTR) override { return FALSE; }
    COXCustomTBButtonTemplate* CopyForBar(COXCoolToolBar*) override { return nullptr; }
    void SetButtonCustomizeMode(BOOL b) override { modes.push_back(b); }
    std::vector<BOOL> modes;
};

// The caller owns the list; the fixture destroys it in TearDown.
HIMAGELIST ColourImages(int count)
{
    HIMAGELIST il = ImageList_Create(16, 15, ILC_COLOR24, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 15);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT r{0, 0, 16, 15};
        // The products are taken before the remainder, so red is 50 + (60 * i) % 200. Image 0 gets
        // (50, 120, 200), image 4 gets (90, 120, 200) and image 5 gets (150, 120, 150). Six images
        // all differ in red and stay below 256.
        HBRUSH b = ::CreateSolidBrush(RGB(50 + 60 * i % 200, 120, 200 - 50 * i % 200));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        // The list copies the pixels, so the bitmap can be deleted right after. It had to be
        // selected out of the device context first, since a bitmap still selected there cannot be
        // added reliably.
        ImageList_Add(il, bmp, nullptr);
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
    return il;
}

class CoolToolBarCustomizeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vesk::RegisterStringTable(kStrings, std::size(kStrings)); }
    void SetUp() override
    {
        app = new CWinApp(u"CoolToolBarCustomizeTest");
        // Made with new and not deleted by the fixture: a CFrameWnd deletes itself once its window
        // has been destroyed.
        frame = new CCustomizeFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Customise", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 260)));
        app->m_pMainWnd = frame;
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR));
        images = ColourImages(6);
        bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        // Cut, Copy (no label), separator, a window's placeholder, Paste, and a
        // labelled button without an image.
        std::vector<TBBUTTON> buttons;
        // All buttons start enabled and without a string (iString -1). The labels are set
        // afterwards through SetButtonText, so the bar knows about them.
        auto add = [&](UINT id, BYTE style, int image) {
            TBBUTTON b{};
            // For a separator this field is not an image but the width in pixels: 8 for the plain
            // one, 40 for the window's placeholder.
            b.iBitmap = image;
            b.idCommand = static_cast<int>(id);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = style;
            b.iString = -1;
            buttons.push_back(b);
        };
        // The tests address buttons by position: 0 Cut, 1 Copy, 2 the separator, 3 the
        // placeholder, 4 Paste, 5 kNone. Changing this order breaks nearly every table below.
        add(kCut, TBSTYLE_BUTTON, 0);
        add(kCopy, TBSTYLE_BUTTON, 1);
        add(0, TBSTYLE_SEP, 8);
        add(kWindow, TBSTYLE_SEP, 40);
        add(kPaste, TBSTYLE_BUTTON, 2);
        add(kNone, TBSTYLE_BUTTON, -1);
        bar.SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
        OXCUSTOMBUTTONDESCRIPTOR d;
        d.m_nID = kWindow;
        d.m_pCBTemplate = &object;
        bar.SetCustomButton(3, d);
        // Copy at index 1 gets no text on purpose. The popup test expects Image Only to be checked
        // there, and the text test expects its label to come from the string table.
        bar.SetButtonText(0, u"Cut");
        bar.SetButtonText(4, u"Paste");
        bar.SetButtonText(5, u"Label");
        bar.UpdateButtonSizes();
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        // A heartbeat, so that a popup waiting for the next key goes idle again.
        ::SetTimer(frame->m_hWnd, 77, 20, nullptr);
        // Layout and painting must be finished before a test asks for item rectangles, because the
        // injected clicks are aimed at those positions.
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Destroying the frame also destroys the bar's window, its child. The bar object itself is
        // a member of the fixture and lives on until after TearDown.
        if (frame) {
            ::KillTimer(frame->m_hWnd, 77);
            frame->DestroyWindow();
        }
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        // A toolbar control does not own its image list, so it is freed here, after the control's
        // window is gone.
        if (images) ImageList_Destroy(images);
    }
    CRect Item(int index) const
    {
        CRect r;
        bar.GetItemRect(index, &r);
        return r;
    }
    // A plain separator appears as 0, while the placeholder keeps its own id, so the result shows
    // both the order and the kind of each slot.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(static_cast<int>(bar.GetItemID(i)));
        return ids;
    }
    // Enters customise mode with the frame as notify window and forgets
    // what was said so far.
    void Customize()
    {
        // The list turns advanced customisation on but does not limit what can be selected: the
        // tests also select the placeholder and kNone, neither of which is listed.
        const int ids[] = {static_cast<int>(kCut), static_cast<int>(kCopy), static_cast<int>(kPaste)};
        bar.SetCustomizableButtons(ids, 3);
        bar.SetCustomizeMode(TRUE, frame->m_hWnd);
        frame->steps.clear();
    }
    // Right-clicks the button and plays the keys while its popup is open.
    void RightClick(int index, std::vector<UINT> keys)
    {
        // The keys are queued before the click, because the open popup waits in its own message
        // loop and takes them from there. With an empty script it would stay open.
        for (UINT vk : keys) bar.script.push_back([vk] { ht::Press(vk); });
        const int before = bar.popups;
        // The popup test computes the same point, 3 pixels in from the left edge at half height,
        // to check where the menu opens. Change both together.
        const CPoint at(Item(index).left + 3, Item(index).CenterPoint().y);
        ht::Click(bar.m_hWnd, at, ht::Button::Right);
        // popupWindow may still hold the handle of an earlier popup, already hidden. Only the
        // empty script shows that this popup has opened and taken its keys, so both conditions are
        // needed.
        ht::PumpUntil([&] { return bar.script.empty() && !::IsWindowVisible(bar.popupWindow); }, 3000);
        ht::PumpUntilIdle();
        (void)before;
    }
    // Chooses the n-th choosable item (separators do not count) of the popup.
    void Choose(int index, int n)
    {
        // The first Down selects the first item. With n = 3 on Cut the keys pass Delete and Button
        // Appearance and stop at Image Only, which Return chooses. A grayed item still takes one
        // Down: on Cut, 6 passes the grayed Put Separator Before to reach Put Separator After.
        std::vector<UINT> keys(static_cast<size_t>(n), VK_DOWN);
        keys.push_back(VK_RETURN);
        RightClick(index, keys);
    }

    CWinApp* app = nullptr;
    CCustomizeFrame* frame = nullptr;
    CWatchedBar bar;
    CModeObject object;
    HIMAGELIST images = nullptr;
};

TEST_F(CoolToolBarCustomizeTest, AClickSelectsAButtonInsteadOfPressingIt)
{
    Customize();
    struct Step {
        const char* what;
        int index;          // -1: the empty bar right of the last button
        ht::Button button;
        int selected;
        std::vector<UINT> steps;
    };
    // The steps build on each other. The second click on Copy expects no notification only because
    // the first one already selected it, and each clearing step needs something selected before
    // it.
    const Step script[] = {
        {"left on Copy", 1, ht::Button::Left, 1, {ID_OXCUSTTB_SELCHANGED}},
        {"left on Copy again: no change, no word", 1, ht::Button::Left, 1, {}},
        {"middle on Paste", 4, ht::Button::Middle, 4, {ID_OXCUSTTB_SELCHANGED}},
        {"right on the window's placeholder", 3, ht::Button::Right, 3, {ID_OXCUSTTB_SELCHANGED}},
        {"left on a plain separator clears", 2, ht::Button::Left, -1, {ID_OXCUSTTB_SELCHANGED}},
        {"left on Cut", 0, ht::Button::Left, 0, {ID_OXCUSTTB_SELCHANGED}},
        {"left on the empty bar clears", -1, ht::Button::Left, -1, {ID_OXCUSTTB_SELCHANGED}},
    };
    CRect client;
    bar.GetClientRect(&client);
    for (const Step& s : script) {
        frame->steps.clear();
        // Index -1 aims 4 pixels inside the right edge of the client area, which the six buttons
        // do not reach.
        const CPoint at = s.index < 0 ? CPoint(client.right - 4, client.CenterPoint().y)
                                      : CPoint(Item(s.index).left + 2, Item(s.index).CenterPoint().y);
        if (s.button == ht::Button::Right) {
            // Only the press: the release would open the popup.
            ht::MouseDown(bar.m_hWnd, at, s.button);
            ht::PumpUntilIdle();
            // Queued before the release, since the release opens the popup and Escape has to be
            // waiting there to close it.
            bar.script.push_back([] { ht::Press(VK_ESCAPE); });
            ht::MouseUp(bar.m_hWnd, at, s.button);
        } else {
            ht::Click(bar.m_hWnd, at, s.button);
        }
        ht::PumpUntilIdle();
        EXPECT_EQ(bar.GetCustomizedButton(), s.selected) << s.what;
        EXPECT_EQ(frame->steps, s.steps) << s.what;
        // A toolbar control takes the capture when it handles a left press. No capture and no
        // pressed state together show that the bar kept the click from the control.
        EXPECT_NE(::GetCapture(), bar.m_hWnd) << "the press keeps no capture: " << s.what;
        for (int i = 0; i < bar.GetCount(); ++i)
            EXPECT_FALSE(bar.SendMessage(TB_GETSTATE, bar.GetItemID(i)) & TBSTATE_PRESSED) << s.what << " " << i;
    }
    EXPECT_TRUE(frame->commands.empty()) << "no click reached a command";
    EXPECT_TRUE(frame->rightClicks.empty()) << "the control never heard the right button";

    // Out of customise mode the same click presses the button again.
    bar.SetCustomizeMode(FALSE, nullptr);
    ht::Click(bar.m_hWnd, Item(1).CenterPoint());
    ht::PumpUntilIdle();
    EXPECT_EQ(frame->commands, std::vector<UINT>{kCopy});
    EXPECT_EQ(bar.GetCustomizedButton(), -1);
}

TEST_F(CoolToolBarCustomizeTest, ABarWithoutCustomisableCommandsStaysNormalInCustomiseMode)
{
    // Customise mode needs advanced customisation; without a list of
    // commands entering it takes the control's own adjusting away and
    // leaves clicks as they were.
    bar.ModifyStyle(0, CCS_ADJUSTABLE);
    // FALSE asks about the control's own adjusting, which follows CCS_ADJUSTABLE; TRUE asks about
    // advanced customisation.
    EXPECT_TRUE(bar.IsCustomizable(FALSE));
    bar.SetCustomizeMode(TRUE, frame->m_hWnd);
    EXPECT_FALSE(bar.IsCustomizable(FALSE));
    EXPECT_FALSE(bar.IsCustomizable(TRUE));
    ht::Click(bar.m_hWnd, Item(1).CenterPoint());
    // Without a list the right button goes through to the control, so the frame gets NM_RCLICK for
    // Paste and no popup opens.
    ht::Click(bar.m_hWnd, Item(4).CenterPoint(), ht::Button::Right);
    ht::PumpUntilIdle();
    EXPECT_EQ(frame->commands, std::vector<UINT>{kCopy});
    EXPECT_EQ(frame->rightClicks, std::vector<DWORD_PTR>{kPaste});
    EXPECT_EQ(bar.GetCustomizedButton(), -1);
    EXPECT_EQ(bar.popups, 0);
}

TEST_F(CoolToolBarCustomizeTest, CustomisableCommandsAndTheAdvancedFlag)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        BOOL advanced;
        bool adjustingGoes;  // the control's own adjusting (CCS_ADJUSTABLE) is taken away
    };
    const int ids[] = {static_cast<int>(kCut), static_cast<int>(kPaste)};
    // State carries over from case to case. The value 2 has bit 0 clear and switches the flag off,
    // 3 switches it on again. Entering the mode while the flag is on leaves the style alone, but
    // entering after it was switched off sets the flag again and takes the style away.
    const Case cases[] = {
        {"a list allows advanced customisation", [&] { bar.SetCustomizableButtons(ids, 2); }, TRUE, true},
        {"bit 0 of the flag counts", [&] { bar.SetAdvancedCustomizable(2); }, FALSE, true},
        {"set again", [&] { bar.SetAdvancedCustomizable(3); }, TRUE, true},
        {"entering customise mode keeps it", [&] { bar.SetCustomizeMode(TRUE, nullptr); }, TRUE, false},
        {"switched off in customise mode", [&] { bar.SetAdvancedCustomizable(FALSE); }, FALSE, true},
        {"entering again with a list allows it again", [&] { bar.SetCustomizeMode(TRUE, nullptr); }, TRUE, true},
        {"an empty list is still a list", [&] { bar.SetCustomizableButtons(ids, 0); }, TRUE, true},
        {"no list takes it away", [&] { bar.SetCustomizableButtons(nullptr, 0); }, FALSE, true},
        {"and without a list it cannot be set", [&] { bar.SetAdvancedCustomizable(TRUE); }, FALSE, true},
    };
    for (const Case& c : cases) {
        // Put back before each case, as an earlier one may have removed it. Whether it is missing
        // afterwards then tells what this one call did.
        bar.ModifyStyle(0, CCS_ADJUSTABLE);
        c.act();
        EXPECT_EQ(bar.IsCustomizable(TRUE), c.advanced) << c.what;
        EXPECT_EQ((bar.GetStyle() & CCS_ADJUSTABLE) == 0, c.adjustingGoes) << c.what;
    }
    bar.SetCustomizableButtons(ids, 2);
    // The result is a position in the list, not on the bar: Paste is second of the two listed
    // commands, so 1, although its button has index 4.
    EXPECT_EQ(bar.FindCustomizableButton(static_cast<int>(kPaste)), 1);
    EXPECT_EQ(bar.FindCustomizableButton(static_cast<int>(kCopy)), -1);
    // The custom button's object heard every change of mode.
    EXPECT_EQ(object.modes, (std::vector<BOOL>{TRUE, TRUE}));
    bar.SetCustomizeMode(FALSE, nullptr);
    EXPECT_EQ(object.modes.back(), FALSE);
}

TEST_F(CoolToolBarCustomizeTest, TheSelectedButtonWearsADragRectangleUntilCustomiseModeEnds)
{
    Customize();
    const CRect copy = Item(1);
    // Reads the button row by row from the top left. The comparison loop further down walks in the
    // same order, so its running index i finds the matching pixel in both pictures.
    auto picture = [&] {
        std::vector<COLORREF> p;
        for (int y = copy.top; y < copy.bottom; ++y)
            for (int x = copy.left; x < copy.right; ++x) p.push_back(ht::PixelAt(bar.m_hWnd, x, y));
        return p;
    };
    const std::vector<COLORREF> plain = picture();
    ht::Click(bar.m_hWnd, copy.CenterPoint());
    ht::PumpUntilIdle();
    ASSERT_EQ(bar.GetCustomizedButton(), 1);
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    // A dithered two-pixel band just inside the button, inverted; the
    // button itself as it was.
    const std::vector<COLORREF> marked = picture();
    CRect inner = copy;
    inner.DeflateRect(2, 2);
    // The band is what remains of the button outside the rectangle shrunk by 2 on each side. A
    // button of 24 by 22 would have 528 - 20 * 18 = 168 band pixels, so 84 inverted ones are
    // expected; the slack of 4 on the doubled count allows 82 to 86.
    int band = 0, inverted = 0, changedInside = 0;
    for (int y = copy.top, i = 0; y < copy.bottom; ++y)
        for (int x = copy.left; x < copy.right; ++x, ++i) {
            const COLORREF was = plain[static_cast<size_t>(i)], now = marked[static_cast<size_t>(i)];
            if (inner.PtInRect(CPoint(x, y))) {
                if (now != was) ++changedInside;
                continue;
            }
            ++band;
            // No channel value from 0 to 255 equals 255 minus itself, so an untouched pixel can
            // never be counted as inverted.
            if (now == RGB(255 - GetRValue(was), 255 - GetGValue(was), 255 - GetBValue(was))) ++inverted;
        }
    EXPECT_EQ(changedInside, 0);
    EXPECT_GE(inverted * 2, band - 4) << "every other pixel of the band";
    EXPECT_LE(inverted * 2, band + 4);
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "cool_toolbar_customise_mode.png").string()));

    // The popup over the bar, kept to look at, then closed.
    bar.script.push_back([&] {
        // Runs inside the popup's idle message, ahead of the Escape that RightClick queues after
        // it. Pumping first lets the menu finish painting before the picture is taken.
        ht::PumpUntilIdle();
        EXPECT_TRUE(ht::SaveWindowPng(bar.popupWindow, (snapshots / "cool_toolbar_customise_popup.png").string()));
    });
    RightClick(1, {VK_ESCAPE});
    EXPECT_EQ(bar.popups, 1);

    // Leaving says once that nothing is selected and takes the frame away.
    frame->steps.clear();
    bar.SetCustomizeMode(FALSE, nullptr);
    ht::PumpUntilIdle();
    // Exactly one entry: the steps were cleared just before, so a second notification on leaving
    // would fail here.
    EXPECT_EQ(frame->steps, std::vector<UINT>{ID_OXCUSTTB_SELCHANGED});
    EXPECT_EQ(bar.GetCustomizedButton(), -1);
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ht::PumpUntilIdle();
    EXPECT_EQ(picture(), plain) << "the band is gone";
}

TEST_F(CoolToolBarCustomizeTest, ThePopupOffersTheStepsThatFitTheButton)
{
    Customize();
    const PopupItem sep{};
    auto item = [](const char16_t* text, bool checked = false, bool grayed = false) {
        return PopupItem{text, checked, grayed};
    };
    struct Case {
        const char* what;
        int index;
        std::vector<PopupItem> items;
    };
    // A separator step is grayed where the bar ends or a plain separator already stands on that
    // side. The placeholder does not count as one, so Paste at index 4 may still get a separator
    // before it. Image Only is checked for an image without text, Image and Text for both, and
    // neither for the last button, which has no image.
    const Case cases[] = {
        {"the first button, with image and text: nothing goes before it",
         0,
         {item(u"Delete"), sep, item(u"Button Appearance..."), item(u"Image Only"),
          item(u"Image and Text", true), sep, item(u"Put Separator Before", false, true),
          item(u"Put Separator After")}},
        {"a button without text before a separator",
         1,
         {item(u"Delete"), sep, item(u"Button Appearance..."), item(u"Image Only", true), item(u"Image and Text"),
          sep, item(u"Put Separator Before"), item(u"Put Separator After", false, true)}},
        {"a window's placeholder after a separator: no image steps",
         3,
         {item(u"Delete"), sep, item(u"Button Appearance..."), sep, item(u"Put Separator Before", false, true),
          item(u"Put Separator After")}},
        {"next to a placeholder a separator may go",
         4,
         {item(u"Delete"), sep, item(u"Button Appearance..."), item(u"Image Only"), item(u"Image and Text", true),
          sep, item(u"Put Separator Before"), item(u"Put Separator After")}},
        {"the last button, with a text but no image",
         5,
         {item(u"Delete"), sep, item(u"Button Appearance..."), item(u"Image Only"), item(u"Image and Text"), sep,
          item(u"Put Separator Before"), item(u"Put Separator After", false, true)}},
    };
    for (const Case& c : cases) {
        bar.popup.clear();
        CPoint screen(Item(c.index).left + 3, Item(c.index).CenterPoint().y);
        bar.ClientToScreen(&screen);
        CRect shown;
        // Queued ahead of Escape, so the rectangle is read while the menu is still open. The step
        // holds a reference to shown, which is fine because RightClick normally returns only after
        // the script has been played.
        bar.script.push_back([&] { ::GetWindowRect(bar.popupWindow, &shown); });
        RightClick(c.index, {VK_ESCAPE});
        EXPECT_EQ(bar.GetCustomizedButton(), c.index) << c.what;
        EXPECT_EQ(bar.popup, c.items) << c.what;
        EXPECT_EQ(shown.TopLeft(), screen) << "the popup opens at the pointer: " << c.what;
    }
    EXPECT_TRUE(frame->rightClicks.empty());
    EXPECT_EQ(Ids(), (std::vector<int>{kCut, kCopy, 0, kWindow, kPaste, kNone})) << "Escape changes nothing";
}

TEST_F(CoolToolBarCustomizeTest, ImageOnlyThenImageAndTextGivesBackTheExactText)
{
    Customize();
    bar.SetButtonText(0, u"My own words");  // not the command's string
    struct Step {
        const char* what;
        int index;
        int item;  // the n-th choosable item: 3 Image Only, 4 Image and Text
        UINT command;
        std::u16string text;
    };
    // Each row starts from the texts the row before left behind. Cut loses its text in the first
    // row, so the third can show that the remembered words come back and not the string table's
    // "Cut".
    const Step script[] = {
        {"Image Only takes the text away", 0, 3, kImageOnly, u""},
        {"Image Only on a button without text does nothing", 0, 3, kImageOnly, u""},
        {"Image and Text gives the very text back", 0, 4, kImageAndText, u"My own words"},
        {"Image and Text on a button with a text does nothing", 0, 4, kImageAndText, u"My own words"},
        {"nothing remembered: the command's short name", 1, 4, kImageAndText, u"Copy"},
        {"Paste loses its label", 4, 3, kImageOnly, u""},
        {"and gets it back", 4, 4, kImageAndText, u"Paste"},
    };
    for (const Step& s : script) {
        frame->steps.clear();
        Choose(s.index, s.item);
        // The last entry is compared because a right click on a button not yet selected first
        // reports the change of selection, and the chosen command follows it.
        EXPECT_EQ(frame->steps.back(), s.command) << s.what;
        EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(bar.GetButtonText(s.index))), s.text) << s.what;
    }
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(bar.GetRememberedText(kCut))), u"My own words");

    // A command with neither a remembered text nor a string stays without one.
    bar.SetButtonText(5, u"");
    // The label was cleared directly and not through Image Only, so nothing was remembered for
    // kNone, and the string table has no entry for it either.
    Choose(5, 4);
    EXPECT_EQ(frame->steps.back(), kImageAndText);
    EXPECT_TRUE(bar.GetButtonText(5).IsEmpty());

    // An owner that takes the step over leaves the text alone.
    frame->answers[kImageOnly] = 1;
    // Cut has a text at this point, so without the answer 1 the step would empty it, as in the
    // first row of the table.
    Choose(0, 3);
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(bar.GetButtonText(0))), u"My own words");
}

TEST_F(CoolToolBarCustomizeTest, DeleteAndSeparatorsActUnlessTheOwnerRefuses)
{
    Customize();
    struct Step {
        const char* what;
        int index;
        int item;  // the n-th choosable item
        UINT command;
        LRESULT answer;
        std::vector<int> ids;
        int selected;
    };
    // Positions shift as the rows go on. The separator put at index 4 moves Paste to 5, and the
    // selection follows it. The one put after Cut moves Copy from 1 to 2, which is why the last
    // row deletes index 2. The two separators left side by side are not merged.
    const Step script[] = {
        {"a receiver refusing Delete keeps the button", 1, 1, kDelete, 1,
         {kCut, kCopy, 0, kWindow, kPaste, kNone}, 1},
        {"Button Appearance only tells the owner", 1, 2, kAppearance, 0,
         {kCut, kCopy, 0, kWindow, kPaste, kNone}, 1},
        {"a refused separator is not put", 4, 5, kSeparatorBefore, 1,
         {kCut, kCopy, 0, kWindow, kPaste, kNone}, 4},
        {"a separator before Paste: Paste stays selected", 4, 5, kSeparatorBefore, 0,
         {kCut, kCopy, 0, kWindow, 0, kPaste, kNone}, 5},
        {"a separator after Cut", 0, 6, kSeparatorAfter, 0,
         {kCut, 0, kCopy, 0, kWindow, 0, kPaste, kNone}, 0},
        {"Delete removes Copy and the selection", 2, 1, kDelete, 0,
         {kCut, 0, 0, kWindow, 0, kPaste, kNone}, -1},
    };
    for (const Step& s : script) {
        // Replaces the whole map, so a refusal from an earlier row cannot affect this one.
        frame->answers = {{s.command, s.answer}};
        frame->steps.clear();
        Choose(s.index, s.item);
        ASSERT_GE(frame->steps.size(), 1u) << s.what;
        // Searched for and not taken from the end, because a Delete that is carried out is
        // followed by a change of selection.
        const auto at = std::find(frame->steps.begin(), frame->steps.end(), s.command);
        EXPECT_NE(at, frame->steps.end()) << "the owner is asked first: " << s.what;
        EXPECT_EQ(Ids(), s.ids) << s.what;
        EXPECT_EQ(bar.GetCustomizedButton(), s.selected) << s.what;
    }
    // Deleting the selected button told the owner the selection went.
    EXPECT_EQ(frame->steps.back(), ID_OXCUSTTB_SELCHANGED);
}

TEST_F(CoolToolBarCustomizeTest, TheControlsOwnCustomiseDialogIsToldTheCustomisableCommands)
{
    // nm.iItem below counts through this list, not through the bar's buttons. The third entry is
    // kNone, the command without a string.
    const int ids[] = {static_cast<int>(kCut), static_cast<int>(kCopy), static_cast<int>(kNone)};
    bar.SetCustomizableButtons(ids, 3);
    struct Case {
        const char* what;
        int index;
        int size;  // of the text buffer; 0: none
        LRESULT result;
        std::u16string text;
    };
    // The size includes the terminating zero: with 3 units "Cut" becomes "Cu" and the three
    // question marks become two. With 1 unit only the zero fits.
    const Case cases[] = {
        {"after the line feed", 0, 80, TRUE, u"Cut"},
        {"cut to the buffer", 0, 3, TRUE, u"Cu"},
        {"no line feed: three question marks", 1, 80, TRUE, u"???"},
        {"and they fit a buffer of four", 1, 4, TRUE, u"???"},
        {"but not one of three", 1, 3, TRUE, u"??"},
        {"no string at all", 2, 80, TRUE, u"???"},
        {"a buffer of one holds only the end", 2, 1, TRUE, u""},
        {"no buffer", 0, 0, TRUE, u""},
        {"past the list", 3, 80, FALSE, u""},
        {"before the list", -1, 80, FALSE, u""},
    };
    for (const Case& c : cases) {
        // Filled with a marker so that writes past the given size show up: the unit at index size
        // must still be '#'. The sizes go up to 80, well inside the 96 units, and the final zero
        // ends the string if the bar writes none.
        char16_t buffer[96];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        buffer[95] = 0;
        NMTOOLBARW nm{};
        nm.hdr.hwndFrom = bar.m_hWnd;
        nm.hdr.idFrom = AFX_IDW_TOOLBAR;
        nm.hdr.code = TBN_GETBUTTONINFOW;
        nm.iItem = c.index;
        nm.pszText = c.size ? buffer : nullptr;
        nm.cchText = c.size;
        // A value that no list position here has, so it is easy to tell whether the record was
        // filled or left alone.
        nm.tbButton.iBitmap = 77;
        // The control asks its parent, which reflects it to the bar.
        const LRESULT result = frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(result, c.result) << c.what;
        if (c.size && c.result) {
            EXPECT_EQ(std::u16string(buffer), c.text) << c.what;
            EXPECT_EQ(buffer[c.size], u'#') << "nothing written past the buffer: " << c.what;
        }
        if (c.size && !c.result) EXPECT_EQ(buffer[0], u'#') << "the buffer is left alone: " << c.what;
        if (c.result) {
            // The image number is the position in the list, so kNone gets 2.
            EXPECT_EQ(nm.tbButton.iBitmap, c.index) << c.what;
            EXPECT_EQ(nm.tbButton.idCommand, ids[c.index]) << c.what;
            EXPECT_EQ(nm.tbButton.fsState, TBSTATE_ENABLED) << c.what;
            EXPECT_EQ(nm.tbButton.fsStyle, 0) << c.what;
            EXPECT_EQ(nm.tbButton.iString, -1) << c.what;
        } else {
            EXPECT_EQ(nm.tbButton.iBitmap, 77) << "the record is left alone: " << c.what;
        }
    }

    // The control may put and take any button; after its own customising
    // the labels follow the buttons again.
    for (UINT code : {TBN_QUERYINSERT, TBN_QUERYDELETE, TBN_BEGINDRAG, TBN_ENDDRAG}) {
        NMTOOLBARW nm{};
        nm.hdr.hwndFrom = bar.m_hWnd;
        nm.hdr.idFrom = AFX_IDW_TOOLBAR;
        nm.hdr.code = code;
        const LRESULT result = frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&nm));
        // The two queries need TRUE, or the control would refuse to insert or delete buttons. The
        // drag notifications are only reported and get FALSE.
        EXPECT_EQ(result, (code == TBN_QUERYINSERT || code == TBN_QUERYDELETE) ? TRUE : FALSE) << code;
    }
    bar.SetButtonTextType(1);
    bar.SendMessage(TB_MOVEBUTTON, 0, 4);  // the control moved Cut; its label stayed behind
    // After the move Cut itself stands at index 4, so this gives it a wrong label. The change
    // notification must replace it with the command's own short name.
    bar.SetButtonText(4, u"stale");
    NMHDR change{bar.m_hWnd, AFX_IDW_TOOLBAR, TBN_TOOLBARCHANGE};
    frame->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(bar.GetButtonText(bar.CommandToIndex(kCut)))), u"Cut");
}

TEST_F(CoolToolBarCustomizeTest, DragsOverTheBarAreRefusedAndOnlyAnAdvancedBarAnswersThem)
{
    ASSERT_EQ(bar.GetDropTarget()->m_hWnd, bar.m_hWnd) << "the bar registered its drop target";
    EXPECT_EQ(bar.GetDropSource()->GetOwner(), &bar);
    COleDataSource data;
    // The data source takes over the memory block and frees it, so the test does not.
    data.CacheGlobalData(CF_UNICODETEXT, ::GlobalAlloc(GMEM_MOVEABLE, 4));
    struct Case {
        const char* what;
        bool advanced;
        bool customise;
        LRESULT answer;
    };
    const Case cases[] = {
        {"a plain bar", false, false, 0},
        {"a plain bar in customise mode without a list", false, true, 0},
        {"an advanced bar", true, false, 1},
        {"an advanced bar in customise mode", true, true, 1},
    };
    const int ids[] = {static_cast<int>(kCut)};
    for (const Case& c : cases) {
        // The list alone decides whether the bar is advanced: passing a null list takes the flag
        // away again after an earlier case.
        bar.SetCustomizableButtons(c.advanced ? ids : nullptr, c.advanced ? 1 : 0);
        bar.SetCustomizeMode(c.customise, frame->m_hWnd);
        bar.dropAnswers.clear();
        bar.insertMarks.clear();
        IDropTarget* target = bar.GetDropTarget()->GetInterface();
        CPoint over = Item(1).CenterPoint();
        bar.ClientToScreen(&over);
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data.GetInterface(), MK_LBUTTON, POINTL{over.x, over.y}, &effect);
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        EXPECT_EQ(bar.Dragging(), c.advanced ? TRUE : FALSE) << c.what;
        // The effect goes in as what the source allows and comes out as what the target chose. The
        // call before left it at none, so it has to be set again for this one.
        effect = DROPEFFECT_COPY;
        target->DragOver(MK_LBUTTON, POINTL{over.x + 3, over.y}, &effect);
        EXPECT_EQ(effect, DROPEFFECT_NONE) << c.what;
        target->DragLeave();
        EXPECT_FALSE(bar.Dragging()) << c.what;
        // An advanced bar takes its insertion mark away exactly once over enter, move and leave,
        // and sets no mark at a button. A plain bar does not touch it.
        EXPECT_EQ(bar.insertMarks, c.advanced ? std::vector<int>{-1} : std::vector<int>{}) << c.what;
        // A drop (the drag refused, so the layer never sends one: asked here
        // directly) drops nothing and ends the drag.
        effect = DROPEFFECT_COPY;
        // Enters again so that an advanced bar is dragging when the drop comes; otherwise the
        // check after OnDrop would pass without showing anything.
        target->DragEnter(data.GetInterface(), MK_LBUTTON, POINTL{over.x, over.y}, &effect);
        COleDataObject dropped;
        // FALSE means the object does not release the interface when it goes, since data still
        // owns it.
        dropped.Attach(data.GetInterface(), FALSE);
        EXPECT_FALSE(bar.GetDropTarget()->OnDrop(&bar, &dropped, DROPEFFECT_COPY, Item(1).CenterPoint())) << c.what;
        EXPECT_FALSE(bar.Dragging()) << c.what;
        target->DragLeave();
        // Every event comes to the bar; it answers them only when advanced.
        ASSERT_FALSE(bar.dropAnswers.empty()) << c.what;
        // Being refused and being answered are separate things: the effect was none in all four
        // cases, while the message result is 1 only for an advanced bar, in or out of customise
        // mode.
        for (LRESULT a : bar.dropAnswers) EXPECT_EQ(a, c.answer) << c.what;
        EXPECT_EQ(Ids(), (std::vector<int>{kCut, kCopy, 0, kWindow, kPaste, kNone})) << c.what;
    }
}

} // namespace
