// The shared prompts with which dialogs, script objects and commands ask
// for a folder or a file, and the rule for the folder a file dialog starts
// in (an onDefaultDirectory event script may decide it).
#pragma once

#include "platform/base/CString.h"

#include <functional>

// The program's default directory (empty: none) and the preference "Use
// the path of active editor as the default directory".
extern CString g_defaultDirectory;
extern int g_bUseActiveEditorFolder;

// The path of the active document, asked of the main window; false when
// there is none. Without a lookup there is never an active document.
using ActiveDocumentPathLookup = std::function<bool(CString& path)>;
void SetActiveDocumentPathLookup(ActiveDocumentPathLookup lookup);
// Asks the lookup: false when there is no active document.
bool GetActiveDocumentPath(CString& path);

// The folder a file dialog of this kind ("open file", "save file", ... or
// empty) starts in for `path`: the script's answer, else the path when it is
// a folder, else the default directory, or the active document's folder
// when the preference is on. Named paths are expanded. False when none.
bool GetDialogStartFolder(LPCTSTR dialogKind, LPCTSTR path, CString& folder);

// Asks for one existing file. The filter may separate its texts with '|' or
// NUL. The dialog starts with the start path's file name in the folder
// GetDialogStartFolder gives. True on OK with the chosen file's full path in
// `path`; a path too long for the dialog's buffer is not a choice.
bool PromptForFiles(LPCTSTR title, LPCTSTR filter, CString& path, LPCTSTR startPath, LPCTSTR dialogKind,
                    HWND owner = nullptr);

// Asks for a folder, starting at `start` (or at the current value of
// `folder` when no start is given). True with the chosen folder, without a
// trailing separator, in `folder`; unchanged on cancel.
bool ChooseFolder(LPCTSTR start, LPCTSTR title, CString& folder, HWND owner = nullptr);
