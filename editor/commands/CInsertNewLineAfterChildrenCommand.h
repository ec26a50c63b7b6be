// Enter on a line whose outline children are folded, with only white space
// after the caret: as a plain new line, except that the caret goes to the
// new line after its indentation was set.
#pragma once

#include "editor/commands/CInsertNewLineAtCommand.h"

class CInsertNewLineAfterChildrenCommand : public CInsertNewLineAtCommand {
public:
    CInsertNewLineAfterChildrenCommand(int line, int character) : CInsertNewLineAtCommand(line, character) {}

    int Execute(CSourceEdit* view) override;
};
