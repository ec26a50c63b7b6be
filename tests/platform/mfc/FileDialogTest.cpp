// CFileDialog over the layer's file dialog: the framework's hook brings the
// notifications to the object's virtual functions (a refused name keeps the
// dialog up), a multiple selection is walked name by name, and the other
// common dialogs keep their records.
#include "tests/platform/mfc/FrameworkTestSupport.h"
#include "tests/platform/win/commdlg/ExplorerFileList.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxdlgs.h"

#include <algorithm>
#include <fstream>
#include <functional>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

// Drives a modal dialog from within: DoModal does not return until the dialog closes, so the timer
// started in OnInitDone runs the scripted steps while the dialog pumps messages. The overrides
// record what they are told in events and okPaths for the test to check afterwards. The script's
// last step has to close the dialog, because nothing here ends it otherwise.
class CScriptedFileDialog : public CFileDialog {
public:
    using CFileDialog::CFileDialog;
    // Run one per timer tick; a step that answers false is not ready (what it
    // needs has not shown yet) and is tried again on the next tick.
    std::vector<std::function<bool(HWND dialog)>> steps;
    size_t next = 0;
    std::vector<std::string> events;
    std::vector<std::string> okPaths;
    // How many more times OnFileNameOK refuses the name before it lets the dialog close.
    int vetoes = 0;

protected:
    // The object's window exists by now, so it can own the timer; SetTimer before DoModal would
    // have no window to work on.
    void OnInitDone() override
    {
        events.push_back("initdone");
        SetTimer(1, 5);
    }
    // TRUE refuses the name and keeps the dialog open. The path is recorded before that choice, so
    // refused attempts count too: with vetoes at 1, two presses of Enter give two "fileok" events
    // and the second closes the dialog.
    BOOL OnFileNameOK() override
    {
        events.push_back("fileok");
        okPaths.push_back(Narrow(GetPathName()));
        if (vetoes > 0) {
            --vetoes;
            return TRUE;
        }
        return FALSE;
    }
    void OnTypeChange() override { events.push_back("type"); }
    void OnFolderChange() override { events.push_back("folder:" + Narrow(GetFolderPath())); }
    afx_msg void OnTimer(UINT_PTR)
    {
        // m_hWnd is the framework's child window inside the explorer-style dialog. The controls
        // the steps look up belong to its parent, and it is the parent that is disabled while a
        // modal box stands over it.
        HWND dialog = ::GetParent(m_hWnd);
        // A step that presses a key may pump messages, this timer's among
        // them: the nested tick waits for the step to end.
        if (inStep || !::IsWindowEnabled(dialog)) return;
        // Once the steps have run out, the timer has no more work and is stopped.
        if (next >= steps.size()) {
            KillTimer(1);
            return;
        }
        inStep = true;
        const bool done = steps[next](dialog);
        inStep = false;
        // A step that was not ready leaves next where it is, so the same step runs again on the
        // next tick.
        if (done) ++next;
    }
    bool inStep = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedFileDialog, CFileDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Focus the name field (the explorer-style name combo), type, press Enter.
void TypeName(HWND dialog, const std::u16string& text)
{
    HWND name = ::GetDlgItem(dialog, cmb13);
    ::SetFocus(name);
    ::SendMessage(name, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    // The selection from 0 to -1 covers the whole edit text, so typing replaces a name already
    // there, such as the "draft" the save dialog starts with.
    dt::Type(text);
    dt::Press(VK_RETURN);
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object comes before the owner window and the dialogs. As the first
        // member it is also destroyed last, after the owner.
        app = std::make_unique<CTestApp>();
        for (const char* f : {"sub/b.cpp", "sub/c.h", "sub/D.cpp", "sub/e.txt", "a.txt"}) {
            std::filesystem::create_directories(std::filesystem::path(dir.Native(f)).parent_path());
            std::ofstream(dir.Native(f)) << "x";
        }
        std::filesystem::create_directories(dir.Native("sub/Inner"));
        // Trailing separators are trimmed so that root + "/sub" has a single slash and compares
        // equal to the paths the dialog returns.
        root = dir.Path("");
        while (!root.empty() && root.back() == u'/') root.pop_back();
        owner.CreateEx(0, nullptr, u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 640, 480, nullptr, nullptr);
        dt::PumpUntilIdle();
    }
    // The owner is destroyed and its remaining messages are pumped while the application object
    // still exists.
    void TearDown() override
    {
        owner.DestroyWindow();
        dt::PumpUntilIdle();
    }
    std::unique_ptr<CTestApp> app;
    ScratchDir dir;
    std::u16string root;
    CWnd owner;
};

// The script types the folder name to go into it, selects two files and presses Enter, which is
// refused, then presses Enter again, which is accepted.
TEST_F(FileDialogTest, MultipleSelectionIsWalkedNameByName)
{
    CScriptedFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                            u"Sources (*.cpp;*.h)|*.cpp;*.h|All files|*.*||", &owner);
    // A multiple selection returns the folder and all names in one buffer, so the test supplies a
    // large one. GetNextPathName reads it after DoModal, so it must live as long as the walk.
    TCHAR names[2048] = {};
    dlg.m_ofn.lpstrFile = names;
    dlg.m_ofn.nMaxFile = 2048;
    dlg.m_ofn.lpstrInitialDir = root.c_str();
    dlg.vetoes = 1;
    dlg.steps = {
        [](HWND d) { return TypeName(d, u"sub"), true; },
        [](HWND d) {
            // The list shows the sub-folder's files once the dialog has gone
            // there, which a loaded machine may not have done by this tick.
            const int b = explorer_list::Find(d, u"b.cpp"), D = explorer_list::Find(d, u"D.cpp");
            // Find gives a negative row for a name not listed yet; returning false retries the
            // step on a later tick instead of selecting nothing.
            if (b < 0 || D < 0) return false;
            explorer_list::SelectRows(d, {b, D});
            ::SetFocus(::GetDlgItem(d, cmb13));
            dt::Press(VK_RETURN);  // refused once by OnFileNameOK
            return true;
        },
        [](HWND d) {
            ::SetFocus(::GetDlgItem(d, cmb13));
            dt::Press(VK_RETURN);
            return true;
        },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // Guards front() below against an empty list. Three is the least a good run gives: "initdone"
    // and two "fileok".
    ASSERT_GE(dlg.events.size(), 3u);
    EXPECT_EQ(dlg.events.front(), "initdone");
    EXPECT_NE(std::find(dlg.events.begin(), dlg.events.end(), "folder:" + Narrow(CString((root + u"/sub").c_str()))),
              dlg.events.end());
    EXPECT_EQ(std::count(dlg.events.begin(), dlg.events.end(), "fileok"), 2);

    std::vector<std::string> paths;
    for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(Narrow(dlg.GetNextPathName(pos)));
    const std::string sub = Narrow(CString((root + u"/sub").c_str()));
    EXPECT_EQ(paths, (std::vector<std::string>{sub + "/b.cpp", sub + "/D.cpp"}));
    EXPECT_EQ(Narrow(dlg.GetFolderPath()), sub);
}

TEST_F(FileDialogTest, SaveDialogNamesTypeChangeAndCancel)
{
    CScriptedFileDialog dlg(FALSE, u"txt", u"draft", OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                            u"Text|*.txt|Sources|*.cpp;*.h|", &owner);
    dlg.m_ofn.lpstrInitialDir = root.c_str();
    // CB_SETCURSEL changes the selection without notifying the parent, so the step sends
    // CBN_SELCHANGE itself, as a user's choice would.
    dlg.steps = {
        [](HWND d) {
            // The program changes the type: OnTypeChange.
            HWND types = ::GetDlgItem(d, cmb1);
            ::SendMessage(types, CB_SETCURSEL, 1, 0);
            ::SendMessage(d, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
            return true;
        },
        [](HWND d) { return TypeName(d, u"notes"), true; },
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(std::find(dlg.events.begin(), dlg.events.end(), "type"), dlg.events.end());
    const std::string path = Narrow(dlg.GetPathName());
    // The typed "notes" has no extension and gets "txt", the default given to the constructor,
    // although the second type, *.cpp;*.h, is selected by then.
    EXPECT_EQ(path, Narrow(CString((root + u"/notes.txt").c_str())));
    EXPECT_EQ(Narrow(dlg.GetFileName()), "notes.txt");
    EXPECT_EQ(Narrow(dlg.GetFileExt()), "txt");
    EXPECT_EQ(Narrow(dlg.GetFileTitle()), "notes");
    EXPECT_EQ(Narrow(dlg.GetFolderPath()), Narrow(CString(root.c_str())));
    // One name without multiple selection: a single position.
    POSITION pos = dlg.GetStartPosition();
    EXPECT_EQ(Narrow(dlg.GetNextPathName(pos)), path);
    EXPECT_EQ(pos, nullptr);

    CScriptedFileDialog cancelled(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &owner);
    cancelled.m_ofn.lpstrInitialDir = root.c_str();
    cancelled.steps = {[](HWND) { return dt::Press(VK_ESCAPE), true; }};
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Zero tells a plain cancel from a dialog that failed, since DoModal gives IDCANCEL for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(cancelled.GetStartPosition(), nullptr);
}

TEST(FileDialogBufferTest, NextPathNameReadsEachFormWithinTheBuffer)
{
    struct Case {
        std::u16string buffer;
        DWORD flags;
        std::vector<std::string> paths;
    };
    // The lengths are explicit because the strings contain NULs, at which a plain literal
    // conversion would stop. The third is 7 + 1 + 5 + 1 + 7 + 2 = 23 characters: folder, NUL,
    // first name, NUL, second name and two closing NULs.
    const Case cases[] = {
        {std::u16string(u"/home/u/a.txt\0\0", 15), 0, {"/home/u/a.txt"}},
        {std::u16string(u"/home/u/a.txt\0\0", 15), OFN_ALLOWMULTISELECT, {"/home/u/a.txt"}},
        {std::u16string(u"/home/u\0a.txt\0b c.txt\0\0", 23), OFN_ALLOWMULTISELECT, {"/home/u/a.txt", "/home/u/b c.txt"}},
        // The root folder's separator is not doubled.
        {std::u16string(u"/\0etc\0\0", 7), OFN_ALLOWMULTISELECT, {"/etc"}},
        // A buffer filled to its end without the closing NULs stops there.
        {std::u16string(u"/d\0x\0yy", 7), OFN_ALLOWMULTISELECT, {"/d/x", "/d/yy"}},
    };
    for (const Case& c : cases) {
        CFileDialog dlg(TRUE);
        // lpstrFile needs writable memory and the case is const, hence the copy. nMaxFile is its
        // exact length, so in the last case the walk has to end "yy" at the limit of 7 characters.
        std::u16string buf = c.buffer;
        dlg.m_ofn.lpstrFile = buf.data();
        dlg.m_ofn.nMaxFile = static_cast<DWORD>(buf.size());
        dlg.m_ofn.Flags |= c.flags;
        std::vector<std::string> got;
        // The cap of ten turns a walk that never reaches a null position into a failed comparison
        // instead of a hang.
        for (POSITION pos = dlg.GetStartPosition(); pos && got.size() < 10;) got.push_back(Narrow(dlg.GetNextPathName(pos)));
        EXPECT_EQ(got, c.paths);
    }
    CFileDialog empty(TRUE);
    EXPECT_EQ(empty.GetStartPosition(), nullptr);
    // A position that does not point into the name buffer must give an empty path and be set to
    // null, so that a loop over it ends.
    POSITION bogus = reinterpret_cast<POSITION>(&empty);
    EXPECT_TRUE(empty.GetNextPathName(bogus).IsEmpty());
    EXPECT_EQ(bogus, nullptr);
}

// A common dialog that answers itself from its OnInitDialog, as a program's
// derived dialog would start.
template <class Base>
class CAnswering : public Base {
public:
    using Base::Base;
    int answer = IDOK;
    HWND seen = nullptr;
    // The answer is posted, not sent, so it is handled after initialisation has returned and the
    // modal loop is running. The window is kept in seen because m_hWnd is null again once DoModal
    // returns.
    BOOL OnInitDialog() override
    {
        Base::OnInitDialog();
        seen = this->m_hWnd;
        this->PostMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
        return TRUE;
    }
};

TEST_F(FileDialogTest, CommonDialogsRunTheObjectsInitialisationAndAnswers)
{
    CHARFORMAT in{};
    in.cbSize = sizeof in;
    // The mask says which fields count. Italic is in the mask but not in the effects, which means
    // explicitly not italic.
    in.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_COLOR;
    in.dwEffects = CFE_BOLD;
    in.yHeight = 240;  // 12 points
    in.crTextColor = RGB(200, 0, 0);
    const char16_t face[] = u"DejaVu Sans Mono";
    std::copy(std::begin(face), std::end(face), in.szFaceName);
    CAnswering<CFontDialog> font(in, CF_SCREENFONTS | CF_EFFECTS, nullptr, &owner);
    EXPECT_TRUE(font.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
    EXPECT_FALSE(font.m_cf.Flags & CF_NOSIZESEL);
    // A negative height asks for the character height, not the cell height.
    EXPECT_LT(font.m_lf.lfHeight, 0);
    EXPECT_EQ(font.m_lf.lfWeight, FW_BOLD);
    ASSERT_EQ(font.DoModal(), IDOK);
    EXPECT_NE(font.seen, nullptr);            // the object had the dialog's window
    EXPECT_EQ(font.m_hWnd, nullptr);          // and let go of it
    EXPECT_EQ(Narrow(font.GetFaceName()), "DejaVu Sans Mono");
    CHARFORMAT out{};
    font.GetCharFormat(out);
    EXPECT_TRUE(out.dwMask & CFM_FACE);
    EXPECT_TRUE(out.dwEffects & CFE_BOLD);
    EXPECT_FALSE(out.dwEffects & CFE_ITALIC);
    // GetSize is in tenths of a point and yHeight in twips, twenty to the point: 12 points are 120
    // and 240, hence the factor of two.
    EXPECT_EQ(out.yHeight, 2 * font.GetSize());
    EXPECT_EQ(out.crTextColor, RGB(200, 0, 0));

    // A face the format leaves out cannot be chosen.
    CHARFORMAT sizeOnly{};
    sizeOnly.cbSize = sizeof sizeOnly;
    sizeOnly.dwMask = CFM_SIZE;
    sizeOnly.yHeight = 200;
    CFontDialog limited(sizeOnly);
    EXPECT_TRUE(limited.m_cf.Flags & CF_NOFACESEL);
    EXPECT_TRUE(limited.m_cf.Flags & CF_NOSTYLESEL);

    CAnswering<CColorDialog> colour(RGB(1, 2, 3), 0, &owner);
    colour.answer = IDCANCEL;
    EXPECT_EQ(colour.DoModal(), IDCANCEL);
    EXPECT_NE(colour.seen, nullptr);
    EXPECT_EQ(colour.m_hWnd, nullptr);
}

TEST(CommonDialogRecordsTest, ConstructorsFillTheRecords)
{
    CColorDialog colour(RGB(10, 20, 30), CC_FULLOPEN);
    EXPECT_EQ(colour.m_cc.lStructSize, sizeof(CHOOSECOLOR));
    // CC_RGBINIT is added to the caller's flags; without it the dialog would ignore the starting
    // colour.
    EXPECT_EQ(colour.m_cc.Flags, CC_FULLOPEN | CC_RGBINIT);
    EXPECT_EQ(colour.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(colour.m_cc.lpCustColors, CColorDialog::GetSavedCustomColors());

    LOGFONT lf{};
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    CFontDialog font(&lf);
    EXPECT_TRUE(font.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
    // The record points at the object's own LOGFONT, so the user's choice lands there and not in
    // the caller's lf.
    EXPECT_EQ(font.m_cf.lpLogFont, &font.m_lf);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic());

    CPrintDialog setup(TRUE);
    EXPECT_TRUE(setup.m_pd.Flags & PD_PRINTSETUP);
    CPrintDialog print(FALSE, PD_PAGENUMS);
    EXPECT_TRUE(print.m_pd.Flags & PD_RETURNDC);
    print.m_pd.nFromPage = 2;
    print.m_pd.nToPage = 5;
    // PrintRange follows the PD_PAGENUMS flag passed to the constructor; the page numbers alone
    // would not make it true.
    EXPECT_TRUE(print.PrintRange());
    EXPECT_EQ(print.GetFromPage(), 2);
    EXPECT_EQ(print.GetToPage(), 5);
    EXPECT_EQ(print.GetCopies(), 1);
    // DoModal has not run, so no printer has been chosen and there is no device name to report.
    EXPECT_TRUE(print.GetDeviceName().IsEmpty());

    CPageSetupDialog page;
    EXPECT_EQ(page.m_psd.lStructSize, sizeof(PAGESETUPDLG));
    EXPECT_TRUE(page.m_psd.Flags & PSD_MARGINS);
}

} // namespace
