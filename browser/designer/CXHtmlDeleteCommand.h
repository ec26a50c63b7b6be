// Delete on the page's selection: the page's body and the selection are
// recorded before the engine removes the selection, and Undo puts the body
// back with the removed part selected again. Table cells selected as cells
// are removed from their rows, and Undo puts them back selected.
#pragma once

#include "browser/designer/CXHtmlEditCommand.h"

#include <string>

class CXHtmlDeleteCommand : public CXHtmlEditCommand {
public:
    const char16_t* GetUndoText() override { return u"&Undo Delete"; }
    const char16_t* GetRedoText() override { return u"&Redo Delete"; }
    bool Execute(CXHtmlEditor* designer) override;
    void Undo(CXHtmlEditor* designer) override;

protected:
    // The engine's command that removes the selection.
    virtual const char* EngineCommand() const { return "Delete"; }

private:
    // The record: the body's HTML and the selection's ends as paths of child
    // indexes from the body, as the page script makes and reads it.
    std::u16string m_record;
    // The cells' record, as the layer makes and reads it; empty when the
    // command removed no cells.
    std::u16string m_cells;
};
