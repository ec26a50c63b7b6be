#include "app/documents/CEditorFileDialog.h"
#include "app/documents/CEditorPrintDialog.h"
#include "app/shell/GlobalObjects.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include "tests/app/documents/FileDialogStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

using file_dialog_step::WhenTheDialogIsUp;

std::string Text(HWND dialog, int id)
{
    char16_t text[MAX_PATH] = {};
    ::GetDlgItemText(dialog, id, text, MAX_PATH);
    return vesk::Utf16ToUtf8(text);
}

// Picks a file type as the user would.
void ChooseType(HWND dialog, int index)
{
    ::SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog, cmb1)));
}

constexpr const char16_t* kFilter = u"Java Files (*.java)|*.java;*.jav|All Files (*.*)|*.*||";

class EditorFileDialogTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeFile("in/a.txt");
        MakeFile("in/b.java");
        savedNameControl_ = g_nFileDialogNameControl;
        g_nFileDialogNameControl = cmb13; // the explorer-style dialog's name combo
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        file_dialog_step::Step() = nullptr;
        g_nFileDialogNameControl = savedNameControl_;
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    int savedNameControl_ = 0;
};

TEST_F(EditorFileDialogTest, ATypeChangeRewritesTheExtensionOfTheTypedNameInASaveDialog)
{
    CEditorFileDialog dlg(FALSE, u"Create", u"java", u"Main.java", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    dlg.SetInitialFolder(P("in").c_str());
    std::vector<std::string> seen;
    WhenTheDialogIsUp([&](HWND dialog) {
        seen.push_back(Text(dialog, IDOK));
        seen.push_back(Text(dialog, cmb13));
        ChooseType(dialog, 1); // All Files: the extension goes
        seen.push_back(Text(dialog, cmb13));
        ChooseType(dialog, 0); // back to Java: it returns
        seen.push_back(Text(dialog, cmb13));
        ::SetDlgItemText(dialog, cmb13, u"Other.txt");
        ChooseType(dialog, 0); // an extension of another type is replaced
        seen.push_back(Text(dialog, cmb13));
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<std::string>{"Create", "Main.java", "Main", "Main.java", "Other.java"}));
}

// A name-box id the dialog does not have is switched to the other one at
// start, so that the prompt's own changes reach the box.
TEST_F(EditorFileDialogTest, AnAbsentNameBoxIdIsSwitchedToTheDialogsOwn)
{
    g_nFileDialogNameControl = edt1; // the old-style dialog's name box, absent here
    CEditorFileDialog dlg(FALSE, nullptr, u"java", u"Main.java", OFN_HIDEREADONLY, kFilter);
    std::string shown;
    WhenTheDialogIsUp([&](HWND dialog) {
        ChooseType(dialog, 1);
        shown = Text(dialog, cmb13);
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_nFileDialogNameControl, cmb13);
    EXPECT_EQ(shown, "Main"); // "All Files" has no extension to give
}

TEST_F(EditorFileDialogTest, TheSaveButtonCompletesTheTypedNameAndGetSavePathPlacesIt)
{
    // The default extension with or without its dot gives the same name.
    for (const char16_t* defExt : {u".java", u"java"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(defExt));
        CEditorFileDialog dlg(FALSE, nullptr, defExt, nullptr, OFN_HIDEREADONLY, kFilter);
        dlg.SetInitialFolder(P("in").c_str());
        WhenTheDialogIsUp([&](HWND dialog) {
            ::SetDlgItemText(dialog, cmb13, u"Notes");
            ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(vesk::Utf16ToUtf8(dlg.GetPathName().GetString()), N("in/Notes.java"));

        // A current name without a folder: the typed name goes into the
        // folder the dialog showed, not the process's current folder.
        CString name = u"old.java";
        EXPECT_TRUE(dlg.GetSavePath(name));
        EXPECT_EQ(vesk::Utf16ToUtf8(name.GetString()), N("in/Notes.java"));
        // A current name with a folder keeps that folder.
        name = u"/elsewhere/old.java";
        EXPECT_TRUE(dlg.GetSavePath(name));
        EXPECT_EQ(vesk::Utf16ToUtf8(name.GetString()), "/elsewhere/Notes.java");
    }
    CString name;

    // A typed name with a separator is taken unchanged.
    CEditorFileDialog full(FALSE, nullptr, u"java", nullptr, OFN_HIDEREADONLY, kFilter);
    full.SetInitialFolder(P("in").c_str());
    const CString typed = P("in/sub.java").c_str();
    WhenTheDialogIsUp([&](HWND dialog) {
        ::SetDlgItemText(dialog, cmb13, typed);
        ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
    });
    ASSERT_EQ(full.DoModal(), IDOK);
    name = u"/elsewhere/old.java";
    EXPECT_TRUE(full.GetSavePath(name));
    EXPECT_EQ(name, typed);

    // Cancelled: nothing typed through the Save button, the name stays.
    CEditorFileDialog cancelled(FALSE, nullptr, u"java", nullptr, OFN_HIDEREADONLY, kFilter);
    WhenTheDialogIsUp([](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    name = u"keep.java";
    EXPECT_FALSE(cancelled.GetSavePath(name));
    EXPECT_EQ(name, u"keep.java");
}

TEST_F(EditorFileDialogTest, AnOpenDialogNeverRewritesTheTypedName)
{
    CEditorFileDialog dlg(TRUE, u"Pick", u"java", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter);
    dlg.SetInitialFolder(P("in").c_str());
    std::vector<std::string> seen;
    WhenTheDialogIsUp([&](HWND dialog) {
        seen.push_back(Text(dialog, IDOK));
        ::SetDlgItemText(dialog, cmb13, u"a.txt");
        ChooseType(dialog, 0);
        seen.push_back(Text(dialog, cmb13));
        ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(seen, (std::vector<std::string>{"Pick", "a.txt"}));
    EXPECT_EQ(vesk::Utf16ToUtf8(dlg.GetPathName().GetString()), N("in/a.txt"));
    CString name = u"x.java";
    EXPECT_FALSE(dlg.GetSavePath(name));
    EXPECT_EQ(name, u"x.java");
}

// The user chose the files; only the buffer was short. They are listed from
// the dialog's own record, quoted names kept whole (';' belongs to a name).
TEST_F(EditorFileDialogTest, ASelectionTooLongForTheBufferIsStillChosenAndListed)
{
    CEditorFileDialog dlg(TRUE, nullptr, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, kFilter);
    dlg.SetInitialFolder(P("in").c_str());
    char16_t small[8] = {};
    dlg.m_ofn.lpstrFile = small;
    dlg.m_ofn.nMaxFile = 8;
    WhenTheDialogIsUp([](HWND dialog) {
        ::SetDlgItemText(dialog, cmb13, u"\"a.txt\" \"b.java\"");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(::CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    std::vector<std::string> paths;
    for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(vesk::Utf16ToUtf8(dlg.GetNextPathName(pos).GetString()));
    EXPECT_EQ(paths, (std::vector<std::string>{N("in/a.txt"), N("in/b.java")}));
}

TEST(EditorPrintDialogTest, IsASetupOnlyDialogWithoutPrintToFileOrPageNumbers)
{
    CEditorPrintDialog dlg;
    EXPECT_EQ(dlg.m_pd.Flags & 0x140008u, 0x140008u);
    EXPECT_TRUE(dlg.m_pd.Flags & PD_PRINTSETUP);
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CPrintDialog)));
    EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CEditorPrintDialog");
}

} // namespace
