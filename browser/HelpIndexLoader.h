// The help index loader: a thread that reads the help indexes in the
// background. Closing the program asks the user before it interrupts it.
#pragma once

// Set while the loader thread works (any thread may read it).
extern int g_bHelpLoaderBusy;
