// An undoable edit of a layout view. A layout script records its edits as
// commands; the view keeps them in two chains (undo and redo), linked
// through `next`, and deletes them through the virtual destructor.
#pragma once

#include "platform/base/CString.h"

class COleLayoutEdit;

class COleLayoutEditCommand {
public:
    COleLayoutEditCommand() = default;
    virtual ~COleLayoutEditCommand() = default;
    COleLayoutEditCommand(const COleLayoutEditCommand&) = delete;
    COleLayoutEditCommand& operator=(const COleLayoutEditCommand&) = delete;

    virtual BOOL CanRepeat(COleLayoutEdit* pView) = 0;
    virtual COleLayoutEditCommand* CreateRepeat(COleLayoutEdit* pView) = 0;
    virtual CString GetUndoText() = 0;
    virtual CString GetRedoText() = 0;
    virtual CString GetRepeatText() { return u"&Repeat"; }
    virtual void Execute(COleLayoutEdit* pView) = 0;
    virtual void Undo(COleLayoutEdit* pView) = 0;
    virtual void Redo(COleLayoutEdit* pView) = 0;
    virtual BOOL CanMergeTyping() { return FALSE; }
    virtual BOOL CanMergeDelete() { return FALSE; }

    // The following command of the chain this one stands in.
    COleLayoutEditCommand* next = nullptr;
};
