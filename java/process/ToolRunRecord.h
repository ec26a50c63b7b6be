// What the worker of a tool run that goes on in the background needs: the
// run's stop entry, the two ends of the child's output pipe, the script
// function to call when the run is over, and where the output goes. The
// worker owns the record and everything in it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"


class COutputEdit;
class CStopProcessCommand;

struct ToolRunRecord {
    CStopProcessCommand* stopCommand = nullptr;
    // Whether the entry made it into the list of running operations, read
    // once at the start: once listed, Tools/Stop may delete the entry at any
    // moment, so the worker never looks into it again.
    bool stopListed = false;
    HANDLE writeEnd = nullptr;
    HANDLE readEnd = nullptr;
    CString callbackScript;   // may be empty: nothing is called
    CString callbackFunction;
    COutputEdit* outputEdit = nullptr; // null: the current output tab
};
