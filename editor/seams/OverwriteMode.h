// The editors' overwrite mode: one flag for the whole program, shared by
// every editor view. The Insert key flips it; typing reads it; the main
// window's status bar shows it.
#pragma once

extern int g_bOverwriteMode;
