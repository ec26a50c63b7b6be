#include "scriptobjects/data/IndexCellArray.h"

#include "scriptobjects/data/IndexFileFormat.h"

#include <algorithm>

IndexCellArray::~IndexCellArray()
{
    Clear();
    delete m_slots;
}

void IndexCellArray::Write(IndexWriter& out)
{
    out.WriteByte(kArray);
    // Empty slots have no written form; the count is that of the cells written.
    const auto count = std::count_if(m_slots->begin(), m_slots->end(), [](IndexCell* c) { return c && c->Writable(); });
    out.WriteInt(static_cast<int>(count));
    for (IndexCell* slot : *m_slots)
        if (slot && slot->Writable()) slot->Write(out);
}

bool IndexCellArray::Read(IndexStream& in)
{
    int count = 0;
    // Every slot takes at least its kind byte: a count the file cannot back is damage.
    if (!in.ReadInt(count) || count < 0 || count > in.Remaining()) return false;
    m_slots->assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        IndexCell* slot = ReadIndexCell(in);
        if (!slot) return false;
        (*m_slots)[static_cast<size_t>(i)] = slot;
    }
    return true;
}

void IndexCellArray::LoadAll(CXIndexFile& file)
{
    for (IndexCell* slot : *m_slots)
        if (slot) slot->LoadAll(file);
}

void IndexCellArray::ToValue(VARIANT&, CXIndexFile&)
{
    // The script array object comes with the script collections; until then
    // an array property reads as an empty value.
}

void IndexCellArray::Clear()
{
    for (IndexCell* slot : *m_slots) Destroy(slot);
    std::fill(m_slots->begin(), m_slots->end(), nullptr);
}
