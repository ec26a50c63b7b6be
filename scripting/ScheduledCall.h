// Calls that scripts schedule for later: each waits on its own thread until
// its time comes, and then hands the call to the main window (a function of
// a script file, or a callback object's default member, with one argument).
// killScheduledEvents ends every call made so far that has not run; closing
// the program ends them all and lets no new one start.
#pragma once

#include "platform/com/oleauto.h"

#include <cstdint>
#include <functional>
#include <string>

struct ScheduledCall {
    ScheduledCall();
    ~ScheduledCall();
    ScheduledCall(const ScheduledCall&) = delete;
    ScheduledCall& operator=(const ScheduledCall&) = delete;

    uint32_t delay = 0;          // milliseconds
    VARIANT argument;
    IDispatch* callback = nullptr; // one reference, or none
    std::u16string functionName;   // empty when a callback object is used
    std::u16string scriptPath;
    uint64_t generation = 0;       // the kill generation the call was made in
};

// The delay of a number of seconds in milliseconds: negative counts as 0, a
// delay beyond the longest wait is the longest wait.
uint32_t ScheduleDelay(double seconds);

// Starts the thread of one call; false (and the record freed) when the
// program is closing.
bool ScheduleThread(ScheduledCall* call);
// Every call made so far that is still waiting ends without running.
void KillScheduledCalls();
// Closing began: every waiting call ends without running and no new call
// starts. Returns once every call's thread has ended.
void CloseScheduledCalls();
// The threads of calls that have not ended yet.
int ScheduledCallsPending();

// Where a due call goes instead of the main window (null: the main window).
// The function takes nothing over: the thread frees the record afterwards.
using ScheduledCallSink = std::function<void(const ScheduledCall&)>;
void SetScheduledCallSink(ScheduledCallSink sink);
// Runs at the start of every call's thread, before it waits (null: nothing).
void SetScheduledCallStartHook(std::function<void()> hook);
// Lets calls start again after CloseScheduledCalls (a new program run).
void ReopenScheduledCalls();
