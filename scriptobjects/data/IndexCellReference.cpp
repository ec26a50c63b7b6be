#include "scriptobjects/data/IndexCellReference.h"

#include "scriptobjects/data/CXIndexFile.h"
#include "scriptobjects/data/IndexFileFormat.h"

void IndexCellReference::Write(IndexWriter& out)
{
    out.WriteByte(kReference);
    const long long offsets = out.Tell();
    out.WriteInt(m_start);
    out.WriteInt(m_end);
    m_target->Write(out);
    const long long end = out.Tell();
    // Past 2 GB an offset has no 4-byte form: the write fails.
    if (end > 0x7fffffffLL) out.ok = false;
    m_start = static_cast<int>(offsets + 8);
    m_end = static_cast<int>(end);
    out.Seek(offsets);
    out.WriteInt(m_start);
    out.WriteInt(m_end);
    out.Seek(end);
}

bool IndexCellReference::Read(IndexStream& in)
{
    int start = 0, end = 0;
    if (!in.ReadInt(start) || !in.ReadInt(end)) return false;
    // The value follows its offsets at once and ends inside the file;
    // anything else (backwards, past the end) is damage.
    if (start != in.Tell() || end <= start || end > in.size) return false;
    m_start = start;
    m_end = end;
    return in.Seek(end);
}

IndexCell* IndexCellReference::Resolve(CXIndexFile& file)
{
    if (!m_target && m_start >= 0) m_target = file.ReadCellAt(m_start, m_end);
    return m_target;
}

void IndexCellReference::LoadAll(CXIndexFile& file)
{
    if (IndexCell* target = Resolve(file)) target->LoadAll(file);
}

void IndexCellReference::ToValue(VARIANT& out, CXIndexFile& file)
{
    if (IndexCell* target = Resolve(file)) target->ToValue(out, file);
}

void IndexCellReference::Clear()
{
    Destroy(m_target);
    m_target = nullptr;
    m_start = m_end = -1;
}
