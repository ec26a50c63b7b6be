// The binding to the spelling engine library, loaded once per run from
// "Ide/Lib/SSCE5332.DLL" under the installation folder, and the spelling
// options kept in "Spelling.ini" in the data folder. Without the library, or
// without a dictionary it can read, there is no engine and every operation
// here does nothing.
#pragma once

#include "platform/base/CString.h"

#include <vector>

// The spelling option switches (0 or 1) and the suggestion search depth.
struct SpellingOptions {
    int checkCode = 0;
    int checkTags = 0;
    int checkComments = 1;
    int checkStrings = 1;
    int checkSubWords = 1;
    int checkAllOpenDocuments = 0;
    int searchDepth = 100;
};
extern SpellingOptions g_spellingOptions;

// Loads the engine at the first call; true when an engine handle exists.
bool LoadSpellingEngine();
// Why there is no engine (empty when there is one, or before loading).
CString SpellingEngineProblem();
// What was wrong in Spelling.ini at loading (empty when nothing); the
// defaults stood in for the values that could not be read.
CString SpellingOptionsProblem();
// Writes the seven option keys of "SpellOptions" when an engine exists.
void SaveSpellingOptions();

// The engine's result code for a word of 1 to 80 characters (0 otherwise:
// accepted); for a change entry the replacement.
int SpellCheckWord(LPCTSTR text, int length, CString& replacement);
// The leading run of suggestions scored above 70, at most 20.
void GetSpellingSuggestions(LPCTSTR text, int length, std::vector<CString>& list);
void AddToUserDictionary(LPCTSTR word);
// With a replacement a change entry, else the word is ignored from now on.
void AddToTemporaryDictionary(LPCTSTR word, LPCTSTR replacement);
void CloseTemporaryDictionary();
void SetSpellAutoCorrect(bool on);
bool GetSpellAutoCorrect();
void SetSpellOption(unsigned option, unsigned value);
// -1 without an engine.
int GetSpellOption(unsigned option);

// Unloads the engine and forgets everything loaded, so that the next call
// loads again (tests with their own folders).
void ResetSpellingEngine();
