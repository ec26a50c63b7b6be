// Worker threads for script runs that keep their script context between runs.
//
// A script engine needs a context of its thread, and making one costs far
// more than a whole short run. A run handed to RunOnScriptThread goes to an
// idle worker whose context is already made, or to a new worker when none is
// idle. A worker waits for its next run for a while and then ends, taking its
// context with it; at the end of the process the idle workers end before the
// engines' runtime is shut down.
//
// The work must leave the thread as it found it (OLE uninitialised, its
// per-thread caches released): the next run may be of another script.
#pragma once

#include <functional>

namespace vesk::script {

// Starts `work` on a worker; false when no thread could be started or the
// process is ending (the work is then dropped without running).
bool RunOnScriptThread(std::function<void()> work);

// Idle workers of this moment; for tests.
int IdleScriptThreads();

// At process end: no worker waits for another run; waits up to `timeoutMs`
// until every worker has ended its context, and says whether all did. Runs
// under way are not stopped here.
bool EndScriptThreads(int timeoutMs);

// Makes the calling thread's script context now, if it has none, so that
// the thread's first script starts without that cost.
void PrepareScriptContext();

// True when a script that runs on the calling thread was interrupted, or
// the process is ending: a native call that waits long ends early then.
bool ScriptInterruptedOnThisThread();

// Kept warm, this many workers wait ready: a script and one it runs in turn.
constexpr int kWarmScriptThreads = 2;

// With `on`, two workers with their contexts made wait for the next runs
// however long it takes (started now when missing, and again whenever a run
// takes one), so that a run asked for later, and one that run starts, start
// at once; off, they end after the idle timeout too.
void KeepScriptThreadWarm(bool on);

// How long an idle worker waits for a next run before it ends.
void SetScriptThreadIdleTimeout(int milliseconds);

} // namespace vesk::script
