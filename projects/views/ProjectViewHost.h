// What the project trees ask of the program around them: the preferences
// they follow, the update lock scripts hold, and the running of tools.
// Installed by the main window; left empty, the preferences keep their
// defaults, nothing holds the workers and a tool runs nowhere.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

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
    // Runs a script file's DoCommand on a thread of its own; false when the
    // file does not load (or already runs so).
    std::function<bool(const CString& path)> runAsync;
    // The path of the active source editor's document; empty without one.
    std::function<CString()> activeEditorPath;
    // Lets the user choose the hot key of a tool file in the hot-key dialog
    // (`label` is the tool's, `isScript` whether it may run asynchronously)
    // and binds, changes or clears it among the main window's hot keys;
    // false when the user cancelled.
    std::function<bool(const CString& path, const CString& label, bool isScript)> editHotkey;
    // The trees' looks from the colour scheme: a new font of a text element
    // (null when the scheme has none; the caller deletes it) and an element's
    // colour (the system colour when the scheme has none).
    std::function<HFONT(LPCTSTR element)> createSchemeFont;
    std::function<COLORREF(LPCTSTR element, int sysColor)> schemeColor;
};

void SetProjectViewHost(ProjectViewHost host);
const ProjectViewHost& GetProjectViewHost();
bool ProjectViewPreference(LPCTSTR name, bool fallback);
