// Puts the program-wide start-up flags back as a fresh process has them, so
// that one benchmark process can start the application again and again.
#pragma once

#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"

inline void ResetStartupState()
{
    g_bStartingUp = 1;
    g_bStartupScriptRun = 0;
    g_bSaveStateAtExit = 1;
    g_bShuttingDown = 0;
    g_bScriptingShutDown = 0;
    g_masterIniPath.Empty();
}
