// The record the Host's file and folder choosers hand to the main window
// (UM_FILE_DIALOG, UM_CHOOSE_DIRECTORY); it lives on the sender's stack for
// the send. The prompt's record, InputBoxRequest, is the main window's.
#pragma once

#include "mainframe/MainFrameMessages.h"
#include "platform/base/CString.h"

struct FileChoiceRequest {
    CString title;
    CString filterName;
    CString filterPattern;
    bool open = true;  // an open dialog, else a save dialog
    CString startPath;
    CString kind;      // the kind of dialog, for the start-folder rule
    CString result;    // the chosen path
};
