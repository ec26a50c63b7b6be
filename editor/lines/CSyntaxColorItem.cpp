/*
 * Builds colour elements and moves them to and from an archive. Serialize works in both
 * directions: storing writes the newest record layout, while loading reads the version number
 * first and fills in whatever an older record lacks. The type bits of a version 2 record pass
 * through a translation table on the way in.
 */
#include "editor/lines/CSyntaxColorItem.h"

#include "editor/lines/SyntaxColors.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"

namespace {

constexpr int kRecordVersion = 5;

// Type bits of the second record version, in today's numbering.
DWORD TranslateVersion2Bits(DWORD old)
{
    // Several old values fold into one, such as 2, 5 and 11 into 2. An unlisted value gives 0,
    // which Serialize then turns into 1 for elements other than plain text.
    switch (old) {
    case 1: case 3: case 10: return 1;
    case 2: case 5: case 11: return 2;
    case 4: case 6: case 12: return 4;
    case 7: case 8: case 13: return 8;
    case 9: case 14: case 15: return 16;
    case 16: return 32;
    case 256: return 128;
    case 512: return 256;
    case 1024: return 512;
    case 2048: return 1024;
    case 3840: return 2048;
    case 4096: case 8192: case 0x4000: case 0x8000: case 0xC000: return old;
    case 0x3F00: return 0x3F80;
    case 0xF000: return 0x10000;
    case 0x10000: return 0x20000;
    case 0x20000: return 0x40000;
    case 0x100000: return 0x400000;
    case 0x200000: return 0x800000;
    case 0x1000000: return 0x8000000;
    case 0x2000000: return 0x10000000;
    case 0x4000000: return 0x20000000;
    case 0x8000000: return 0x40000000;
    case 0xFF000000: return 0x78000000;
    default: return 0;
    }
}

} // namespace

CSyntaxColorItem::CSyntaxColorItem() : m_logFont(g_editorLogFont) {}

CSyntaxColorItem::CSyntaxColorItem(LPCTSTR name, LPCTSTR displayName, COLORREF color, DWORD typeBits)
    : m_color(color), m_strName(name), m_strDisplayName(displayName), m_dwTypeBits(typeBits), m_editedColor(color),
      m_logFont(g_editorLogFont)
{
}

void CSyntaxColorItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kRecordVersion << m_strName << m_strDisplayName << static_cast<int>(m_color) << m_nScriptable
           << static_cast<int>(m_dwTypeBits);
        SerializeLogFont(ar, m_logFont);
        return;
    }
    int version = 0;
    ar >> version;
    // Refused before a field is assigned, so the element keeps the values it had.
    if (version < 1 || version > kRecordVersion) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    int color = 0;
    int scriptable = 0;
    ar >> m_strName >> m_strDisplayName >> color >> scriptable;
    m_color = static_cast<COLORREF>(color);
    // The edited copies are not in the record; they start equal to the loaded values.
    m_editedColor = m_color;
    m_nScriptable = m_nEditedScriptable = scriptable;
    // Stays 1 for a version 1 record, which carries no type bits.
    m_dwTypeBits = 1;
    if (version >= 2) {
        int bits = 0;
        ar >> bits;
        m_dwTypeBits = static_cast<DWORD>(bits);
    }
    if (version == 2) {
        m_dwTypeBits = TranslateVersion2Bits(m_dwTypeBits);
        if (m_dwTypeBits == 0 && m_strName != CString(u"plain text")) m_dwTypeBits = 1;
    }
    // Records of versions 1 to 3 hold no font, so reading one from them would consume data that
    // follows the record.
    if (version >= 4) SerializeLogFont(ar, m_logFont);
    else m_logFont = g_editorLogFont;
    if (version == 4 && m_strName == CString(u"background block")) {
        m_strName = u"background script block";
        m_strDisplayName = u"background script block";
    }
}
