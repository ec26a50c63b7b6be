// The shadow-copy dialog of an editor document.
#include "app/shared/NamedFolders.h"
#include "controls/CPropTree.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/ShadowCopy.h"
#include "editor/document/CShadowCopyDialog.h"
#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// Runs the real modal shadow-copy dialog and reads off what it shows. The modal call blocks its
// caller, so a timer set beforehand fires inside the dialog's message loop, finds the window, runs
// the hook in g_onDialog and sends OK, which lets the call return. Folder maps come from g_maps
// through a reader the fixture installs, and g_mapsRead logs the names asked for. All of this is
// global state, so SetUp and TearDown reset it together with the shadow directory cache.
std::map<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>> g_maps;
std::vector<std::u16string> g_mapsRead;

// Fills two parallel arrays, where a key and its value share an index. A name not in g_maps yields
// no entries but still returns true, so it reads as an empty map rather than a failed one.
bool ReadTestMap(LPCTSTR name, CStringArray& keys, CStringArray& values)
{
    g_mapsRead.push_back(name);
    for (const auto& [key, value] : g_maps[name]) {
        keys.Add(CString(key.c_str()));
        values.Add(CString(value.c_str()));
    }
    return true;
}

// What the dialog showed, read while it was up.
struct Shown {
    CString checkText;
    // The starting values are the opposite of what a good dialog shows, so a test whose hook never
    // ran fails instead of passing on defaults.
    bool checkEnabled = true;
    bool listGone = false;
    bool treeInListPlace = false;
    bool treePainted = false;
    bool stillUpAfterButtons = false;
};

std::function<void(HWND)> g_onDialog;

// Works as a one-shot: the timer is killed first, and while the dialog is not yet visible a new
// one is started for another try 20 ms later. Without that kill it would fire again while the hook
// pumps messages.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND dialog = ::FindWindow(nullptr, u"Property List");
    // A modal dialog is shown once its loop first idles.
    if (!dialog || !::IsWindowVisible(dialog)) {
        ::SetTimer(nullptr, 0, 20, ActOnDialog);
        return;
    }
    // The hook has to run before OK is sent, as the window is gone afterwards.
    if (g_onDialog) g_onDialog(dialog);
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// Collects the state first and clicks the buttons last, so a click cannot alter what was read.
Shown Read(HWND dialog)
{
    Shown shown;
    char16_t text[300] = {};
    ::GetDlgItemText(dialog, CShadowCopyDialog::IDC_PATH, text, 300);
    shown.checkText = text;
    shown.checkEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, CShadowCopyDialog::IDC_PATH));
    shown.listGone = ::GetDlgItem(dialog, CShadowCopyDialog::IDC_PROPERTY_LIST) == nullptr;
    // The tree fills the group's list area: between the group's caption and the Create button.
    const HWND tree = ::GetDlgItem(dialog, CPropTree::kControlId);
    const HWND create = ::GetDlgItem(dialog, CShadowCopyDialog::IDC_CREATE);
    // If either window is missing, both layout flags stay false and the test fails on them.
    if (tree && create) {
        RECT t, c;
        ::GetWindowRect(tree, &t);
        ::GetWindowRect(create, &c);
        // The tree must end above the Create button, share its left edge, reach further right and
        // be more than 50 pixels high.
        shown.treeInListPlace = ::IsWindowVisible(tree) && t.bottom <= c.top && t.right > c.right &&
                                t.left == c.left && t.bottom - t.top > 50;
        // Nothing of the dialog covers it.
        POINT inside{t.left + 20, t.top + 20};
        ::ScreenToClient(dialog, &inside);
        // Samples a point 20 pixels in from the tree's corner, converted from screen to client
        // coordinates. Another control painted over it would most likely show a colour other than
        // the window background.
        shown.treePainted = vesk::display::test::PixelAt(dialog, inside.x, inside.y) == ::GetSysColor(COLOR_WINDOW);
    }
    // Create, Remove and Help are the scripts' business: the dialog stays.
    for (int button : {CShadowCopyDialog::IDC_CREATE, CShadowCopyDialog::IDC_REMOVE,
                       CShadowCopyDialog::IDC_HELP_BUTTON})
        ::SendMessage(::GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    shown.stillUpAfterButtons = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    return shown;
}

class ShadowCopyDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitCommonControls();
        // The process id keeps test runs going on at the same time out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("shadowdlg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "web");
        SetNamedDirectory(u"@MyProjects", CString(root.string().c_str()), 0);
        g_pfnReadMapFile = ReadTestMap;
        // Reset after the reader is swapped, so directories worked out from an earlier test's maps
        // are not reused.
        ResetShadowDirectoryCache();
        g_maps.clear();
        g_mapsRead.clear();
    }
    void TearDown() override
    {
        g_onDialog = nullptr;
        SetNamedDirectory(u"@MyProjects", u"", 0);
        g_pfnReadMapFile = nullptr;
        ResetShadowDirectoryCache();
        std::filesystem::remove_all(root);
    }
    Shown Run(const CString& path, const std::string& png = {})
    {
        Shown shown;
        // The hook refers to locals of this call, so it may run only until Run returns.
        // RunShadowCopyDialog blocks until the dialog closes, which keeps them alive long enough.
        g_onDialog = [&](HWND dialog) {
            // Lets pending paint messages finish, since both the picture and the pixel check need
            // a drawn window.
            vesk::display::test::PumpUntilIdle();
            if (!png.empty()) vesk::display::test::SaveWindowPng(dialog, png);
            shown = Read(dialog);
        };
        // Must be started before the dialog, because the next call does not return until the
        // callback has sent OK.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        RunShadowCopyDialog(path);
        ::KillTimer(nullptr, timer);
        return shown;
    }
    CString File(const char* name) const { return CString((root / name).string().c_str()); }
    std::filesystem::path root;
};

} // namespace

TEST_F(ShadowCopyDialogTest, ShowsTheNamedPathOfAShadowedFile)
{
    // The key is a folder prefix in named form. The test root is registered as @MyProjects, so
    // root/web/index.html becomes @MyProjects/web/index.html and matches.
    g_maps[u"shadowCopyManager"] = {{u"@MyProjects/web", u"/mirror/web"}};
    // Kept beside the other snapshots of the build for a look by eye.
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    const std::string png = (snapshots / "shadow_copy_dialog.png").string();
    const Shown shown = Run(File("web/index.html"), png);
    EXPECT_EQ(shown.checkText, CString(u"@MyProjects/web/index.html"));
    EXPECT_FALSE(shown.checkEnabled) << "the box only shows the answer";
    EXPECT_TRUE(shown.listGone);
    EXPECT_TRUE(shown.treeInListPlace);
    EXPECT_TRUE(shown.treePainted);
    EXPECT_TRUE(shown.stillUpAfterButtons);
    EXPECT_NE(std::find(g_mapsRead.begin(), g_mapsRead.end(), u"shadowCopyManager"), g_mapsRead.end());
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(ShadowCopyDialogTest, SaysWhenAFileHasNoShadowDirectory)
{
    g_maps[u"shadowCopyManager"] = {{u"@MyProjects/web", u"/mirror/web"}};
    // secret.html lies under the web prefix above and would be shadowed, but its entry here takes
    // it out again. The key alone counts, as the value is empty.
    g_maps[u"noShadowCopy"] = {{u"@MyProjects/web/secret.html", u""}};
    const struct {
        CString path;
        const char16_t* text;
    } cases[] = {
        {u"/somewhere/else.txt", u"No shadow directory exists for else"},          // outside every named folder
        {File("web/secret.html"), u"No shadow directory exists for secret"},       // excluded
        {File("notes.txt"), u"No shadow directory exists for notes"},               // no matching prefix
    };
    for (const auto& c : cases) {
        const Shown shown = Run(c.path);
        EXPECT_EQ(shown.checkText, CString(c.text)) << vesk::Utf16ToUtf8(c.path.GetString());
        EXPECT_FALSE(shown.checkEnabled);
    }
}

TEST_F(ShadowCopyDialogTest, TheDocumentCommandOpensItForTheDocumentsFile)
{
    g_maps[u"shadowCopyManager"] = {{u"@MyProjects", u"/mirror"}};
    CEditorsDoc doc;
    doc.SetPathName(File("web/page.html"), FALSE);
    // Always enabled, never checked.
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        void SetCheck(int check) override { checked = check; }
        BOOL enabled = FALSE;
        // Starts at -1, a value that is neither checked nor unchecked, so the 0 expected below
        // proves that SetCheck was called.
        int checked = -1;
    } probe;
    probe.m_nID = ID_EDITOR_SHADOW_COPY;
    probe.DoUpdate(&doc, FALSE);
    EXPECT_TRUE(probe.enabled);
    EXPECT_EQ(probe.checked, 0);

    Shown shown;
    g_onDialog = [&](HWND dialog) { shown = Read(dialog); };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
    // Returns after the callback has closed the dialog, so shown is already filled when it is
    // compared.
    EXPECT_TRUE(doc.OnCmdMsg(ID_EDITOR_SHADOW_COPY, CN_COMMAND, nullptr, nullptr));
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(shown.checkText, CString(u"@MyProjects/web/page.html"));
}
