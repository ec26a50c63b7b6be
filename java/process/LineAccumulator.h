// The line a debugger reader is assembling: its bytes as the debugger wrote
// them and their text, converted from the default code page when asked for.
#pragma once

#include "platform/base/CString.h"

#include <string>

class LineAccumulator {
public:
    LineAccumulator() { m_bytes.reserve(2048); }

    std::string& Bytes()
    {
        m_stale = true;
        return m_bytes;
    }
    bool IsEmpty() const { return m_bytes.empty(); }
    // The text of the bytes so far (converted again only after a change).
    const CString& Text();
    void Clear()
    {
        m_bytes.clear();
        m_text.Empty();
        m_stale = false;
    }

private:
    std::string m_bytes;
    CString m_text;
    bool m_stale = false;
};
