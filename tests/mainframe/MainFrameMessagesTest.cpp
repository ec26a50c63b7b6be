// The main window's private messages: their numbers, and the records they
// carry. Every message is answered when a worker thread sends it to the live
// window; a sent record stays the sender's, a posted one is freed by the
// window once on every path: handled, ignored while closing, still queued
// when the window closes or goes, or posted after it has gone. The
// sanitizer build reports any record freed twice, used after its release or
// never freed; the counted script object shows the releases in the test.
#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "controls/CProgressDialog.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/app/CountedDispatch.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// How a message travels. kLater: the command-table messages, the script
// host's dialogs and the last step of closing, whose handlers come with
// their own work and are not sent to the live window here.
enum Mode { kSent, kPosted, kSentOrPosted, kLater };
// What the test passes: nothing, the sender's text in lParam, texts in both
// parameters, the sender's output request, the message's own heap record,
// or the path of a file that an open request makes (apart from the missing one).
enum Payload { kNone, kText, kTexts, kOutput, kRecord, kNewFile };
// The answer that names the window with the keyboard focus.
constexpr LRESULT kTheFocus = -3;

// The answer of a request for a new object: non-zero, and the sender's to delete.
constexpr LRESULT kNewObject = -1000;
// An answer that depends on the document types registered so far; it stays
// the main window's.
constexpr LRESULT kOwnedAnswer = -1001;

struct Row {
    const char* name;
    UINT message;
    UINT offset;
    Mode mode;
    Payload payload;
    LRESULT answer; // with no document, panel or script open
};

#define ROW(message, offset, mode, payload, answer) {#message, message, offset, mode, payload, answer}
const Row kRows[] = {
    ROW(UM_PACK_MENU_NOTIFY, 341, kSent, kNone, 0),
    ROW(UM_TERMINATE_PROCESS, 2288, kPosted, kNone, 0),
    ROW(UM_RUN_IDLE_UPDATE, 2289, kSent, kNone, 0),
    ROW(UM_RELOAD_DOCUMENT, 2290, kSentOrPosted, kNone, 0),
    ROW(UM_OPEN_DOCUMENT, 2301, kSent, kText, 0),
    ROW(UM_CLOSE_VIEW, 2302, kSentOrPosted, kNone, 1),
    ROW(UM_GET_FIND_TARGET, 2303, kSent, kNone, 0),
    ROW(UM_GET_EDITOR, 2304, kSent, kNone, 0),
    ROW(UM_CREATE_PROGRESS_DIALOG, 2317, kSent, kNone, kNewObject),
    ROW(UM_GET_FOCUS_WINDOW, 2324, kSent, kNone, kTheFocus),
    ROW(UM_ACTIVATE_EDITOR, 2325, kSentOrPosted, kNone, 0),
    ROW(UM_FINISH_SHUTDOWN, 2327, kLater, kNone, 0),
    ROW(UM_SERIALIZE_WINDOW_PLACEMENT, 2330, kSent, kNone, 0),
    ROW(UM_SET_BOOKMARK, 2334, kSent, kNone, 0),
    ROW(UM_REMOVE_BOOKMARK, 2335, kSent, kNone, 0),
    ROW(UM_ADD_BOOKMARK, 2336, kSent, kNone, 0),
    ROW(UM_DELETE_BOOKMARK, 2337, kSent, kNone, 0),
    ROW(UM_GET_BOOKMARK, 2338, kSent, kNone, 0),
    ROW(UM_GO_TO_BOOKMARK, 2339, kSent, kNone, 0),
    ROW(UM_MSJDEBUG_NOTIFY, 2340, kPosted, kNone, 0),
    ROW(UM_CREATE_MSJDEBUG_PANEL, 2341, kSent, kNone, 0),
    ROW(UM_GET_SCRIPT_MENU, 2343, kSent, kNone, kOwnedAnswer),
    ROW(UM_OPEN_PROJECT, 2345, kSent, kText, 0),
    ROW(UM_NEW_PROJECT, 2346, kSent, kText, 0),
    ROW(UM_CLOSE_PROJECT, 2347, kSent, kNone, 0),
    ROW(UM_SET_PROJECT_PROPERTY, 2350, kSent, kNone, 0),
    ROW(UM_GET_PROJECT_PROPERTY, 2351, kSent, kNone, 0),
    ROW(UM_REMOVE_PROJECT_PROPERTY, 2352, kSent, kNone, 0),
    ROW(UM_SET_CARET_POSITION_TEXT, 2353, kSentOrPosted, kNone, 0),
    ROW(UM_SHOW_WORKSPACE_PANEL, 2354, kSent, kNone, 1), // the workspace panel exists from creation
    ROW(UM_ACTIVATE_WORKSPACE_TAB, 2355, kSent, kNone, 1), // the workspace panel exists from creation
    ROW(UM_SHOW_OUTPUT_PANEL, 2356, kSent, kNone, 0),
    ROW(UM_AUTO_SAVE, 2357, kSent, kNone, 1),
    ROW(UM_CREATE_SCRIPT_TOOLBAR, 2360, kSent, kNone, 0),
    ROW(UM_DESTROY_SCRIPT_TOOLBAR, 2361, kSent, kNone, 0),
    ROW(UM_APPEND_OUTPUT, 2364, kSent, kOutput, 0),
    ROW(UM_CLEAR_OUTPUT, 2365, kSent, kOutput, 0),
    ROW(UM_DEFINE_DOCUMENT_TYPE, 2366, kSent, kNone, 0),
    ROW(UM_ADD_WORKSPACE_TAB, 2367, kSent, kNone, -1),
    ROW(UM_GET_DOCUMENT_TEMPLATE, 2368, kSent, kNone, kOwnedAnswer),
    ROW(UM_SHOW_TOOLBAR, 2371, kSent, kNone, 0),
    ROW(UM_HIDE_TOOLBAR, 2372, kSent, kNone, 0),
    ROW(UM_POST_SCRIPT_CALL, 2373, kPosted, kRecord, 0),
    ROW(UM_NEW_TOOLBAR_BUTTON, 2374, kSent, kText, 0),
    ROW(UM_SET_TOOLBAR_BUTTON, 2375, kSent, kNone, 0),
    ROW(UM_APPEND_TOOLBAR_BUTTON, 2376, kSent, kNone, 0),
    ROW(UM_DDE_EXECUTE, 2378, kSent, kNone, 0),
    ROW(UM_ADD_CUSTOM_FILE_TYPE, 2379, kSent, kTexts, 0),
    ROW(UM_GET_DOCUMENT_PATH_AT, 2381, kSent, kNone, 0),
    ROW(UM_GET_COMMAND_KEY_TEXT, 2382, kLater, kNone, 0),
    ROW(UM_SIGNAL_EVENT, 2383, kPosted, kNone, 0),
    ROW(UM_MATCH_DOCUMENT_TEMPLATES, 2391, kSent, kNone, 0),
    ROW(UM_FIND_OR_CREATE_MENU, 2394, kLater, kNone, 0),
    ROW(UM_SAVE_DOCUMENT, 2404, kSent, kNone, 0),
    ROW(UM_GET_LINE_COUNT, 2406, kSent, kNone, 0),
    ROW(UM_RELEASE_MUTEX, 2407, kPosted, kNone, 0),
    ROW(UM_OUTPUT_GO_TO_ERROR, 2409, kSent, kNone, 0),
    ROW(UM_ACTIVATE_OUTPUT, 2410, kSentOrPosted, kNone, 1),
    ROW(UM_GET_FIRST_VIEW, 2411, kSent, kNone, 0),
    ROW(UM_UPDATE_WORKSPACE_TAB, 2412, kSent, kNone, 1), // the workspace panel exists from creation
    ROW(UM_SET_WAIT_CURSOR, 2413, kSent, kNone, 0),
    ROW(UM_UPDATE_ALL_VIEWS, 2414, kSent, kNone, 1),
    ROW(UM_RUN_EVENT_SCRIPT_TEXT, 2418, kSent, kTexts, 0),
    ROW(UM_CALL_SCRIPT_INT, 2419, kSent, kTexts, 0),
    ROW(UM_SET_OUTPUT_CLICK_HANDLER, 2420, kSent, kText, 0),
    ROW(UM_SHOW_PROGRAM_COUNTER, 2421, kSent, kNone, 0),
    ROW(UM_INVOKE_CALLBACK, 2422, kSent, kNone, 0),
    ROW(UM_SHOW_BREAKPOINT_PROPERTIES, 2423, kSent, kNone, 0),
    ROW(UM_GET_WORKSPACE_TAB, 2429, kSent, kNone, 0), // the first standard tab is current
    ROW(UM_POST_INVOKE_CALLBACK, 2430, kPosted, kRecord, 0),
    ROW(UM_BACKUP_ALL, 2432, kSent, kText, 1),
    ROW(UM_BACKUP_EDITOR, 2433, kSent, kNone, 1),
    ROW(UM_SAVE_WORKSPACE, 2435, kSent, kNone, 0),
    ROW(UM_GET_ACTIVE_VIEW_OF_KIND, 2436, kSent, kText, 0),
    ROW(UM_RENAME_DOCUMENT, 2438, kSent, kNone, 0),
    ROW(UM_POST_OUTPUT_TEXT, 2439, kPosted, kRecord, 0),
    ROW(UM_DELETE_FILE_LATER, 2500, kPosted, kRecord, 0),
    ROW(UM_OPEN_FILE_IN, 2501, kSent, kTexts, 0),
    ROW(UM_POST_RUN_SCRIPT, 2502, kSentOrPosted, kRecord, 0),
    ROW(UM_FIND_OPEN_DOCUMENT, 2504, kSent, kText, 0),
    ROW(UM_SET_DOCUMENT_STATUS_TEXT, 2505, kSent, kText, 0),
    ROW(UM_OPEN_DOCUMENT_AT_LINE, 2507, kPosted, kRecord, 0),
    ROW(UM_FIND_COMMAND, 2508, kLater, kNone, 0),
    ROW(UM_GET_COMMAND_BY_ID, 2509, kLater, kNone, 0),
    ROW(UM_REGISTER_COMMAND, 2510, kLater, kNone, 0),
    ROW(UM_REBUILD_ACCELERATORS, 2511, kLater, kNone, 0),
    ROW(UM_UPDATE_MAIN_TOOLBAR, 2512, kPosted, kNone, 0),
    ROW(UM_SET_READONLY_STATE, 2519, kSent, kNone, 0),
    ROW(UM_OPEN_URL, 2521, kSent, kText, 0),
    ROW(UM_SET_TITLE_PART, 2522, kSent, kText, 0),
    ROW(UM_GET_ACTIVE_DOCUMENT, 2525, kSent, kNone, 0),
    ROW(UM_GET_MENU_HANDLE, 2532, kSent, kText, 0),
    ROW(UM_RUN_SCRIPT_FOR_WINDOW, 2534, kPosted, kRecord, 0),
    ROW(UM_IS_ACTIVE_WINDOW_TAB, 2541, kSent, kNone, 0), // window tabs on: no frame named, none active
    ROW(UM_SHOW_HTML_HELP, 2543, kSent, kText, 0),
    ROW(UM_OPEN_EDITOR, 2544, kSent, kNewFile, 0),
    ROW(UM_OPEN_DOCUMENT_ALT, 2545, kSent, kNewFile, 0),
    ROW(UM_GET_SOURCE_VIEW, 2546, kSent, kNone, 0),
    ROW(UM_GET_WEB_VIEW, 2547, kSent, kNone, 0),
    ROW(UM_REFRESH_VIEW, 2548, kPosted, kNone, 0),
    ROW(UM_UPDATE_WINDOW_TAB, 2551, kPosted, kNone, 0),
    ROW(UM_NEW_DOCUMENT, 2552, kSent, kNone, 0),
    ROW(UM_GET_OPEN_DOCUMENT, 2553, kSent, kNone, 0),
    ROW(UM_LIST_OPEN_DOCUMENTS, 2555, kSent, kNone, 0),
    ROW(UM_SET_STATUS_TEXT, 2561, kSent, kText, 0),
    ROW(UM_SET_DOCUMENT_TITLE, 2562, kSent, kNone, 0),
    ROW(UM_WAIT_WITH_MESSAGES, 2563, kSent, kNone, 0),
    ROW(UM_SET_WINDOW_RECT, 2565, kSent, kNone, 0),
    ROW(UM_SELECT_WORKSPACE_ITEM, 2566, kSent, kTexts, 0),
    ROW(UM_OPEN_WORKSPACE_ITEM, 2567, kSent, kTexts, 0),
    ROW(UM_CLOSE_WORKSPACE_ITEM, 2568, kSent, kTexts, 0),
    ROW(UM_DEFERRED_CALL, 2570, kSent, kNone, 0),
    ROW(UM_POST_NAMED_OBJECT, 2578, kPosted, kRecord, 0),
    ROW(UM_GET_BOOKMARK_COUNT, 2580, kSent, kNone, 0),
    ROW(UM_GET_BOOKMARK_LIST, 2581, kSent, kNone, 0),
    ROW(UM_POST_STATUS_TEXT, 2584, kPosted, kRecord, 0),
    ROW(UM_RELEASE_FILE_LOCKS, 2588, kSent, kNone, 0),
    ROW(UM_ACQUIRE_FILE_LOCKS, 2589, kSentOrPosted, kNone, 0),
    ROW(UM_SEND_KEY, 2590, kSent, kNone, 0),
    ROW(UM_POST_RUN_EVENT_SCRIPT_TEXT, 2592, kPosted, kRecord, 0),
    ROW(UM_POST_LOAD_PROJECT, 2593, kPosted, kRecord, 0),
    ROW(UM_NEW_INFO_PANEL, 2594, kSent, kNone, 0),
    ROW(UM_GET_INFO_PANEL, 2595, kSent, kNone, 0),
    ROW(UM_FORWARD_TO_WINDOW, 2596, kSent, kNone, 0),
    ROW(UM_POST_EVENT_SCRIPT_ARGS, 2599, kPosted, kRecord, 0),
    ROW(UM_SHOW_INFO_PANEL, 2606, kSent, kNone, 0),
    ROW(UM_GET_WINDOW_AT_TAB, 2607, kSent, kNone, 0),
    ROW(UM_MOVE_WINDOW_TO_TAB, 2608, kSent, kNone, 0),
    ROW(UM_CLOSE_WORKSPACE_TAB, 2610, kSent, kNone, 1), // the workspace panel exists from creation
    ROW(UM_WORKSPACE_TAB_VISIBLE, 2611, kSent, kNone, -1),
    ROW(UM_ADD_WATCHED_PATH, 2612, kSent, kTexts, 0),
    ROW(UM_REMOVE_WATCHED_PATH, 2613, kSent, kTexts, 0),
    ROW(UM_APPLICATION_NOTICE, 2619, kPosted, kNone, 0),
    ROW(UM_SET_MACRO_RECORD_STATE, 2621, kSent, kNone, 0),
    ROW(UM_GET_BLOCK_COUNT, 2625, kSent, kNone, 0),
    ROW(UM_GET_BLOCK_LIST, 2626, kSent, kNone, 0),
    ROW(UM_ADD_BLOCK, 2627, kSent, kNone, 0),
    ROW(UM_REMOVE_ALL_BLOCKS, 2628, kSent, kNone, 0),
    ROW(UM_FILE_DIALOG, 2630, kLater, kNone, 0),
    ROW(UM_CHOOSE_DIRECTORY, 2631, kLater, kNone, 0),
    ROW(UM_ALERT, 2632, kLater, kNone, 0),
    ROW(UM_CONFIRM, 2633, kLater, kNone, 0),
    ROW(UM_INPUT_BOX, 2634, kLater, kNone, 0),
    ROW(UM_CREATE_MAP_FILE, 2635, kLater, kNone, 0),
    ROW(UM_CREATE_HOST_SCRIPT, 2636, kLater, kNone, 0),
    ROW(UM_LOGON_DIALOG, 2644, kLater, kNone, 0),
    ROW(UM_RESERVED_8A50, 2640, kSent, kNone, 0),
    ROW(UM_RESERVED_8A51, 2641, kSent, kNone, 0),
    ROW(UM_RESERVED_8A59, 2649, kSent, kNone, 0),
    ROW(UM_SET_ENCODING_PANE, 2650, kSent, kText, 0),
    ROW(UM_LINE_END_MENU, 2651, kSent, kNone, 0),
    ROW(UM_RUN_SCRIPT_EVENT, 2655, kPosted, kRecord, 0),
    ROW(UM_OPEN_SOLUTION, 2656, kSent, kText, 0),
    ROW(UM_NEW_SOLUTION, 2657, kSent, kText, 0),
    ROW(UM_CLOSE_PROJECT_2, 2658, kSent, kNone, 0),
    ROW(UM_SAVE_WORKSPACE_2, 2659, kSent, kNone, 0),
    ROW(UM_REGISTER_STOP_COMMAND, 2661, kSent, kNone, 0),
};
#undef ROW

void HoldDispatch(VARIANT& value, CountedDispatch& counted)
{
    V_VT(&value) = VT_DISPATCH;
    value.pdispVal = &counted;
    counted.AddRef();
}

ScriptCallArgs* NewScriptCallArgs(const CString& script, CountedDispatch& counted, int posted)
{
    auto* args = new ScriptCallArgs;
    args->scriptPath = _wcsdup(script);
    args->functionName = _wcsdup(u"OnEvent");
    args->result = new VARIANT;
    VariantInit(args->result);
    args->arguments = new VARIANT[1];
    VariantInit(&args->arguments[0]);
    HoldDispatch(args->arguments[0], counted);
    args->argumentCount = 1;
    args->posted = posted;
    return args;
}

// The heap record a poster hands over with the message (none for the
// messages without one); `missing` names a file that does not exist.
std::pair<WPARAM, LPARAM> MakePostedRecord(UINT message, CountedDispatch& counted, const CString& missing)
{
    const auto l = [](auto* record) { return reinterpret_cast<LPARAM>(record); };
    switch (message) {
    case UM_POST_SCRIPT_CALL: {
        auto* r = new CScriptEventRequest;
        r->functionName = u"OnEvent";
        HoldDispatch(r->argument, counted);
        return {0, l(r)};
    }
    case UM_POST_INVOKE_CALLBACK: {
        auto* value = new VARIANT;
        VariantInit(value);
        HoldDispatch(*value, counted);
        counted.AddRef();
        return {reinterpret_cast<WPARAM>(static_cast<IDispatch*>(&counted)), l(value)};
    }
    case UM_POST_OUTPUT_TEXT: {
        auto* r = new OutputRequest;
        r->text = u"queued output\r\n";
        return {0, l(r)};
    }
    case UM_DELETE_FILE_LATER: {
        auto* r = new DeleteFileLaterRequest;
        r->fileName = missing;
        return {0, l(r)};
    }
    case UM_POST_RUN_SCRIPT: return {0, l(NewScriptCallArgs(missing, counted, 1))};
    case UM_OPEN_DOCUMENT_AT_LINE: {
        auto* r = new DocumentLocationRequest;
        r->path = missing;
        r->line = 3;
        return {0, l(r)};
    }
    case UM_RUN_SCRIPT_FOR_WINDOW: {
        auto* r = new WindowScriptRequest;
        r->scriptPath = missing;
        HoldDispatch(r->first, counted);
        return {0, l(r)};
    }
    case UM_POST_NAMED_OBJECT: {
        auto* r = new NamedScriptObject;
        r->name = u"test.notice";
        HoldDispatch(r->value, counted);
        return {0, l(r)};
    }
    case UM_POST_STATUS_TEXT: return {0, l(new PostedString{u"posted status"})};
    case UM_POST_RUN_EVENT_SCRIPT_TEXT:
        return {reinterpret_cast<WPARAM>(new CString(missing)), l(new CString(u"text"))};
    case UM_POST_LOAD_PROJECT: return {0, l(_wcsdup(u""))};
    case UM_POST_EVENT_SCRIPT_ARGS: {
        VARIANT* args = NewEventScriptArgs();
        HoldDispatch(args[0], counted);
        // The script path is the sender's constant, as the event scripts' names are.
        return {reinterpret_cast<WPARAM>(u"/EventHandlers/Test/onMissing.script"), l(args)};
    }
    case UM_RUN_SCRIPT_EVENT: {
        auto* r = new PostedScriptEvent;
        r->scriptPath = missing;
        r->text = u"text";
        return {0, l(r)};
    }
    default: return {0, 0};
    }
}

bool IsPosted(const Row& row) { return row.mode == kPosted || row.mode == kSentOrPosted; }

// The application's open and prompt operations as the table meets them:
// nothing opens and no prompt comes up, so every request is answered at
// once and the window stays without documents.
class OpensNothing : public IAppDocumentOperations {
public:
    CDocument* OpenDocumentFileEx(LPCTSTR, BOOL, BOOL, int) override { return nullptr; }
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

class MainFrameMessagesTest : public AppInstallFixture {
protected:
    void SetUp() override
    {
        AppInstallFixture::SetUp();
        ASSERT_TRUE(app_->InitInstance());
        app_->DestroySplash();
        dt::PumpUntilIdle();
        hwnd_ = app_->m_pMainWnd->m_hWnd;
        dynamic_cast<CMainFrame*>(app_->m_pMainWnd)->SetDocumentOperations(&opensNothing_);
        missing_ = P("work/missing/none.script").c_str();
        // The rows name files in folders that do not exist; a close that
        // reports them answers its message box as a user would.
        oldHandler_ = AfxSetMessageBoxHandler(
            [](HWND, LPCTSTR, LPCTSTR, UINT type) { return AppServices::DefaultButton(type); });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHandler(oldHandler_);
        AppInstallFixture::TearDown();
    }
    AfxMessageBoxHandler oldHandler_;

    // Posts every posted row with its record from a worker thread, as the
    // script objects do; the records belong to the window from then on.
    void PostEveryRowFromAWorker()
    {
        std::thread worker([this] {
            for (const Row& row : kRows) {
                if (!IsPosted(row)) continue;
                const auto [w, l] = MakePostedRecord(row.message, counted_, missing_);
                if (!::PostMessage(hwnd_, row.message, w, l)) {
                    ADD_FAILURE() << row.name << " was not posted";
                    ReleasePostedPayload(row.message, w, l);
                }
            }
        });
        worker.join();
    }

    // Whether a record message is still queued for the window.
    bool RecordsQueued()
    {
        MSG msg;
        for (const Row& row : kRows)
            if (row.payload == kRecord && ::PeekMessage(&msg, hwnd_, row.message, row.message, PM_NOREMOVE | PM_NOYIELD))
                return true;
        return false;
    }

    // The window goes with records still queued; afterwards a post frees
    // its record at once and nothing is left holding a reference.
    void ExpectQueuedRecordsFreedWhenTheWindowGoes(const std::function<void()>& end)
    {
        PostEveryRowFromAWorker();
        ASSERT_TRUE(RecordsQueued());
        ASSERT_GT(counted_.refs, 1);
        end();
        EXPECT_FALSE(::IsWindow(hwnd_));
        EXPECT_EQ(g_pMainFrame, nullptr);
        EXPECT_EQ(counted_.refs, 1) << "a queued record was not freed";
        for (const Row& row : kRows) {
            if (row.payload != kRecord) continue;
            const auto [w, l] = MakePostedRecord(row.message, counted_, missing_);
            EXPECT_FALSE(PostToMainFrame(row.message, w, l)) << row.name;
        }
        EXPECT_EQ(counted_.refs, 1) << "a record posted after the window was kept";
        app_->m_pMainWnd = nullptr;
        app_->ExitInstance();
    }

    HWND hwnd_ = nullptr;
    OpensNothing opensNothing_;
    CString missing_;
    CountedDispatch counted_;
};

} // namespace

TEST(MainFrameMessageNumbers, EachIsWmAppPlusItsOffsetAndNoTwoAreEqual)
{
    std::set<UINT> seen;
    for (const Row& row : kRows) {
        EXPECT_EQ(row.message, WM_APP + row.offset) << row.name;
        EXPECT_TRUE(row.offset == 341 || (row.offset >= 2288 && row.offset <= 2661)) << row.name;
        EXPECT_TRUE(seen.insert(row.message).second) << row.name << " shares its number";
    }
    EXPECT_EQ(seen.size(), std::size(kRows));
    // The numbers that moved into the list's range.
    EXPECT_EQ(UM_POST_LOAD_PROJECT, 35361u);
    EXPECT_EQ(UM_RELEASE_MUTEX, 35175u);
    // The main window's other messages keep out of the list.
    for (UINT other : {UM_FORWARD_KEYDOWN, UM_EDITOR_END_GROUP}) EXPECT_FALSE(seen.count(other)) << other;
}

TEST(MainFrameMessageNumbers, TheReleaseTableFreesExactlyThePostedRecords)
{
    for (const Row& row : kRows)
        EXPECT_EQ(HasPostedPayload(row.message), row.payload == kRecord) << row.name;
    // An owner may take over a release; removing it brings the table's back.
    static int released = 0;
    released = 0;
    SetPostedPayloadRelease(UM_POST_STATUS_TEXT, [](WPARAM, LPARAM) { ++released; });
    ReleasePostedPayload(UM_POST_STATUS_TEXT, 0, 0);
    EXPECT_EQ(released, 1);
    SetPostedPayloadRelease(UM_POST_STATUS_TEXT, nullptr);
    ReleasePostedPayload(UM_POST_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(new PostedString{u"freed"}));
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(HasPostedPayload(UM_POST_STATUS_TEXT));
}

TEST_F(MainFrameMessagesTest, EveryMessageIsAnsweredAndEveryPostedRecordFreedWhileTheWindowLivesAndCloses)
{
    // Sent from a worker: the window answers on its own thread while the
    // worker waits; the sender's records are its own afterwards.
    std::vector<std::pair<const Row*, LRESULT>> answers;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const Row& row : kRows) {
            if (row.mode != kSent && row.mode != kSentOrPosted) continue;
            CString first = u"first", second = missing_, newFile = P("work/opened/New.txt").c_str();
            OutputRequest output;
            output.text = u"sent output\r\n";
            ScriptCallArgs* args = nullptr;
            WPARAM w = 0;
            LPARAM l = 0;
            switch (row.payload) {
            case kNone: break;
            case kText: l = reinterpret_cast<LPARAM>(LPCTSTR(second)); break;
            case kNewFile: l = reinterpret_cast<LPARAM>(LPCTSTR(newFile)); break;
            case kTexts:
                w = reinterpret_cast<WPARAM>(LPCTSTR(first));
                l = reinterpret_cast<LPARAM>(LPCTSTR(second));
                break;
            case kOutput: l = reinterpret_cast<LPARAM>(&output); break;
            case kRecord:
                args = NewScriptCallArgs(missing_, counted_, 0); // the sender waits and frees
                l = reinterpret_cast<LPARAM>(args);
                break;
            }
            answers.emplace_back(&row, ::SendMessage(hwnd_, row.message, w, l));
            if (args) {
                EXPECT_NE(args->arguments, nullptr) << row.name << ": the sender's record was freed";
                EXPECT_EQ(counted_.refs, 2) << row.name;
                FreeScriptCallArgs(args);
                delete args;
            }
        }
        done = true;
    });
    EXPECT_TRUE(dt::PumpUntil([&] { return done.load(); }, 20000));
    worker.join();
    ASSERT_TRUE(::IsWindow(hwnd_));
    size_t sent = 0;
    for (const auto& [row, answer] : answers) {
        if (row->answer == kOwnedAnswer) {
            // nothing to check or free
        } else if (row->answer == kNewObject) {
            EXPECT_NE(answer, 0) << row->name;
            delete reinterpret_cast<CProgressDialog*>(answer);
        } else if (row->answer == kTheFocus) {
            // Later messages may move the focus (a workspace tab takes it when
            // activated) or close the window that had it:
            // the answer was the frame, one of its windows, or one gone since.
            const auto focus = reinterpret_cast<HWND>(answer);
            EXPECT_TRUE(focus == ::GetFocus() || focus == hwnd_ || ::IsChild(hwnd_, focus) ||
                        (focus && !::IsWindow(focus)))
                << row->name << ": " << focus;
        } else {
            EXPECT_EQ(answer, row->answer) << row->name;
        }
        ++sent;
    }
    EXPECT_GT(sent, 100u);
    EXPECT_EQ(counted_.refs, 1);

    // Posted: each record is freed once its message has been handled.
    PostEveryRowFromAWorker();
    EXPECT_TRUE(dt::PumpUntil([&] { return !RecordsQueued() && counted_.refs == 1; }, 10000));
    EXPECT_EQ(counted_.refs, 1);

    // Posted while the window closes: ignored, but freed all the same.
    g_bShuttingDown = 1;
    PostEveryRowFromAWorker();
    EXPECT_TRUE(dt::PumpUntil([&] { return !RecordsQueued(); }, 10000));
    g_bShuttingDown = 0;
    EXPECT_EQ(counted_.refs, 1);
    EXPECT_TRUE(::IsWindow(hwnd_));
}

TEST_F(MainFrameMessagesTest, RecordsStillQueuedWhenTheWindowClosesAreFreed)
{
    ExpectQueuedRecordsFreedWhenTheWindowGoes([&] { ::SendMessage(hwnd_, WM_CLOSE, 0, 0); });
}

TEST_F(MainFrameMessagesTest, RecordsStillQueuedWhenTheWindowIsDestroyedAreFreed)
{
    ExpectQueuedRecordsFreedWhenTheWindowGoes([&] { ::DestroyWindow(hwnd_); });
}
