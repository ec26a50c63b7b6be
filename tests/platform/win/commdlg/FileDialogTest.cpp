// The file dialogs driven as a user would, through an explorer-style hook:
// typing folders, names and wildcards, changing the filter, answering the
// overwrite prompt, multi-selection, the buffer-too-small error and the
// hook's veto; plus a snapshot of the open dialog over a temporary tree.
#include "tests/platform/win/WinTestSupport.h"

#include "tests/platform/base/TempTree.h"
#include "tests/platform/win/commdlg/ExplorerFileList.h"

#include "platform/base/fileops.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/commdlg/commdlg.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using U16 = std::u16string;

// What the hook saw and the steps it plays, one per timer tick: a timer
// comes only once the input of the step before has been read.
struct HookScript {
    std::vector<std::function<void(HWND dlg)>> steps;
    size_t next = 0;
    std::vector<UINT> codes;
    std::vector<U16> fileOkPaths;
    int vetoes = 0; // CDN_FILEOK answers left that keep the dialog open
    LPARAM initParam = 0;
};
HookScript* g_hook = nullptr;

U16 Get(HWND dlg, UINT msg)
{
    char16_t buf[1024] = {};
    LRESULT n = SendMessage(dlg, msg, 1024, reinterpret_cast<LPARAM>(buf));
    return n > 0 ? U16(buf) : U16(u"<error>");
}

UINT_PTR CALLBACK Hook(HWND h, UINT msg, WPARAM, LPARAM lParam)
{
    if (!g_hook) return 0;
    if (msg == WM_INITDIALOG) {
        g_hook->initParam = lParam;
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        auto* n = reinterpret_cast<OFNOTIFY*>(lParam);
        g_hook->codes.push_back(n->hdr.code);
        if (n->hdr.code == CDN_INITDONE) SetTimer(h, 1, 5, nullptr);
        if (n->hdr.code == CDN_FILEOK) {
            g_hook->fileOkPaths.push_back(Get(GetParent(h), CDM_GETFILEPATH));
            if (g_hook->vetoes > 0) {
                --g_hook->vetoes;
                SetWindowLongPtr(h, DWLP_MSGRESULT, 1);
            }
        }
        return TRUE;
    }
    if (msg == WM_TIMER) {
        HWND dlg = GetParent(h);
        // A message box of the dialog is up: wait for it.
        if (!IsWindowEnabled(dlg)) return TRUE;
        if (g_hook->next < g_hook->steps.size()) g_hook->steps[g_hook->next++](dlg);
        else KillTimer(h, 1);
        return TRUE;
    }
    return FALSE;
}

namespace el = explorer_list;

std::vector<U16> ListItems(HWND dlg) { return el::Texts(dlg); }

U16 ClassOf(HWND h)
{
    char16_t cls[32] = {};
    GetClassName(h, cls, 32);
    return cls;
}

U16 NameText(HWND dlg)
{
    char16_t buf[1024] = {};
    GetDlgItemText(dlg, cmb13, buf, 1024);
    return buf;
}

// Focus a name field, select its text, type, press Enter.
void TypeNameInto(HWND dlg, int id, const U16& text)
{
    HWND name = GetDlgItem(dlg, id);
    SetFocus(name);
    if (id == cmb13) SendMessage(name, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    else SendMessage(name, EM_SETSEL, 0, -1);
    dt::Type(text);
    dt::Press(VK_RETURN);
}

// The explorer-style dialog's name: the combo cmb13.
void TypeName(HWND dlg, const U16& text) { TypeNameInto(dlg, cmb13, text); }

class FileDialogTest : public TempTree, public wintest::WinTest {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        root = P("");
        MakeFile("a.txt");
        MakeFile("Notes.TXT");
        MakeFile("readme");
        MakeFile("sub/b.cpp");
        MakeFile("sub/c.h");
        MakeFile("sub/D.cpp");
        MakeFile("sub/e.txt");
        MakeDir("sub/Inner");
        MakeDir("sub/alpha");
        host = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 620, 520});
        dt::PumpUntilIdle();
        g_hook = &script;
        std::fill(std::begin(file), std::end(file), u'\0');
        ofn = OPENFILENAME{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = host;
        ofn.lpstrFilter = u"Sources\0*.cpp;*.h\0Text files\0*.txt\0All files\0*.*\0";
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = MAX_PATH;
        ofn.lpstrInitialDir = root.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        ofn.lpfnHook = Hook;
    }
    void TearDown() override
    {
        g_hook = nullptr;
        vesk::dialogs::test::SetMessageBoxHook(nullptr);
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    static std::string SnapshotPath(const char* name)
    {
        std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    HWND host = nullptr;
    HookScript script;
    OPENFILENAME ofn{};
    char16_t file[MAX_PATH];
    char16_t title[MAX_PATH] = {};
    U16 root;
};

TEST_F(FileDialogTest, OpenTypesAFolderChangesTheFilterAndChoosesThroughTheHook)
{
    std::vector<U16> atRoot, inSubText, inSubSources, folders;
    U16 folderPath;
    script.vetoes = 1;
    script.steps = {
        [&](HWND dlg) {
            atRoot = ListItems(dlg);
            TypeName(dlg, u"sub");
        },
        [&](HWND dlg) {
            inSubText = ListItems(dlg);
            folderPath = Get(dlg, CDM_GETFOLDERPATH);
            // The filter combo by keyboard: Home picks the first type.
            SetFocus(GetDlgItem(dlg, cmb1));
            dt::Press(VK_HOME);
        },
        [&](HWND dlg) {
            inSubSources = ListItems(dlg);
            TypeName(dlg, u"c.h"); // vetoed once by the hook
        },
        [&](HWND dlg) { TypeName(dlg, u"..\\sub/c.h"); },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(script.initParam, reinterpret_cast<LPARAM>(&ofn));
    // Folders first, then files, case-insensitive; hidden by the filter:
    // "readme" and the sources.
    EXPECT_EQ(atRoot, (std::vector<U16>{u"sub/", u"a.txt", u"Notes.TXT"}));
    EXPECT_EQ(inSubText, (std::vector<U16>{u"alpha/", u"Inner/", u"e.txt"}));
    EXPECT_EQ(inSubSources, (std::vector<U16>{u"alpha/", u"Inner/", u"b.cpp", u"c.h", u"D.cpp"}));
    EXPECT_EQ(folderPath, P("sub"));
    EXPECT_EQ(script.codes, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_TYPECHANGE, CDN_FILEOK, CDN_FILEOK}));
    EXPECT_EQ(script.fileOkPaths, (std::vector<U16>{P("sub/c.h"), P("sub/c.h")}));
    EXPECT_EQ(U16(file), P("sub/c.h"));
    EXPECT_EQ(U16(file + ofn.nFileOffset), u"c.h");
    EXPECT_EQ(U16(file + ofn.nFileExtension), u"h");
    EXPECT_EQ(U16(title), u"c.h");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(FileDialogTest, TypedWildcardFiltersAndHomeAndMissingFilesAreRefused)
{
    std::vector<U16> filtered;
    std::vector<U16> boxes;
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    ofn.Flags |= OFN_FILEMUSTEXIST;
    script.steps = {
        [&](HWND dlg) { TypeName(dlg, u"sub/*.CPP"); },
        [&](HWND dlg) {
            filtered = ListItems(dlg);
            TypeName(dlg, u"missing.cpp");
        },
        [&](HWND) { dt::Press(VK_ESCAPE); },
    };
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u); // cancelled: no error
    EXPECT_EQ(filtered, (std::vector<U16>{u"alpha/", u"Inner/", u"b.cpp", u"D.cpp"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(u"missing.cpp"), U16::npos);
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeOverwriting)
{
    std::vector<U16> boxes;
    std::vector<UINT> types;
    int answers = 0;
    vesk::dialogs::test::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT type) {
        boxes.emplace_back(text);
        types.push_back(type);
        return answers++ == 0 ? IDNO : IDYES;
    });
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = u"txt";
    script.steps = {
        [&](HWND dlg) { TypeName(dlg, u"a"); }, // exists: answered No
        [&](HWND dlg) { TypeName(dlg, u"a"); }, // answered Yes
    };
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(U16(file), P("a.txt"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(u"a.txt"), U16::npos);
    EXPECT_EQ(types[0] & MB_TYPEMASK, MB_YESNO);
    // One FILEOK: the first answer kept the dialog open before asking the hook.
    EXPECT_EQ(script.fileOkPaths.size(), 1u);

    // A new name is not asked about.
    boxes.clear();
    script = HookScript{};
    script.steps = {[&](HWND dlg) { TypeName(dlg, u"fresh"); }};
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(U16(file), P("fresh.txt"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogTest, MultiSelectGivesTheFolderThenTheNames)
{
    ofn.Flags |= OFN_ALLOWMULTISELECT;
    ofn.nFilterIndex = 1;
    U16 shown;
    script.steps = {
        [&](HWND dlg) { TypeName(dlg, u"sub"); },
        [&](HWND dlg) {
            // Several rows selected in the list put the quoted names in the field.
            el::SetSelected(dlg, 2, true);
            el::SetSelected(dlg, 4, true);
        },
        [&](HWND dlg) {
            shown = NameText(dlg);
            SetFocus(GetDlgItem(dlg, cmb13));
            dt::Press(VK_RETURN);
        },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(shown, u"\"b.cpp\" \"D.cpp\"");
    U16 folder = P("sub");
    U16 expect = folder + U16(u"\0b.cpp\0D.cpp\0\0", 14);
    EXPECT_EQ(U16(file, expect.size()), expect);
    EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);

    // One name in the multi-select form is the full path, doubly ended; a
    // folder passed in is where the dialog starts.
    script = HookScript{};
    std::fill(std::begin(file), std::end(file), u'\0');
    std::copy(folder.begin(), folder.end(), file);
    script.steps = {[&](HWND dlg) { TypeName(dlg, u"\"c.h\""); }};
    ASSERT_TRUE(GetOpenFileName(&ofn));
    U16 one = P("sub/c.h") + U16(u"\0\0", 2);
    EXPECT_EQ(U16(file, one.size()), one);
}

TEST_F(FileDialogTest, TooSmallBufferReportsTheSizeNeeded)
{
    char16_t small[8] = {};
    ofn.lpstrFile = small;
    ofn.nMaxFile = 8;
    script.steps = {[&](HWND dlg) { TypeName(dlg, u"a.txt"); }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(static_cast<size_t>(small[0]), P("a.txt").size() + 1);
}

TEST_F(FileDialogTest, BadRecordsFailWithTheirErrors)
{
    OPENFILENAME bad = ofn;
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    bad = ofn;
    bad.lpfnHook = nullptr;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
    bad = ofn;
    bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetSaveFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_FALSE(GetOpenFileName(nullptr));
}

TEST_F(FileDialogTest, ChildTemplateSitsBelowAndControlMessagesWork)
{
    enum : WORD { IdExtra = 1201 };
    DLGTEMPLATE child;
    child.style = WS_CHILD | DS_CONTROL | DS_SETFONT | WS_VISIBLE;
    child.cx = 290;
    child.cy = 24;
    child.items = {{u"Button", u"&Encoding", IdExtra, 60, 6, 100, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX}};
    ofn.Flags |= OFN_ENABLETEMPLATEHANDLE;
    ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(&child));
    ofn.nFilterIndex = 3;
    RECT extra{}, okButton{};
    U16 okText, spec;
    bool hidden = false;
    script.steps = {
        [&](HWND dlg) {
            HWND hookDlg = FindWindowEx(dlg, nullptr, nullptr, nullptr);
            while (hookDlg && !GetDlgItem(hookDlg, IdExtra)) hookDlg = GetWindow(hookDlg, GW_HWNDNEXT);
            ASSERT_NE(hookDlg, nullptr);
            GetWindowRect(GetDlgItem(hookDlg, IdExtra), &extra);
            GetWindowRect(GetDlgItem(dlg, IDOK), &okButton);
            SendMessage(dlg, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(u"&Take"));
            char16_t buf[64] = {};
            GetDlgItemText(dlg, IDOK, buf, 64);
            okText = buf;
            SendMessage(dlg, CDM_HIDECONTROL, stc2, 0);
            hidden = !IsWindowVisible(GetDlgItem(dlg, stc2));
            SendMessage(dlg, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(u"h"));
            SetDlgItemText(dlg, cmb13, u"readme");
            spec = Get(dlg, CDM_GETSPEC);
            TypeName(dlg, u"readme");
        },
    };
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_GT(extra.top, okButton.bottom);
    EXPECT_EQ(okText, u"&Take");
    EXPECT_TRUE(hidden);
    EXPECT_EQ(spec, u"readme");
    EXPECT_EQ(U16(file), P("readme.h")); // the default extension set by the hook
    EXPECT_EQ(ofn.nFileExtension, P("readme.").size());
}

TEST_F(FileDialogTest, MouseAndBackspaceOpenAndLeaveFoldersAndADoubleClickChoosesAFile)
{
    std::vector<U16> inSub, afterBack, afterUp;
    ofn.Flags &= ~OFN_NOCHANGEDIR;
    script.steps = {
        [&](HWND dlg) { dt::DoubleClick(el::Of(dlg), el::RowPoint(dlg, 0)); }, // sub/
        [&](HWND dlg) {
            inSub = ListItems(dlg);
            SetFocus(el::Of(dlg));
            dt::Press(VK_BACK);
        },
        [&](HWND dlg) {
            afterBack = ListItems(dlg);
            dt::DoubleClick(el::Of(dlg), el::RowPoint(dlg, 0));
        },
        [&](HWND dlg) {
            // The Up button is a button of the toolbar 1088.
            HWND bar = GetDlgItem(dlg, 1088);
            RECT r{};
            SendMessage(bar, TB_GETRECT, psh1, reinterpret_cast<LPARAM>(&r));
            dt::Click(bar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        },
        [&](HWND dlg) {
            afterUp = ListItems(dlg);
            dt::DoubleClick(el::Of(dlg), el::RowPoint(dlg, 2)); // Notes.TXT
        },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(inSub, (std::vector<U16>{u"alpha/", u"Inner/", u"e.txt"}));
    EXPECT_EQ(afterBack, (std::vector<U16>{u"sub/", u"a.txt", u"Notes.TXT"}));
    EXPECT_EQ(afterUp, afterBack);
    EXPECT_EQ(U16(file), P("Notes.TXT"));
    // Without OFN_NOCHANGEDIR the current folder follows the dialog.
    char16_t cwd[MAX_PATH] = {};
    GetCurrentDirectory(MAX_PATH, cwd);
    EXPECT_EQ(U16(cwd), root);
}

TEST_F(FileDialogTest, SnapshotOfTheOpenDialog)
{
    std::string path = SnapshotPath("cdlg_file_open.png");
    bool saved = false;
    ofn.nFilterIndex = 3;
    ofn.Flags &= ~OFN_HIDEREADONLY;
    script.steps = {
        [&](HWND dlg) { el::SetSelected(dlg, 2, true); },
        [&](HWND dlg) {
            UpdateWindow(dlg);
            dt::PumpUntilIdle();
            saved = dt::SaveWindowPng(dlg, path);
            dt::Press(VK_ESCAPE);
        },
    };
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_TRUE(saved);
}

// Hooks and child templates written for the explorer-style dialog find the
// name in the combo box cmb13 under the dialog; the old-style dialog keeps
// it in the edit edt1. Reading and writing the name through the right id
// must reach what the dialog returns.
TEST_F(FileDialogTest, TheNameFieldIsTheComboCmb13ExplorerStyleAndTheEditEdt1OldStyle)
{
    U16 nameClass, initialName, spec;
    DWORD nameStyle = 0;
    bool hasEdt1 = true;
    std::fill(std::begin(file), std::end(file), u'\0');
    std::copy_n(u"Notes.TXT", 9, file);
    script.steps = {
        [&](HWND dlg) {
            HWND name = GetDlgItem(dlg, cmb13);
            ASSERT_NE(name, nullptr);
            nameClass = ClassOf(name);
            nameStyle = static_cast<DWORD>(GetWindowLongPtr(name, GWL_STYLE));
            hasEdt1 = GetDlgItem(dlg, edt1) != nullptr;
            char16_t buf[MAX_PATH] = {};
            GetDlgItemText(dlg, cmb13, buf, MAX_PATH);
            initialName = buf;
            // A hook rewriting the name: OK takes what it wrote.
            SetDlgItemText(dlg, cmb13, u"sub/e.txt");
            spec = Get(dlg, CDM_GETSPEC);
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(nameClass, u"ComboBox");
    EXPECT_EQ(nameStyle & 3u, static_cast<DWORD>(CBS_DROPDOWN)); // editable
    EXPECT_FALSE(hasEdt1);
    EXPECT_EQ(initialName, u"Notes.TXT");
    EXPECT_EQ(spec, u"sub/e.txt");
    EXPECT_EQ(U16(file), P("sub/e.txt"));

    // Old style: no OFN_EXPLORER, the name is the edit edt1 and there is no
    // cmb13. Driven from a thread timer, as without a hook.
    static std::function<void(HWND)> oldStyleStep;
    bool hasCmb13 = true, hasContainer = true;
    U16 oldClass, listClass;
    oldStyleStep = [&](HWND dlg) {
        hasCmb13 = GetDlgItem(dlg, cmb13) != nullptr;
        hasContainer = GetDlgItem(dlg, 1121) != nullptr;
        oldClass = ClassOf(GetDlgItem(dlg, edt1));
        listClass = ClassOf(GetDlgItem(dlg, lst1));
        TypeNameInto(dlg, edt1, u"a.txt");
    };
    std::fill(std::begin(file), std::end(file), u'\0');
    ofn.Flags &= ~(OFN_EXPLORER | OFN_ENABLEHOOK);
    ofn.lpfnHook = nullptr;
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND dlg = GetForegroundWindow();
        if (!dlg || !GetDlgItem(dlg, IDOK)) return; // not up yet: the timer comes again
        KillTimer(nullptr, id);
        oldStyleStep(dlg);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    oldStyleStep = nullptr;
    EXPECT_FALSE(hasCmb13);
    EXPECT_EQ(oldClass, u"Edit");
    // The old style keeps its file list a list box.
    EXPECT_FALSE(hasContainer);
    EXPECT_EQ(listClass, u"ListBox");
    EXPECT_EQ(U16(file), P("a.txt"));
}

} // namespace

// Programs find the Explorer-style dialog's toolbar by its id and class and
// add their own buttons beside Up; the old style has no toolbar.
TEST_F(FileDialogTest, TheExplorerStyleDialogHasAToolbarWithTheUpButton)
{
    U16 cls, start, inSub, afterUp;
    DWORD style = 0;
    LRESULT count = 0, upIndex = -1;
    script.steps = {
        [&](HWND dlg) {
            HWND bar = GetDlgItem(dlg, 1088);
            ASSERT_NE(bar, nullptr);
            cls = ClassOf(bar);
            style = static_cast<DWORD>(GetWindowLongPtr(bar, GWL_STYLE));
            count = SendMessage(bar, TB_BUTTONCOUNT, 0, 0);
            upIndex = SendMessage(bar, TB_COMMANDTOINDEX, psh1, 0);
            start = Get(dlg, CDM_GETFOLDERPATH);
            SendMessage(dlg, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(u"sub"));
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
            inSub = Get(dlg, CDM_GETFOLDERPATH);
            // Up as the toolbar sends it when its button is clicked.
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(psh1, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
            afterUp = Get(dlg, CDM_GETFOLDERPATH);
            dt::Press(VK_ESCAPE);
        },
    };
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(cls, u"ToolbarWindow32");
    EXPECT_TRUE(style & TBSTYLE_TOOLTIPS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(upIndex, 0);
    EXPECT_EQ(inSub, start + u"/sub");
    EXPECT_EQ(afterUp, start);
}

// The Explorer style's file list is a list view, the first child of the
// container 1121, as programs that clear or read its selection expect.
// Clicks and keys in it choose a file or open a folder; a selection set by a
// program reaches the name field like the user's.
TEST_F(FileDialogTest, TheExplorerFileListIsAListViewInTheContainer1121)
{
    U16 viewClass, afterClick, afterSecondClick, afterClear, afterEnterOnFolder, afterTyping, folderAfterEnter;
    DWORD viewStyle = 0;
    bool hasLst1 = true;
    LRESULT count = 0;
    std::vector<int> selectedAfterSecond, selectedAfterClear;
    script.steps = {
        [&](HWND dlg) {
            HWND list = el::Of(dlg);
            ASSERT_NE(list, nullptr);
            viewClass = ClassOf(list);
            viewStyle = static_cast<DWORD>(GetWindowLongPtr(list, GWL_STYLE));
            hasLst1 = GetDlgItem(dlg, lst1) != nullptr;
            count = SendMessage(list, LVM_GETITEMCOUNT, 0, 0);
            dt::Click(list, el::RowPoint(dlg, 1)); // a.txt
        },
        [&](HWND dlg) {
            afterClick = NameText(dlg);
            dt::Click(el::Of(dlg), el::RowPoint(dlg, 2)); // Notes.TXT
        },
        [&](HWND dlg) {
            afterSecondClick = NameText(dlg);
            selectedAfterSecond = el::Selected(dlg);
            // A program clearing the selection leaves the name field alone.
            el::SetSelected(dlg, 2, false);
        },
        [&](HWND dlg) {
            afterClear = NameText(dlg);
            selectedAfterClear = el::Selected(dlg);
            SetFocus(el::Of(dlg));
            dt::Press(VK_HOME); // sub/
            dt::Press(VK_RETURN);
        },
        [&](HWND dlg) {
            folderAfterEnter = Get(dlg, CDM_GETFOLDERPATH);
            afterEnterOnFolder = NameText(dlg);
            SetFocus(el::Of(dlg));
            dt::Type(u"e"); // the first row starting with "e"
        },
        [&](HWND dlg) {
            afterTyping = NameText(dlg);
            dt::Press(VK_RETURN);
        },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(viewClass, u"SysListView32");
    EXPECT_TRUE(viewStyle & LVS_SINGLESEL);
    EXPECT_FALSE(hasLst1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(afterClick, u"a.txt");
    EXPECT_EQ(afterSecondClick, u"Notes.TXT");
    EXPECT_EQ(selectedAfterSecond, std::vector<int>{2});
    EXPECT_EQ(afterClear, u"Notes.TXT");
    EXPECT_TRUE(selectedAfterClear.empty());
    EXPECT_EQ(folderAfterEnter, P("sub"));
    EXPECT_EQ(afterEnterOnFolder, u"");
    EXPECT_EQ(afterTyping, u"e.txt");
    EXPECT_EQ(U16(file), P("sub/e.txt"));
    EXPECT_NE(std::find(script.codes.begin(), script.codes.end(), CDN_SELCHANGE), script.codes.end());
}

// With several files allowed, a click and a shift+click, or Ctrl+A, select
// a range; the name field lists the files of it (folders never) and OK
// returns them all. A folder change drops the old selection.
TEST_F(FileDialogTest, ARangeSelectedInTheListViewIsReturnedWhole)
{
    ofn.Flags |= OFN_ALLOWMULTISELECT;
    ofn.nFilterIndex = 1;
    U16 afterRange, afterAll;
    DWORD viewStyle = 0;
    std::vector<int> selectedAfterUp;
    script.steps = {
        [&](HWND dlg) { TypeName(dlg, u"sub"); },
        [&](HWND dlg) {
            HWND list = el::Of(dlg);
            viewStyle = static_cast<DWORD>(GetWindowLongPtr(list, GWL_STYLE));
            dt::Click(list, el::RowPoint(dlg, 2)); // b.cpp
            dt::KeyDown(VK_SHIFT);
            dt::Click(list, el::RowPoint(dlg, 3)); // c.h
            dt::KeyUp(VK_SHIFT);
        },
        [&](HWND dlg) {
            afterRange = NameText(dlg);
            SetFocus(el::Of(dlg));
            dt::Press('A', false, true);
        },
        [&](HWND dlg) {
            afterAll = NameText(dlg);
            SetFocus(el::Of(dlg));
            dt::Press(VK_BACK);
        },
        [&](HWND dlg) {
            selectedAfterUp = el::Selected(dlg);
            TypeName(dlg, u"sub");
        },
        [&](HWND dlg) {
            SetFocus(el::Of(dlg));
            dt::Press('A', false, true);
        },
        [&](HWND dlg) {
            SetFocus(GetDlgItem(dlg, cmb13));
            dt::Press(VK_RETURN);
        },
    };
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_FALSE(viewStyle & LVS_SINGLESEL);
    EXPECT_EQ(afterRange, u"\"b.cpp\" \"c.h\"");
    EXPECT_EQ(afterAll, u"\"b.cpp\" \"c.h\" \"D.cpp\"");
    EXPECT_TRUE(selectedAfterUp.empty());
    U16 folder = P("sub");
    U16 expect = folder + U16(u"\0b.cpp\0c.h\0D.cpp\0\0", 20);
    EXPECT_EQ(U16(file, expect.size()), expect);
}
