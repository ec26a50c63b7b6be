#include "scriptobjects/data/IndexCellMap.h"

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

void IndexCellMap::ToValue(VARIANT&, CXIndexFile&)
{
    // The script map object comes with the script collections; until then a
    // whole map reads as an empty value (single entries read by key).
}

void IndexCellMap::Clear()
{
    for (auto& entry : *m_entries) Destroy(entry.second);
    m_entries->clear();
}
