// What the main window does for the Host members that show their dialog on
// the user-interface thread. The main window's map enters these messages and
// its handlers call these; each runs on the user-interface thread while the
// script's thread waits in its send. A Host member's request carries in
// wParam the sending script's stop flag (a std::atomic<int>*, or 0): a
// request whose script was stopped meanwhile shows nothing and answers 0,
// so that a Stop that serves it ends the run at once.
#pragma once

#include "platform/base/windef.h"

class CWnd;

// UM_ALERT: the text in a message box with OK.
LRESULT ServeAlert(CWnd* main, WPARAM stopFlag, LPARAM text);
// UM_CONFIRM: the text in a message box with Yes and No; 1 for Yes.
LRESULT ServeConfirm(CWnd* main, WPARAM stopFlag, LPARAM text);
// UM_INPUT_BOX: the prompt dialog with the request's prompt and text; 1
// after OK, the text then holding what the user left in the box.
LRESULT ServeInputBox(CWnd* main, WPARAM stopFlag, LPARAM request);
// UM_FILE_DIALOG: the file chooser. One file: a new File object for the
// chosen path (one reference), or 0. With the request's multiple flag the
// chosen paths go into the request and the answer is 1 after OK.
LRESULT ServeFileDialog(CWnd* main, WPARAM stopFlag, LPARAM request);
// UM_CHOOSE_DIRECTORY: the folder chooser; 1 after OK with the folder in
// the request's result.
LRESULT ServeChooseDirectory(CWnd* main, WPARAM stopFlag, LPARAM request);
// UM_LOGON_DIALOG: the logon dialog for the request; 1 after OK with the
// user name (the chosen one when names were offered) and the password in
// the request, 0 after Cancel.
LRESULT ServeLogonDialog(CWnd* main, WPARAM stopFlag, LPARAM request);
// UM_CREATE_MAP_FILE: a new map file object for the request (one reference), or 0.
LRESULT ServeCreateMapFile(CWnd* main, LPARAM request);
