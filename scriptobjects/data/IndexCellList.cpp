/*
 * Saves, loads and converts an ordered run of cells that the list owns. A list goes out as a kind
 * byte, a count and the cells; ReadIndexCell takes the kind byte, so Read starts at the count.
 * Read appends without clearing and may stop with some cells in place, which Clear or the
 * destructor then destroys.
 */
#include "scriptobjects/data/IndexCellList.h"

#include "app/shared/CXList.h"
#include "scriptobjects/data/IndexFileFormat.h"

#include <algorithm>

IndexCellList::~IndexCellList()
{
    Clear();
    delete m_items;
}

void IndexCellList::Write(IndexWriter& out)
{
    out.WriteByte(kList);
    // The count is that of the cells written.
    const auto count = std::count_if(m_items->begin(), m_items->end(), [](IndexCell* c) { return c && c->Writable(); });
    out.WriteInt(static_cast<int>(count));
    for (IndexCell* item : *m_items)
        if (item && item->Writable()) item->Write(out);
}

bool IndexCellList::Read(IndexStream& in)
{
    int count = 0;
    // Each cell takes at least its kind byte, so a count above the bytes left cannot be true: with
    // 10 bytes left, 11 is refused.
    if (!in.ReadInt(count) || count < 0 || count > in.Remaining()) return false;
    for (int i = 0; i < count; ++i) {
        IndexCell* item = ReadIndexCell(in);
        if (!item) return false;
        m_items->push_back(item);
    }
    return true;
}

void IndexCellList::LoadAll(CXIndexFile& file)
{
    for (IndexCell* item : *m_items)
        if (item) item->LoadAll(file);
}

void IndexCellList::ToValue(VARIANT& out, CXIndexFile& file)
{
    auto* list = new CXList;
    for (IndexCell* item : *m_items) {
        IndexCell* cell = ResolveCell(item, file);
        if (!cell) continue;
        VARIANT value;
        VariantInit(&value);
        cell->ToValue(value, file);
        list->AddVariant(value);
        VariantClear(&value);
    }
    V_VT(&out) = VT_DISPATCH;
    out.pdispVal = list->GetIDispatch(FALSE);
}

void IndexCellList::Clear()
{
    for (IndexCell* item : *m_items) Destroy(item);
    m_items->clear();
}
