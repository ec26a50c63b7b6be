#include "scriptobjects/data/CXCommand.h"

#include "mainframe/hotkeys/HotkeyText.h"

void CXCommand::SetAcceleratorText(const CString& text)
{
    const int tab = text.Find(u'\t');
    const CString keys = tab >= 0 ? text.Mid(tab + 1) : text;
    bool alt = false, ctrl = false, shift = false;
    UINT key = 0;
    if (!ParseHotkeyText(keys, alt, ctrl, shift, key)) {
        m_strKeyText.Empty();
        m_nModifiers = 0;
        m_nVirtualKey = 0;
        return;
    }
    m_strKeyText = keys;
    m_nModifiers = (alt ? 1 : 0) | (ctrl ? 2 : 0) | (shift ? 4 : 0);
    m_nVirtualKey = key;
}
