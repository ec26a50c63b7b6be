/*
 * Drives ChooseFolder through its real dialogs inside a temporary folder tree. The call is modal,
 * so each test hands over a step that runs once a dialog is in front, reads its OK button and then
 * clicks or presses keys to close it. The global g_bWindows4OrLater selects which of two dialogs
 * appears, and the caption of the OK button tells them apart.
 */
#include "app/shared/FolderPrompts.h"
#include "app/shell/GlobalObjects.h"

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

namespace {

namespace dt = vesk::display::test;

// A dialog with an OK button in front.
HWND DialogInFront()
{
    // The owner window can be in front too, but it has no IDOK child. A null result means that the
    // dialog is not up yet.
    const HWND dialog = ::GetForegroundWindow();
    return dialog && ::GetDlgItem(dialog, IDOK) ? dialog : nullptr;
}

class ChooseFolderPickerTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("Proj/Src");
        MakeDir("Proj/Lib");
        owner_ = ::CreateWindow(u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        modal_step::Disarm();
        // One test clears this global for the whole process, so it is put back to 1 for whichever
        // test comes next.
        g_bWindows4OrLater = 1;
        ::DestroyWindow(owner_);
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    bool Choose(const char16_t* start, CString& folder, std::function<void(HWND)> step)
    {
        // The step has to be armed first, because ChooseFolder does not return until the dialog
        // has closed.
        modal_step::WhenUp(DialogInFront, std::move(step));
        const bool chosen = ChooseFolder(start, u"Where?", folder, owner_);
        modal_step::Disarm();
        return chosen;
    }
    HWND owner_ = nullptr;
};

TEST_F(ChooseFolderPickerTest, ThePickerAnswersTheSubFolderSelectedInTheStartFolder)
{
    // The starting text shows whether the call really wrote an answer.
    CString folder(u"unchanged");
    std::string okText;
    const std::u16string start = P("Proj") + u"/";
    ASSERT_TRUE(Choose(start.c_str(), folder, [&](HWND dialog) {
        char16_t text[32] = {};
        ::GetDlgItemText(dialog, IDOK, text, 32);
        okText = vesk::Utf16ToUtf8(text);
        const int row = explorer_list::Find(dialog, u"Src/");
        ASSERT_GE(row, 0);
        dt::Click(explorer_list::Of(dialog), explorer_list::RowPoint(dialog, row));
        // The click only selects the row. Pumping until idle lets the selection settle before
        // Return accepts it.
        dt::PumpUntilIdle();
        dt::Press(VK_RETURN);
    }));
    EXPECT_EQ(okText, "Select");
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));
}

TEST_F(ChooseFolderPickerTest, WithoutTheOptionTheFolderBrowserAsks)
{
    g_bWindows4OrLater = 0;
    CString folder(u"unchanged");
    std::string okText;
    // Nothing is selected in this step, so the answer is the start folder itself.
    ASSERT_TRUE(Choose(P("Proj/Lib").c_str(), folder, [&](HWND dialog) {
        char16_t text[32] = {};
        ::GetDlgItemText(dialog, IDOK, text, 32);
        okText = vesk::Utf16ToUtf8(text);
        dt::Press(VK_RETURN);
    }));
    EXPECT_NE(okText, "Select");
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Lib"));
}

} // namespace
