/*
 * Runs the folder and file prompts as modal dialogs while a timer plays the user. A prompt does
 * not return until its dialog closes, so a test first stores a step with WhenTheDialogIsUp and
 * then calls the prompt; the timer fires inside the modal loop and hands the step the foreground
 * window. The fixture supplies a small file tree and an owner window, and clears the global
 * settings that the tests change.
 */
#include "app/shell/AppFolders.h"
#include "app/shared/FolderPrompts.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"
#include "platform/win/winuser.h"

#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

// A timer procedure has no argument for user data, so the step waits here. It stays set after it
// has run, until the next step replaces it.
std::function<void(HWND)> g_step;

// Acts as the user on the dialog that is up once the modal loop runs.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // The timer belongs to no window, so the dialog is taken to be whatever is in the foreground.
    // Its timer is already killed and cannot fire again while the step sends messages.
    const HWND dialog = ::GetForegroundWindow();
    if (g_step) g_step(dialog);
}

// Call this before the prompt; code after the prompt runs only once the dialog has closed.
void WhenTheDialogIsUp(std::function<void(HWND)> step)
{
    g_step = std::move(step);
    ::SetTimer(nullptr, 0, 30, ActOnDialog);
}

class FolderPromptsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("Proj/Src");
        MakeFile("Proj/Src/Main.java");
        MakeFile("Proj/readme.txt");
        owner_ = ::CreateWindow(u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        ::DestroyWindow(owner_);
        dt::PumpUntilIdle();
        g_defaultDirectory.Empty();
        g_bUseActiveEditorFolder = 0;
        // The lookup a test installs refers to that test's local variables, so it must not outlive
        // the test.
        SetActiveDocumentPathLookup({});
        TempTree::TearDown();
    }
    HWND owner_ = nullptr;
};

TEST_F(FolderPromptsTest, TheStartFolderComesFromThePathTheDefaultOrTheActiveEditor)
{
    CString folder;
    EXPECT_TRUE(GetDialogStartFolder(u"", P("Proj").c_str(), folder));
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj"));

    folder.Empty();
    // With a missing path and an empty default there is nothing to fall back on.
    EXPECT_FALSE(GetDialogStartFolder(u"", P("Proj/none").c_str(), folder));
    g_defaultDirectory = P("Proj/Src").c_str();
    EXPECT_TRUE(GetDialogStartFolder(u"", P("Proj/none").c_str(), folder));
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));

    // The active editor's folder wins when the preference is on and its file exists.
    std::u16string active = P("Proj/readme.txt");
    // Captures active by reference, so assigning to it below changes the answer without installing
    // a new lookup.
    SetActiveDocumentPathLookup([&](CString& path) {
        path = active.c_str();
        return true;
    });
    folder.Empty();
    GetDialogStartFolder(u"", nullptr, folder);
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));
    g_bUseActiveEditorFolder = 1;
    folder.Empty();
    GetDialogStartFolder(u"", nullptr, folder);
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj"));
    // Proj itself still exists; the missing file alone sends the choice back to the default
    // folder.
    active = P("Proj/gone.txt");
    folder.Empty();
    GetDialogStartFolder(u"", nullptr, folder);
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));
}

TEST_F(FolderPromptsTest, AFileIsChosenInTheStartFolder)
{
    CString path(u"unchanged");
    // The dialog starts in the default directory, showing the start path's name.
    g_defaultDirectory = P("Proj/Src").c_str();
    WhenTheDialogIsUp([](HWND dialog) {
        char16_t name[MAX_PATH] = {};
        ::GetDlgItemText(dialog, cmb13, name, MAX_PATH);
        EXPECT_EQ(std::u16string(name), u"Main.java");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // Only the name is taken from the start path here: its folder Elsewhere does not exist.
    ASSERT_TRUE(PromptForFiles(u"Pick", u"Java|*.java|All|*.*||", path, P("Elsewhere/Main.java").c_str(), u"",
                               owner_));
    EXPECT_EQ(vesk::Utf16ToUtf8(path.GetString()), N("Proj/Src/Main.java"));

    // Cancel leaves the path alone.
    path = u"unchanged";
    WhenTheDialogIsUp([](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(PromptForFiles(u"Pick", u"All|*.*||", path, P("Proj/Src/Main.java").c_str(), u"", owner_));
    EXPECT_EQ(path, CString(u"unchanged"));
}

// The buffer is the dialog's affair: the file the user chose comes back whole.
TEST_F(FolderPromptsTest, AFileWhosePathDoesNotFitTheBufferIsStillChosenWhole)
{
    // A real file whose full path is longer than the dialog's buffer.
    std::string deep = "Proj";
    while (N(deep).size() < 280) deep += "/" + std::string(40, 'd');
    // Each round of the loop added 41 characters, ending at 280 or more, beyond MAX_PATH (260),
    // while each folder name stays short enough to create.
    MakeDir(deep);
    MakeFile(deep + "/x.txt");
    CString path(u"unchanged");
    const std::u16string typed = P(deep + "/x.txt");
    WhenTheDialogIsUp([&](HWND dialog) {
        ::SetDlgItemText(dialog, cmb13, typed.c_str());
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
        // The dialog may stay up after refusing: close it.
        if (::IsWindow(dialog)) ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(PromptForFiles(u"Pick", u"All|*.*||", path, nullptr, u"", owner_));
    // The dialog's refusal is still on record although the prompt returned TRUE with the whole
    // path.
    EXPECT_EQ(::CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(vesk::Utf16ToUtf8(path.GetString()), vesk::Utf16ToUtf8(typed));
}

TEST_F(FolderPromptsTest, AFolderIsChosenWithoutItsTrailingSeparator)
{
    CString folder(u"unchanged");
    WhenTheDialogIsUp([](HWND) { dt::Press(VK_RETURN); });
    ASSERT_TRUE(ChooseFolder((P("Proj/Src") + u"/").c_str(), u"Where?", folder, owner_));
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));

    // Without a start: the current value; cancel leaves it.
    WhenTheDialogIsUp([](HWND) { dt::Press(VK_ESCAPE); });
    EXPECT_FALSE(ChooseFolder(nullptr, u"Where?", folder, owner_));
    EXPECT_EQ(vesk::Utf16ToUtf8(folder.GetString()), N("Proj/Src"));
}

} // namespace
