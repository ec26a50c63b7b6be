/*
 * Stores a key cell and a value cell as a pair, key first in the file, and turns them into a
 * CXAssociation for scripts.
 */
#include "scriptobjects/data/IndexCellAssociation.h"

#include "app/shared/CXAssociation.h"
#include "scriptobjects/data/IndexFileFormat.h"

// Both cells must exist here, which Writable confirms beforehand.
void IndexCellAssociation::Write(IndexWriter& out)
{
    out.WriteByte(kAssociation);
    m_key->Write(out);
    m_value->Write(out);
}

bool IndexCellAssociation::Read(IndexStream& in)
{
    m_key = ReadIndexCell(in);
    // After a failed key nothing more is read. A key read before a failed value stays in m_key
    // until Clear.
    m_value = m_key ? ReadIndexCell(in) : nullptr;
    return m_key && m_value;
}

void IndexCellAssociation::LoadAll(CXIndexFile& file)
{
    if (m_key) m_key->LoadAll(file);
    if (m_value) m_value->LoadAll(file);
}

void IndexCellAssociation::ToValue(VARIANT& out, CXIndexFile& file)
{
    auto* association = new CXAssociation;
    VARIANT part;
    VariantInit(&part);
    if (IndexCell* key = ResolveCell(m_key, file)) key->ToValue(part, file);
    association->SetKey(part);
    // Clearing empties the variant, so a value that cannot be resolved is set as empty and not as
    // the key again.
    VariantClear(&part);
    if (IndexCell* value = ResolveCell(m_value, file)) value->ToValue(part, file);
    association->SetValueMember(part);
    VariantClear(&part);
    V_VT(&out) = VT_DISPATCH;
    out.pdispVal = association->GetIDispatch(FALSE);
}

bool IndexCellAssociation::Writable() const { return m_key && m_value && m_key->Writable() && m_value->Writable(); }

void IndexCellAssociation::Clear()
{
    Destroy(m_key);
    Destroy(m_value);
    m_key = m_value = nullptr;
}
