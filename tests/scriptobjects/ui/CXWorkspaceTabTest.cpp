// The WorkspaceTab object: each member as one request of the main window
// naming the tab, as a table; an item request without a path and an object
// without a main window send nothing.
#include "scriptobjects/ui/CXWorkspaceTab.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dispatch_calls;

namespace {

// What the main window was sent: the message, the tab's name and lParam
// (as text when it names a path).
struct Request {
    // The handler's message constant, passed in by hand because an ON_MESSAGE handler receives
    // only wParam and lParam.
    UINT message;
    std::u16string name;
    // Filled only for messages whose lParam is a path; number then stays 0, which is why the path
    // rows of the table expect 0.
    std::u16string text;
    long number;
    // Memberwise equality lets a whole vector of requests be compared at once, so a missing, extra
    // or reordered request fails as well as a wrong field.
    bool operator==(const Request&) const = default;
};

// Stands in for the main window: the message map sends each workspace message to a small handler,
// and all of these end in Record.
class RecordingFrame : public CFrameWnd {
public:
    std::vector<Request> requests;
    // What a visible request gets back; tests change it to play other states of the tab.
    LRESULT visibleAnswer = 1;

    LRESULT Record(UINT message, WPARAM wParam, LPARAM lParam, bool pathParam)
    {
        // The text is copied out of the sender's pointer, so the record stays valid after the send
        // returns. A null name is kept as empty text.
        Request r{message, wParam ? reinterpret_cast<LPCTSTR>(wParam) : u"", u"", 0};
        // lParam is read as a pointer only when the handler says it is one; a value such as -1
        // must go to number instead.
        if (pathParam)
            r.text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        else
            r.number = static_cast<long>(lParam);
        requests.push_back(r);
        return message == UM_WORKSPACE_TAB_VISIBLE ? visibleAnswer : 0;
    }
    LRESULT OnVisible(WPARAM w, LPARAM l) { return Record(UM_WORKSPACE_TAB_VISIBLE, w, l, false); }
    LRESULT OnActivate(WPARAM w, LPARAM l) { return Record(UM_ACTIVATE_WORKSPACE_TAB, w, l, false); }
    LRESULT OnClose(WPARAM w, LPARAM l) { return Record(UM_CLOSE_WORKSPACE_TAB, w, l, false); }
    LRESULT OnSelect(WPARAM w, LPARAM l) { return Record(UM_SELECT_WORKSPACE_ITEM, w, l, true); }
    LRESULT OnOpen(WPARAM w, LPARAM l) { return Record(UM_OPEN_WORKSPACE_ITEM, w, l, true); }
    LRESULT OnCollapse(WPARAM w, LPARAM l) { return Record(UM_CLOSE_WORKSPACE_ITEM, w, l, true); }
    LRESULT OnWatch(WPARAM w, LPARAM l) { return Record(UM_ADD_WATCHED_PATH, w, l, true); }
    LRESULT OnUnwatch(WPARAM w, LPARAM l) { return Record(UM_REMOVE_WATCHED_PATH, w, l, true); }
    DECLARE_MESSAGE_MAP()
};

// A message without an entry here would go to CFrameWnd and leave no record, so a new request
// needs both a handler and an entry.
BEGIN_MESSAGE_MAP(RecordingFrame, CFrameWnd)
    ON_MESSAGE(UM_WORKSPACE_TAB_VISIBLE, OnVisible)
    ON_MESSAGE(UM_ACTIVATE_WORKSPACE_TAB, OnActivate)
    ON_MESSAGE(UM_CLOSE_WORKSPACE_TAB, OnClose)
    ON_MESSAGE(UM_SELECT_WORKSPACE_ITEM, OnSelect)
    ON_MESSAGE(UM_OPEN_WORKSPACE_ITEM, OnOpen)
    ON_MESSAGE(UM_CLOSE_WORKSPACE_ITEM, OnCollapse)
    ON_MESSAGE(UM_ADD_WATCHED_PATH, OnWatch)
    ON_MESSAGE(UM_REMOVE_WATCHED_PATH, OnUnwatch)
END_MESSAGE_MAP()

class WorkspaceTabObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new RecordingFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
        // FALSE adds no reference, so tab holds the one the object was created with and TearDown's
        // single Release gives it back.
        tab = (new CXWorkspaceTab(u"Files"))->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        tab->Release();
        // Cleared before the window goes, so that nothing run during destruction finds the frame
        // through the global.
        g_pMainFrame = nullptr;
        // Null when a test has already destroyed the window. There is no delete, as a CFrameWnd
        // deletes itself once its window is destroyed.
        if (frame) frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    RecordingFrame* frame = nullptr;
    IDispatch* tab = nullptr;
};

TEST_F(WorkspaceTabObject, EachMemberIsOneRequestNamingTheTab)
{
    const struct {
        const char* what;
        const char16_t* member;
        // A function rather than a list, so each row's arguments are built only when that row
        // runs.
        std::vector<VARIANT> (*args)();
        WORD flags;
        // The exact requests expected, in order; an empty list means the call must send nothing.
        std::vector<Request> sent;
    } rows[] = {
        {"visible read", u"visible", [] { return std::vector<VARIANT>{}; }, DISPATCH_PROPERTYGET,
         {{UM_WORKSPACE_TAB_VISIBLE, u"Files", u"", -1}}},
        {"hide", u"visible", [] { return std::vector<VARIANT>{Bool(false)}; }, DISPATCH_PROPERTYPUT,
         {{UM_WORKSPACE_TAB_VISIBLE, u"Files", u"", 0}}},
        {"show", u"visible", [] { return std::vector<VARIANT>{Bool(true)}; }, DISPATCH_PROPERTYPUT,
         {{UM_WORKSPACE_TAB_VISIBLE, u"Files", u"", 1}}},
        {"activate", u"activate", [] { return std::vector<VARIANT>{}; }, DISPATCH_METHOD,
         {{UM_ACTIVATE_WORKSPACE_TAB, u"Files", u"", -1}}},
        {"close", u"close", [] { return std::vector<VARIANT>{}; }, DISPATCH_METHOD,
         {{UM_CLOSE_WORKSPACE_TAB, u"Files", u"", -1}}},
        {"select an item", u"selectItem", [] { return std::vector<VARIANT>{Str(u"src/a.java")}; }, DISPATCH_METHOD,
         {{UM_SELECT_WORKSPACE_ITEM, u"Files", u"src/a.java", 0}}},
        {"select nothing", u"selectItem", [] { return std::vector<VARIANT>{Str(u"")}; }, DISPATCH_METHOD, {}},
        {"expand", u"openItem", [] { return std::vector<VARIANT>{Str(u"src")}; }, DISPATCH_METHOD,
         {{UM_OPEN_WORKSPACE_ITEM, u"Files", u"src", 0}}},
        {"collapse without a path", u"closeItem", [] { return std::vector<VARIANT>{}; }, DISPATCH_METHOD, {}},
        {"collapse", u"closeItem", [] { return std::vector<VARIANT>{Str(u"src")}; }, DISPATCH_METHOD,
         {{UM_CLOSE_WORKSPACE_ITEM, u"Files", u"src", 0}}},
        {"watch", u"addWatchedPath", [] { return std::vector<VARIANT>{Str(u"/w")}; }, DISPATCH_METHOD,
         {{UM_ADD_WATCHED_PATH, u"Files", u"/w", 0}}},
        {"unwatch", u"removeWatchedPath", [] { return std::vector<VARIANT>{Str(u"/w")}; }, DISPATCH_METHOD,
         {{UM_REMOVE_WATCHED_PATH, u"Files", u"/w", 0}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one frame; without this, the "hide" row would also see the request left
        // by "visible read".
        frame->requests.clear();
        Outcome o = Call(tab, row.member, row.args(), row.flags);
        // Holds for the rows that send nothing too: a missing or empty path is no script error.
        EXPECT_TRUE(SUCCEEDED(o.hr));
        EXPECT_EQ(frame->requests, row.sent);
    }
    EXPECT_EQ(Call(tab, u"name").Text(), u"Files");
    EXPECT_EQ(Call(tab, u"type").Text(), u"WorkspaceTab");
    // The panel's answer for a tab it does not have (-1) is not shown.
    frame->visibleAnswer = -1;
    // -1 is nonzero, so a plain test against zero would wrongly give true here.
    EXPECT_FALSE(Call(tab, u"visible").Bool());
    frame->visibleAnswer = 1;
    EXPECT_TRUE(Call(tab, u"visible").Bool());
}

TEST_F(WorkspaceTabObject, WithoutAMainWindowNothingIsSent)
{
    g_pMainFrame = nullptr;
    frame->DestroyWindow();
    // Keeps TearDown from destroying the window a second time.
    frame = nullptr;
    Outcome visible = Call(tab, u"visible");
    // The type is checked as well as the value, so an empty result cannot pass for false.
    EXPECT_EQ(visible.value.vt, VT_BOOL);
    EXPECT_FALSE(visible.Bool());
    EXPECT_TRUE(SUCCEEDED(Call(tab, u"activate").hr));
    EXPECT_TRUE(SUCCEEDED(Call(tab, u"selectItem", {Str(u"x")}).hr));
    // The name comes from the object itself and needs no main window.
    EXPECT_EQ(Call(tab, u"name").Text(), u"Files");
}

} // namespace
