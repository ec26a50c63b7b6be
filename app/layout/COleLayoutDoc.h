// The layout document: embedded objects (components) that a layout script
// places in the layout view. The document holds the items and stores them
// in its file; everything a text document does on open, save and backup
// comes from COleEditorsDoc.
#pragma once

#include "app/layout/COleEditorsDoc.h"

#include <vector>

struct IUnknown;
class COleLayoutEdit;
class COleLayoutItem;

class COleLayoutDoc : public COleEditorsDoc {
    DECLARE_DYNCREATE(COleLayoutDoc)
public:
    COleLayoutDoc();
    ~COleLayoutDoc() override;

    // A new item for an existing object, made by the view that asked for
    // it. None (after the framework's message) when the object cannot be
    // bound.
    COleLayoutItem* CreateLayoutItem(IUnknown* pObject, COleLayoutEdit* pView);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    COleLayoutItem* GetItem(int index) const;
    COleLayoutItem* FindItem(DWORD dwItemNumber) const;
    // The document takes the item; Remove gives it back to the caller.
    void AddItem(COleLayoutItem* pItem);
    void RemoveItem(COleLayoutItem* pItem);
    DWORD NextItemNumber() { return m_dwNextItemNumber++; }
    // A view that goes: no item refers to it any more.
    void ForgetView(COleLayoutEdit* pView);

    void DeleteContents() override;
    // The items: their count, then each item as an object.
    void Serialize(CArchive& ar) override;

private:
    std::vector<COleLayoutItem*> m_items;
    DWORD m_dwNextItemNumber = 1;
};
