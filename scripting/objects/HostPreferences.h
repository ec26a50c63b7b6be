// "Preferences.map" in the data folder sets the program's boolean options;
// the file comes to list every key with its current value.
#pragma once

#include <functional>
#include <string>

class CXMapFile;

// Reads the preferences: opens the file (once; registered as the script
// global "Preferences"), drops obsolete keys, moves old keys to their new
// names, sets each option from its key or stores the option's value under a
// missing key, and has open editors follow a change of folding or margins.
// On the user-interface thread.
void LoadPreferences();
// The value the preferences hold for a key of the table; false for another key.
bool PreferenceValue(const std::u16string& key, bool& value);
// The number of keys the table reads.
int PreferenceKeyCount();
// Lets go of the preferences map (at shut-down).
void ReleasePreferences();

// What a change of the display options asks of the open editors; the
// program's own steps unless a test puts others.
struct PreferenceDisplaySteps {
    std::function<void(bool foldingOn)> foldingChanged;
    std::function<void()> layoutChanged;
    std::function<void()> javaKeywordsChanged;
};
void SetPreferenceDisplaySteps(PreferenceDisplaySteps steps);
