#include "editor/lines/CSyntaxColorItem.h"

CSyntaxColorItem::CSyntaxColorItem(LPCTSTR name, LPCTSTR displayName, COLORREF color, DWORD typeBits)
    : m_color(color), m_strName(name), m_strDisplayName(displayName), m_dwTypeBits(typeBits), m_editedColor(color)
{
}
