// The folder browser over a temporary tree: the callback selects a folder
// by path, sees the selection changes, and the path comes back through the
// id list.
#include "tests/platform/win/WinTestSupport.h"

#include "tests/platform/base/TempTree.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"

#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using U16 = std::u16string;

// Drives the modal folder browser from inside its own callback, because SHBrowseForFolder does not
// return until the dialog ends. The test passes a Seen through lParam: target and cancel tell the
// callback what to do, and the other fields bring back what it saw. The chosen id list is then
// turned into a path and compared with the tree that SetUp made.
struct Seen {
    std::vector<U16> changes;
    U16 target;
    LRESULT setResult = -1;
    LRESULT outsideResult = -1;
    bool cancel = false;
};

int CALLBACK Browse(HWND dlg, UINT msg, LPARAM lParam, LPARAM data)
{
    auto* seen = reinterpret_cast<Seen*>(data);
    if (msg == BFFM_INITIALIZED) {
        // TRUE in wParam means that lParam is a path string, not an id list. The path outside the
        // root is tried first, so the valid selection is the one that stays.
        seen->outsideResult = SendMessage(dlg, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(u"/proc-not-below"));
        seen->setResult = SendMessage(dlg, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(seen->target.c_str()));
        SendMessage(dlg, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(u"Pick one"));
        // The key is queued during initialisation and ends the dialog once its own loop reads it.
        dt::Press(seen->cancel ? VK_ESCAPE : VK_RETURN);
    } else if (msg == BFFM_SELCHANGED) {
        char16_t path[MAX_PATH] = {};
        SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
        seen->changes.emplace_back(path);
    }
    return 0;
}

class FolderBrowserTest : public TempTree, public wintest::WinTest {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        MakeDir("b/Inner");
        MakeDir("a");
        MakeFile("b/file.txt");
        host = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 520, 420});
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    HWND host = nullptr;
};

TEST_F(FolderBrowserTest, CallbackSelectsAFolderAndItsPathComesBack)
{
    Seen seen;
    seen.target = P("b\\Inner");
    U16 root = P("");
    LPITEMIDLIST rootList = ILCreateFromPath(root.c_str());
    ASSERT_NE(rootList, nullptr);
    char16_t name[MAX_PATH] = {};
    BROWSEINFO bi{};
    bi.hwndOwner = host;
    bi.pidlRoot = rootList;
    bi.pszDisplayName = name;
    bi.lpszTitle = u"Choose the output folder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    bi.lpfn = Browse;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    LPITEMIDLIST chosen = SHBrowseForFolder(&bi);
    ASSERT_NE(chosen, nullptr);
    char16_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(U16(path), P("b/Inner"));
    EXPECT_EQ(U16(name), u"Inner");
    EXPECT_EQ(seen.setResult, TRUE);
    EXPECT_EQ(seen.outsideResult, FALSE);
    ASSERT_FALSE(seen.changes.empty());
    EXPECT_EQ(seen.changes.back(), P("b/Inner"));
    ILFree(chosen);

    // Assigning in place keeps the address that bi.lParam holds, so the same record serves the
    // second call. The root list is freed only after that call, since bi still points to it.
    seen = Seen{};
    seen.target = P("a");
    seen.cancel = true;
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    ILFree(rootList);

    EXPECT_EQ(ILCreateFromPath(P("missing").c_str()), nullptr);
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, path));
}

} // namespace
