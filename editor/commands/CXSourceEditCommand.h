// The base of the undoable changes that script objects make in an editor
// view. A script object runs its command on the view and hands it to the
// view's undo stack with the description "Script", so that the edits of one
// script call undo as one "Script" step.
#pragma once

#include "editor/commands/CSourceEditCommand.h"
#include "editor/commands/SavedText.h"

class CXSourceEditCommand : public CSourceEditCommand {
public:
    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Script"; }
    LPCTSTR GetRedoText() override { return u"&Redo Script"; }
    void Redo(CSourceEdit* view) override { Execute(view); }

    // Executes `command` on the view; when it changed something the view's
    // undo stack takes it (and names an open group "Script"), otherwise it
    // is deleted. Answers Execute's result.
    static int Run(CSourceEdit* view, CXSourceEditCommand* command);

protected:
    // Puts the removed text back with its outline shape and former children,
    // and selects it (a caret at `start` when nothing was removed).
    void RestoreRemoved(CSourceEdit* view, TextPosition start, TextPosition end);
    // Takes over what a delete or replace request removed: a new[] string and
    // the removed lines that had children (the outline is filled in place).
    void KeepRemoved(TCHAR* text, CLinesPromotedList* removed);

    SavedText m_saved;
};

// The range fields of a delete or replace request.
template <class Request>
void SetRequestRange(Request& request, TextPosition start, TextPosition end)
{
    request.startLine = start.line;
    request.startChar = start.character;
    request.endLine = end.line;
    request.endChar = end.character;
}
