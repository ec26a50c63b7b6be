// The private messages of the main window that the shared routines send or
// post, with the main window's numbers. The main window's message header
// takes these from here rather than defining them again.
#pragma once

#include "platform/base/windef.h"

constexpr UINT UM_RUN_IDLE_UPDATE = 35057;       // dispatch pending messages, run idle work
constexpr UINT UM_CLOSE_VIEW = 35070;            // wParam 0x10001, lParam the CView* to close
constexpr UINT UM_ACTIVATE_EDITOR = 35093;       // wParam CFrameWnd* or 0, lParam the CView* to bring to the front
constexpr UINT UM_SET_CARET_POSITION_TEXT = 35121; // wParam caret column + 1, lParam line + 1; (0, 0) clears
constexpr UINT UM_ACTIVATE_WORKSPACE_TAB = 35123; // wParam the tab name (LPCTSTR), lParam -1
constexpr UINT UM_AUTO_SAVE = 35125;             // wParam automatic flag, lParam all flag; 1
constexpr UINT UM_APPEND_OUTPUT = 35132;         // wParam bring tab forward, lParam OutputRequest*
constexpr UINT UM_CLEAR_OUTPUT = 35133;          // wParam keep focus, lParam OutputRequest*
constexpr UINT UM_POST_SCRIPT_CALL = 35141;      // lParam heap script-call record
constexpr UINT UM_SIGNAL_EVENT = 35151;          // no payload
constexpr UINT UM_GET_LINE_COUNT = 35174;        // lParam editor or 0
constexpr UINT UM_RELEASE_MUTEX = 35175;         // releases the single-instance mutex when this start owns it
constexpr UINT UM_POST_INVOKE_CALLBACK = 35198;  // wParam IDispatch* (one reference), lParam heap VARIANT*
constexpr UINT UM_POST_OUTPUT_TEXT = 35207;      // lParam heap OutputRequest*
constexpr UINT UM_DELETE_FILE_LATER = 35268;     // lParam heap DeleteFileLaterRequest*
constexpr UINT UM_UPDATE_MAIN_TOOLBAR = 35280;   // no payload
constexpr UINT UM_SET_TITLE_PART = 35290;       // wParam part 0-3, lParam text (LPCTSTR); part 2 names the project
constexpr UINT UM_OPEN_EDITOR = 35312;           // wParam show-and-activate, lParam path, ".ext" or empty; the document
constexpr UINT UM_GET_SOURCE_VIEW = 35314;       // lParam document; its first view when a source editor
constexpr UINT UM_SET_DOCUMENT_TITLE = 35330;    // wParam title, lParam document
constexpr UINT UM_NEW_DOCUMENT = 35320;          // lParam FileFormatChoice* (sent); answers the new CDocument*
constexpr UINT UM_SELECT_WORKSPACE_ITEM = 35334; // wParam the tab name, lParam the path (LPCTSTR)
constexpr UINT UM_POST_NAMED_OBJECT = 35346;     // lParam heap NamedScriptObject*
constexpr UINT UM_POST_RUN_EVENT_SCRIPT_TEXT = 35360; // wParam heap CString* path, lParam heap CString* text
constexpr UINT UM_POST_LOAD_PROJECT = 35361;     // lParam heap path (LPTSTR from _wcsdup)
constexpr UINT UM_RUN_SCRIPT_EVENT = 35423;      // lParam heap PostedScriptEvent*
constexpr UINT UM_REGISTER_STOP_COMMAND = 35429; // wParam 1 add / 0 remove, lParam CStopCommand*
constexpr UINT UM_RUN_ON_UI_THREAD = 35430;      // lParam const std::function<void()>* (sent); 1 after it ran
// Not a request of other windows: the application's key filter window
// forwards a key press with it.
constexpr UINT UM_FORWARD_KEYDOWN = 35347;
// Script host prompts: the Host members' requests that the main window
// serves with a dialog on the user-interface thread (sent; records on the
// sender's stack).
constexpr UINT UM_FILE_DIALOG = 35398;       // lParam FileChoiceRequest*; the new File object (one reference) or 0
constexpr UINT UM_CHOOSE_DIRECTORY = 35399;  // lParam FileChoiceRequest*; 1 after OK with the folder in result
constexpr UINT UM_ALERT = 35400;             // lParam the text; a message box with OK
constexpr UINT UM_CONFIRM = 35401;           // lParam the text; 1 for Yes
constexpr UINT UM_INPUT_BOX = 35402;         // lParam InputBoxRequest*; 1 after OK with the text in it
constexpr UINT UM_CREATE_MAP_FILE = 35403;   // lParam the name; the shared map file (one reference) or 0
constexpr UINT UM_LOGON_DIALOG = 35412;      // lParam LogonRequest*; 1 after OK with the user and password in it
