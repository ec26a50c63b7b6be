// What start-up prepares before any window exists: the code-page list of the
// file prompts, the default code page, the application's events, the help
// file path and the program's private clipboard format.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"

// The application's events, created unsignalled by InitResources.
struct AppEvents {
    HANDLE waitEvent = nullptr;       // auto reset: the shared wait of scripts (UM_SIGNAL_EVENT sets it)
    HANDLE requestEvent = nullptr;    // auto reset
    HANDLE busyEvent = nullptr;       // manual reset
    HANDLE smartKeyCancel = nullptr;  // manual reset: a key arrived while a delayed smart key waits
    void Close();
};
extern AppEvents g_appEvents;

// Builds g_codePageList and g_codePageDescriptions, settles the default code
// page, creates the events, sets the help path of the application, registers
// "ZV_LineState" and notes whether sockets are available.
void InitResources();

// The code-page list: entries sorted by their leading number (stable), each
// description taken from the text between its outer parentheses, or the
// whole entry when it has none.
void SortCodePageList(CStringList& list);
CString CodePageDescription(const CString& entry);
int LeadingNumber(const CString& entry);
