/*
 * Moves a text cell between file, memory and script; null text, as after Clear, reads as empty.
 */
#include "scriptobjects/data/IndexCellString.h"

#include "app/shared/ScriptParams.h"
#include "scriptobjects/data/IndexFileFormat.h"

const std::u16string& IndexCellString::Text() const
{
    static const std::u16string empty;
    return m_text ? *m_text : empty;
}

void IndexCellString::Write(IndexWriter& out)
{
    out.WriteByte(kString);
    WriteIndexString(out, Text());
}

bool IndexCellString::Read(IndexStream& in)
{
    std::u16string text;
    if (!ReadIndexString(in, text)) return false;
    // The old text goes only after the new one was read whole, so a failed read leaves the cell as
    // it was.
    delete m_text;
    m_text = new std::u16string(std::move(text));
    return true;
}

void IndexCellString::ToValue(VARIANT& out, CXIndexFile&) { SetVariantString(out, Text()); }

void IndexCellString::Clear()
{
    delete m_text;
    m_text = nullptr;
}
