#include "scriptobjects/data/IndexCellArray.h"

#include "app/shared/CXArray.h"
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
    // Every slot keeps its place: an empty one (or one whose value cannot be
    // read) is the kind byte 0 alone, which reads back as an empty slot.
    out.WriteInt(static_cast<int>(m_slots->size()));
    for (IndexCell* slot : *m_slots) {
        if (slot && slot->Writable()) slot->Write(out);
        else out.WriteByte(0);
    }
}

bool IndexCellArray::Read(IndexStream& in)
{
    int count = 0;
    // Every slot takes at least its kind byte: a count the file cannot back is damage.
    if (!in.ReadInt(count) || count < 0 || count > in.Remaining()) return false;
    m_slots->assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        unsigned char kind = 0;
        if (!in.Read(&kind, 1)) return false;
        if (kind == 0) continue; // an empty slot
        if (!in.Unread(kind)) return false;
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

void IndexCellArray::ToValue(VARIANT& out, CXIndexFile& file)
{
    auto* array = new CXArray;
    array->SetSizeMember(static_cast<long>(m_slots->size()));
    for (size_t i = 0; i < m_slots->size(); ++i) {
        IndexCell* value = ResolveCell((*m_slots)[i], file);
        if (!value) continue; // the slot stays empty
        VARIANT item;
        VariantInit(&item);
        value->ToValue(item, file);
        array->SetAt(static_cast<long>(i), item);
        VariantClear(&item);
    }
    V_VT(&out) = VT_DISPATCH;
    out.pdispVal = array->GetIDispatch(FALSE);
}

void IndexCellArray::Clear()
{
    for (IndexCell* slot : *m_slots) Destroy(slot);
    std::fill(m_slots->begin(), m_slots->end(), nullptr);
}
