// The event-handler scripts that start-up and the main window's closing run,
// all under the tools folder's "EventHandlers" folder.
#pragma once

extern int g_bStartupScriptDone;  // the start-up script finished or is absent
extern int g_bNoStartupScript;
extern int g_bScriptingShutDown;  // after the clean-up script no handler runs

// "Startup/onInit.script" and "Startup/onPreStartup.script"; a missing file
// is reported in the output.
void RunInitScript();
void RunPreStartupScript();
// "Startup/onStartup.script"; then g_bStartupScriptDone is set and the main
// window is signalled.
void RunStartupScript();
// "Startup/onRestore.script" and "Startup/onPostStartup.script" when present.
void RunRestoreScript();
void RunPostStartupScript();
// "Cleanup/onPreCleanup.script": false keeps the program open.
bool RunPreCleanupScript();
// "Cleanup/onCleanup.script", then no handler runs any more.
void RunCleanupScript();
