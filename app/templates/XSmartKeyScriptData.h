// The script host's cache entry of a smart-key script: besides the script it
// keeps the key it is bound to, the text given at registration, whether the
// binding is active and how long the key waits before the script runs.
#pragma once

#include "platform/base/CString.h"
#include "scripting/HostScriptData.h"

class XSmartKeyScriptData : public HostScriptData {
public:
    XSmartKeyScriptData(const std::u16string& path, LPCTSTR keyName, LPCTSTR registeredText, int delayMs);

    CString m_keyName;
    CString m_registeredText;
    int m_active = 1;
    int m_delayMs = 0; // never negative
};
