/*
 * Defines the loader's shared state: not busy, both tab pointers null.
 */
#include "browser/HelpIndexLoader.h"

int g_bHelpLoaderBusy = 0;
CInfoTab* g_theInfoTab = nullptr;
CInfoTab* g_loadedInfoTab = nullptr;
