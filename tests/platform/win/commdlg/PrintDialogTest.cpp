// Print and page setup dialogs through their hooks: a page range and copies
// typed, the returned DC printing a PDF file, margins in the record's units,
// bad entries refused with a message box.
#include "tests/platform/win/WinTestSupport.h"

#include "tests/platform/base/TempTree.h"

#include "platform/base/globalmem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/gdi/printing.h"
#include "platform/win/commdlg/commdlg.h"

#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using U16 = std::u16string;

// Works the print, page setup and print setup dialogs through a hook that runs one queued step per
// timer tick. The fixture points g_steps at its steps member, so a test only fills that list and
// calls the modal dialog, which returns after a step has pressed Enter or Escape. Message boxes
// are answered by a replacement that collects their texts in boxes. The tests then check the
// returned record and free the handles it holds.
std::vector<std::function<void(HWND)>>* g_steps = nullptr;
size_t g_next = 0;

UINT_PTR CALLBACK Hook(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetTimer(dlg, 79, 5, nullptr);
        return TRUE;
    }
    if (msg == WM_TIMER) {
        // A disabled dialog has a modal box above it, so the step waits for a later tick. The
        // index is raised before the step runs, and a nested tick therefore goes on to the next
        // one.
        if (IsWindowEnabled(dlg) && g_steps && g_next < g_steps->size()) (*g_steps)[g_next++](dlg);
        return TRUE;
    }
    return 0;
}

// Replaces the whole content of a field: the selection makes the first typed character overwrite
// the old text. The keys are only queued, so Enter is pressed in a later step.
void Enter(HWND dlg, int id, const U16& text)
{
    SetFocus(GetDlgItem(dlg, id));
    SendDlgItemMessage(dlg, id, EM_SETSEL, 0, -1);
    dt::Type(text);
}

class PrintDialogTest : public TempTree, public wintest::WinTest {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        host = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
        dt::PumpUntilIdle();
        // The pointer refers to the member itself, so a test may assign a new list to steps
        // without setting g_steps again.
        g_steps = &steps;
        g_next = 0;
        vesk::dialogs::test::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        g_steps = nullptr;
        // The replacement captures this fixture, so it must be removed before the object is gone.
        vesk::dialogs::test::SetMessageBoxHook(nullptr);
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    HWND host = nullptr;
    std::vector<std::function<void(HWND)>> steps;
    std::vector<U16> boxes;
};

TEST_F(PrintDialogTest, PageRangeAndCopiesAndThePdfPrinterDC)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = host;
    pd.Flags = PD_RETURNDC | PD_ENABLEPRINTHOOK | PD_NOSELECTION;
    pd.nMinPage = 1;
    pd.nMaxPage = 5;
    pd.nFromPage = 1;
    pd.nToPage = 5;
    pd.lpfnPrintHook = Hook;
    // The first step clicks the page range button 5 pixels from its left edge at half height, with
    // the screen position converted to the dialog's client area. Pages 4 to 9 are then refused
    // because nMaxPage is 5, which accounts for the one message box. The later steps correct the
    // end to 5 and ask for two copies.
    steps = {
        [&](HWND dlg) { dt::Click(dlg, [&] {
                            RECT r;
                            GetWindowRect(GetDlgItem(dlg, PRINT_PAGES), &r);
                            POINT p{r.left + 5, (r.top + r.bottom) / 2};
                            ScreenToClient(dlg, &p);
                            return p;
                        }()); },
        [&](HWND dlg) { Enter(dlg, PRINT_FROM, u"4"); },
        [&](HWND dlg) { Enter(dlg, PRINT_TO, u"9"); }, // beyond the last page
        [&](HWND) { dt::Press(VK_RETURN); },
        [&](HWND dlg) { Enter(dlg, PRINT_TO, u"5"); },
        [&](HWND dlg) { Enter(dlg, PRINT_COPIES, u"2"); },
        [&](HWND) { dt::Press(VK_RETURN); },
    };
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(pd.nFromPage, 4);
    EXPECT_EQ(pd.nToPage, 5);
    EXPECT_EQ(pd.nCopies, 2);
    ASSERT_NE(pd.hDC, nullptr);
    ASSERT_NE(pd.hDevNames, nullptr);
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
    // wDeviceOffset counts characters, not bytes, from the start of the structure, hence the cast
    // before the addition.
    EXPECT_EQ(U16(reinterpret_cast<char16_t*>(dn) + dn->wDeviceOffset), u"PDF");
    GlobalUnlock(pd.hDevNames);

    U16 out = P("out.pdf");
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"test";
    doc.lpszOutput = out.c_str();
    ASSERT_GT(StartDoc(pd.hDC, &doc), 0);
    StartPage(pd.hDC);
    TextOut(pd.hDC, 100, 100, u"page", 4);
    EndPage(pd.hDC);
    EndDoc(pd.hDC);
    // With PD_RETURNDC the DC belongs to the caller, who must delete it. The file is read only
    // after EndDoc has finished the document.
    DeleteDC(pd.hDC);
    EXPECT_EQ(Read("out.pdf").substr(0, 4), "%PDF");
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);

    pd.lStructSize = 3;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(PrintDialogTest, PageSetupMarginsInTheRecordsUnits)
{
    PAGESETUPDLG psd{};
    psd.lStructSize = sizeof psd;
    psd.hwndOwner = host;
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_ENABLEPAGESETUPHOOK;
    // Left, top, right and bottom in thousandths of an inch: 750 is shown as 0.75.
    psd.rtMargin = RECT{750, 1000, 750, 1000};
    psd.lpfnPageSetupHook = Hook;
    U16 shownLeft;
    steps = {
        [&](HWND dlg) {
            char16_t buf[32] = {};
            GetDlgItemText(dlg, SETUP_LEFT, buf, 32);
            shownLeft = buf;
            // "x1" is no number and causes the single message box. The next entry, 0.5, comes back
            // as 500, while the untouched top margin stays 1000.
            Enter(dlg, SETUP_LEFT, u"x1");
        },
        [&](HWND) { dt::Press(VK_RETURN); },
        [&](HWND dlg) { Enter(dlg, SETUP_LEFT, u"0.5"); },
        [&](HWND) { dt::Press(VK_RETURN); },
    };
    ASSERT_TRUE(PageSetupDlg(&psd));
    EXPECT_EQ(shownLeft, u"0.75");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(psd.rtMargin.left, 500);
    EXPECT_EQ(psd.rtMargin.top, 1000);
    // A4 is 210 mm wide, and 210 / 25.4 = 8.268 inches.
    EXPECT_EQ(psd.ptPaperSize.x, 8268);
    EXPECT_TRUE(psd.Flags & PSD_INTHOUSANDTHSOFINCHES);
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);

    // Defaults without the dialog, in hundredths of millimetres.
    PAGESETUPDLG def{};
    def.lStructSize = sizeof def;
    def.Flags = PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS;
    ASSERT_TRUE(PageSetupDlg(&def));
    // A4 is 297 mm high, so 29700; the margin of 2500 is 25 mm.
    EXPECT_EQ(def.ptPaperSize.y, 29700);
    EXPECT_EQ(def.rtMargin.left, 2500);
    GlobalFree(def.hDevMode);
    GlobalFree(def.hDevNames);
}

// Print setup: the user's paper and orientation go into the caller's mode,
// the next dialog shows them, Cancel keeps them, and a DC made from the mode
// has the page they describe.
TEST_F(PrintDialogTest, PrintSetupKeepsThePaperAndOrientationInTheMode)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = host;
    // The setup dialog has its own hook flag and field, separate from the ones the print dialog
    // uses.
    pd.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK;
    pd.lpfnSetupHook = Hook;
    U16 title;
    // Starts at a value that no list entry has, so a step that never ran cannot pass for the first
    // paper.
    LRESULT shownPaper = -1;
    UINT shownPortrait = 0;
    steps = {
        [&](HWND dlg) {
            char16_t buf[64] = {};
            GetWindowText(dlg, buf, 64);
            title = buf;
            shownPaper = SendDlgItemMessage(dlg, SETUP_PAPER, CB_GETCURSEL, 0, 0);
            shownPortrait = IsDlgButtonChecked(dlg, SETUP_PORTRAIT);
            // The paper list from the keyboard: the next paper, Letter.
            SetFocus(GetDlgItem(dlg, SETUP_PAPER));
            // Moves the selection from index 0 to index 1, which the second dialog must show
            // again.
            dt::Press(VK_DOWN);
        },
        // L&andscape by its mnemonic.
        [&](HWND) { dt::Press('A', false, false, true); },
        [&](HWND) { dt::Press(VK_RETURN); },
    };
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(title, u"Print Setup");
    EXPECT_EQ(shownPaper, 0) << "A4 first";
    EXPECT_EQ(shownPortrait, static_cast<UINT>(BST_CHECKED));
    ASSERT_NE(pd.hDevMode, nullptr);
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
    EXPECT_TRUE((dm->dmFields & (DM_ORIENTATION | DM_PAPERSIZE)) == (DM_ORIENTATION | DM_PAPERSIZE));
    GlobalUnlock(pd.hDevMode);

    // Shown again on the same mode, then cancelled: nothing changes.
    steps = {
        [&](HWND dlg) {
            shownPaper = SendDlgItemMessage(dlg, SETUP_PAPER, CB_GETCURSEL, 0, 0);
            shownPortrait = IsDlgButtonChecked(dlg, SETUP_PORTRAIT);
            // Portrait is chosen just before Escape, so finding landscape afterwards proves that
            // Cancel dropped a real change.
            CheckRadioButton(dlg, SETUP_PORTRAIT, SETUP_LANDSCAPE, SETUP_PORTRAIT);
        },
        [&](HWND) { dt::Press(VK_ESCAPE); },
    };
    // The first run left the index at 3 and the new list has two steps. Without the reset the hook
    // would run none of them, Escape would never be pressed and PrintDlg would not return.
    g_next = 0;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
    EXPECT_EQ(shownPaper, 1);
    EXPECT_EQ(shownPortrait, static_cast<UINT>(BST_UNCHECKED));
    // The earlier pointer ended with its unlock, so the block is locked again. It stays locked
    // until CreateDC has read the mode.
    dm = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    HDC dc = CreateDC(nullptr, u"PDF", nullptr, dm);
    GlobalUnlock(pd.hDevMode);
    ASSERT_NE(dc, nullptr);
    // Letter across: 11 by 8.5 inches.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    // The long side of Letter lies across: 11 inches * 96 dots per inch = 1056.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1056);
    DeleteDC(dc);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

} // namespace
