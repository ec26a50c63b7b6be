/*
 * Stores the integer as a kind byte and four bytes, and hands it to scripts as VT_I4.
 */
#include "scriptobjects/data/IndexCellLong.h"

#include "scriptobjects/data/IndexFileFormat.h"

void IndexCellLong::Write(IndexWriter& out)
{
    out.WriteByte(kLong);
    out.WriteInt(m_value);
}

bool IndexCellLong::Read(IndexStream& in) { return in.ReadInt(m_value); }

void IndexCellLong::ToValue(VARIANT& out, CXIndexFile&)
{
    V_VT(&out) = VT_I4;
    out.lVal = m_value;
}
