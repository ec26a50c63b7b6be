#include "app/layout/COleLayoutDoc.h"

#include "app/layout/COleLayoutItem.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(COleLayoutDoc, COleEditorsDoc)

namespace {

// The framework's message for an object that cannot be made or bound.
constexpr UINT kFailedToCreateObjectPrompt = 61839;

// The least an item takes in the file: a reference to an item already read.
constexpr ULONGLONG kLeastItemBytes = 2;

} // namespace

COleLayoutDoc::COleLayoutDoc() = default;

COleLayoutDoc::~COleLayoutDoc() { DeleteContents(); }

COleLayoutItem* COleLayoutDoc::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

COleLayoutItem* COleLayoutDoc::FindItem(DWORD dwItemNumber) const
{
    for (COleLayoutItem* item : m_items)
        if (item->GetItemNumber() == dwItemNumber) return item;
    return nullptr;
}

void COleLayoutDoc::AddItem(COleLayoutItem* pItem)
{
    if (!pItem || std::find(m_items.begin(), m_items.end(), pItem) != m_items.end()) return;
    pItem->SetDocument(this);
    m_items.push_back(pItem);
    m_dwNextItemNumber = std::max(m_dwNextItemNumber, pItem->GetItemNumber() + 1);
}

void COleLayoutDoc::RemoveItem(COleLayoutItem* pItem)
{
    const auto it = std::find(m_items.begin(), m_items.end(), pItem);
    if (it == m_items.end()) return;
    m_items.erase(it);
    pItem->SetDocument(nullptr);
}

void COleLayoutDoc::ForgetView(COleLayoutEdit* pView)
{
    for (COleLayoutItem* item : m_items) item->ForgetView(pView);
}

COleLayoutItem* COleLayoutDoc::CreateLayoutItem(IUnknown* pObject, COleLayoutEdit* pView)
{
    auto* item = new COleLayoutItem(this);
    item->m_pView = pView;
    try {
        if (!item->Attach(pObject, NextItemNumber())) AfxThrowOleException(E_INVALIDARG);
        AddItem(item);
        return item;
    } catch (CException* e) {
        e->Delete();
    }
    delete item;
    AfxMessageBox(u"Failed to create object.", MB_OK | MB_ICONEXCLAMATION, kFailedToCreateObjectPrompt);
    return nullptr;
}

void COleLayoutDoc::DeleteContents()
{
    std::vector<COleLayoutItem*> items;
    items.swap(m_items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
    m_dwNextItemNumber = 1;
    COleEditorsDoc::DeleteContents();
}

void COleLayoutDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_items.size());
        for (COleLayoutItem* item : m_items) ar.WriteObject(item);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    // A count that the rest of the file cannot hold is a damaged (or
    // hostile) file: refused before any item is made.
    const ULONGLONG left = ar.BytesLeft();
    if (left != ~0ULL && count > left / kLeastItemBytes) AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(COleLayoutItem));
        auto* item = static_cast<COleLayoutItem*>(object);
        // A null entry, the same item twice or two items of one number is
        // not a layout the program wrote.
        if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end())
            AfxThrowArchiveException(CArchiveException::badIndex);
        if (FindItem(item->GetItemNumber())) {
            delete item;
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
        AddItem(item);
    }
}
