// A layout edit that moves (or resizes) one item: it keeps the item's
// number and both places, so it stays valid while items come and go.
#pragma once

#include "app/layout/COleLayoutEditCommand.h"
#include "platform/base/windef.h"

class COleLayoutMoveCommand : public COleLayoutEditCommand {
public:
    COleLayoutMoveCommand(DWORD dwItemNumber, const RECT& from, const RECT& to);

    BOOL CanRepeat(COleLayoutEdit*) override { return FALSE; }
    COleLayoutEditCommand* CreateRepeat(COleLayoutEdit*) override { return nullptr; }
    CString GetUndoText() override { return u"&Undo Move"; }
    CString GetRedoText() override { return u"&Redo Move"; }
    void Execute(COleLayoutEdit* pView) override { MoveTo(pView, m_to); }
    void Undo(COleLayoutEdit* pView) override { MoveTo(pView, m_from); }
    void Redo(COleLayoutEdit* pView) override { MoveTo(pView, m_to); }

private:
    // Places the item of the view's document; nothing when it is gone.
    void MoveTo(COleLayoutEdit* pView, const RECT& rect);

    DWORD m_dwItemNumber;
    RECT m_from;
    RECT m_to;
};
