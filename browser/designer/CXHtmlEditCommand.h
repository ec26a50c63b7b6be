// An undoable change the designer makes to its page itself (the Edit menu's
// Cut and Delete); the page's own edits (typing) live in the engine's
// history. Commands sit in the designer's undo and redo lists.
#pragma once

class CXHtmlEditor;

class CXHtmlEditCommand {
public:
    virtual ~CXHtmlEditCommand() = default;
    virtual bool CanRepeat(CXHtmlEditor*) { return false; }
    // Whether an undone command goes to the redo list.
    virtual bool CanRedo(CXHtmlEditor*) { return false; }
    virtual const char16_t* GetUndoText() = 0;
    virtual const char16_t* GetRedoText() = 0;
    virtual const char16_t* GetRepeatText() { return u"&Repeat"; }
    // Performs the change the first time; false when nothing was done.
    virtual bool Execute(CXHtmlEditor* designer) = 0;
    virtual void Undo(CXHtmlEditor* designer) = 0;
    virtual void Redo(CXHtmlEditor* designer) { Execute(designer); }
};
