// What a click in the left margin needs of the editor view: the debugger's
// breakpoint on a line (looked up through the main window and shown in the
// breakpoint properties dialog) and the undoable fold and unfold commands.
#pragma once

class CLineData;

class IMarginClickView {
public:
    virtual ~IMarginClickView() = default;
    virtual bool HasDocument() const = 0;
    // Finds the debugger's breakpoint of the document whose bookmark lies on
    // this line and shows its properties modally; false when there is none.
    virtual bool ShowBreakpointOnLine(CLineData* line) = 0;
    // Completes the pending selection command.
    virtual void FlushSelectCommand() = 0;
    // Pushes a fold (or unfold) command for the line on the undo stack and
    // carries it out.
    virtual void DoFoldCommand(CLineData* line, bool fold) = 0;
};
