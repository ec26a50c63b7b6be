// The records that script objects pass (by sending, so they stay the
// sender's) with the main window's requests for DDE, script callbacks,
// script toolbars and document templates.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

class CXToolBarButton;

// UM_DDE_EXECUTE: one execute transaction; the main window sets `done` when
// a server took the command and sets `completion` in every case.
struct DdeExecuteRequest {
    CString command;
    CString topic;
    CString service;
    HANDLE completion = nullptr;
    int done = 0;
};

// UM_INVOKE_CALLBACK (wParam): a script callback and the data stored with
// it. The callback is called with the message's text first and the value second.
struct ScriptCallbackRecord {
    IDispatch* callback = nullptr;
    VARIANT data{};
};

// UM_CREATE_SCRIPT_TOOLBAR: where the bar goes (1 docked, 2 floating that
// never docks, anything else floating and free to dock), the toolbar
// resource with its buttons (0 for none) and the bar's name.
struct ScriptToolBarRequest {
    int placement = 0;
    UINT resourceId = 0;
    CString name;
};

// UM_SET_TOOLBAR_BUTTON: the button to put at the index.
struct SetToolBarButtonRequest {
    CXToolBarButton* button = nullptr;
    int index = 0;
};

// UM_MATCH_DOCUMENT_TEMPLATES: a smart key for the document types whose
// filter extension matches the pattern ('*' and '?'; empty: every type), or
// for the type of the extension the pattern names.
struct SmartKeyRegistration {
    CString pattern;
    CString key;
    CString scriptPath;
    CString handlerText;
    bool active = true;
    int delayMs = 0;
};
