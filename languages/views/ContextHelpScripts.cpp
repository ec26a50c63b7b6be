/*
 * Builds help-script paths and runs a script only if its path names a file; a folder of that name
 * counts as missing.
 */
#include "languages/views/ContextHelpScripts.h"

#include "app/shell/AppFolders.h"
#include "editor/seams/EditorAppHooks.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"

CString ContextHelpScriptPath(LPCTSTR name) { return g_toolsPath + u"/Help/" + name; }

bool RunContextHelpScript(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Without a hook nothing runs, yet the result is still true.
    if (g_pfnEditorRunDoCommand) g_pfnEditorRunDoCommand(path);
    return true;
}
