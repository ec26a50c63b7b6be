/*
 * Checks the app's file dialog and the toolbar placed in it. The two plain tests cover string
 * work: splitting the typed text into names and naming a folder after its last part. The fixture
 * tests open a real modal dialog, so each hands WhenTheDialogIsUp a step before DoModal; the step
 * sends commands, reads the folder and name back into locals, and ends with a cancel so that
 * DoModal returns. Named folders stay set after a dialog closes, so TearDown resets those used
 * here.
 */
#include "app/documents/CXFileDialog.h"

#include "app/documents/COFNWnd.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/GlobalObjects.h"

#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include "tests/app/documents/FileDialogStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

using file_dialog_step::WhenTheDialogIsUp;

// Sends one of the dialog's text queries, which take the buffer size in characters and the buffer
// itself. The zeroed buffer gives an empty string if nothing is written.
std::string Ask(HWND dialog, UINT message)
{
    char16_t text[1024] = {};
    ::SendMessage(dialog, message, 1024, reinterpret_cast<LPARAM>(text));
    return vesk::Utf16ToUtf8(text);
}

std::string NameText(HWND dialog)
{
    char16_t text[1024] = {};
    ::GetDlgItemText(dialog, cmb13, text, 1024);
    return vesk::Utf16ToUtf8(text);
}

// Reads the toolbar's own list, where names appear with a leading @; its order gives the command
// numbers used below.
std::vector<std::string> MenuNames(COFNWnd& bar)
{
    std::vector<std::string> names;
    for (POSITION pos = bar.m_namedFolders.GetHeadPosition(); pos;)
        names.push_back(vesk::Utf16ToUtf8(bar.m_namedFolders.GetNext(pos).GetString()));
    return names;
}

class CXFileDialogTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeFile("in/a.txt");
        MakeFile("in/projA/b.txt");
        MakeDir("gone");
        // A global of the program, saved here and put back in TearDown so that one test can't
        // change the next.
        savedNameControl_ = g_nFileDialogNameControl;
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The step holds references to locals of the finished test, so it goes before messages are
        // pumped.
        file_dialog_step::Step() = nullptr;
        // projA is not set by a test directly: Quick Add creates it from the folder's last part.
        for (const char16_t* name : {u"xfdProj", u"xfdGone", u"projA"}) SetNamedDirectory(name, u"", 0);
        g_nFileDialogNameControl = savedNameControl_;
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    int savedNameControl_ = 0;
};

} // namespace

TEST(CXFileDialogNamesTest, NamesAreListedByTheirQuotesAndKeepSemicolons)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> names;
    };
    // Quoted parts become one name each; text without quotes is a single name, trimmed at both
    // ends, with its semicolons kept. Empty text still gives one name, an empty one.
    const Case cases[] = {
        {u"a.txt", {u"a.txt"}},
        {u"  with blank.txt ", {u"with blank.txt"}},
        {u"\"a;b.txt\" \"c.txt\"", {u"a;b.txt", u"c.txt"}},
        {u"semi;colon.txt", {u"semi;colon.txt"}},
        {u"\"one.txt\"", {u"one.txt"}},
        {u"", {u""}}, // the folder itself
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> got;
        for (const CString& name : CXFileDialog::SplitFileNames(c.text)) got.emplace_back(name.GetString());
        EXPECT_EQ(got, c.names) << vesk::Utf16ToUtf8(c.text);
    }
}

TEST(COFNWndTest, QuickAddNamesAFolderByItsLastPart)
{
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* trimmed;
    };
    const Case cases[] = {
        {u"/home/u/projA", u"projA", u"/home/u/projA"},
        {u"/home/u/projA/", u"projA", u"/home/u/projA"},
        {u"/", u"", u"/"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        CString trimmed;
        EXPECT_EQ(COFNWnd::QuickAddName(c.folder, trimmed), c.name) << vesk::Utf16ToUtf8(c.folder);
        // The root and the empty path give no name, and then the trimmed path isn't compared.
        if (*c.name) EXPECT_EQ(trimmed, c.trimmed);
    }
}

// The toolbar carries the Named Directories button; a named folder chosen
// shows that folder and empties the name of an open dialog; a folder that is
// gone changes nothing; Quick Add names the current folder after its last
// part.
TEST_F(CXFileDialogTest, NamedFoldersAreReachedAndAddedThroughTheToolbar)
{
    SetNamedDirectory(u"xfdProj", P("in/projA").c_str(), 0);
    SetNamedDirectory(u"xfdGone", P("gone").c_str(), 0);
    // Removed after the name was stored, so the name points at a folder that is no longer there.
    std::filesystem::remove(N("gone"));
    CXFileDialog dialog(TRUE, OFN_HIDEREADONLY | OFN_EXPLORER, u"All Files (*.*)|*.*||");
    dialog.m_ofn.lpstrInitialDir = nullptr;
    // The structure keeps only the pointer, so this string must live until DoModal returns.
    const std::u16string start = P("in");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    LRESULT buttonIndex = -1;
    int width = 0, templateWidth = 0;
    std::string afterJump, nameAfterJump, afterGone, afterQuickAdd;
    std::vector<std::string> menu, menuAfterQuickAdd;
    WhenTheDialogIsUp([&](HWND box) {
        const HWND bar = ::GetDlgItem(box, 1088);
        ASSERT_TRUE(bar && dialog.m_pToolbar);
        buttonIndex = ::SendMessage(bar, TB_COMMANDTOINDEX, COFNWnd::kNamedDirectoriesCommand, 0);
        RECT r{};
        ::GetWindowRect(bar, &r);
        width = r.right - r.left;
        // 30 dialog units become pixels here, so the expected width follows the dialog's font.
        RECT units{0, 0, 30, 16};
        ::MapDialogRect(box, &units);
        templateWidth = units.right;
        menu = MenuNames(*dialog.m_pToolbar);
        ::SetDlgItemText(box, cmb13, u"typed.txt");
        // A folder's command is its place in the list added to kFirstFolderCommand: the third
        // entry is kFirstFolderCommand + 2.
        int index = 0;
        for (const std::string& name : menu) {
            if (name == "@xfdProj") break;
            ++index;
        }
        ::SendMessage(bar, WM_COMMAND, COFNWnd::kFirstFolderCommand + static_cast<UINT>(index), 0);
        afterJump = Ask(box, CDM_GETFOLDERPATH);
        nameAfterJump = NameText(box);
        index = 0;
        for (const std::string& name : menu) {
            if (name == "@xfdGone") break;
            ++index;
        }
        ::SendMessage(bar, WM_COMMAND, COFNWnd::kFirstFolderCommand + static_cast<UINT>(index), 0);
        // Still projA from the first jump, since the missing folder leaves the dialog where it
        // was; Quick Add below then works on projA.
        afterGone = Ask(box, CDM_GETFOLDERPATH);
        ::SendMessage(bar, WM_COMMAND, COFNWnd::kQuickAddCommand, 0);
        menuAfterQuickAdd = MenuNames(*dialog.m_pToolbar);
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_pToolbar, nullptr) << "the toolbar is let go with the dialog";
    EXPECT_EQ(buttonIndex, 1) << "beside Up";
    EXPECT_EQ(width, templateWidth + 42);
    EXPECT_NE(std::find(menu.begin(), menu.end(), "@xfdProj"), menu.end());
    EXPECT_EQ(afterJump, N("in/projA"));
    EXPECT_EQ(nameAfterJump, "");
    EXPECT_EQ(afterGone, N("in/projA"));
    EXPECT_NE(std::find(menuAfterQuickAdd.begin(), menuAfterQuickAdd.end(), "@projA"), menuAfterQuickAdd.end());
    EXPECT_EQ(vesk::Utf16ToUtf8(ExpandNamedPath(u"@projA", 0).GetString()), N("in/projA"));
}

// A save dialog keeps the name typed before the jump; the picker-style OK
// guard sees the navigation.
TEST_F(CXFileDialogTest, AJumpInASaveDialogKeepsTheTypedName)
{
    CXFileDialog dialog(FALSE, OFN_HIDEREADONLY | OFN_EXPLORER, u"All Files (*.*)|*.*||");
    const std::u16string start = P("in");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    const std::u16string target = P("in/projA");
    std::string folder, name;
    WhenTheDialogIsUp([&](HWND box) {
        ::SetDlgItemText(box, cmb13, u"report.txt");
        ::SendMessage(dialog.m_hWnd, UM_FILEDIALOG_SET_PATH, 0, reinterpret_cast<LPARAM>(target.c_str()));
        // The path message was sent, not posted, so the jump is done and both values can be read
        // straight away.
        folder = Ask(box, CDM_GETFOLDERPATH);
        name = NameText(box);
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(folder, N("in/projA"));
    EXPECT_EQ(name, "report.txt");
    // Back at 0 once the jump is over and the dialog closed.
    EXPECT_EQ(g_fileDialogNavigating, 0);
}
