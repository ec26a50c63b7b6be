// "Preferences.map" in the data folder sets the program's boolean options;
// the file comes to list every key with its current value.
#pragma once

// Reads the preferences: opens the file (once; registered as the script
// global "Preferences"), drops obsolete keys, moves old keys to their new
// names, sets each option from its key or stores the option's value under a
// missing key, and has open editors follow a change of folding or margins.
void LoadPreferences();
