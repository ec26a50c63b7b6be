#include "browser/HelpIndexLoader.h"

int g_bHelpLoaderBusy = 0;
