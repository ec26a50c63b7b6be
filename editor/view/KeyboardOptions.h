// Preferences the editor views' keyboard reads (the script host keeps them
// in step with the preferences dialog).
#pragma once

// "Enable over write mode using the insert key" (on by default).
extern int g_bOverwriteKeyEnabled;
// "Enter UNICODE text using the number pad" (Alt with keypad digits enters a
// character by its code) is the application's g_bUnicodeNumPadInput: the
// view and the application's pre-translation read the one flag.
