/*
 * Holds the storage for the shared folder paths, each empty until assigned.
 */
#include "app/shell/AppFolders.h"

CString g_installPath;
CString g_dataPath;
CString g_toolsPath;
CString g_docsPath;
CString g_libraryPath;
CString g_myProjectsPath;
CString g_tempPath;
CString g_solutionPath;
CString g_logPath;
