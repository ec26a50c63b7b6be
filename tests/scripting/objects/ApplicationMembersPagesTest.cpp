// The Application members that open pages and ask the user for a logon: a
// page address splits into the page to open and the place to go to; without
// the browser control nothing asks the main window to open anything; the
// logon dialog a script asks for is shown by the main window on the
// user-interface thread with the script's texts, and what the user enters
// (or a Cancel) comes back to the script.
#include "scripting/CXApplication.h"
#include "scripting/CXScript.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/objects/HostPromptHandlers.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shell/AppFolders.h"
#include "controls/CLogon.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/controls/ModalStep.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "tests/scripting/objects/ScriptGlobalText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;
using namespace dispatch_calls;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

TEST(PageAddress, SplitsIntoThePageAndThePlaceToGoTo)
{
    const struct {
        const char16_t* url;
        const char16_t* document;
        const char16_t* target;
    } kCases[] = {
        {u"page.html", u"page.html", u"page.html"},
        {u"page.html#usage", u"page.html", u"page.html#usage"},
        // Nothing after the "#": the page both to open and to go to.
        {u"page.html#", u"page.html", u"page.html"},
        {u"a.html#b#c", u"a.html", u"a.html#b#c"},
        {u"#top", u"", u"#top"},
        {u"", u"", u""},
        // A compiled help address opens the file it names; the topic stays
        // in the address to go to.
        {u"ms-its:file:\\\\\\C:\\help\\guide.chm::/intro.htm#x", u"C:\\help\\guide.chm",
         u"ms-its:file:\\\\\\C:\\help\\guide.chm::/intro.htm#x"},
        {u"MS-ITS:guide.chm::/intro.htm", u"guide.chm", u"MS-ITS:guide.chm::/intro.htm"},
        {u"ms-its:guide.chm", u"guide.chm", u"ms-its:guide.chm"},
        {u"ms-its:guide.chm#x", u"guide.chm#x", u"ms-its:guide.chm#x"},
        {u"ms-its::/intro.htm", u"", u"ms-its::/intro.htm"},
        {u"ms-its:", u"", u"ms-its:"},
        {u"ms-it", u"ms-it", u"ms-it"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.url));
        const PageAddress page = SplitPageAddress(c.url);
        EXPECT_EQ(Utf16ToUtf8(page.document), Utf16ToUtf8(c.document));
        EXPECT_EQ(Utf16ToUtf8(page.target), Utf16ToUtf8(c.target));
    }
}

// A main window that serves the logon as the program's does and notes the
// private messages that reach it.
class PagesFrame : public CFrameWnd {
public:
    afx_msg LRESULT OnLogon(WPARAM w, LPARAM l) { return ServeLogonDialog(this, w, l); }
    afx_msg LRESULT OnOpenUrl(WPARAM, LPARAM) { return 1; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP) {
            std::lock_guard lock(seenLock);
            seen.push_back(message);
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    int Seen(UINT message)
    {
        std::lock_guard lock(seenLock);
        return static_cast<int>(std::count(seen.begin(), seen.end(), message));
    }
    std::mutex seenLock;
    std::vector<UINT> seen;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PagesFrame, CFrameWnd)
    ON_MESSAGE(UM_LOGON_DIALOG, OnLogon)
    ON_MESSAGE(UM_OPEN_URL, OnOpenUrl)
END_MESSAGE_MAP()

std::string WindowText(HWND window)
{
    char16_t text[128] = {};
    if (window) ::GetWindowText(window, text, 128);
    return Utf16ToUtf8(text);
}

class ApplicationPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_apppages_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        frame = new PagesFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
        g_pMainFrame = frame;
    }
    void TearDown() override
    {
        modal_step::Disarm();
        EXPECT_TRUE(WaitForScriptThreads(5000));
        g_pMainFrame = nullptr;
        if (frame) frame->DestroyWindow();
        ReleaseScriptGlobals();
        fs::remove_all(dir);
        CoUninitialize();
    }
    // A worker script that calls the member and keeps what it answered.
    bool StartWorker(const std::string& body)
    {
        const fs::path path = dir / "worker.script";
        std::ofstream(path, std::ios::binary) << "!!script\nfunction DoCommand() {\n" << body << "\n}\n!!/script\n";
        auto script = NewScript();
        if (!script->Load(Utf8ToUtf16(path.string()))) return false;
        return CXScript::RunAsync(std::move(script), u"", 0, nullptr);
    }

    fs::path dir;
    PagesFrame* frame = nullptr;
};

// Without the browser control openUrl answers false and the main window is
// never asked to open the page; IEInstalled says the same.
TEST_F(ApplicationPages, WithoutTheBrowserControlNoPageIsOpened)
{
    IDispatch* app = (new CXApplication(false))->GetIDispatch(FALSE);
    for (const char16_t* url : {u"page.html#usage", u"file:///tmp/page.html", u"ms-its:guide.chm::/intro.htm"}) {
        SCOPED_TRACE(Utf16ToUtf8(url));
        Outcome o = Call(app, u"openUrl", {Str(url)});
        EXPECT_TRUE(SUCCEEDED(o.hr)) << Utf16ToUtf8(o.error);
        EXPECT_EQ(V_VT(&o.value), VT_BOOL);
        EXPECT_FALSE(o.Bool());
    }
    EXPECT_FALSE(Call(app, u"IEInstalled").Bool());
    EXPECT_EQ(frame->Seen(UM_OPEN_URL), 0);
    app->Release();
}

// A form of another window kit is taken in: the main window becomes its
// parent. A handle that names no window, or names the main window itself,
// changes nothing and raises nothing.
TEST_F(ApplicationPages, AttachToDotNetFormMakesTheMainWindowTheFormsParent)
{
    IDispatch* app = (new CXApplication(false))->GetIDispatch(FALSE);
    const auto handle = [](HWND window) { return Int(static_cast<long>(reinterpret_cast<INT_PTR>(window))); };
    const HWND gone = ::CreateWindowEx(0, u"Static", u"gone", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                       nullptr, nullptr);
    ::DestroyWindow(gone);
    for (HWND named : {HWND{}, gone, frame->m_hWnd}) {
        Outcome o = Call(app, u"attachToDotNetForm", {handle(named)});
        EXPECT_TRUE(SUCCEEDED(o.hr)) << Utf16ToUtf8(o.error);
        EXPECT_EQ(o.value.vt, VT_EMPTY);
    }
    EXPECT_EQ(::GetAncestor(frame->m_hWnd, GA_PARENT), ::GetDesktopWindow()) << "the main window stays a top-level one";

    const HWND form = ::CreateWindowEx(0, u"Static", u"form", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(SUCCEEDED(Call(app, u"attachToDotNetForm", {handle(form)}).hr));
    EXPECT_EQ(::GetAncestor(form, GA_PARENT), frame->m_hWnd);
    ::DestroyWindow(form);
    app->Release();
}

HWND LogonShowing(const char16_t* caption)
{
    HWND dialog = ::FindWindow(u"#32770", caption);
    return dialog && ::IsWindowVisible(dialog) ? dialog : nullptr;
}

bool Shows(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != FALSE; }

// What the user sees and does in each case, and what the script gets.
TEST_F(ApplicationPages, TheLogonDialogShowsTheScriptsTextsAndAnswersWhatTheUserEntered)
{
    struct Seen {
        std::string caption, userLabel, passwordLabel, user, password;
        bool edit = false, list = false;
        std::vector<std::string> names;
    };
    const struct {
        const char* name;
        const char16_t* caption; // the dialog's title while it is up
        std::string call;        // the script's arguments
        std::function<void(HWND)> user;
        Seen expected;
        std::string answer;
    } kCases[] = {
        {"typed", u"Sign in", "'Sign in', 'Name:', 'Secret:'",
         [](HWND) {
             dt::Type(u"ann");
             dt::Press(VK_TAB);
             dt::Type(u"pw 1");
             dt::Press(VK_RETURN);
         },
         {"Sign in", "Name:", "Secret:", "", "", true, false, {}}, "ann|pw 1"},
        // Empty texts keep the dialog's own; the given user and password
        // stand in the boxes and come back unchanged after OK.
        {"defaults", u"Logon", "'', '', '', 'bob', 'old'", [](HWND) { dt::Press(VK_RETURN); },
         {"Logon", "User id:", "Password:", "bob", "old", true, false, {}}, "bob|old"},
        // A List of names: a drop-down list in the edit box's place; the
        // chosen name is the user.
        {"names", u"Logon", "'', '', '', names, 'pw'",
         [](HWND dialog) {
             ::SendDlgItemMessage(dialog, CLogon::IDC_USER_NAMES, CB_SETCURSEL, 2, 0);
             dt::Press(VK_RETURN);
         },
         {"Logon", "User id:", "Password:", "", "pw", false, true, {"ann", "bob", "cyd"}}, "cyd|pw"},
        {"cancelled", u"Logon", "'', '', '', 'bob', 'old'",
         [](HWND) {
             dt::Type(u"x");
             dt::Press(VK_ESCAPE);
         },
         {"Logon", "User id:", "Password:", "bob", "old", true, false, {}}, "none"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ReleaseScriptGlobals();
        Seen seen;
        bool shown = false;
        modal_step::WhenUp([&] { return LogonShowing(c.caption); }, [&](HWND dialog) {
            shown = true;
            seen.caption = WindowText(dialog);
            seen.userLabel = WindowText(::GetDlgItem(dialog, CLogon::IDC_USER_ID_LABEL));
            seen.passwordLabel = WindowText(::GetDlgItem(dialog, CLogon::IDC_PASSWORD_LABEL));
            seen.user = WindowText(::GetDlgItem(dialog, CLogon::IDC_USER_ID));
            seen.password = WindowText(::GetDlgItem(dialog, CLogon::IDC_PASSWORD));
            seen.edit = Shows(dialog, CLogon::IDC_USER_ID);
            seen.list = Shows(dialog, CLogon::IDC_USER_NAMES);
            const HWND box = ::GetDlgItem(dialog, CLogon::IDC_USER_NAMES);
            const int count = static_cast<int>(::SendMessage(box, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char16_t text[64] = {};
                ::SendMessage(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                seen.names.push_back(Utf16ToUtf8(text));
            }
            c.user(dialog);
        });
        ASSERT_TRUE(StartWorker("var names = newList(); names.addTail('ann'); names.addTail('bob');\n"
                                "names.addTail('cyd');\n"
                                "var r = Application.showLogonDialog(" + c.call + ");\n"
                                "setGlobal('answer', r == null ? 'none' : r.type + ':' + r.key + '|' + r.value);"));
        EXPECT_TRUE(dt::PumpUntil([] { return ScriptGlobalText(u"answer") != "<none>"; }, 10000));
        ASSERT_TRUE(WaitForScriptThreads(5000));
        ASSERT_TRUE(shown) << "no logon dialog came up";
        EXPECT_EQ(ScriptGlobalText(u"answer"), c.answer == "none" ? c.answer : "Association:" + c.answer);
        EXPECT_EQ(seen.caption, c.expected.caption);
        EXPECT_EQ(seen.userLabel, c.expected.userLabel);
        EXPECT_EQ(seen.passwordLabel, c.expected.passwordLabel);
        EXPECT_EQ(seen.user, c.expected.user);
        EXPECT_EQ(seen.password, c.expected.password);
        EXPECT_EQ(seen.edit, c.expected.edit);
        EXPECT_EQ(seen.list, c.expected.list);
        EXPECT_EQ(seen.names, c.expected.names);
        EXPECT_EQ(frame->Seen(UM_LOGON_DIALOG), 1) << "the main window showed it";
        std::lock_guard lock(frame->seenLock);
        frame->seen.clear();
    }
}

// A page's own object may ask for a logon too; without a main window there
// is nobody to ask and the answer is empty.
TEST_F(ApplicationPages, WithoutAMainWindowTheLogonAnswersNothing)
{
    g_pMainFrame = nullptr;
    IDispatch* page = (new CXApplication(true))->GetIDispatch(FALSE);
    Outcome o = Call(page, u"showLogonDialog", {Str(u"Sign in"), Str(u""), Str(u"")});
    EXPECT_TRUE(SUCCEEDED(o.hr)) << Utf16ToUtf8(o.error);
    EXPECT_EQ(V_VT(&o.value), VT_EMPTY);
    EXPECT_EQ(frame->Seen(UM_LOGON_DIALOG), 0);
    page->Release();
}

} // namespace
