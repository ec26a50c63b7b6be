// The main window's command table against a started application: ids given
// in order and kept, names that a later command takes over, the command-set
// names of the command messages, what running a command does for each kind
// of path, the update pass, prompts, tool tips, F1 and system commands.
#include "app/shared/AppServices.h"
#include "app/templates/CTemplateCommand.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shell/GlobalObjects.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/win/commctrl/toolbar.h"
#include "mainframe/ScriptRequestRecords.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/tooltips.h"
#include "scriptobjects/data/CXCommand.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
// Commands
#include "app/shared/CXAssociation.h"
#include "platform/com/DispatchTable.h"
#include "scripting/CXApplication.h"
#include "scriptobjects/ui/CXMenu.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include <atomic>
#include <thread>
// Commands end

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Opening a document only records the request.
class RecordingOperations : public IAppDocumentOperations {
public:
    std::vector<std::string> calls;
    CDocument* OpenDocumentFileEx(LPCTSTR p, BOOL v, BOOL a, int s) override
    {
        calls.push_back("open " + U8(p) + " " + std::to_string(v) + std::to_string(a) + std::to_string(s));
        return nullptr;
    }
    CDocument* OpenDocumentByType(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
    CDocument* OpenInEditor(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
    CDocument* OpenInEditorByType(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
    CDocument* OpenInWebView(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
    CDocument* OpenInWebViewByType(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
    CDocument* OpenDocumentFile(LPCTSTR) override { return nullptr; }
    CDocument* ShowInInfoView(LPCTSTR, int) override { return nullptr; }
    CDocument* OpenWebBrowser(LPCTSTR, int, int, int) override { return nullptr; }
    BOOL PromptOpenFileName(LPCTSTR, CDocTemplate*, LPCTSTR) override { return FALSE; }
};

class CMainFrameCommandsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        ASSERT_NE(Frame(), nullptr);
        Frame()->SetDocumentOperations(&operations_);
        AppServices::SetMessageBoxHandler([this](const CString& text, UINT) {
            boxes_.push_back(U8(text));
            return IDOK;
        });
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            boxes_.push_back(U8(text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        if (Frame()) Frame()->SetDocumentOperations(nullptr);
        AppServices::SetMessageBoxHandler({});
        // The marker files the scripts made were recorded as made by an open.
        g_createdFiles.RemoveAll();
        AfxSetMessageBoxHandler({});
        StartedMainFrameFixture::TearDown();
    }
    // A new command of the table's kind, not registered yet.
    static CXCommand* Command(const char* name, const CString& path = u"")
    {
        auto* c = new CXCommand;
        c->m_strName = vesk::Utf8ToUtf16(name).c_str();
        c->m_strPath = path;
        return c;
    }
    LRESULT Send(UINT message, WPARAM w, LPARAM l) { return ::SendMessage(Frame()->m_hWnd, message, w, l); }
    LRESULT Register(LPCTSTR set, CXCommand* c)
    {
        return Send(UM_REGISTER_COMMAND, reinterpret_cast<WPARAM>(set), reinterpret_cast<LPARAM>(static_cast<CTemplateCommand*>(c)));
    }
    CTemplateCommand* Find(LPCTSTR set, LPCTSTR name)
    {
        return reinterpret_cast<CTemplateCommand*>(
            Send(UM_FIND_COMMAND, reinterpret_cast<WPARAM>(set), reinterpret_cast<LPARAM>(name)));
    }
    CTemplateCommand* ById(LPCTSTR set, UINT id)
    {
        return reinterpret_cast<CTemplateCommand*>(Send(UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(set), id));
    }
    // A script that makes a file when its command runs.
    CString MarkingScript(const std::string& rel, const std::string& marker)
    {
        MakeFile(rel, "!!script\nfunction DoCommand(id, p) { Host.newEditor(\"" + N(marker) + "\", false); }\n!!/script\n");
        return P(rel).c_str();
    }

    RecordingOperations operations_;
    std::vector<std::string> boxes_;
};

TEST_F(CMainFrameCommandsTest, CommandsGetIdsInOrderAndKeepThem)
{
    CMainFrame* frame = Frame();
    CXCommand* first = Command("first");
    CXCommand* second = Command("second");
    ASSERT_EQ(Register(u".main", first), 1);
    ASSERT_EQ(Register(u".main", second), 1);
    EXPECT_EQ(first->m_nID, 20000u);
    EXPECT_EQ(second->m_nID, 20001u);
    // Registering again keeps the id and does not use one up.
    ASSERT_EQ(Register(u".main", first), 1);
    EXPECT_EQ(first->m_nID, 20000u);
    EXPECT_EQ(frame->NextCommandId(), 20002);
    // A built-in command keeps its own id.
    auto* builtIn = new CXCommand(57600);
    builtIn->m_strName = u"new file";
    ASSERT_EQ(Register(u".main", builtIn), 1);
    EXPECT_EQ(builtIn->m_nID, 57600u);
    EXPECT_EQ(frame->NextCommandId(), 20002);
    // A second command of the same name: both stay reachable by id, the
    // name finds the later one.
    CXCommand* again = Command("first");
    ASSERT_EQ(Register(u".main", again), 1);
    EXPECT_EQ(again->m_nID, 20002u);

    struct Row {
        LPCTSTR set;
        LPCTSTR name;
        UINT id;
        CTemplateCommand* byName;
        CTemplateCommand* byId;
    } rows[] = {
        {u".main", u"first", 20000, again, first},
        {u".MAIN", u"second", 20001, second, second},
        {u".Main", u"new file", 57600, builtIn, builtIn},
        {u".main", u"First", 20002, nullptr, again}, // names compare with case
        {u".main", u"none", 24000, nullptr, nullptr},
        {u".nosuchtype", u"first", 20000, nullptr, nullptr},
        {u"main", u"first", 20000, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Find(row.set, row.name), row.byName) << U8(row.set) << " " << U8(row.name);
        EXPECT_EQ(ById(row.set, row.id), row.byId) << U8(row.set) << " " << row.id;
    }
    // No type of that name: nothing is registered.
    CXCommand* stray = Command("stray");
    EXPECT_EQ(Register(u".nosuchtype", stray), 0);
    EXPECT_EQ(stray->m_nID, 0u);
    stray->Release();

    // The key text by name, from the main table only.
    second->SetAcceleratorText(u"Run\tCtrl+Shift+F5");
    EXPECT_EQ(U8(second->m_strKeyText), "Ctrl+Shift+F5");
    EXPECT_EQ(second->m_nModifiers, 6);
    EXPECT_EQ(second->m_nVirtualKey, static_cast<UINT>(VK_F5));
    CString keys = u"unchanged";
    EXPECT_NE(Send(UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(u"second"), reinterpret_cast<LPARAM>(&keys)), 0);
    EXPECT_EQ(U8(keys), "Ctrl+Shift+F5");
    EXPECT_EQ(Send(UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(u"first"), reinterpret_cast<LPARAM>(&keys)), 0);
    EXPECT_EQ(U8(keys), "");
    keys = u"unchanged";
    EXPECT_EQ(Send(UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(u"none"), reinterpret_cast<LPARAM>(&keys)), 0);
    EXPECT_EQ(U8(keys), "unchanged");
    // An unparsable key text clears the key.
    second->SetAcceleratorText(u"Ctrl+Nothing");
    EXPECT_EQ(U8(second->m_strKeyText), "");
    EXPECT_EQ(second->m_nModifiers, 0);
    EXPECT_EQ(second->m_nVirtualKey, 0u);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CMainFrameCommandsTest, PastTheLastIdACommandIsRefusedWithAMessage)
{
    std::vector<CXCommand*> commands;
    for (int i = 0; i < 5000; ++i) {
        CXCommand* c = Command(("c" + std::to_string(i)).c_str());
        ASSERT_EQ(Register(u".main", c), 1) << i;
        commands.push_back(c);
    }
    EXPECT_EQ(commands.back()->m_nID, 24999u);
    EXPECT_TRUE(boxes_.empty());
    for (int i = 0; i < 2; ++i) {
        CXCommand* late = Command("late");
        EXPECT_EQ(Register(u".main", late), 0);
        EXPECT_EQ(late->m_nID, 0u);
        EXPECT_EQ(Find(u".main", u"late"), nullptr);
        late->Release(); // refused: still the sender's
    }
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], "ERROR 105: Too many commands - please send \na bug report to Tarvex with this error number");
    // The document types' first id stays theirs.
    EXPECT_EQ(ById(u".main", 25000), nullptr);
}

TEST_F(CMainFrameCommandsTest, RunningACommandFollowsItsPath)
{
    CMainFrame* frame = Frame();
    const CString script = MarkingScript("cmds/mark.script", "ran.txt");
    MakeFile("cmds/mark.SCRIPT", "not run");
    MakeFile("cmds/page.html", "<p>");
    struct Row {
        const char* what;
        CString path;
        bool async;
        BOOL handled;
        std::vector<std::string> opened;
        bool marked;
    } rows[] = {
        {"a script runs", script, false, TRUE, {}, true},
        {"upper case .SCRIPT opens as a document", P("cmds/mark.SCRIPT").c_str(), false, TRUE,
         {"open " + N("cmds/mark.SCRIPT") + " 110"}, false},
        {"any other file opens", P("cmds/page.html").c_str(), false, TRUE, {"open " + N("cmds/page.html") + " 110"}, false},
        {"no extension", P("cmds/plain").c_str(), false, FALSE, {}, false},
        {"a missing script run asynchronously", P("cmds/gone.script").c_str(), true, FALSE, {}, false},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(N("ran.txt"));
        operations_.calls.clear();
        CXCommand* c = Command(row.what, row.path);
        c->m_bRunAsync = row.async;
        ASSERT_EQ(Register(u".main", c), 1);
        EXPECT_EQ(frame->OnCmdMsg(c->m_nID, CN_COMMAND, nullptr, nullptr), row.handled) << row.what;
        EXPECT_EQ(operations_.calls, row.opened) << row.what;
        EXPECT_EQ(Exists("ran.txt"), row.marked) << row.what;
    }
    // A dialog script opens in a script dialog window of its own, once per
    // run; ".DSCRIPT" is a document like any other.
    MakeFile("cmds/form.dscript", "<html></html>");
    MakeFile("cmds/form.DSCRIPT", "<html></html>");
    for (int run = 1; run <= 2; ++run) {
        operations_.calls.clear();
        CXCommand* dialog = Command("dialog", P("cmds/form.dscript").c_str());
        ASSERT_EQ(Register(u".main", dialog), 1);
        EXPECT_TRUE(frame->OnCmdMsg(dialog->m_nID, CN_COMMAND, nullptr, nullptr));
        EXPECT_TRUE(operations_.calls.empty());
        std::vector<CWebEditFrameWnd*> popups;
        for (HWND w = ::FindWindow(CWebEditFrameWnd::kWindowClass, nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            WCHAR className[64] = {};
            ::GetClassName(w, className, 64);
            if (CString(className) != CWebEditFrameWnd::kWindowClass) continue;
            if (auto* popup = dynamic_cast<CWebEditFrameWnd*>(CWnd::FromHandlePermanent(w))) popups.push_back(popup);
        }
        ASSERT_EQ(popups.size(), static_cast<size_t>(run));
        for (CWebEditFrameWnd* popup : popups) {
            WCHAR title[64] = {};
            ::GetWindowText(popup->m_hWnd, title, 64);
            EXPECT_EQ(U8(title), "Script Dialog");
            // Hidden until its page has loaded, which needs a display.
            EXPECT_FALSE(::IsWindowVisible(popup->m_hWnd));
            ASSERT_NE(popup->View(), nullptr);
            EXPECT_EQ(U8(popup->View()->GetPageAddress()), N("cmds/form.dscript"));
        }
        if (run == 2)
            for (CWebEditFrameWnd* popup : popups) popup->DestroyWindow();
    }
    operations_.calls.clear();
    CXCommand* upper = Command("upper dialog", P("cmds/form.DSCRIPT").c_str());
    ASSERT_EQ(Register(u".main", upper), 1);
    EXPECT_TRUE(frame->OnCmdMsg(upper->m_nID, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(operations_.calls, std::vector<std::string>{"open " + N("cmds/form.DSCRIPT") + " 110"});
    EXPECT_EQ(::FindWindow(CWebEditFrameWnd::kWindowClass, nullptr), nullptr);

    // Through the window as a menu command would come.
    std::filesystem::remove(N("ran.txt"));
    CXCommand* viaMenu = Command("menu", script);
    ASSERT_EQ(Register(u".main", viaMenu), 1);
    Send(WM_COMMAND, viaMenu->m_nID, 0);
    EXPECT_TRUE(Exists("ran.txt"));
    // A built-in command and an id nobody has are not the table's to run;
    // nor is a system command with a script command's id.
    std::filesystem::remove(N("ran.txt"));
    auto* builtIn = new CXCommand(57601);
    builtIn->m_strPath = script;
    ASSERT_EQ(Register(u".main", builtIn), 1);
    EXPECT_FALSE(frame->ExecuteScriptCommand(57601, 0, nullptr));
    EXPECT_FALSE(frame->ExecuteScriptCommand(24998, 0, nullptr));
    Send(WM_SYSCOMMAND, viaMenu->m_nID, 0);
    EXPECT_FALSE(Exists("ran.txt"));
}

TEST_F(CMainFrameCommandsTest, ADocumentTypesOwnCommandsRunThroughTheMainWindow)
{
    Frame();
    const CString script = MarkingScript("cmds/type.script", "type ran.txt");
    MakeFile("cmds/notes.html", "<p>");
    CUserMultiDocTemplate type(0, nullptr, nullptr, nullptr);
    auto add = [&](const char* name, const CString& path) {
        auto* command = new CTemplateCommand;
        command->m_strName = vesk::Utf8ToUtf16(name).c_str();
        command->m_strPath = path;
        EXPECT_TRUE(type.RegisterCommand(command));
        const UINT id = command->m_nID;
        command->Release();
        return id;
    };
    const UINT run = add("run", script);
    const UINT open = add("open", P("cmds/notes.html").c_str());
    // A type's script command runs its script; another path opens.
    EXPECT_TRUE(type.ExecuteCommand(run, 0, nullptr, nullptr));
    EXPECT_TRUE(Exists("type ran.txt"));
    operations_.calls.clear();
    type.ExecuteCommand(open, 0, nullptr, nullptr);
    EXPECT_EQ(operations_.calls, std::vector<std::string>{"open " + N("cmds/notes.html") + " 110"});
    // Commands
    // A script command's value reaches its script through the type as text.
    MakeFile("cmds/value.script", "!!script\nfunction DoCommand(id, p) { Host.newEditor(\"" + N("cmds") +
                                      "/\" + p + \".txt\", false); }\n!!/script\n");
    auto* valued = new CXCommand(0, P("cmds/value.script").c_str(), u"valued", u"", false);
    VARIANT given;
    VariantInit(&given);
    V_VT(&given) = VT_BSTR;
    given.bstrVal = SysAllocString(u"given");
    valued->SetData(given);
    VariantClear(&given);
    ASSERT_TRUE(type.RegisterCommand(valued));
    const UINT withValue = valued->m_nID;
    valued->Release();
    EXPECT_TRUE(type.ExecuteCommand(withValue, 0, nullptr, nullptr));
    EXPECT_TRUE(Exists("cmds/given.txt"));
    // Commands end
}

TEST_F(CMainFrameCommandsTest, TheUpdatePassEnablesUnlessAScriptToolbarDecided)
{
    CMainFrame* frame = Frame();
    CButton button;
    ASSERT_TRUE(button.Create(u"b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 10, 10), frame, 1234));
    struct Row {
        const char* what;
        bool scriptControlled;
        bool enabledAfter;
    } rows[] = {
        {"a plain command is enabled", false, true},
        {"a toolbar-disabled command stays disabled", true, false},
    };
    for (const Row& row : rows) {
        CXCommand* c = Command(row.what, P("cmds/x.script").c_str());
        ASSERT_EQ(Register(u".main", c), 1);
        if (row.scriptControlled) frame->SetScriptControlledState(c->m_nID);
        button.EnableWindow(FALSE);
        CCmdUI state;
        state.m_nID = c->m_nID;
        state.m_pOther = &button;
        EXPECT_TRUE(frame->OnCmdMsg(c->m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) << row.what;
        EXPECT_TRUE(state.m_bEnableChanged) << row.what;
        EXPECT_EQ(button.IsWindowEnabled() != FALSE, row.enabledAfter) << row.what;
    }
    // Without an update object the pass is handled and nothing happens.
    EXPECT_TRUE(frame->ExecuteScriptCommand(20000, -1, nullptr));
    EXPECT_FALSE(frame->ExecuteScriptCommand(24000, -1, nullptr));
    EXPECT_FALSE(frame->ExecuteScriptCommand(20000, 7, nullptr));
    button.DestroyWindow();
}

// A script toolbar's enableButton and pressButton set the button's state
// and keep the update pass from enabling the command again; the ids are
// forgotten with the command table.
TEST_F(CMainFrameCommandsTest, AScriptToolbarsButtonStateOutlastsTheUpdatePass)
{
    CMainFrame* frame = Frame();
    ScriptToolBarRequest request;
    request.placement = 1;
    request.name = u"Decided";
    auto* bar = reinterpret_cast<COXCoolToolBar*>(
        frame->SendMessage(UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&request)));
    ASSERT_NE(bar, nullptr);
    frame->ShowControlBar(bar, TRUE, FALSE);
    CXCommand* pressed = Command("pressed", P("cmds/p.script").c_str());
    CXCommand* disabled = Command("disabled", P("cmds/d.script").c_str());
    CXCommand* plain = Command("plain", P("cmds/x.script").c_str());
    for (CXCommand* c : {pressed, disabled, plain}) ASSERT_EQ(Register(u".main", c), 1);
    TBBUTTON buttons[3] = {};
    const UINT ids[3] = {pressed->m_nID, disabled->m_nID, plain->m_nID};
    for (int i = 0; i < 3; ++i) {
        buttons[i].idCommand = static_cast<int>(ids[i]);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = TBSTYLE_BUTTON;
    }
    ::SendMessage(bar->m_hWnd, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
    auto* toolbar = new CXToolBar(u"Decided", bar, u"");
    toolbar->PressButton(static_cast<long>(pressed->m_nID), TRUE);
    toolbar->EnableButton(static_cast<long>(disabled->m_nID), FALSE);
    const auto state = [&](UINT id) { return ::SendMessage(bar->m_hWnd, TB_GETSTATE, id, 0); };
    EXPECT_EQ(state(pressed->m_nID), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(state(disabled->m_nID), 0);
    EXPECT_EQ(toolbar->IsButtonPressed(static_cast<long>(pressed->m_nID)), 1);
    EXPECT_EQ(toolbar->IsButtonPressed(static_cast<long>(plain->m_nID)), 0);
    // The update pass of the bar's buttons: it enables a button nobody
    // decided on, and leaves the decided ones.
    ::SendMessage(bar->m_hWnd, TB_ENABLEBUTTON, plain->m_nID, MAKELPARAM(FALSE, 0));
    ASSERT_EQ(state(plain->m_nID) & TBSTATE_ENABLED, 0);
    bar->OnUpdateCmdUI(frame, FALSE);
    EXPECT_EQ(state(pressed->m_nID) & TBSTATE_CHECKED, TBSTATE_CHECKED);
    EXPECT_EQ(state(disabled->m_nID) & TBSTATE_ENABLED, 0) << "the update pass enabled a button a script disabled";
    EXPECT_EQ(state(plain->m_nID) & TBSTATE_ENABLED, TBSTATE_ENABLED);
    toolbar->PressButton(static_cast<long>(pressed->m_nID), FALSE);
    EXPECT_EQ(state(pressed->m_nID), TBSTATE_ENABLED);
    EXPECT_EQ(toolbar->IsButtonPressed(static_cast<long>(pressed->m_nID)), 0);
    EXPECT_TRUE(CXToolBar::IsScriptControlled(disabled->m_nID));
    EXPECT_FALSE(CXToolBar::IsScriptControlled(plain->m_nID));
    toolbar->ExternalRelease();
    dt::PumpUntilIdle();
}

TEST_F(CMainFrameCommandsTest, PromptsToolTipsAndHelpOfScriptCommands)
{
    CMainFrame* frame = Frame();
    CXCommand* c = Command("tipped");
    c->m_strDescription = u"Runs the tipped script\nsecond line";
    c->m_strToolTip = CString(std::u16string(100, u't'));
    ASSERT_EQ(Register(u".main", c), 1);
    CXCommand* bare = Command("bare");
    ASSERT_EQ(Register(u".main", bare), 1);

    CString prompt = u"unchanged";
    frame->GetMessageString(c->m_nID, prompt);
    EXPECT_EQ(U8(prompt), "Runs the tipped script\nsecond line");
    frame->GetMessageString(bare->m_nID, prompt);
    EXPECT_EQ(U8(prompt), "");
    CString text = u"unchanged";
    EXPECT_FALSE(frame->GetCommandToolTip(24000, text));
    EXPECT_EQ(U8(text), "unchanged");

    // The tip is cut to what its field holds.
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = frame->m_hWnd;
    info.hdr.idFrom = c->m_nID;
    info.hdr.code = TTN_NEEDTEXTW;
    Send(WM_NOTIFY, c->m_nID, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::u16string(info.lpszText), std::u16string(79, u't'));

    // F1 over a script command's menu item.
    HMENU menu = ::CreatePopupMenu();
    for (UINT id : {c->m_nID, 25000u}) {
        boxes_.clear();
        Send(WM_MENUSELECT, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(menu));
        EXPECT_TRUE(Send(WM_COMMANDHELP, 0, 0)) << id;
        EXPECT_EQ(boxes_, std::vector<std::string>{"Help is not yet implemented for script based commands"}) << id;
    }
    Send(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    ::DestroyMenu(menu);
}

} // namespace

// Commands
// A script on a worker thread gives scripts keys through the Application
// object while the user-interface thread serves the table: one command per
// script path, its key replaced by a later call, asynchronous runs only for
// ".script" files, refusals that change nothing, and the hot keys read back.
TEST_F(CMainFrameCommandsTest, ScriptsOnAWorkerKeyCommandsAndReadHotKeys)
{
    CMainFrame* frame = Frame();
    const CString tool = MarkingScript("keys/tool.script", "keys/made.txt");
    MakeFile("keys/page.html", "<p>");
    const CString page = P("keys/page.html").c_str();
    const CString hot = MarkingScript("keys/hot.script", "keys/hot.txt");
    // A stored hot key, and one whose name a later command took over.
    CXCommand* hotkey = Command("", hot);
    hotkey->m_strName = hot + u":hotkey";
    hotkey->SetAcceleratorText(u"Ctrl + Shift + F6");
    hotkey->m_bHotkey = true;
    ASSERT_EQ(Register(u".main", hotkey), 1);
    CXCommand* replaced = Command("replaced:hotkey", hot);
    replaced->SetAcceleratorText(u"Alt+F6");
    replaced->m_bHotkey = true;
    ASSERT_EQ(Register(u".main", replaced), 1);
    ASSERT_EQ(Register(u".main", Command("replaced:hotkey", hot)), 1);
    const CString outputBefore = frame->OutputText();

    auto* application = new CXApplication(false);
    auto* out = new CXAssociation;
    std::atomic<int> done{0};
    std::u16string errors;
    const std::u16string code =
        u"var r = [];\n"
        u"r.push(Application.registerAccelerator('Ctrl+Shift+F8', '" + std::u16string(tool.View()) + u"', '.main', true));\n"
        u"r.push(Application.registerAccelerator('Ctrl+Shift+F9', '" + std::u16string(tool.View()) + u"'));\n"
        u"r.push(Application.registerAccelerator('Alt+F8', '" + std::u16string(page.View()) + u"', '.main', true));\n"
        u"r.push(Application.registerAccelerator('Alt+F8', 'keys/missing.script'));\n"
        u"r.push(Application.registerAccelerator('Alt+F7', '" + std::u16string(tool.View()) + u"', '*.java'));\n"
        u"r.push(Application.getHotkey('" + std::u16string(hot.View()) + u"'));\n"
        u"r.push('[' + Application.getHotkey('keys/none.script') + ']');\n"
        u"var l = Application.getHotkeyList();\n"
        u"r.push(l.count + ':' + l.item(0).key + '=' + l.item(0).value);\n"
        u"Application.updateAccelerators('.main');\n"
        u"out.value = r.join('|');\n";
    std::thread worker([&] {
        script_values::ScriptRun run(u"JScript");
        run.Add(u"Application", application->GetIDispatch(FALSE));
        run.Add(u"out", out->GetIDispatch(FALSE));
        if (!run.Run(code)) errors = run.errors.empty() ? u"?" : run.errors.back();
        done = 1;
    });
    EXPECT_TRUE(dt::PumpUntil([&] { return done.load() != 0; }, 20000));
    worker.join();
    EXPECT_EQ(U8(errors.c_str()), "");
    EXPECT_EQ(U8(script_values::TextOf(out->Value()).c_str()),
              "true|true|true|false|false|Ctrl + Shift + F6|[]|1:Ctrl + Shift + F6=" + U8(hot));
    EXPECT_EQ(U8(frame->OutputText().Mid(outputBefore.GetLength())),
              "Application.registerAccelerator() does not accept a wildcard filter parameter.\r\n");

    // VBScript reaches the same members.
    done = 0;
    const std::u16string vb = u"out.value = CStr(Application.registerAccelerator(\"Ctrl+Shift+F9\", \"" +
                              std::u16string(tool.View()) + u"\")) & \"|\" & Application.getHotkeyList().count";
    std::thread vbWorker([&] {
        script_values::ScriptRun run(u"VBScript");
        run.Add(u"Application", application->GetIDispatch(FALSE));
        run.Add(u"out", out->GetIDispatch(FALSE));
        if (!run.Run(vb)) errors = run.errors.empty() ? u"?" : run.errors.back();
        done = 1;
    });
    EXPECT_TRUE(dt::PumpUntil([&] { return done.load() != 0; }, 20000));
    vbWorker.join();
    EXPECT_EQ(U8(errors.c_str()), "");
    EXPECT_EQ(U8(script_values::TextOf(out->Value()).c_str()), "True|1");

    // One command for the script, under its path, with the later key and
    // without the asynchronous run the second call did not ask for.
    CXCommand* keyed = frame->FindCommandByName(tool);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(U8(keyed->m_strPath), U8(tool));
    EXPECT_EQ(U8(keyed->m_strKeyText), "Ctrl+Shift+F9");
    EXPECT_FALSE(keyed->m_bRunAsync);
    EXPECT_GE(keyed->m_nID, 20000u);
    // A page never runs asynchronously, whatever the script asked.
    CXCommand* shown = frame->FindCommandByName(page);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(U8(shown->m_strKeyText), "Alt+F8");
    EXPECT_FALSE(shown->m_bRunAsync);
    EXPECT_EQ(frame->FindCommandByName(P("keys/missing.script").c_str()), nullptr);
    out->GetIDispatch(FALSE)->Release();
    application->GetIDispatch(FALSE)->Release();
}
// Commands end

// A script's menu items are commands of the menu's table: an item placed
// after the item whose text begins with a text, one command per name (the
// path with the name, or with ':' and the value), the key of a label's tab
// part, and a path that names no script refused by name.
TEST_F(CMainFrameCommandsTest, ScriptMenuItemsAreCommandsOfTheMenusTable)
{
    CMainFrame* frame = Frame();
    const CString tool = MarkingScript("items/tool.script", "items/made.txt");
    auto text = [](const char16_t* t) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        v.bstrVal = SysAllocString(t);
        return v;
    };
    auto number = [](long n) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        v.lVal = n;
        return v;
    };
    VARIANT none;
    VariantInit(&none);
    auto labels = [](HMENU menu) {
        std::string all;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) all += (i ? "," : "") + U8(MenuItemText(menu, i));
        return all;
    };
    auto fourItems = [] {
        HMENU menu = ::CreatePopupMenu();
        for (const char16_t* label : {u"&File", u"&Edit", u"&View", u"&Help"}) ::AppendMenu(menu, MF_STRING, 1, label);
        return menu;
    };
    const struct Place {
        VARIANT position;
        const char* labels;
    } places[] = {
        // The '&' belongs to the text: "Edit" begins no item.
        {text(u"Edit"), "New,&File,&Edit,&View,&Help"},
        {text(u"&ed"), "&File,&Edit,New,&View,&Help"},
        // Past the end: before the last item.
        {number(9), "&File,&Edit,&View,New,&Help"},
        {number(-3), "New,&File,&Edit,&View,&Help"},
    };
    for (const Place& place : places) {
        HMENU menu = fourItems();
        CXMenu items(u"", u".main", menu);
        const long id = items.InsertItem(u"New", tool, u"Makes it", place.position, none, none, none, none);
        EXPECT_GE(id, 20000);
        EXPECT_EQ(labels(menu), place.labels);
        ::DestroyMenu(menu);
    }
    // Inserted without a name: the command is the path's own.
    CXCommand* byPath = frame->FindCommandByName(tool);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(U8(byPath->m_strDescription), "Makes it");

    HMENU menu = ::CreatePopupMenu();
    CXMenu items(u"", u".main", menu);
    VARIANT value = text(u"v1");
    const long first = items.AppendItem(u"Run\tCtrl+Shift+F11", tool, u"Runs", none, value, none, none);
    const long second = items.AppendItem(u"Run again", tool, u"Runs", none, value, none, none);
    EXPECT_EQ(first, second);
    EXPECT_EQ(::GetMenuItemCount(menu), 2);
    EXPECT_EQ(::GetMenuItemID(menu, 1), UINT(first));
    CXCommand* byValue = frame->FindCommandByName(tool + u":v1");
    ASSERT_NE(byValue, nullptr);
    EXPECT_EQ(long(byValue->m_nID), first);
    EXPECT_EQ(U8(byValue->m_strKeyText), "Ctrl+Shift+F11");
    EXPECT_EQ(script_values::TextOf(byValue->Data()), u"v1");
    // With a name: the path and the name.
    VARIANT name = text(u"#2");
    EXPECT_NE(items.AppendItem(u"Other", tool, u"", none, none, name, none), first);
    EXPECT_NE(frame->FindCommandByName(tool + u"#2"), nullptr);

    // A path that names no script: error 1000 with the path as given.
    std::string refusal;
    try {
        items.AppendItem(u"Gone", u"items/none", u"", none, none, none, none);
    } catch (const DispatchException& e) {
        refusal = std::to_string(e.code) + " " + U8(CString(e.description.c_str()));
    }
    EXPECT_EQ(refusal, "1000 Script path, \"items/none\", is not a valid path in call to method Menu.appendItem()");
    EXPECT_EQ(::GetMenuItemCount(menu), 3);
    ::DestroyMenu(menu);
    for (VARIANT* v : {&value, &name}) VariantClear(v);
    for (const Place& place : places) VariantClear(const_cast<VARIANT*>(&place.position));
}
// Commands end

// A document type's table takes the command the message hands it, as the
// main table does: the sender keeps no reference, and the type lets the
// command go when it saves its settings at exit.
TEST_F(CMainFrameCommandsTest, ADocumentTypesTableTakesTheCommandItIsHanded)
{
    CXCommand* typed = Command("typed");
    ASSERT_EQ(Register(u".java", typed), 1);
    EXPECT_GE(typed->m_nID, 25000u);
    EXPECT_EQ(ById(u".java", typed->m_nID), typed);
    // Its two lookups hold it, nothing else.
    typed->InternalAddRef();
    EXPECT_EQ(typed->InternalRelease(), 2u);
}
