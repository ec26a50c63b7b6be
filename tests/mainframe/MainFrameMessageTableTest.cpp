// The main window's private messages as a table: each with its number, how
// it travels, a minimal payload and its answer when no document, project,
// panel or script is open. Every row is sent to the live window from a
// worker thread, as script objects send them; every posted one is also
// posted while the window closes, and left queued when the close drops the
// queued requests and when the window is destroyed. Under the sanitizer
// build any record freed twice, used after its release or never freed fails
// the run; a counted script object shows the releases in the test itself.
//
// The command-table messages and the script host's dialog messages come with
// their own handlers and tests.
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "tests/app/CountedDispatch.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Each row names the group of handlers it belongs to; together with kServedGroups this decides
// whether its answer is compared or merely awaited.
enum Group { kCreation, kDocuments, kProjects, kOutputs, kPanels, kToolbars, kScripts, kClosing };
// The groups whose handlers are built; a row of another group is sent and
// must be answered, and its answer is compared once its group is built.
const std::set<Group> kServedGroups = {kScripts, kClosing};

// A kSentOrPosted row takes part in both kinds of test: the sending loop skips just kPosted, and
// IsPosted accepts everything but kSent.
enum Travel { kSent, kPosted, kSentOrPosted };
// What the sender passes: nothing, a text in lParam, a text in wParam and
// one in lParam, an output request, an index with a CString* for the path,
// or (posted) the message's own heap record.
enum Payload { kNone, kText, kTexts, kOutput, kPathOut, kRecord };
// Answers that depend on the program rather than on the request.
constexpr LRESULT kFocusWindow = 0x7fff0001; // the window with the keyboard focus
// Both markers stand in the answer column in place of a real result, so they must not equal an
// answer a handler could be expected to give.
constexpr LRESULT kNotCompared = 0x7fff0002; // a count or index of the output or workspace panel

// One message with what to send and what to expect. The tests below loop over these rows, so a new
// message gets its checks by being entered in the table.
struct Row {
    const char* name;
    UINT message;
    // Written out as a number apart from the constant, so that a constant whose value shifts no
    // longer matches its row.
    UINT offset;
    Group group;
    Travel travel;
    Payload payload;
    // Other payloads replace just the parameter they need: kText sets lParam and keeps this one,
    // which is how UM_SET_TITLE_PART sends part 99 along with its text. kPathOut replaces this one
    // and keeps lParam. A kRecord payload brings its own values.
    WPARAM w;        // with kNone: the parameters as they stand
    LPARAM l;
    LRESULT answer;  // with nothing open
};

// The # operator stringizes the argument unexpanded, so failures print the message's symbol even
// if it is a macro. The casts let rows write -1 for the unsigned wParam.
#define ROW(message, offset, group, travel, payload, w, l, answer) \
    {#message, message, offset, group, travel, payload, static_cast<WPARAM>(w), static_cast<LPARAM>(l), answer}
// A message added here, or to kElsewhere, also changes the total expected in the number test. A
// row with kRecord further needs a case in NewPostedRecord that allocates its payload the way the
// release code frees it.
const Row kRows[] = {
    ROW(UM_PACK_MENU_NOTIFY, 341, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_TERMINATE_PROCESS, 2288, kScripts, kPosted, kNone, 0, 0, 0),
    ROW(UM_RUN_IDLE_UPDATE, 2289, kScripts, kSent, kNone, 0, 1, 0),
    ROW(UM_RELOAD_DOCUMENT, 2290, kDocuments, kSentOrPosted, kNone, 0, 0, 0),
    ROW(UM_OPEN_DOCUMENT, 2301, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_CLOSE_VIEW, 2302, kDocuments, kSentOrPosted, kNone, 0, 0, 1), // no view: only the signal
    ROW(UM_GET_FIND_TARGET, 2303, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_EDITOR, 2304, kDocuments, kSent, kNone, 1, 0, 0),
    ROW(UM_CREATE_PROGRESS_DIALOG, 2317, kToolbars, kSent, kNone, 0, 0, kNotCompared), // a new dialog object
    ROW(UM_GET_FOCUS_WINDOW, 2324, kDocuments, kSent, kNone, 0, 0, kFocusWindow),
    ROW(UM_ACTIVATE_EDITOR, 2325, kDocuments, kSentOrPosted, kNone, 0, 0, 0),
    ROW(UM_FINISH_SHUTDOWN, 2327, kClosing, kSent, kNone, 0, 0, 0), // outside a close: nothing
    ROW(UM_SERIALIZE_WINDOW_PLACEMENT, 2330, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_BOOKMARK, 2334, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_REMOVE_BOOKMARK, 2335, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_ADD_BOOKMARK, 2336, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_DELETE_BOOKMARK, 2337, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_BOOKMARK, 2338, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GO_TO_BOOKMARK, 2339, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_MSJDEBUG_NOTIFY, 2340, kProjects, kPosted, kNone, 0, 0, 0),
    ROW(UM_CREATE_MSJDEBUG_PANEL, 2341, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_SCRIPT_MENU, 2343, kToolbars, kSent, kText, 0, 0, 0), // a type nobody defined
    ROW(UM_OPEN_PROJECT, 2345, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_NEW_PROJECT, 2346, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_CLOSE_PROJECT, 2347, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_PROJECT_PROPERTY, 2350, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_PROJECT_PROPERTY, 2351, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_REMOVE_PROJECT_PROPERTY, 2352, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_CARET_POSITION_TEXT, 2353, kOutputs, kSentOrPosted, kNone, 0, 0, 0),
    ROW(UM_SHOW_WORKSPACE_PANEL, 2354, kPanels, kSent, kNone, 0, 1, 1),
    ROW(UM_ACTIVATE_WORKSPACE_TAB, 2355, kPanels, kSent, kNone, 0, -1, 0),
    ROW(UM_SHOW_OUTPUT_PANEL, 2356, kOutputs, kSent, kNone, 0, 1, 1), // shown already: stays shown
    ROW(UM_AUTO_SAVE, 2357, kDocuments, kSent, kNone, 0, 0, 1),
    ROW(UM_CREATE_SCRIPT_TOOLBAR, 2360, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_DESTROY_SCRIPT_TOOLBAR, 2361, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_APPEND_OUTPUT, 2364, kOutputs, kSent, kOutput, 0, 0, 0),
    ROW(UM_CLEAR_OUTPUT, 2365, kOutputs, kSent, kOutput, 0, 0, 0),
    ROW(UM_DEFINE_DOCUMENT_TYPE, 2366, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_ADD_WORKSPACE_TAB, 2367, kPanels, kSent, kNone, 0, 0, -1),
    ROW(UM_GET_DOCUMENT_TEMPLATE, 2368, kToolbars, kSent, kText, 0, 0, 0), // a type nobody defined
    ROW(UM_SHOW_TOOLBAR, 2371, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_HIDE_TOOLBAR, 2372, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_SCRIPT_CALL, 2373, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_NEW_TOOLBAR_BUTTON, 2374, kToolbars, kSent, kText, 0, 0, 0), // no kind of that name
    ROW(UM_SET_TOOLBAR_BUTTON, 2375, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_APPEND_TOOLBAR_BUTTON, 2376, kToolbars, kSent, kNone, 0, 0, -1),
    ROW(UM_DDE_EXECUTE, 2378, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_ADD_CUSTOM_FILE_TYPE, 2379, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_DOCUMENT_PATH_AT, 2381, kDocuments, kSent, kPathOut, 0, 0, 0),
    ROW(UM_SIGNAL_EVENT, 2383, kScripts, kPosted, kNone, 0, 0, 0),
    ROW(UM_MATCH_DOCUMENT_TEMPLATES, 2391, kToolbars, kSent, kNone, 0, 0, 0),
    ROW(UM_SAVE_DOCUMENT, 2404, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_LINE_COUNT, 2406, kOutputs, kSent, kNone, 0, 0, kNotCompared), // the writer's count
    ROW(UM_RELEASE_MUTEX, 2407, kScripts, kPosted, kNone, 0, 0, 0),
    ROW(UM_OUTPUT_GO_TO_ERROR, 2409, kOutputs, kSent, kNone, 1, 0, kNotCompared), // the writer's answer
    ROW(UM_ACTIVATE_OUTPUT, 2410, kOutputs, kSentOrPosted, kNone, 0, 0, 1),
    ROW(UM_GET_FIRST_VIEW, 2411, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_UPDATE_WORKSPACE_TAB, 2412, kPanels, kSent, kNone, 0, -1, 0),
    ROW(UM_SET_WAIT_CURSOR, 2413, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_UPDATE_ALL_VIEWS, 2414, kDocuments, kSent, kNone, 0, 0, 1),
    ROW(UM_RUN_EVENT_SCRIPT_TEXT, 2418, kScripts, kSent, kTexts, 0, 0, 0),
    ROW(UM_CALL_SCRIPT_INT, 2419, kScripts, kSent, kTexts, 0, 0, 0),
    ROW(UM_SET_OUTPUT_CLICK_HANDLER, 2420, kOutputs, kSent, kText, 0, 0, 0),
    ROW(UM_SHOW_PROGRAM_COUNTER, 2421, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_INVOKE_CALLBACK, 2422, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_SHOW_BREAKPOINT_PROPERTIES, 2423, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_WORKSPACE_TAB, 2429, kPanels, kSent, kNone, 0, 0, kNotCompared), // the current tab
    ROW(UM_POST_INVOKE_CALLBACK, 2430, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_BACKUP_ALL, 2432, kDocuments, kSent, kText, 0, 0, 1),
    ROW(UM_BACKUP_EDITOR, 2433, kDocuments, kSent, kNone, 0, 0, 1),
    ROW(UM_SAVE_WORKSPACE, 2435, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_ACTIVE_VIEW_OF_KIND, 2436, kDocuments, kSent, kText, 0, 0, 0),
    ROW(UM_RENAME_DOCUMENT, 2438, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_OUTPUT_TEXT, 2439, kOutputs, kPosted, kRecord, 0, 0, 0),
    ROW(UM_DELETE_FILE_LATER, 2500, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_OPEN_FILE_IN, 2501, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_RUN_SCRIPT, 2502, kScripts, kSentOrPosted, kRecord, 0, 0, 0),
    ROW(UM_FIND_OPEN_DOCUMENT, 2504, kDocuments, kSent, kText, 0, 0, 0),
    ROW(UM_SET_DOCUMENT_STATUS_TEXT, 2505, kOutputs, kSent, kText, 0, 0, 0),
    ROW(UM_OPEN_DOCUMENT_AT_LINE, 2507, kDocuments, kPosted, kRecord, 0, 0, 0),
    ROW(UM_UPDATE_MAIN_TOOLBAR, 2512, kToolbars, kPosted, kNone, 0, 0, 0),
    ROW(UM_SET_READONLY_STATE, 2519, kOutputs, kSent, kNone, 0, 0, 0),
    ROW(UM_OPEN_URL, 2521, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_TITLE_PART, 2522, kCreation, kSent, kText, 99, 0, 0), // no such part
    ROW(UM_GET_ACTIVE_DOCUMENT, 2525, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_MENU_HANDLE, 2532, kToolbars, kSent, kText, 0, 0, 0),
    ROW(UM_RUN_SCRIPT_FOR_WINDOW, 2534, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_IS_ACTIVE_WINDOW_TAB, 2541, kPanels, kSent, kNone, 0, 0, 1), // window tabs are off
    ROW(UM_SHOW_HTML_HELP, 2543, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_OPEN_EDITOR, 2544, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_OPEN_DOCUMENT_ALT, 2545, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_SOURCE_VIEW, 2546, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_WEB_VIEW, 2547, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_REFRESH_VIEW, 2548, kDocuments, kPosted, kNone, 0, 0, 0),
    ROW(UM_UPDATE_WINDOW_TAB, 2551, kPanels, kPosted, kNone, 0, 0, 0),
    ROW(UM_NEW_DOCUMENT, 2552, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_OPEN_DOCUMENT, 2553, kDocuments, kSent, kPathOut, 0, 0, 0), // past the end
    ROW(UM_LIST_OPEN_DOCUMENTS, 2555, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_STATUS_TEXT, 2561, kOutputs, kSent, kText, 0, 0, 0),
    ROW(UM_SET_DOCUMENT_TITLE, 2562, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_WAIT_WITH_MESSAGES, 2563, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_WINDOW_RECT, 2565, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_SELECT_WORKSPACE_ITEM, 2566, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_OPEN_WORKSPACE_ITEM, 2567, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_CLOSE_WORKSPACE_ITEM, 2568, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_DEFERRED_CALL, 2570, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_NAMED_OBJECT, 2578, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_GET_BOOKMARK_COUNT, 2580, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_BOOKMARK_LIST, 2581, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_STATUS_TEXT, 2584, kOutputs, kPosted, kRecord, 0, 0, 0),
    ROW(UM_RELEASE_FILE_LOCKS, 2588, kDocuments, kSent, kNone, 0, 0, 0),
    ROW(UM_ACQUIRE_FILE_LOCKS, 2589, kDocuments, kSentOrPosted, kNone, 0, 0, 0),
    ROW(UM_SEND_KEY, 2590, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_RUN_EVENT_SCRIPT_TEXT, 2592, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_POST_LOAD_PROJECT, 2593, kProjects, kPosted, kRecord, 0, 0, 0),
    ROW(UM_NEW_INFO_PANEL, 2594, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_INFO_PANEL, 2595, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_FORWARD_TO_WINDOW, 2596, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_POST_EVENT_SCRIPT_ARGS, 2599, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_SHOW_INFO_PANEL, 2606, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_WINDOW_AT_TAB, 2607, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_MOVE_WINDOW_TO_TAB, 2608, kPanels, kSent, kNone, 0, 0, 0),
    ROW(UM_CLOSE_WORKSPACE_TAB, 2610, kPanels, kSent, kNone, 0, -1, kNotCompared), // 1 with a panel, 0 without
    ROW(UM_WORKSPACE_TAB_VISIBLE, 2611, kPanels, kSent, kNone, 0, -1, -1),
    ROW(UM_ADD_WATCHED_PATH, 2612, kPanels, kSent, kTexts, 0, 0, 0),
    ROW(UM_REMOVE_WATCHED_PATH, 2613, kPanels, kSent, kTexts, 0, 0, 0),
    ROW(UM_APPLICATION_NOTICE, 2619, kScripts, kPosted, kNone, 0, 0, 0),
    ROW(UM_SET_MACRO_RECORD_STATE, 2621, kOutputs, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_BLOCK_COUNT, 2625, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_GET_BLOCK_LIST, 2626, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_ADD_BLOCK, 2627, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_REMOVE_ALL_BLOCKS, 2628, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_RESERVED_8A50, 2640, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_RESERVED_8A51, 2641, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_RESERVED_8A59, 2649, kScripts, kSent, kNone, 0, 0, 0),
    ROW(UM_SET_ENCODING_PANE, 2650, kOutputs, kSent, kText, -1, 0, 0),
    ROW(UM_LINE_END_MENU, 2651, kOutputs, kSent, kNone, 0, 0, 0),
    ROW(UM_RUN_SCRIPT_EVENT, 2655, kScripts, kPosted, kRecord, 0, 0, 0),
    ROW(UM_OPEN_SOLUTION, 2656, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_NEW_SOLUTION, 2657, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_CLOSE_PROJECT_2, 2658, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_SAVE_WORKSPACE_2, 2659, kProjects, kSent, kNone, 0, 0, 0),
    ROW(UM_REGISTER_STOP_COMMAND, 2661, kScripts, kSent, kNone, 0, 0, 0),
};
#undef ROW

// The messages of the index whose rows live with their own handlers.
const UINT kElsewhere[] = {UM_GET_COMMAND_KEY_TEXT, UM_FIND_OR_CREATE_MENU, UM_FIND_COMMAND,  UM_GET_COMMAND_BY_ID,
                           UM_REGISTER_COMMAND,     UM_REBUILD_ACCELERATORS, UM_FILE_DIALOG,  UM_CHOOSE_DIRECTORY,
                           UM_ALERT,                UM_CONFIRM,              UM_INPUT_BOX,    UM_CREATE_MAP_FILE,
                           UM_CREATE_HOST_SCRIPT};

bool IsPosted(const Row& row) { return row.travel != kSent; }

// Puts an owning reference into the VARIANT: clearing it later calls Release, which brings the
// count back down. The old content is overwritten without being released, so the value must be
// freshly initialised or otherwise own nothing.
void HoldDispatch(VARIANT& value, CountedDispatch& counted)
{
    V_VT(&value) = VT_DISPATCH;
    value.pdispVal = &counted;
    counted.AddRef();
}

// Builds a complete argument record whose single argument holds a counted reference.
// FreeScriptCallArgs releases what the record points to but not the record itself, so a sender
// that keeps ownership also deletes the struct.
ScriptCallArgs* NewScriptCallArgs(const CString& script, CountedDispatch& counted, int posted)
{
    auto* args = new ScriptCallArgs;
    args->scriptPath = _wcsdup(script);
    args->functionName = _wcsdup(u"OnEvent");
    args->arguments = new VARIANT[1];
    // A VARIANT is a plain structure that `new` leaves with undefined content; VariantInit gives
    // it a valid empty type first.
    VariantInit(&args->arguments[0]);
    HoldDispatch(args->arguments[0], counted);
    args->argumentCount = 1;
    // Tells who owns the record: 1 for a queued one, which the window must free, 0 for a sent one,
    // which stays with the waiting sender.
    args->posted = posted;
    return args;
}

// The heap record a poster hands over with the message; each holds one
// reference of `counted`, so a record that is never freed shows.
std::pair<WPARAM, LPARAM> NewPostedRecord(UINT message, CountedDispatch& counted, const CString& missing)
{
    const auto l = [](auto* record) { return reinterpret_cast<LPARAM>(record); };
    // Each case allocates exactly as the release of that message expects, be it new, an array or
    // _wcsdup, and in the right parameter. The script and file paths name something that does not
    // exist, so handling a record does no real work but must still free it.
    switch (message) {
    case UM_POST_SCRIPT_CALL: {
        auto* r = new CScriptEventRequest;
        r->scriptPath = missing;
        HoldDispatch(r->argument, counted);
        return {0, l(r)};
    }
    case UM_POST_INVOKE_CALLBACK: {
        auto* value = new VARIANT;
        VariantInit(value);
        HoldDispatch(*value, counted);
        // This message carries two references, one inside the VARIANT and one for the callback
        // pointer in wParam. Both must be released; freeing just the VARIANT would leave the count
        // one too high.
        counted.AddRef();
        // The cast to IDispatch comes before the cast to an integer, since the receiver turns the
        // number straight back into an interface pointer and a base class need not lie at the
        // object's own address.
        return {reinterpret_cast<WPARAM>(static_cast<IDispatch*>(&counted)), l(value)};
    }
    case UM_POST_OUTPUT_TEXT: {
        // Text alone, with no reference of `counted`, so the count cannot show a leak of this
        // record; that is left to the sanitizer build. The same holds for the other cases that do
        // not touch `counted`.
        auto* r = new OutputRequest;
        r->text = u"queued output\r\n";
        return {0, l(r)};
    }
    case UM_DELETE_FILE_LATER: return {0, l(new DeleteFileLaterRequest{missing})};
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
        r->name = u"table.notice";
        HoldDispatch(r->value, counted);
        return {0, l(r)};
    }
    case UM_POST_STATUS_TEXT: return {0, l(new PostedString{u"posted status"})};
    // Both parameters are heap strings here, so a release that looked at lParam alone would lose
    // the script path.
    case UM_POST_RUN_EVENT_SCRIPT_TEXT: return {reinterpret_cast<WPARAM>(new CString(missing)), l(new CString(u"t"))};
    // The parameter is the bare string with no record around it. _wcsdup allocates with malloc, so
    // it has to go back through free and not delete.
    case UM_POST_LOAD_PROJECT: return {0, l(_wcsdup(missing))};
    case UM_POST_EVENT_SCRIPT_ARGS: {
        VARIANT* args = NewEventScriptArgs();
        HoldDispatch(args[0], counted);
        // wParam points at a string literal, which lives as long as the program and must not be
        // freed; the argument array in lParam is the part handed over.
        return {reinterpret_cast<WPARAM>(u"/EventHandlers/Table/onMissing.script"), l(args)};
    }
    case UM_RUN_SCRIPT_EVENT: {
        auto* r = new PostedScriptEvent;
        r->scriptPath = missing;
        r->text = u"t";
        return {0, l(r)};
    }
    // A kRecord row without a case of its own lands here and posts null parameters, so its release
    // would go untested without any failure.
    default: return {0, 0};
    }
}

// Gives the message tests a live window, a path to a script that does not exist and one counted
// object shared by the records. The count of that object is the common measure: back at 1 means
// the records holding it have let go.
class MessageTableTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        hwnd_ = Frame()->m_hWnd;
        missing_ = P("work/missing/none.script").c_str();
    }

    // Posts every posted row with its record from a worker thread; the
    // records are the window's from then on.
    void PostEveryRowFromAWorker()
    {
        std::thread worker([this] {
            for (const Row& row : kRows) {
                if (!IsPosted(row)) continue;
                // Just kRecord rows get an allocation; the others send their table values, which
                // own nothing. The shared counted_ gains its references on this worker thread,
                // before the message is queued.
                auto [w, l] = row.payload == kRecord ? NewPostedRecord(row.message, counted_, missing_)
                                                     : std::pair<WPARAM, LPARAM>{row.w, row.l};
                // A refused post leaves the record with the caller, so it is released here;
                // otherwise the later count would report a leak on top of the failed post.
                if (!::PostMessage(hwnd_, row.message, w, l)) {
                    ADD_FAILURE() << row.name << " was not posted";
                    ReleasePostedPayload(row.message, w, l);
                }
            }
        });
        // Posting does not wait for the receiver, so joining cannot deadlock. The window's thread
        // is blocked here and dispatches nothing meanwhile, which is why the records are still
        // queued when this returns.
        worker.join();
    }

    // Looks for each record message by number, using it as both ends of the filter, and leaves the
    // queue as it was through PM_NOREMOVE. Messages without a record are not counted.
    bool RecordsQueued()
    {
        MSG msg;
        for (const Row& row : kRows)
            if (row.payload == kRecord && ::PeekMessage(&msg, hwnd_, row.message, row.message, PM_NOREMOVE | PM_NOYIELD))
                return true;
        return false;
    }

    // The window goes with every posted record still queued; afterwards
    // posts are refused (their records freed at once) and sends answer 0.
    void ExpectQueuedRecordsFreedWhenTheWindowGoes(const std::function<void()>& end)
    {
        PostEveryRowFromAWorker();
        // These two checks keep the test honest: if the queue had been emptied already, a count of
        // 1 after the end would prove nothing about queued records.
        ASSERT_TRUE(RecordsQueued());
        ASSERT_GT(counted_.refs, 1);
        end();
        EXPECT_FALSE(::IsWindow(hwnd_));
        EXPECT_EQ(g_pMainFrame, nullptr);
        // The one remaining reference is the fixture's own. A higher count means a record was left
        // behind, a lower one that some record was released twice.
        EXPECT_EQ(counted_.refs, 1) << "a queued record was not freed";
        for (const Row& row : kRows) {
            if (row.payload != kRecord) continue;
            const auto [w, l] = NewPostedRecord(row.message, counted_, missing_);
            // A refused post has to free the record itself, since the false result is all the
            // caller gets. The send beside it passes zeros and so hands over nothing.
            EXPECT_FALSE(PostToMainFrame(row.message, w, l)) << row.name;
            EXPECT_EQ(SendToMainFrame(row.message, 0, 0), 0) << row.name;
        }
        EXPECT_EQ(counted_.refs, 1) << "a record posted after the window was kept";
        // The pointer is dropped before ExitInstance runs, because the window it named no longer
        // exists.
        app_->m_pMainWnd = nullptr;
        app_->ExitInstance();
    }

    HWND hwnd_ = nullptr;
    CString missing_;
    // Held by value and so not freed by a release; the checks expect it to come back to the single
    // reference it starts with.
    CountedDispatch counted_;
};

} // namespace

// Needs no window, just the constants, so it is a plain TEST without the fixture.
TEST(MainFrameMessageTable, EachNumberIsWmAppPlusItsOffsetAndNoTwoAreEqual)
{
    std::set<UINT> seen;
    for (const Row& row : kRows) {
        EXPECT_EQ(row.message, WM_APP + row.offset) << row.name;
        EXPECT_TRUE(row.offset == 341 || (row.offset >= 2288 && row.offset <= 2661)) << row.name;
        // insert reports false in `second` when the number is present already. The same set goes
        // on to take the numbers of kElsewhere, so a clash between the two lists is found as well.
        EXPECT_TRUE(seen.insert(row.message).second) << row.name << " shares its number";
    }
    for (UINT other : kElsewhere) EXPECT_TRUE(seen.insert(other).second) << other << " shares its number";
    // Every number of the index, once: the table's rows and the ones tested elsewhere.
    EXPECT_EQ(seen.size(), 156u);
    // A posted row's record is freed by the one release table, a sent one's never.
    for (const Row& row : kRows)
        EXPECT_EQ(HasPostedPayload(row.message), row.payload == kRecord) << row.name;
}

TEST_F(MessageTableTest, EveryRowSentFromAWorkerIsAnsweredAsItsHandlerStates)
{
    // GetFocus answers for the calling thread's own windows, so it is asked here on the window's
    // thread; the worker would not see this focus.
    const HWND focus = ::GetFocus();
    struct Answer {
        const Row* row;
        LRESULT value;
    };
    // Filled by the worker alone and read after the join, so it needs no lock. The comparison is
    // put off until then, which also keeps the answers in table order.
    std::vector<Answer> answers;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const Row& row : kRows) {
            if (row.travel == kPosted) continue;
            // The texts and the output request live on the worker's stack. That is enough for a
            // sent message, as SendMessage does not return before the handler has finished with
            // them.
            CString first = u".none", second = u"nosuchkind";
            CString pathOut = u"untouched";
            OutputRequest output;
            output.text = u"sent output\r\n";
            ScriptCallArgs* args = nullptr;
            WPARAM w = row.w;
            LPARAM l = row.l;
            switch (row.payload) {
            case kNone: break;
            case kText: l = reinterpret_cast<LPARAM>(LPCTSTR(second)); break;
            case kTexts:
                w = reinterpret_cast<WPARAM>(LPCTSTR(missing_));
                l = reinterpret_cast<LPARAM>(LPCTSTR(first));
                break;
            case kOutput: l = reinterpret_cast<LPARAM>(&output); break;
            case kPathOut: w = reinterpret_cast<WPARAM>(&pathOut); break;
            case kRecord:
                // UM_POST_RUN_SCRIPT is the one record row that is also sent, so this type fits.
                // Another such row with a different record would need its own branch here.
                args = NewScriptCallArgs(missing_, counted_, 0); // the sender waits and frees
                l = reinterpret_cast<LPARAM>(args);
                break;
            }
            answers.push_back({&row, ::SendMessage(hwnd_, row.message, w, l)});
            // With nothing open there is no path to report, and the handler must then leave the
            // caller's string as it found it.
            if (row.payload == kPathOut) EXPECT_EQ(pathOut, CString(u"untouched")) << row.name;
            if (args) {
                EXPECT_NE(args->arguments, nullptr) << row.name << ": the sender's record was freed";
                // The window must not have touched the record, as it was marked not posted. The
                // contents are released first and the struct after them; together they return the
                // reference taken above.
                FreeScriptCallArgs(args);
                delete args;
            }
        }
        done = true;
    });
    // The worker's sends are dispatched only while this thread pumps messages. Joining first would
    // deadlock: the worker would wait for an answer and this thread for the worker.
    EXPECT_TRUE(dt::PumpUntil([&] { return done.load(); }, 30000)) << "a sent message was not answered";
    worker.join();
    ASSERT_TRUE(::IsWindow(hwnd_));
    EXPECT_EQ(counted_.refs, 1) << "a sent record was kept or freed by the window";

    for (const Answer& a : answers) {
        const Row& row = *a.row;
        // The answer is a new dialog that belongs to the caller, so it is deleted here. This must
        // stand before the next line, which skips the row because its answer is not compared.
        if (row.message == UM_CREATE_PROGRESS_DIALOG && a.value) delete reinterpret_cast<CObject*>(a.value);
        if (row.answer == kNotCompared || !kServedGroups.count(row.group)) continue;
        // The marker is exchanged for the window read before the worker started; the other rows
        // compare the number as written in the table.
        const LRESULT expected = row.answer == kFocusWindow ? reinterpret_cast<LRESULT>(focus) : row.answer;
        EXPECT_EQ(a.value, expected) << row.name;
    }
}

TEST_F(MessageTableTest, EveryPostedRecordIsFreedWhenHandledAndWhenIgnoredWhileClosing)
{
    PostEveryRowFromAWorker();
    // An empty queue is not enough, since a record already taken out may still be in use; the
    // count must have returned to 1 too.
    EXPECT_TRUE(dt::PumpUntil([&] { return !RecordsQueued() && counted_.refs == 1; }, 10000));
    EXPECT_EQ(counted_.refs, 1);

    // With the flag set the handlers ignore their requests, yet the records were handed over all
    // the same and must be freed.
    g_bShuttingDown = 1;
    PostEveryRowFromAWorker();
    // Waits for the queue alone and compares the count afterwards, so a record that was kept shows
    // up as a wrong count and not as a timeout. The flag is cleared before the fixture's teardown
    // needs the window to behave normally.
    EXPECT_TRUE(dt::PumpUntil([&] { return !RecordsQueued(); }, 10000));
    g_bShuttingDown = 0;
    EXPECT_EQ(counted_.refs, 1) << "a record ignored while closing was kept";
    EXPECT_TRUE(::IsWindow(hwnd_));
}

TEST_F(MessageTableTest, RecordsLeftQueuedWhenTheCloseDropsTheRequestsAreFreed)
{
    // The close is sent and not posted, so it is handled within this call, ahead of the records
    // waiting in the queue.
    ExpectQueuedRecordsFreedWhenTheWindowGoes([&] { ::SendMessage(hwnd_, WM_CLOSE, 0, 0); });
}

TEST_F(MessageTableTest, RecordsLeftQueuedWhenTheWindowIsDestroyedAreFreed)
{
    // Destroying the window directly sends no WM_CLOSE, so whatever the close does to drop
    // requests does not run; the records have to be freed by the destruction itself. The call is
    // made on the thread that owns the window, as DestroyWindow requires.
    ExpectQueuedRecordsFreedWhenTheWindowGoes([&] { ::DestroyWindow(hwnd_); });
}
