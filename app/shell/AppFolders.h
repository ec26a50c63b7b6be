// The program's folders, fixed at start-up.
#pragma once

#include "platform/base/CString.h"

extern CString g_installPath;   // the folder of the executable ("Application")
extern CString g_dataPath;      // "IDE Data"
extern CString g_toolsPath;     // "Tools"
extern CString g_docsPath;      // "Documents"
extern CString g_libraryPath;   // "Library"
extern CString g_myProjectsPath; // "MyProjects"
extern CString g_tempPath;
extern CString g_solutionPath;
extern CString g_logPath;       // the log file
