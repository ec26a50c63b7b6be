// Find in Files: searching files on disk (a folder with or without its
// sub-folders, the current project's files or a listed set) for a plain text
// or a regular expression on a worker thread, each hit written as a located
// line to an output tab, then "Found N occurrence(s)".
//
// One search runs at a time: StartFindInFiles refuses a second while the
// first is still running. Tools/Stop ends it through its stop command; the
// worker then still writes the closing count.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/synch.h"

#include <atomic>
#include <functional>
#include <vector>

class COutputEdit;
class CStopFindInFilesCommand;

// What the worker is handed; it owns the record from then on.
struct FindInFilesJob {
    // A folder, an expanded "@" named folder, or a "$" document set name.
    CString folder;
    CString findText;
    // Masks separated by ';', not trimmed.
    CString fileTypes;
    // When not empty, exactly these files are searched (each once per
    // mask that it matches) instead of walking the folder.
    std::vector<CString> files;
    int searchSubFolders = 0;
    int wholeWord = 0;
    int matchCase = 0;
    int regularExpression = 0;
    int fileNamesOnly = 0;
    int inCurrentProject = 0;
    // The output editor of the chosen tab; null writes to the current tab.
    COutputEdit* output = nullptr;
};

// The state of the one running search; g_findInFilesLock (the
// application's, app/shell/GlobalObjects.h) guards the flag's changes and
// the command.
extern std::atomic<int> g_bStopFindInFiles;
extern CStopFindInFilesCommand* g_findInFilesStopCommand;

// Whether a search is running (from StartFindInFiles to the worker's end).
bool IsFindInFilesRunning();
// Starts the worker with its stop command; false (the job deleted) when a
// search is running already.
bool StartFindInFiles(FindInFilesJob* job);
// Stops the running search as Tools/Stop does (nothing when none runs).
void StopFindInFiles();
// Waits up to `milliseconds` for the running search to end; true when none runs.
bool WaitForFindInFiles(unsigned milliseconds);
// The same on the user-interface thread, dispatching messages meanwhile (the
// worker's output is sent to the main window); false at once on the worker.
bool WaitForFindInFilesWithMessages(unsigned milliseconds);

// The worker's body; frees the job. Returns 0.
unsigned FindInFilesThread(FindInFilesJob* job);

// The files of the current project: false when no project is open. Set by
// the project subsystem; while unset no project is open.
using ProjectFileListFn = std::function<bool(std::vector<CString>& files)>;
void SetProjectFileListProvider(ProjectFileListFn provider);
bool GetProjectFileList(std::vector<CString>& files);

// Case-insensitive matching of a name against a pattern of '*' and '?'.
bool WildcardMatch(LPCTSTR name, LPCTSTR pattern);
// An empty name is taken as ".".
bool MatchesFileMask(LPCTSTR name, LPCTSTR mask);

// The first occurrence of the find text, or -1; without match case under a
// case-insensitive comparison of the find text's length.
int FindSubstring(const char16_t* text, int textLength, const char16_t* find, int findLength, bool matchCase);
