// Enter in the middle or at the end of a line: the text after the caret
// goes to a new line below, which then takes the indentation the view's
// AutoIndentOption asks for as an undo step of its own.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/lines/TextPosition.h"

#include <vector>

class CLineData;

class CInsertNewLineAtCommand : public CSourceEditCommand {
public:
    CInsertNewLineAtCommand(int line, int character);

    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Insert New Line"; }
    LPCTSTR GetRedoText() override { return u"&Redo Insert New Line"; }
    LPCTSTR GetRepeatText() override { return u"&Repeat Insert New Line"; }
    int Execute(CSourceEdit* view) override;
    void Undo(CSourceEdit* view) override;
    void Redo(CSourceEdit* view) override;

    // The automatic indentation of the new line `newLine` (record `added`)
    // after the line `model` whose indentation it follows. Mode 1 copies the
    // model's level through a CSetLineIndentCommand pushed only when it
    // changed the line; mode 2 and more is the view's smart indentation.
    static void IndentNewLine(CSourceEdit* view, int newLine, CLineData* added, CLineData* model);

protected:
    // Cuts the line at the position and puts the rest on a new line below;
    // the new line's record, or null when the line does not exist.
    CLineData* SplitLine(CSourceEdit* view);
    // The caret after the leading white space of the line below the position.
    // A new line inside a folded block opens the fold to show the caret;
    // Undo closes it again.
    void PlaceCaretOnNewLine(CSourceEdit* view);

    TextPosition m_position;
    // The folds the caret opened, innermost first.
    std::vector<int> m_openedFolds;
};
