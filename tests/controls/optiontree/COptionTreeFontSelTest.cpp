// The option tree's font dialog and the font and file rows that open their
// dialogs: option bits, size reading, apply in both forms, character
// formats both ways, what an accepted font does to its row, and a tree that
// goes while its dialog is open.
#include "controls/optiontree/COptionTreeFontSel.h"
#include "controls/optiontree/COptionTreeItemFile.h"
#include "controls/optiontree/COptionTreeItemFont.h"

#include "tests/controls/ModalStep.h"
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

// Copies the name without its closing zero, which the zeroed structure already supplies. The name
// must be at most 31 units long to fit lfFaceName with that zero.
LOGFONT Font(const char16_t* face, LONG height, LONG weight = FW_NORMAL)
{
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    std::char_traits<char16_t>::copy(font.lfFaceName, face, std::char_traits<char16_t>::length(face));
    return font;
}

// Finds the font dialog by its face box. Null means that it is not the active window yet, which is
// what the waiting step needs to know.
HWND FontDialog()
{
    const HWND active = ::GetActiveWindow();
    return active && ::GetDlgItem(active, COptionTreeFontSel::kFaceBox) ? active : nullptr;
}

// A parent that keeps what the dialog applies.
class ApplyTarget : public CWnd {
public:
    WPARAM value = 0;
    LOGFONT font{};
    CHARFORMAT format{};
    int applied = 0;
    // Has to agree with the dialog's OTREEFS_APPLYCHARFORMAT option: lParam is a bare pointer, and
    // this flag alone decides which structure it is read as.
    bool asFormat = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == OTREEFS_APPLY) {
            ++applied;
            value = wParam;
            // The structure is copied during the message, since the pointer belongs to the sender
            // and may not hold afterwards.
            if (asFormat) format = *reinterpret_cast<const CHARFORMAT*>(lParam);
            else font = *reinterpret_cast<const LOGFONT*>(lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FontSelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        ASSERT_TRUE(parent.CreateEx(0, cls, u"Parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 20, 20, 400, 300,
                                    nullptr, nullptr));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        modal_step::Disarm();
        parent.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Runs the dialog with a step that acts on it once it is up. The step must close the dialog,
    // or DoModal never returns. The result is whatever the dialog ended with.
    INT_PTR Run(COptionTreeFontSel& dialog, std::function<void(HWND)> step)
    {
        modal_step::WhenUp(FontDialog, std::move(step));
        const INT_PTR result = dialog.DoModal();
        modal_step::Disarm();
        return result;
    }

    ApplyTarget parent;
};

TEST(OptionTreeFontFormatTest, HeightsConvertBetweenPixelsAndTwipsBothWays)
{
    // A twip is 1/1440 inch, so 16 pixels at 96 per inch are 16 * 1440 / 96 = 240, 13 are 195, and
    // 20 pixels at 120 per inch are 240 again. The sign is lost on the way, so a height of 16
    // comes back as -16.
    struct Case {
        LONG height;
        int dpi;
        LONG twips;
        LONG back;
    } cases[] = {{-16, 96, 240, -16}, {16, 96, 240, -16}, {-13, 96, 195, -13}, {-20, 120, 240, -20}};
    for (const Case& c : cases) {
        LOGFONT font = Font(u"Serif", c.height, FW_BOLD);
        font.lfItalic = 1;
        const CHARFORMAT format = COptionTreeFontSel::ToCharFormat(font, RGB(1, 2, 3), c.dpi);
        EXPECT_EQ(format.yHeight, c.twips) << c.height;
        EXPECT_EQ(format.dwEffects, DWORD{CFE_BOLD | CFE_ITALIC});
        EXPECT_EQ(format.crTextColor, RGB(1, 2, 3));
        EXPECT_EQ(std::u16string(format.szFaceName), u"Serif");
        const LOGFONT back = COptionTreeFontSel::FromCharFormat(format, c.dpi);
        EXPECT_EQ(back.lfHeight, c.back) << c.height;
        EXPECT_EQ(back.lfWeight, FW_BOLD);
        EXPECT_EQ(back.lfItalic, 1);
    }
    // The font row keeps heights positive and names the character set too.
    ASSERT_EQ(COptionTreeFontSel::ScreenPixelsPerInch(), 96);
    // This form takes no resolution, so the expected 240 rests on the 96 pixels per inch asserted
    // just before.
    const CHARFORMAT format = COptionTreeItemFont::ToCharFormat(Font(u"Serif", -16), 0);
    EXPECT_EQ(format.yHeight, 240);
    // The mask is compared as a whole, so one bit too many fails just as a missing CFM_CHARSET
    // does.
    EXPECT_EQ(format.dwMask, 0xE000000Fu | CFM_CHARSET);
    // Positive 16 here, where the dialog's own conversion gives -16: the two pairs of functions
    // are not interchangeable.
    EXPECT_EQ(COptionTreeItemFont::ToLogFont(format).lfHeight, 16);
}

TEST_F(FontSelTest, OptionBitsShowAndDisableTheirControls)
{
    // Each row names the option bits and the state they must produce. Apply and default are hidden
    // unless asked for, while the other controls are there by default and an option turns them
    // off.
    struct Case {
        DWORD options;
        bool apply, restore, effects, color, face, style;
    } cases[] = {
        {0, false, false, true, true, true, true},
        {OTREEFS_SHOWAPPLY | OTREEFS_SHOWDEFAULT, true, true, true, true, true, true},
        {OTREEFS_SHOWDEFAULT, false, true, true, true, true, true},
        {OTREEFS_NOEFFECTS | OTREEFS_NOCOLOR, false, false, false, false, true, true},
        {OTREEFS_FIXEDFACE | OTREEFS_FIXEDSTYLE, false, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        COptionTreeFontSel dialog(c.options, Font(u"Sans", -16), RGB(0, 0, 128), RGB(0, 0, 0), &parent);
        bool seen = false;
        Run(dialog, [&](HWND d) {
            seen = true;
            // The parent chain counts for IsWindowVisible, so this can be asked only while the
            // dialog itself is on the screen.
            auto shown = [&](int id) { return ::IsWindowVisible(::GetDlgItem(d, id)) != FALSE; };
            auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; };
            EXPECT_EQ(shown(COptionTreeFontSel::kApplyButton), c.apply) << c.options;
            EXPECT_EQ(shown(COptionTreeFontSel::kDefaultButton), c.restore) << c.options;
            EXPECT_EQ(enabled(COptionTreeFontSel::kUnderlineBox), c.effects) << c.options;
            EXPECT_EQ(enabled(COptionTreeFontSel::kStrikeoutBox), c.effects) << c.options;
            EXPECT_EQ(enabled(COptionTreeFontSel::kColorButton), c.color) << c.options;
            EXPECT_EQ(enabled(COptionTreeFontSel::kFaceBox), c.face) << c.options;
            EXPECT_EQ(enabled(COptionTreeFontSel::kStyleBox), c.style) << c.options;
            if (c.restore && !c.apply) {
                // The default button stands where the apply button would.
                RECT a{}, b{};
                ::GetWindowRect(::GetDlgItem(d, COptionTreeFontSel::kApplyButton), &a);
                ::GetWindowRect(::GetDlgItem(d, COptionTreeFontSel::kDefaultButton), &b);
                // Apply is hidden in this case, yet a hidden window still has a rectangle to
                // compare with.
                EXPECT_EQ(a.top, b.top);
            }
            // One picture is enough, taken of the dialog with no options set.
            if (c.options == 0)
                EXPECT_TRUE(dt::SaveWindowPng(d, modal_step::SnapshotPath("option_tree_font_dialog.png")));
            dt::Press(VK_ESCAPE);
        });
        // All the checks above sit in the step, so a dialog that never came up would otherwise
        // pass unnoticed.
        EXPECT_TRUE(seen) << c.options;
    }
}

TEST_F(FontSelTest, SizesAreReadFromTheListOrAsTypedPoints)
{
    COptionTreeFontSel dialog(0, Font(u"Sans", -16), 0, 0, &parent);
    // Points become pixels at 96 per inch as size * 96 / 72: 13 gives 17.3 and so -17, and 10.6
    // gives 14.1 and so -14, where a plain 10 would give -13. Text that is no number, and zero,
    // fall back to a height of -10.
    struct Case {
        const char16_t* typed;
        LONG height;
    } cases[] = {{u"12", -16}, {u"13", -17}, {u"10.6", -14}, {u"abc", -10}, {u"0", -10}, {u"72", -96}};
    Run(dialog, [&](HWND d) {
        const HWND size = ::GetDlgItem(d, COptionTreeFontSel::kSizeBox);
        // The current font's size is selected.
        CString shown;
        CWnd::FromHandle(size)->GetWindowText(shown);
        // The font was given as -16 pixels, and 16 * 72 / 96 is 12 points.
        EXPECT_EQ(shown, CString(u"12"));
        EXPECT_EQ(dialog.ReadSize(), -16);
        // The list selection is cleared before each text is set, so that the typed text is read
        // and not the entry chosen earlier.
        for (const Case& c : cases) {
            ::SendMessage(size, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            ::SetWindowText(size, c.typed);
            EXPECT_EQ(dialog.ReadSize(), c.height) << vesk::Utf16ToUtf8(c.typed);
        }
        dt::Press(VK_ESCAPE);
    });
}

TEST_F(FontSelTest, ApplySendsTheChoiceAsAFontOrACharacterFormat)
{
    for (bool asFormat : {false, true}) {
        // Both ends are switched together: this tells the parent how to read the message, and the
        // option below tells the dialog what to send.
        parent.asFormat = asFormat;
        parent.applied = 0;
        const DWORD options = OTREEFS_SHOWAPPLY | (asFormat ? OTREEFS_APPLYCHARFORMAT : 0);
        COptionTreeFontSel dialog(options, Font(u"Sans", -16, FW_BOLD), RGB(200, 0, 0), 0, &parent);
        // A number of the caller's own, which must come back unchanged as wParam of the apply
        // message.
        dialog.SetApplyValue(77);
        LOGFONT accepted{};
        // Setting a check mark from code sends no notification, so the click message is sent by
        // hand to let the dialog take up the underline. Apply comes before accept because accept
        // closes the dialog.
        const INT_PTR result = Run(dialog, [&](HWND d) {
            ::CheckDlgButton(d, COptionTreeFontSel::kUnderlineBox, BST_CHECKED);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(COptionTreeFontSel::kUnderlineBox, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(d, COptionTreeFontSel::kUnderlineBox)));
            ::SendMessage(d, WM_COMMAND, COptionTreeFontSel::kApplyButton, 0);
            ::SendMessage(d, WM_COMMAND, COptionTreeFontSel::kAccept, 0);
        });
        EXPECT_EQ(result, COptionTreeFontSel::kAccept);
        // Exactly one: accepting must not send the choice a second time.
        EXPECT_EQ(parent.applied, 1);
        EXPECT_EQ(parent.value, 77u);
        // The dialog object keeps its choice after its window has closed, so the font can be read
        // after DoModal.
        dialog.GetCurrentFont(accepted);
        EXPECT_EQ(accepted.lfHeight, -16);
        EXPECT_EQ(accepted.lfWeight, FW_BOLD);
        EXPECT_EQ(accepted.lfUnderline, 1);
        if (asFormat) {
            EXPECT_EQ(parent.format.yHeight, 240);
            // Bold comes from the font passed in and underline from the box ticked in the step, so
            // the message carries the edited state and not the opening one.
            EXPECT_EQ(parent.format.dwEffects, DWORD{CFE_BOLD | CFE_UNDERLINE});
            EXPECT_EQ(parent.format.crTextColor, RGB(200, 0, 0));
        } else {
            EXPECT_EQ(parent.font.lfHeight, -16);
            EXPECT_EQ(parent.font.lfUnderline, 1);
        }
    }
}

TEST_F(FontSelTest, AnAcceptedFontGrowsItsRowAndATreeGoneMeanwhileIsLeftAlone)
{
    otsample::Sample s;
    ASSERT_TRUE(s.Build());
    auto* font = new COptionTreeItemFont;
    font->SetLabelText(u"Editor font");
    // Creation fails while the item is in no tree; the same call works after the insertion.
    EXPECT_FALSE(font->CreateFontItem(Font(u"Sans", -12), 0, 0));
    s.tree->InsertItem(s.general, font);
    ASSERT_TRUE(font->CreateFontItem(Font(u"Sans", -12), RGB(0, 0, 160), OTREEFS_SAMPLEFACENAME));
    // With OTREEFS_SAMPLEFACENAME the row shows the name of the face, and without it a fixed
    // sample text.
    EXPECT_EQ(font->GetShownText(), CString(u"Sans"));
    font->SetOption(OTREEFS_SAMPLEFACENAME, FALSE);
    EXPECT_EQ(font->GetShownText(), CString(u"AaBbYyZz"));
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    s.owner->Take();

    // Armed before the click on the row, since the dialog runs its own message loop while that
    // click is being handled.
    modal_step::WhenUp(FontDialog, [](HWND d) {
        const HWND size = ::GetDlgItem(d, COptionTreeFontSel::kSizeBox);
        // The start index of -1 makes the search cover the whole list from its first entry.
        const int index = static_cast<int>(::SendMessage(size, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(u"24")));
        ::SendMessage(size, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessage(d, WM_COMMAND, COptionTreeFontSel::kAccept, 0);
    });
    dt::Click(s.List(), s.LabelPoint(font));
    dt::PumpUntilIdle();
    modal_step::Disarm();
    // 24 points are 24 * 96 / 72 = 32 pixels, stored as a negative height.
    EXPECT_EQ(font->GetFont().lfHeight, -32);
    // The row has grown with the font: 32 pixels for the text and 10 around it. Its label then
    // stands at the top.
    EXPECT_EQ(font->GetHeight(), 42);
    EXPECT_TRUE(font->IsLabelAtTop());
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, modal_step::SnapshotPath("option_tree_font_row.png")));

    // The tree goes while the dialog is open: nothing is touched afterwards.
    modal_step::WhenUp(FontDialog, [&](HWND d) {
        // The tree goes while the row's own click is still being handled further up the stack.
        // When accept ends the dialog, that code returns to an item whose tree is gone and must
        // not write to it.
        s.tree->DestroyWindow();
        s.tree.reset();
        ::SendMessage(d, WM_COMMAND, COptionTreeFontSel::kAccept, 0);
    });
    dt::Click(s.List(), s.LabelPoint(font));
    dt::PumpUntilIdle();
    modal_step::Disarm();
    // The tree is reset only inside the step, so null also proves that the dialog came up. The
    // font pointer is not used after the click.
    EXPECT_EQ(s.tree, nullptr);
}

TEST(OptionTreeFileItemTest, TheRowShowsThePathsItsOptionAsksFor)
{
    BYTE none[256] = {};
    ::SetKeyboardState(none);
    otsample::Sample s;
    ASSERT_TRUE(s.Build());
    const auto dir = std::filesystem::temp_directory_path() / "vesk-otree-files";
    std::filesystem::create_directories(dir);
    const std::string real = (dir / "real.conf").string();
    // Gives the row one path that exists, to set beside the invented one added below.
    std::ofstream(real) << "x";
    const CString realPath(vesk::Utf8ToUtf16(real).c_str());

    auto* file = new COptionTreeItemFile;
    file->SetLabelText(u"Settings file");
    EXPECT_FALSE(file->CreateFileItem(realPath, u"conf", u"", OTREE_FILE_NAME, 0));
    s.tree->InsertItem(s.general, file);
    ASSERT_TRUE(file->CreateFileItem(realPath, u"conf", u"Settings|*.conf|", OTREE_FILE_NAME, 0));
    file->AddPath(u"/no/such/place.conf");
    // Name, title and extension are shown only for the file that exists, while full path and
    // folder list both paths, one per line. With no option set the row says that nothing is
    // selected.
    struct Case {
        DWORD option;
        std::string shown;
    } cases[] = {
        {OTREE_FILE_NAME, "real.conf"},
        {OTREE_FILE_TITLE, "real"},
        {OTREE_FILE_EXT, "conf"},
        {OTREE_FILE_FULLPATH, real + "\r\n/no/such/place.conf"},
        {OTREE_FILE_DIR, dir.string() + "/\r\n/no/such/"},
        {0, "No selection made."},
    };
    for (const Case& c : cases) {
        // Clears every option first, so that only the one under test is set; for the last case the
        // second call then adds nothing.
        file->SetOption(0xFFFFFFFF, FALSE);
        file->SetOption(c.option, TRUE);
        EXPECT_EQ(vesk::Utf16ToUtf8(file->GetShownText().View()), c.shown) << c.option;
    }
    // Only a path that is not there: nothing to show by name.
    auto* missing = new COptionTreeItemFile;
    s.tree->InsertItem(s.general, missing);
    missing->CreateFileItem(u"/no/such/file.txt", u"", u"", OTREE_FILE_NAME, 0);
    EXPECT_EQ(missing->GetShownText(), CString(u"No selection made."));

    // Three paths chosen in the dialog: the row grows to show them all.
    file->SetOption(0xFFFFFFFF, FALSE);
    file->SetOption(OTREE_FILE_FULLPATH | OTREE_FILE_OPENDIALOG, TRUE);
    file->SetDialogFlag(OFN_ALLOWMULTISELECT, TRUE);
    // The files are made first, so that the names typed into the dialog refer to real files.
    for (const char* name : {"a.conf", "b.conf", "c.conf"}) std::ofstream((dir / name).string()) << "x";
    // The step confirms twice. The first time the box holds only a folder, which the dialog enters
    // instead of closing; the quoted names after that are looked up in it.
    modal_step::WhenUp(
        [] {
            const HWND active = ::GetActiveWindow();
            return active && ::GetDlgItem(active, cmb13) ? active : nullptr;
        },
        [&](HWND d) {
            const std::u16string folder = vesk::Utf8ToUtf16(dir.string());
            ::SetDlgItemText(d, cmb13, folder.c_str());
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
            // Lets the dialog finish changing folder before the names are typed.
            dt::PumpUntilIdle();
            ::SetDlgItemText(d, cmb13, u"\"a.conf\" \"b.conf\" \"c.conf\"");
            ::SendMessage(d, WM_COMMAND, IDOK, 0);
        });
    // Empties the log so that the count below covers this one choice.
    s.owner->Take();
    dt::Click(s.List(), s.LabelPoint(file));
    dt::PumpUntilIdle();
    modal_step::Disarm();
    // Three and not five: the chosen files replace the two paths the row had before.
    ASSERT_EQ(file->GetPaths().size(), 3u);
    EXPECT_EQ(vesk::Utf16ToUtf8(file->GetPaths()[2].View()), (dir / "c.conf").string());
    LOGFONT normal{};
    COptionTree::GetNormalFont()->GetLogFont(&normal);
    // Each path takes the font height plus 3 pixels, and the row adds 5. With a font height of -13
    // that is 3 * 16 + 5 = 53. The absolute value is needed because a LOGFONT height is often
    // negative.
    EXPECT_EQ(file->GetHeight(), 3 * (std::abs(normal.lfHeight) + 3) + 5);
    EXPECT_TRUE(file->IsLabelAtTop());
    const auto log = s.owner->Take();
    // Three new paths are one change, so the owner must be told once and not once per file.
    EXPECT_EQ(std::count(log.begin(), log.end(), "CHANGED Settings file"), 1);
    ASSERT_TRUE(dt::SaveWindowPng(s.owner->m_hWnd, modal_step::SnapshotPath("option_tree_file_row.png")));
    std::filesystem::remove_all(dir);
}

} // namespace
