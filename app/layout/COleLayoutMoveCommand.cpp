/*
 * Places a layout item at either of two stored rectangles, so executing, undoing and redoing share
 * one path.
 */
#include "app/layout/COleLayoutMoveCommand.h"

#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEdit.h"
#include "app/layout/COleLayoutItem.h"

COleLayoutMoveCommand::COleLayoutMoveCommand(DWORD dwItemNumber, const RECT& from, const RECT& to)
    : m_dwItemNumber(dwItemNumber), m_from(from), m_to(to)
{
}

void COleLayoutMoveCommand::MoveTo(COleLayoutEdit* pView, const RECT& rect)
{
    COleLayoutDoc* document = pView ? pView->GetLayoutDocument() : nullptr;
    COleLayoutItem* item = document ? document->FindItem(m_dwItemNumber) : nullptr;
    // Leaving here keeps a document that no longer has the item from being marked modified.
    if (!item) return;
    item->OnChangeItemPosition(rect);
    document->SetModifiedFlag(TRUE);
    document->UpdateAllViews(nullptr);
}
