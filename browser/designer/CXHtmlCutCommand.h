// Cut on the page's selection: Delete's record and undo, with the selection
// put on the clipboard. Cells selected as cells go to the clipboard as cells
// before they are taken out of their rows.
#pragma once

#include "browser/designer/CXHtmlDeleteCommand.h"

class CXHtmlCutCommand : public CXHtmlDeleteCommand {
public:
    const char16_t* GetUndoText() override { return u"&Undo Cut"; }
    const char16_t* GetRedoText() override { return u"&Redo Cut"; }
    bool Execute(CXHtmlEditor* designer) override;

protected:
    const char* EngineCommand() const override { return "Cut"; }
};
