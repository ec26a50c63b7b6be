// Folders, master.ini and the settings file: where the program keeps its
// data, tools, documents, library and projects.
//
// The places are decided once, first thing at start-up, from an optional
// administrator file "Ide/master.ini" beside the executable and from the
// shell's special folders (the XDG folders here). An install whose folder is
// not under the system's program folder is portable: everything lives
// beside the executable, so a build tree leaves the user's home alone.
#pragma once

#include "platform/base/CString.h"

class CWinApp;

// Fills the shell roots (g_userAppDataRoot, g_documentsRoot...). A root
// whose folder cannot be found stays empty.
void ResolveShellFolders();

// Everything after ResolveShellFolders: the folders, the INI file (created
// empty when missing, and made the application's profile), the log path,
// the checks with their messages. False when the tools or the documents
// folder is unusable: start-up must end.
bool InitFolders(CWinApp& app);

// ResolveShellFolders then InitFolders.
bool InitDirectories(CWinApp& app);

// The named folders "Tools", "IDE Data", "Library", "MyProjects",
// "Application" and "Documents".
void RegisterNamedFolders();

// Whether the install folder lies outside the system's program folder.
bool IsPortableInstall();
