// Keys of script commands, pressed as the user would against a started
// application: a bound key runs its script, a changed key works from the
// next keystroke, one key bound twice runs one command, Shift+F10 asks the
// focus window for its context menu; and the hot keys of Hotkeys.bin come
// in at start and go out again without the ones whose script is gone.
#include "app/shared/AppServices.h"
#include "app/shell/GlobalObjects.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/hotkeys/HotkeyFile.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"
#include "scriptobjects/data/CXCommand.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Messages as the application's own loop handles them.
void PumpThroughApp(CWinApp* app)
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (app->PreTranslateMessage(&m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// The context-menu requests a child window received.
std::vector<std::pair<WPARAM, LPARAM>> g_contextMenus;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_CONTEXTMENU) {
        g_contextMenus.emplace_back(w, l);
        return 0;
    }
    return ::DefWindowProc(hwnd, message, w, l);
}

class CMainFrameAcceleratorsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        ASSERT_NE(Frame(), nullptr);
        AppServices::SetMessageBoxHandler([](const CString&, UINT) { return IDOK; });
    }
    void TearDown() override
    {
        AppServices::SetMessageBoxHandler({});
        // The marker files the scripts made were recorded as made by an open.
        g_createdFiles.RemoveAll();
        StartedMainFrameFixture::TearDown();
    }
    // A script that makes the marker file when its command runs.
    CString MarkingScript(const std::string& rel, const std::string& marker)
    {
        MakeFile(rel, "!!script\nfunction DoCommand(id, p) { Host.newEditor(\"" + N(marker) + "\", false); }\n!!/script\n");
        return P(rel).c_str();
    }
    CXCommand* Bind(const char* name, const CString& path, LPCTSTR keys)
    {
        auto* c = new CXCommand;
        c->m_strName = vesk::Utf8ToUtf16(name).c_str();
        c->m_strPath = path;
        c->SetAcceleratorText(keys);
        EXPECT_TRUE(Frame()->AssignCommandId(c));
        Rebuild();
        return c;
    }
    void Rebuild() { ::SendMessage(Frame()->m_hWnd, UM_REBUILD_ACCELERATORS, reinterpret_cast<WPARAM>(u".main"), 0); }
    void Press(UINT vk, bool shift, bool ctrl)
    {
        ::SetFocus(Frame()->m_hWnd);
        dt::Press(vk, shift, ctrl);
        PumpThroughApp(app_.get());
    }
};

TEST_F(CMainFrameAcceleratorsTest, ABoundKeyRunsItsScriptAndAChangedKeyWorksFromTheNextKeystroke)
{
    CXCommand* c = Bind("marker", MarkingScript("keys/mark.script", "ran.txt"), u"Ctrl + Shift + F5");
    Press(VK_F5, true, true);
    EXPECT_TRUE(Exists("ran.txt"));

    // Another key, announced for a document type only: the main table is
    // not built again, so the old key still runs.
    std::filesystem::remove(N("ran.txt"));
    c->SetAcceleratorText(u"Alt+F6");
    EXPECT_EQ(::SendMessage(Frame()->m_hWnd, UM_REBUILD_ACCELERATORS, reinterpret_cast<WPARAM>(u".nosuchtype"), 0), 1);
    Press(VK_F5, true, true);
    EXPECT_TRUE(Exists("ran.txt"));
    // Announced for the main table: the old key does nothing, the new one runs.
    std::filesystem::remove(N("ran.txt"));
    Rebuild();
    Press(VK_F5, true, true);
    EXPECT_FALSE(Exists("ran.txt"));
    ::SetFocus(Frame()->m_hWnd);
    dt::Press(VK_F6, false, false, true);
    PumpThroughApp(app_.get());
    EXPECT_TRUE(Exists("ran.txt"));

    // A key taken away leaves no table behind.
    std::filesystem::remove(N("ran.txt"));
    c->SetAcceleratorText(u"");
    Rebuild();
    dt::Press(VK_F6, false, false, true);
    PumpThroughApp(app_.get());
    EXPECT_FALSE(Exists("ran.txt"));
    EXPECT_EQ(Frame()->ScriptAccelerators(), nullptr);
    EXPECT_EQ(Frame()->AcceleratorCount(), 0);
}

// A document window that translates its type's keys, as the document
// types' frames do, and records the commands they give.
class TypedChild : public CMDIChildWnd {
public:
    HACCEL keys = nullptr;
    std::vector<UINT> commands;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (keys && ::TranslateAccelerator(m_hWnd, keys, msg)) return TRUE;
        return CMDIChildWnd::PreTranslateMessage(msg);
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        if (LOWORD(w) >= 25000 && LOWORD(w) <= 28999) {
            commands.push_back(LOWORD(w));
            return TRUE;
        }
        return CMDIChildWnd::OnCommand(w, l);
    }
};

TEST_F(CMainFrameAcceleratorsTest, TheDocumentTypesKeyWinsOverTheMainTables)
{
    Bind("main", MarkingScript("keys/main.script", "main.txt"), u"Ctrl+F7");
    auto* child = new TypedChild; // deletes itself with its window
    ASSERT_TRUE(child->Create(nullptr, u"typed", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 150),
                              Frame()));
    ACCEL typeKey{FVIRTKEY | FNOINVERT | FCONTROL, VK_F7, 25000};
    child->keys = ::CreateAcceleratorTable(&typeKey, 1);
    dt::PumpUntilIdle();
    ::SetFocus(child->m_hWnd);
    dt::Press(VK_F7, false, true);
    PumpThroughApp(app_.get());
    EXPECT_EQ(child->commands, std::vector<UINT>{25000});
    EXPECT_FALSE(Exists("main.txt"));
    // A key the type does not have still reaches the main table.
    ::DestroyAcceleratorTable(child->keys);
    child->keys = nullptr;
    ::SetFocus(child->m_hWnd);
    dt::Press(VK_F7, false, true);
    PumpThroughApp(app_.get());
    EXPECT_TRUE(Exists("main.txt"));
    child->DestroyWindow();
}

TEST_F(CMainFrameAcceleratorsTest, TwoCommandsOnOneKeyRunOne)
{
    Bind("one", MarkingScript("keys/one.script", "one.txt"), u"Ctrl+F7");
    Bind("two", MarkingScript("keys/two.script", "two.txt"), u"Ctrl+F7");
    EXPECT_EQ(Frame()->AcceleratorCount(), 0); // built at the first key, not before
    Press(VK_F7, false, true);
    EXPECT_EQ(Frame()->AcceleratorCount(), 2);
    EXPECT_EQ(int(Exists("one.txt")) + int(Exists("two.txt")), 1);
}

TEST_F(CMainFrameAcceleratorsTest, ShiftF10AsksTheFocusWindowForItsContextMenu)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"VeskContextMenuProbe";
    ::RegisterClass(&wc);
    HWND probe = ::CreateWindowEx(0, u"VeskContextMenuProbe", u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40,
                                  Frame()->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(probe, nullptr);
    ::SetFocus(probe);
    g_contextMenus.clear();
    dt::Press(VK_F10, true, false);
    PumpThroughApp(app_.get());
    ASSERT_EQ(g_contextMenus.size(), 1u);
    EXPECT_EQ(g_contextMenus[0].first, reinterpret_cast<WPARAM>(probe));

    // F10 without Shift, and the release of Shift+F10, are left to others
    // (F10 alone opens the menu bar).
    struct Row {
        const char* what;
        UINT message;
        bool shift;
    } rows[] = {
        {"F10 alone", WM_SYSKEYDOWN, false},
        {"F10 alone as a key", WM_KEYDOWN, false},
        {"the release of Shift+F10", WM_SYSKEYUP, true},
    };
    for (const Row& row : rows) {
        g_contextMenus.clear();
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        state[VK_SHIFT] = row.shift ? 0x80 : 0;
        ::SetKeyboardState(state);
        MSG msg{probe, row.message, VK_F10, 0x00440001, 0, {5, 5}};
        EXPECT_FALSE(Frame()->TranslateFrameAccelerators(&msg)) << row.what;
        EXPECT_TRUE(g_contextMenus.empty()) << row.what;
    }
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_SHIFT] = 0;
    ::SetKeyboardState(state);
    ::DestroyWindow(probe);
}

TEST_F(CMainFrameAcceleratorsTest, HotKeysComeFromTheirFileAndThoseOfDeletedScriptsAreNotSavedAgain)
{
    CMainFrame* frame = Frame();
    const CString kept = MarkingScript("hot/kept.script", "hot.txt");
    const CString gone = MarkingScript("hot/gone.script", "gone.txt");
    CString error;
    ASSERT_TRUE(WriteHotkeyFile(CMainFrame::HotkeysFilePath(),
                                {{kept, u"Ctrl + Shift + F5", 6, VK_F5, 0},
                                 {gone, u"Ctrl+F8", 2, VK_F8, 0},
                                 {kept + u"x", u"", 2, VK_F9, 0}},
                                error));
    std::filesystem::remove(N("hot/gone.script"));
    frame->LoadHotkeys();
    CXCommand* hot = frame->FindCommandByName(kept + u":hotkey");
    ASSERT_NE(hot, nullptr);
    EXPECT_TRUE(hot->m_bHotkey);
    EXPECT_EQ(U8(hot->m_strKeyText), "Ctrl + Shift + F5");
    EXPECT_EQ(frame->FindCommandByName(gone + u":hotkey"), nullptr);
    EXPECT_EQ(frame->FindCommandByName(kept + u"x:hotkey"), nullptr);

    Press(VK_F5, true, true);
    EXPECT_TRUE(Exists("hot.txt"));

    // A command that is no hot key is not saved with them.
    auto* plain = new CXCommand;
    plain->m_strName = u"plain";
    plain->m_strPath = kept;
    plain->SetAcceleratorText(u"Ctrl+F11");
    ASSERT_TRUE(frame->AssignCommandId(plain));
    frame->SaveHotkeys();
    const std::vector<HotkeyRecord> saved = ReadHotkeyFile(CMainFrame::HotkeysFilePath(), error);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].path, kept);
    EXPECT_EQ(U8(saved[0].keyText), "Ctrl + Shift + F5");
    EXPECT_EQ(saved[0].modifiers, 6);
    EXPECT_EQ(saved[0].virtualKey, VK_F5);
}

} // namespace
