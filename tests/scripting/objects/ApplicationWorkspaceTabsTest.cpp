// The Application's workspace-tab members against a main window that
// records each request: by index or by name, as the value given reads, and
// the refusals of a path or image that is not there.
#include "scripting/CXApplication.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "projects/WorkspaceTabInfo.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace dispatch_calls;
namespace fs = std::filesystem;

namespace {

// One request: the message, the name in wParam (or "#" and the index in
// lParam when it names none).
using Request = std::pair<UINT, std::u16string>;

// Stands in for the main window: the message map routes each workspace-tab request to a handler
// that keeps a copy of what arrived, so the tests can compare it after the call has returned.
class RecordingFrame : public CFrameWnd {
public:
    std::vector<Request> requests;
    std::vector<WorkspaceTabInfo> added;
    std::u16string output;

    LRESULT Record(UINT message, WPARAM wParam, LPARAM lParam)
    {
        // A non-null wParam must point to NUL-terminated text, which is copied here. The "#" keeps
        // the two forms apart: index 2 is recorded as "#2", the name "2" as plain "2".
        requests.emplace_back(message, wParam ? std::u16string(reinterpret_cast<LPCTSTR>(wParam))
                                              : u"#" + vesk::Utf8ToUtf16(std::to_string(static_cast<long>(lParam))));
        return 1;
    }
    LRESULT OnActivate(WPARAM w, LPARAM l) { return Record(UM_ACTIVATE_WORKSPACE_TAB, w, l); }
    LRESULT OnUpdate(WPARAM w, LPARAM l) { return Record(UM_UPDATE_WORKSPACE_TAB, w, l); }
    LRESULT OnAdd(WPARAM, LPARAM lParam)
    {
        added.push_back(*reinterpret_cast<const WorkspaceTabInfo*>(lParam));
        // The count is taken after the push, so the first tab answers 5 and the second 6. These
        // values can't be confused with the -1 of a refused call.
        return static_cast<LRESULT>(added.size()) + 4;
    }
    LRESULT OnOutput(WPARAM, LPARAM lParam)
    {
        // Texts are appended, so a call that reports twice would show both; the test clears the
        // buffer before each row.
        if (lParam) output += reinterpret_cast<OutputRequest*>(lParam)->text.GetString();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// A message without an entry here goes on to CFrameWnd and leaves no record.
BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
    ON_MESSAGE(UM_ACTIVATE_WORKSPACE_TAB, OnActivate)
    ON_MESSAGE(UM_UPDATE_WORKSPACE_TAB, OnUpdate)
    ON_MESSAGE(UM_ADD_WORKSPACE_TAB, OnAdd)
    ON_MESSAGE(UM_APPEND_OUTPUT, OnOutput)
END_MESSAGE_MAP()

class ApplicationWorkspaceTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new RecordingFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        // Set before any member is called, so that requests meant for the main window reach the
        // recorder.
        g_pMainFrame = frame;
        // FALSE adds no reference: the one from creation is what TearDown releases.
        app = (new CXApplication)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        // The object goes first, while the window and COM still exist, and the global is cleared
        // before the window it points to is destroyed. The frame is not deleted here, since an MFC
        // frame window deletes itself once destroyed.
        app->Release();
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    RecordingFrame* frame = nullptr;
    IDispatch* app = nullptr;
};

TEST_F(ApplicationWorkspaceTabs, ATabIsNamedByItsIndexOrByItsText)
{
    const struct {
        const char* what;
        const char16_t* member;
        // A function rather than a value, so each row's VARIANT is made only when the row runs.
        VARIANT (*arg)();
        std::vector<Request> sent;
    } rows[] = {
        {"select by index", u"selectWorkspaceTab", [] { return Int(0); }, {{UM_ACTIVATE_WORKSPACE_TAB, u"#0"}}},
        {"select by name", u"selectWorkspaceTab", [] { return Str(u"Files"); },
         {{UM_ACTIVATE_WORKSPACE_TAB, u"Files"}}},
        {"select a number as text", u"selectWorkspaceTab", [] { return Str(u"3"); },
         {{UM_ACTIVATE_WORKSPACE_TAB, u"#3"}}},
        {"select a negative number", u"selectWorkspaceTab", [] { return Int(-2); },
         {{UM_ACTIVATE_WORKSPACE_TAB, u"-2"}}},
        {"select nothing", u"selectWorkspaceTab", [] { return Str(u""); }, {}},
        // A number refreshes its tab, then the tab its text names.
        {"update by number", u"updateWorkspaceTab", [] { return Int(2); },
         {{UM_UPDATE_WORKSPACE_TAB, u"#2"}, {UM_UPDATE_WORKSPACE_TAB, u"2"}}},
        {"update by name", u"updateWorkspaceTab", [] { return Str(u"Files"); }, {{UM_UPDATE_WORKSPACE_TAB, u"Files"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        frame->requests.clear();
        Outcome o = Call(app, row.member, {row.arg()});
        EXPECT_EQ(o.error, u"");
        // Compares number and order too: updating by 2 must give "#2" and then "2", and an empty
        // name no request at all.
        EXPECT_EQ(frame->requests, row.sent);
    }
    frame->requests.clear();
    EXPECT_EQ(Call(app, u"selectWorkspaceTab", {Str(u"")}).value.vt, VT_BOOL);
    Call(app, u"activateCurrentTab");
    // The current tab is asked for as index -1. As the list was cleared before the empty select,
    // this also shows that select sent nothing.
    EXPECT_EQ(frame->requests, (std::vector<Request>{{UM_ACTIVATE_WORKSPACE_TAB, u"#-1"}}));
}

TEST_F(ApplicationWorkspaceTabs, AddingChecksThePathAndImageFirst)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vesk_wstabs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::u16string folder = vesk::Utf8ToUtf16(dir.string());
    const struct {
        const char* what;
        // Takes the folder as a parameter because its path is known only at run time and a
        // capturing lambda would not convert to this pointer type.
        std::vector<VARIANT> (*args)(const std::u16string& folder);
        long result;
        const char16_t* output;
    } rows[] = {
        {"a folder", [](const std::u16string& f) { return std::vector<VARIANT>{Str(u"T"), Str(u"u"), Str(f), Str(u""), Int(1), Int(2)}; },
         5, u""},
        {"no folder", [](const std::u16string&) { return std::vector<VARIANT>{Str(u"T"), Str(u"u"), Str(u"/no/such")}; },
         -1, u"Error: Workspace path \"/no/such\" is not valid in call to addWorkspaceTab\r\n"},
        {"an FTP site is no folder", [](const std::u16string&) { return std::vector<VARIANT>{Str(u"T"), Str(u"u"), Str(u"site"), Str(u""), Int(0), Int(4)}; },
         6, u""},
        {"no image", [](const std::u16string& f) { return std::vector<VARIANT>{Str(u"T"), Str(u"u"), Str(f), Str(u"/no/image.png")}; },
         -1, u"Error: Workspace image path \"/no/image.png\" is not valid in call to addWorkspaceTab\r\n"},
    };
    // Row order matters: the refused second row adds nothing, so the third gets 1 + 1 + 4 = 6.
    // Another accepted row in between would shift that result.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        frame->output.clear();
        Outcome o = Call(app, u"addWorkspaceTab", row.args(folder));
        EXPECT_EQ(o.value.vt, VT_I4);
        EXPECT_EQ(o.Long(), row.result);
        EXPECT_EQ(frame->output, row.output);
    }
    // Four calls but two tabs: the refused ones never reached the frame. Fatal on mismatch,
    // because the lines below index the list.
    ASSERT_EQ(frame->added.size(), 2u);
    EXPECT_EQ(frame->added[0].option, 1);
    EXPECT_EQ(frame->added[0].tabType, 2);
    // With 4 as the last argument, the path arrives as given, though it names no folder.
    EXPECT_EQ(frame->added[1].path, u"site");
    fs::remove_all(dir);
}

} // namespace
