// The help index loader: a thread, started once at start-up, that reads the
// help index collection in the background and hands it to the information
// tab. Closing the program asks the user before it interrupts it.
#pragma once

class CInfoTab;

// Set while the loader thread works (any thread may read it).
extern int g_bHelpLoaderBusy;
// The one information tab (set when it is created) and the same tab once
// its collection has been delivered (null before).
extern CInfoTab* g_theInfoTab;
extern CInfoTab* g_loadedInfoTab;
