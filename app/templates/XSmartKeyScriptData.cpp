/*
 * Builds the cache entry of a key's script, storing null texts as empty and a negative delay as 0.
 */
#include "app/templates/XSmartKeyScriptData.h"

XSmartKeyScriptData::XSmartKeyScriptData(const std::u16string& path, LPCTSTR keyName, LPCTSTR registeredText,
                                         int delayMs)
    : HostScriptData(path), m_keyName(keyName ? keyName : u""), m_registeredText(registeredText ? registeredText : u""),
      m_delayMs(delayMs < 0 ? 0 : delayMs)
{
}
