// The values the document manager's open and save prompts show in their
// extra panels and hand to the open and save routines.
#pragma once

#include <functional>

class CDocument;

// The conversion shown in the open / save panel while it is up (0 none,
// 1 spaces to tabs / tabs to spaces); the settings take it on OK.
extern int g_dialogOpenConversion;
extern int g_dialogSaveConversion;
// Line endings of the next save: 0 cr/lf, 1 lf, 2 cr.
extern int g_saveLineEnding;
// The code page chosen in the panel; -1 outside a prompt.
extern int g_openCodePage;
extern int g_saveCodePage;
// The "Open Read Only" box; cleared before each open prompt.
extern int g_openReadOnly;

// The index of a code page's entry in the prompts' code-page list; 0 (the
// first entry) when the list has none.
int CodePageListIndex(int codePage);

// The line-ending format (0 cr/lf, 1 lf, 2 cr) of an open document, for
// the save prompt to offer; false when the document has none (not a source
// document). The editor installs it; without it the format stays as it is.
using LineEndFormatLookup = std::function<bool(CDocument& document, int& format)>;
void SetLineEndFormatLookup(LineEndFormatLookup lookup);

// Control ids of the panels.
enum FilePromptPanelIds {
    IDD_OPEN_PANEL = 1573,
    IDD_SAVE_PANEL = 1574,
    IDC_OPEN_CONVERSION = 1154,
    IDC_OPEN_ENCODING = 1155, // also the save panel's line-ending list
    IDC_SAVE_CONVERSION = 1156,
    IDC_SAVE_ENCODING = 1498,
    IDC_OPEN_READ_ONLY = 1361,
};
