/*
 * Keeps cells under string keys and owns them, moving them between the file, memory and a script
 * map. Set destroys a cell it replaces, and Read goes through Set, so a key repeated in the file
 * keeps its last cell. Entries are written in the hash table's own order, which readers must not
 * rely on.
 */
#include "scriptobjects/data/IndexCellMap.h"

#include "app/shared/CXMap.h"
#include "scriptobjects/data/IndexFileFormat.h"

#include <algorithm>

IndexCellMap::~IndexCellMap()
{
    Clear();
    delete m_entries;
}

void IndexCellMap::Set(const std::u16string& key, IndexCell* cell)
{
    IndexCell*& slot = (*m_entries)[key];
    // A new key starts with a null slot. Storing the cell that is already there must not destroy
    // it, or the slot would point at a destroyed cell.
    if (slot != cell) Destroy(slot);
    slot = cell;
}

IndexCell* IndexCellMap::Find(const std::u16string& key) const
{
    const auto it = m_entries->find(key);
    return it == m_entries->end() ? nullptr : it->second;
}

void IndexCellMap::Write(IndexWriter& out)
{
    out.WriteByte(kMap);
    const auto count = std::count_if(m_entries->begin(), m_entries->end(),
                                     [](const auto& e) { return e.second && e.second->Writable(); });
    out.WriteInt(static_cast<int>(count));
    for (auto& [key, cell] : *m_entries) {
        // Skips by the same test as the count above; a difference would leave the reader off by an
        // entry.
        if (!cell || !cell->Writable()) continue;
        WriteIndexString(out, key);
        cell->Write(out);
    }
}

bool IndexCellMap::Read(IndexStream& in)
{
    int count = 0;
    // An entry takes a length byte and a kind byte at least.
    if (!in.ReadInt(count) || count < 0 || count > in.Remaining() / 2) return false;
    m_entries->reserve(static_cast<size_t>(count));
    std::u16string key;
    for (int i = 0; i < count; ++i) {
        if (!ReadIndexString(in, key)) return false;
        IndexCell* cell = ReadIndexCell(in);
        if (!cell) return false;
        Set(key, cell);
    }
    return true;
}

void IndexCellMap::LoadAll(CXIndexFile& file)
{
    for (auto& entry : *m_entries)
        if (entry.second) entry.second->LoadAll(file);
}

void IndexCellMap::ToValue(VARIANT& out, CXIndexFile& file)
{
    auto* map = new CXMap;
    for (auto& [key, cell] : *m_entries) {
        IndexCell* value = ResolveCell(cell, file);
        if (!value) continue;
        VARIANT item;
        VariantInit(&item);
        value->ToValue(item, file);
        map->Add(key.c_str(), item);
        VariantClear(&item);
    }
    V_VT(&out) = VT_DISPATCH;
    out.pdispVal = map->GetIDispatch(FALSE);
}

void IndexCellMap::Clear()
{
    for (auto& entry : *m_entries) Destroy(entry.second);
    m_entries->clear();
}
