// Cut on the page's selection: Delete's record and undo, with the selection
// put on the clipboard.
#pragma once

#include "browser/designer/CXHtmlDeleteCommand.h"

class CXHtmlCutCommand : public CXHtmlDeleteCommand {
public:
    const char16_t* GetUndoText() override { return u"&Undo Cut"; }
    const char16_t* GetRedoText() override { return u"&Redo Cut"; }

protected:
    const char* EngineCommand() const override { return "Cut"; }
    // Cells are not taken to the clipboard: a cut leaves them.
    bool RemovesCells() const override { return false; }
};
