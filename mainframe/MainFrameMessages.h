// The private messages of the main window, in the order of their numbers:
// each is WM_APP plus an offset and is defined once program-wide. The
// messages that code below the main window sends or posts keep their
// definitions in its headers (app/shared/MainWndMessagingIds.h,
// editor/seams/MainWindowMessages.h); for those this header only checks the
// number, so that no second, different value can creep in.
#pragma once

#include "app/shared/MainWndMessagingIds.h"
#include "editor/seams/MainWindowMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "platform/base/CString.h"
#include "platform/base/windef.h"
#include "platform/win/messages.h"

constexpr UINT UM_PACK_MENU_NOTIFY = WM_APP + 341;
constexpr UINT UM_TERMINATE_PROCESS = WM_APP + 2288;
static_assert(UM_RUN_IDLE_UPDATE == WM_APP + 2289);
static_assert(UM_RELOAD_DOCUMENT == WM_APP + 2290);
constexpr UINT UM_OPEN_DOCUMENT = WM_APP + 2301;
static_assert(UM_CLOSE_VIEW == WM_APP + 2302);
static_assert(UM_GET_FIND_TARGET == WM_APP + 2303);
constexpr UINT UM_GET_EDITOR = WM_APP + 2304;
constexpr UINT UM_CREATE_PROGRESS_DIALOG = WM_APP + 2317;
constexpr UINT UM_GET_FOCUS_WINDOW = WM_APP + 2324;
static_assert(UM_ACTIVATE_EDITOR == WM_APP + 2325);
constexpr UINT UM_FINISH_SHUTDOWN = WM_APP + 2327;
constexpr UINT UM_SERIALIZE_WINDOW_PLACEMENT = WM_APP + 2330;
constexpr UINT UM_SET_BOOKMARK = WM_APP + 2334;
constexpr UINT UM_REMOVE_BOOKMARK = WM_APP + 2335;
constexpr UINT UM_ADD_BOOKMARK = WM_APP + 2336;
constexpr UINT UM_DELETE_BOOKMARK = WM_APP + 2337;
constexpr UINT UM_GET_BOOKMARK = WM_APP + 2338;
constexpr UINT UM_GO_TO_BOOKMARK = WM_APP + 2339;
constexpr UINT UM_MSJDEBUG_NOTIFY = WM_APP + 2340;
constexpr UINT UM_CREATE_MSJDEBUG_PANEL = WM_APP + 2341;
constexpr UINT UM_GET_SCRIPT_MENU = WM_APP + 2343;
constexpr UINT UM_OPEN_PROJECT = WM_APP + 2345;
constexpr UINT UM_NEW_PROJECT = WM_APP + 2346;
constexpr UINT UM_CLOSE_PROJECT = WM_APP + 2347;
constexpr UINT UM_SET_PROJECT_PROPERTY = WM_APP + 2350;
constexpr UINT UM_GET_PROJECT_PROPERTY = WM_APP + 2351;
constexpr UINT UM_REMOVE_PROJECT_PROPERTY = WM_APP + 2352;
static_assert(UM_SET_CARET_POSITION_TEXT == WM_APP + 2353);
constexpr UINT UM_SHOW_WORKSPACE_PANEL = WM_APP + 2354;
static_assert(UM_ACTIVATE_WORKSPACE_TAB == WM_APP + 2355);
constexpr UINT UM_SHOW_OUTPUT_PANEL = WM_APP + 2356;
static_assert(UM_AUTO_SAVE == WM_APP + 2357);
constexpr UINT UM_CREATE_SCRIPT_TOOLBAR = WM_APP + 2360;
constexpr UINT UM_DESTROY_SCRIPT_TOOLBAR = WM_APP + 2361;
static_assert(UM_APPEND_OUTPUT == WM_APP + 2364);
static_assert(UM_CLEAR_OUTPUT == WM_APP + 2365);
constexpr UINT UM_DEFINE_DOCUMENT_TYPE = WM_APP + 2366;
constexpr UINT UM_ADD_WORKSPACE_TAB = WM_APP + 2367;
constexpr UINT UM_GET_DOCUMENT_TEMPLATE = WM_APP + 2368;
constexpr UINT UM_SHOW_TOOLBAR = WM_APP + 2371;
constexpr UINT UM_HIDE_TOOLBAR = WM_APP + 2372;
static_assert(UM_POST_SCRIPT_CALL == WM_APP + 2373);
constexpr UINT UM_NEW_TOOLBAR_BUTTON = WM_APP + 2374;
constexpr UINT UM_SET_TOOLBAR_BUTTON = WM_APP + 2375;
constexpr UINT UM_APPEND_TOOLBAR_BUTTON = WM_APP + 2376;
constexpr UINT UM_DDE_EXECUTE = WM_APP + 2378;
constexpr UINT UM_ADD_CUSTOM_FILE_TYPE = WM_APP + 2379;
constexpr UINT UM_GET_DOCUMENT_PATH_AT = WM_APP + 2381;
constexpr UINT UM_GET_COMMAND_KEY_TEXT = WM_APP + 2382;
static_assert(UM_SIGNAL_EVENT == WM_APP + 2383);
constexpr UINT UM_MATCH_DOCUMENT_TEMPLATES = WM_APP + 2391;
constexpr UINT UM_FIND_OR_CREATE_MENU = WM_APP + 2394;
constexpr UINT UM_SAVE_DOCUMENT = WM_APP + 2404;
static_assert(UM_GET_LINE_COUNT == WM_APP + 2406);
static_assert(UM_RELEASE_MUTEX == WM_APP + 2407);
constexpr UINT UM_OUTPUT_GO_TO_ERROR = WM_APP + 2409;
constexpr UINT UM_ACTIVATE_OUTPUT = WM_APP + 2410;
constexpr UINT UM_GET_FIRST_VIEW = WM_APP + 2411;
constexpr UINT UM_UPDATE_WORKSPACE_TAB = WM_APP + 2412;
constexpr UINT UM_SET_WAIT_CURSOR = WM_APP + 2413;
constexpr UINT UM_UPDATE_ALL_VIEWS = WM_APP + 2414;
constexpr UINT UM_RUN_EVENT_SCRIPT_TEXT = WM_APP + 2418;
constexpr UINT UM_CALL_SCRIPT_INT = WM_APP + 2419;
constexpr UINT UM_SET_OUTPUT_CLICK_HANDLER = WM_APP + 2420;
constexpr UINT UM_SHOW_PROGRAM_COUNTER = WM_APP + 2421;
constexpr UINT UM_INVOKE_CALLBACK = WM_APP + 2422;
constexpr UINT UM_SHOW_BREAKPOINT_PROPERTIES = WM_APP + 2423;
constexpr UINT UM_GET_WORKSPACE_TAB = WM_APP + 2429;
static_assert(UM_POST_INVOKE_CALLBACK == WM_APP + 2430);
constexpr UINT UM_BACKUP_ALL = WM_APP + 2432;
constexpr UINT UM_BACKUP_EDITOR = WM_APP + 2433;
constexpr UINT UM_SAVE_WORKSPACE = WM_APP + 2435;
constexpr UINT UM_GET_ACTIVE_VIEW_OF_KIND = WM_APP + 2436;
constexpr UINT UM_RENAME_DOCUMENT = WM_APP + 2438;
static_assert(UM_POST_OUTPUT_TEXT == WM_APP + 2439);
static_assert(UM_DELETE_FILE_LATER == WM_APP + 2500);
static_assert(UM_OPEN_FILE_IN == WM_APP + 2501);
constexpr UINT UM_POST_RUN_SCRIPT = WM_APP + 2502;
constexpr UINT UM_FIND_OPEN_DOCUMENT = WM_APP + 2504;
static_assert(UM_SET_DOCUMENT_STATUS_TEXT == WM_APP + 2505);
constexpr UINT UM_OPEN_DOCUMENT_AT_LINE = WM_APP + 2507;
constexpr UINT UM_FIND_COMMAND = WM_APP + 2508;
constexpr UINT UM_GET_COMMAND_BY_ID = WM_APP + 2509;
constexpr UINT UM_REGISTER_COMMAND = WM_APP + 2510;
constexpr UINT UM_REBUILD_ACCELERATORS = WM_APP + 2511;
static_assert(UM_UPDATE_MAIN_TOOLBAR == WM_APP + 2512);
static_assert(UM_SET_READONLY_STATE == WM_APP + 2519);
constexpr UINT UM_OPEN_URL = WM_APP + 2521;
static_assert(UM_SET_TITLE_PART == WM_APP + 2522);
constexpr UINT UM_GET_ACTIVE_DOCUMENT = WM_APP + 2525;
constexpr UINT UM_GET_MENU_HANDLE = WM_APP + 2532;
constexpr UINT UM_RUN_SCRIPT_FOR_WINDOW = WM_APP + 2534;
constexpr UINT UM_IS_ACTIVE_WINDOW_TAB = WM_APP + 2541;
constexpr UINT UM_SHOW_HTML_HELP = WM_APP + 2543;
static_assert(UM_OPEN_EDITOR == WM_APP + 2544);
constexpr UINT UM_OPEN_DOCUMENT_ALT = WM_APP + 2545;
static_assert(UM_GET_SOURCE_VIEW == WM_APP + 2546);
constexpr UINT UM_GET_WEB_VIEW = WM_APP + 2547;
constexpr UINT UM_REFRESH_VIEW = WM_APP + 2548;
constexpr UINT UM_UPDATE_WINDOW_TAB = WM_APP + 2551;
static_assert(UM_NEW_DOCUMENT == WM_APP + 2552);
constexpr UINT UM_GET_OPEN_DOCUMENT = WM_APP + 2553;
constexpr UINT UM_LIST_OPEN_DOCUMENTS = WM_APP + 2555;
static_assert(UM_SET_STATUS_TEXT == WM_APP + 2561);
static_assert(UM_SET_DOCUMENT_TITLE == WM_APP + 2562);
constexpr UINT UM_WAIT_WITH_MESSAGES = WM_APP + 2563;
constexpr UINT UM_SET_WINDOW_RECT = WM_APP + 2565;
static_assert(UM_SELECT_WORKSPACE_ITEM == WM_APP + 2566);
constexpr UINT UM_OPEN_WORKSPACE_ITEM = WM_APP + 2567;
constexpr UINT UM_CLOSE_WORKSPACE_ITEM = WM_APP + 2568;
constexpr UINT UM_DEFERRED_CALL = WM_APP + 2570;
static_assert(UM_POST_NAMED_OBJECT == WM_APP + 2578);
constexpr UINT UM_GET_BOOKMARK_COUNT = WM_APP + 2580;
constexpr UINT UM_GET_BOOKMARK_LIST = WM_APP + 2581;
constexpr UINT UM_POST_STATUS_TEXT = WM_APP + 2584;
constexpr UINT UM_RELEASE_FILE_LOCKS = WM_APP + 2588;
constexpr UINT UM_ACQUIRE_FILE_LOCKS = WM_APP + 2589;
constexpr UINT UM_SEND_KEY = WM_APP + 2590;
static_assert(UM_POST_RUN_EVENT_SCRIPT_TEXT == WM_APP + 2592);
static_assert(UM_POST_LOAD_PROJECT == WM_APP + 2593);
constexpr UINT UM_NEW_INFO_PANEL = WM_APP + 2594;
constexpr UINT UM_GET_INFO_PANEL = WM_APP + 2595;
constexpr UINT UM_FORWARD_TO_WINDOW = WM_APP + 2596;
constexpr UINT UM_POST_EVENT_SCRIPT_ARGS = WM_APP + 2599;
constexpr UINT UM_SHOW_INFO_PANEL = WM_APP + 2606;
constexpr UINT UM_GET_WINDOW_AT_TAB = WM_APP + 2607;
constexpr UINT UM_MOVE_WINDOW_TO_TAB = WM_APP + 2608;
constexpr UINT UM_CLOSE_WORKSPACE_TAB = WM_APP + 2610;
constexpr UINT UM_WORKSPACE_TAB_VISIBLE = WM_APP + 2611;
constexpr UINT UM_ADD_WATCHED_PATH = WM_APP + 2612;
constexpr UINT UM_REMOVE_WATCHED_PATH = WM_APP + 2613;
constexpr UINT UM_APPLICATION_NOTICE = WM_APP + 2619;
constexpr UINT UM_SET_MACRO_RECORD_STATE = WM_APP + 2621;
constexpr UINT UM_GET_BLOCK_COUNT = WM_APP + 2625;
constexpr UINT UM_GET_BLOCK_LIST = WM_APP + 2626;
constexpr UINT UM_ADD_BLOCK = WM_APP + 2627;
constexpr UINT UM_REMOVE_ALL_BLOCKS = WM_APP + 2628;
// UM_INPUT_BOX's lParam: the prompt, and the default text on the way in and
// the entered text on the way out (result 1; 0 leaves it unchanged).
struct InputBoxRequest {
    CString prompt;
    CString text;
};
constexpr UINT UM_CREATE_HOST_SCRIPT = WM_APP + 2636;
constexpr UINT UM_RESERVED_8A50 = WM_APP + 2640;
constexpr UINT UM_RESERVED_8A51 = WM_APP + 2641;
constexpr UINT UM_RESERVED_8A59 = WM_APP + 2649;
static_assert(UM_SET_ENCODING_PANE == WM_APP + 2650);
static_assert(UM_LINE_END_MENU == WM_APP + 2651);
static_assert(UM_RUN_SCRIPT_EVENT == WM_APP + 2655);
constexpr UINT UM_OPEN_SOLUTION = WM_APP + 2656;
constexpr UINT UM_NEW_SOLUTION = WM_APP + 2657;
constexpr UINT UM_CLOSE_PROJECT_2 = WM_APP + 2658;
constexpr UINT UM_SAVE_WORKSPACE_2 = WM_APP + 2659;
static_assert(UM_REGISTER_STOP_COMMAND == WM_APP + 2661);

static_assert(UM_FORWARD_KEYDOWN == 35347);

// Child frames
// Sent to a child frame by its document when the document's title changed
// (lParam: the new title); the frame answers with its tab caption.
constexpr UINT UM_FRAME_TITLE_CHANGED = WM_APP + 2554;
static_assert(UM_FRAME_TITLE_CHANGED == 35322);
// Sent to an editor frame by the main window's close-view request: leave the
// window tabs and close without a further request; save and drop the pages
// of other documents (answer: the first page's view); the first page's view.
constexpr UINT UM_PADFRAME_UNDOCK = 35407;
constexpr UINT UM_PADFRAME_SAVE_TABS = 35410;
constexpr UINT UM_PADFRAME_GET_FIRST_VIEW = 35411;

// Popups
// Sent by a script running on a thread of its own (lParam: the sender's
// CPopupListBox::Request): the main window makes and shows the popup list on
// its thread. 1 when a list shows, else 0.
constexpr UINT UM_SHOW_POPUP_LIST = WM_APP + 2790;
// Sent likewise for a popup text editor (lParam: the sender's
// CPopupFrameWnd::OpenRequest, which receives the editor's Editor object).
// 1 when the popup shows, else 0.
constexpr UINT UM_OPEN_POPUP_EDITOR = WM_APP + 2791;
// Popups end
