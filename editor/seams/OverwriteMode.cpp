/*
 * Defines the program-wide flag, which starts at 0: overwrite off.
 */
#include "editor/seams/OverwriteMode.h"

int g_bOverwriteMode = 0;
