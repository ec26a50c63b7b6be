// What the project trees ask of the program around them: the preferences
// they follow, the update lock scripts hold, and the running of tools.
// Installed by the main window; left empty, the preferences keep their
// defaults, nothing holds the workers and a tool runs nowhere.
#pragma once

#include "platform/base/CString.h"

#include <functional>

struct ProjectViewHost {
    // A preference by its name ("Include empty folders in project views"),
    // or `fallback` while unknown.
    std::function<bool(LPCTSTR name, bool fallback)> preference;
    // While a script holds the trees' updates back: the event that is set
    // when it lets go; null while nothing holds them.
    std::function<HANDLE()> updateLockEvent;
    // Runs a script file's DoCommand.
    std::function<void(const CString& path)> runDoCommand;
    // Inserts a file's text at the caret of the active source editor and
    // gives that editor the keyboard; false without such an editor.
    std::function<bool(const CString& path)> insertIntoActiveEditor;
};

void SetProjectViewHost(ProjectViewHost host);
const ProjectViewHost& GetProjectViewHost();
bool ProjectViewPreference(LPCTSTR name, bool fallback);
