// The records the Host's file and folder choosers (UM_FILE_DIALOG,
// UM_CHOOSE_DIRECTORY) and the Application's logon (UM_LOGON_DIALOG) hand to
// the main window; each lives on the sender's stack for the send. The
// prompt's record, InputBoxRequest, is the main window's.
#pragma once

#include "mainframe/MainFrameMessages.h"
#include "platform/base/CString.h"

#include <vector>

struct FileChoiceRequest {
    CString title;
    CString filterName;
    CString filterPattern;
    bool open = true;  // an open dialog, else a save dialog
    CString startPath;
    CString kind;      // the kind of dialog, for the start-folder rule
    CString result;    // the chosen path
    bool multiple = false;        // UM_FILE_DIALOG: an open dialog choosing several files
    bool newName = false;         // UM_FILE_DIALOG: the save dialog of a new file's name
    std::vector<CString> chosen;  // then every chosen path, in the dialog's order
};

// The logon dialog as a script asks for it: empty texts keep the dialog's
// own caption and labels; names, when there are any, are offered in a
// drop-down list instead of the user-id box. After OK the main window
// leaves what the user entered in `user` and `password`.
struct LogonRequest {
    CString caption;
    CString userLabel;
    CString passwordLabel;
    std::vector<CString> names;
    CString user;
    CString password;
};
