/*
 * Drives a modal folder picker with clicks and keys over a small temporary tree and checks which
 * folder it answers. A run arms a step, then DoModal blocks while the step acts on the dialog that
 * Picker() finds, and the answer is read from m_strResult afterwards. The initial-folder test only
 * constructs pickers and reads the directory they would open in. The tests work through
 * process-wide settings (current folder, active-editor preference, active document lookup), so the
 * fixture puts them back after each test.
 */
#include "controls/CFolderDialog.h"

#include "app/shell/AppSettings.h"
#include "app/shared/FolderPrompts.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include "tests/platform/base/TempTree.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/win/commdlg/ExplorerFileList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// The picker is up once its OK button reads "Select".
HWND Picker()
{
    const HWND dialog = ::GetForegroundWindow();
    // Zeroed, so that with no foreground window the text compares as empty and the answer is null.
    char16_t ok[32] = {};
    if (dialog) ::GetDlgItemText(dialog, IDOK, ok, 32);
    return std::u16string(ok) == u"Select" ? dialog : nullptr;
}

// Returned as UTF-8 so that a failed comparison prints readable names.
std::vector<std::string> ListRows(HWND dialog)
{
    std::vector<std::string> rows;
    for (const std::u16string& text : explorer_list::Texts(dialog)) rows.push_back(vesk::Utf16ToUtf8(text));
    return rows;
}

// Clicks (or double-clicks) the list row with this text.
void ClickRow(HWND dialog, const char16_t* text, bool twice = false)
{
    const HWND list = explorer_list::Of(dialog);
    const int row = explorer_list::Find(dialog, text);
    // A missing row ends only this helper; the step that called it carries on with its next
    // action.
    ASSERT_GE(row, 0) << vesk::Utf16ToUtf8(text);
    const POINT at = explorer_list::RowPoint(dialog, row);
    if (twice) dt::DoubleClick(list, at);
    else dt::Click(list, at);
    // Lets the list refill after a double click, so that a following ClickRow looks among the
    // opened folder's rows.
    dt::PumpUntilIdle();
}

// The control's rectangle in the dialog's client coordinates: the RECT is mapped from the screen
// as its two corner points.
RECT RectIn(HWND dialog, int id)
{
    RECT rc{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

class FolderDialogTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Two folders and two files, so that a list showing files as well would have four rows
        // instead of two.
        MakeDir("Work/Beta");
        MakeDir("Work/Alpha/Inner");
        MakeFile("Work/notes.txt");
        MakeFile("Work/Main.java");
        // Where a picker opens when no initial folder is set and the active-editor preference is
        // off.
        g_currentUserDirectoryPath = P("Work").c_str();
        owner_ = ::CreateWindow(u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // Comes before the pump below, so that a step left armed by a failed test does not act
        // during the clean-up.
        modal_step::Disarm();
        ::DestroyWindow(owner_);
        dt::PumpUntilIdle();
        g_currentUserDirectoryPath.Empty();
        g_bUseActiveEditorFolder = 0;
        // The lookup installed by the initial-folder test refers to that test's locals, so it must
        // not outlive the test.
        SetActiveDocumentPathLookup({});
        TempTree::TearDown();
    }
    // Runs a picker with `step` acting once it is up.
    INT_PTR Run(CFolderDialog& picker, std::function<void(HWND)> step)
    {
        // Armed before DoModal, which does not return until the dialog has closed.
        modal_step::WhenUp(Picker, std::move(step));
        const INT_PTR result = picker.DoModal();
        modal_step::Disarm();
        return result;
    }
    std::string Result(const CFolderDialog& picker) const { return vesk::Utf16ToUtf8(picker.m_strResult.GetString()); }

    HWND owner_ = nullptr;
};

TEST_F(FolderDialogTest, ListsFoldersOnlyAndAnswersTheShownFolder)
{
    CFolderDialog picker(u"Where to?", CWnd::FromHandle(owner_));
    std::vector<std::string> rows;
    std::string title;
    std::vector<int> shown;
    RECT ok{}, cancel{}, view{};
    bool okEnabled = false;
    ASSERT_EQ(Run(picker,
                  [&](HWND dialog) {
                      // What the checks need is copied out here, because the dialog's windows are
                      // gone once DoModal returns.
                      rows = ListRows(dialog);
                      char16_t text[64] = {};
                      ::GetWindowText(dialog, text, 64);
                      title = vesk::Utf16ToUtf8(text);
                      // The file name and file type controls with their labels; a folder picker
                      // has no use for them, so none should show.
                      for (int id : {stc3, edt1, stc2, cmb1})
                          if (::IsWindowVisible(::GetDlgItem(dialog, id))) shown.push_back(id);
                      ok = RectIn(dialog, IDOK);
                      cancel = RectIn(dialog, IDCANCEL);
                      view = RectIn(dialog, 1121);
                      okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
                      EXPECT_TRUE(dt::SaveWindowPng(dialog, modal_step::SnapshotPath("folder_picker.png")));
                      // Enter with no row selected takes the folder being shown, here Work.
                      dt::Press(VK_RETURN);
                  }),
              IDOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha/", "Beta/"}));
    EXPECT_EQ(title, "Where to?");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(okEnabled);
    // Select sits left of Cancel on its row; the list reaches down to them.
    EXPECT_EQ(ok.top, cancel.top);
    // The right edge of a RECT is exclusive, so this is a gap of exactly 4 pixels.
    EXPECT_EQ(ok.right + 4, cancel.left);
    EXPECT_EQ(view.bottom + 4, cancel.top);
    EXPECT_EQ(Result(picker), N("Work"));
}

TEST_F(FolderDialogTest, TheSelectedOrOpenedFolderIsTheAnswer)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        // Relative to the temporary root; N() turns it into the form the picker answers with.
        std::string answer;
    };
    const Case cases[] = {
        {"a selected sub-folder", [](HWND d) { ClickRow(d, u"Beta/"); }, "Work/Beta"},
        {"a folder opened by double click, nothing selected",
         [](HWND d) { ClickRow(d, u"Alpha/", true); }, "Work/Alpha"},
        {"a sub-folder selected in an opened folder",
         [](HWND d) {
             // Inner/ is a row only after Alpha has been opened, so the order of the two clicks
             // matters.
             ClickRow(d, u"Alpha/", true);
             ClickRow(d, u"Inner/");
         },
         "Work/Alpha/Inner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker for each case, so that no selection or opened folder carries over.
        CFolderDialog picker(u"Pick", CWnd::FromHandle(owner_));
        ASSERT_EQ(Run(picker,
                      [&](HWND dialog) {
                          c.act(dialog);
                          ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
                      }),
                  IDOK);
        EXPECT_EQ(Result(picker), N(c.answer));
    }

    // Cancel answers nothing.
    CFolderDialog picker(u"Pick", CWnd::FromHandle(owner_));
    // A row is selected before Escape, so an empty result shows that the selection alone is not
    // taken as the answer.
    EXPECT_EQ(Run(picker,
                  [](HWND dialog) {
                      ClickRow(dialog, u"Beta/");
                      dt::Press(VK_ESCAPE);
                  }),
              IDCANCEL);
    EXPECT_EQ(Result(picker), "");
}

TEST_F(FolderDialogTest, OkPassesToTheFileDialogWhileAScriptSetsItsPath)
{
    CFolderDialog picker(u"Pick", CWnd::FromHandle(owner_));
    bool upAfterScriptOk = false;
    ASSERT_EQ(Run(picker,
                  [&](HWND dialog) {
                      ClickRow(dialog, u"Beta/");
                      // Raised only around the SendMessage, which returns once the OK has been
                      // handled; the click further down is then an ordinary user's OK.
                      g_fileDialogNavigating = 1;
                      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                      g_fileDialogNavigating = 0;
                      dt::PumpUntilIdle();
                      // Looked at after the pump, so that a close which was merely posted would
                      // have taken effect by now.
                      upAfterScriptOk = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
                      ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
                  }),
              IDOK);
    EXPECT_TRUE(upAfterScriptOk) << "the picker took the script's OK for a choice";
    // The file dialog opened the selected folder; the user's OK answers it.
    EXPECT_EQ(Result(picker), N("Work/Beta"));
}

TEST_F(FolderDialogTest, AFolderPathLongerThanAFileNameBufferComesBackWhole)
{
    // Each turn adds 41 characters, a slash and a 40-letter name, until the path reaches 300. That
    // is beyond the 260 of MAX_PATH, while each single name stays short.
    std::string deep = "Work";
    while (N(deep).size() < 300) deep += "/" + std::string(40, 'd');
    MakeDir(deep + "/Leaf");
    CFolderDialog picker(u"Pick", CWnd::FromHandle(owner_));
    // Opens the picker in the deep folder instead of Work, so that Leaf/ is a row at once.
    picker.SetInitialFolder(P(deep).c_str());
    ASSERT_EQ(Run(picker,
                  [](HWND dialog) {
                      ClickRow(dialog, u"Leaf/");
                      ::SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
                  }),
              IDOK);
    EXPECT_EQ(Result(picker), N(deep + "/Leaf"));
}

TEST_F(FolderDialogTest, TheInitialFolderFollowsTheActiveEditorPreference)
{
    MakeFile("Docs/a.txt");
    std::u16string active;
    bool hasActive = false;
    // Captures by reference, so each case below only changes the two locals and the next picker
    // sees the new values.
    SetActiveDocumentPathLookup([&](CString& path) {
        path = active.c_str();
        return hasActive;
    });
    struct Case {
        const char* name;
        int preference;
        bool hasActive;
        std::string active; // below the root
        std::string initial; // "": none
    };
    // The last two rows tell "no active document", which falls back to the current folder, from an
    // active document whose folder cannot be used, which gives no initial folder at all.
    const Case cases[] = {
        {"preference off", 0, true, "Docs/a.txt", "Work"},
        {"no active document", 1, false, "", "Work"},
        {"the active document's folder", 1, true, "Docs/a.txt", "Docs"},
        {"an active document in a missing folder", 1, true, "Gone/a.txt", ""},
        {"an active document without a path", 1, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bUseActiveEditorFolder = c.preference;
        hasActive = c.hasActive;
        active = c.active.empty() ? std::u16string() : P(c.active);
        // The initial directory is settled in the constructor, so the settings are changed before
        // this line and no dialog has to run.
        CFolderDialog picker(u"Pick");
        // A null pointer is read as an empty string, so both count as no initial folder.
        const std::string initial = picker.m_ofn.lpstrInitialDir ? vesk::Utf16ToUtf8(picker.m_ofn.lpstrInitialDir) : "";
        EXPECT_EQ(initial, c.initial.empty() ? "" : N(c.initial));
    }
}

} // namespace
