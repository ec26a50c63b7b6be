/*
 * Converts lazily: Bytes() marks the text stale, so call it anew before each change.
 */
#include "java/process/LineAccumulator.h"

#include "app/shared/CodePages.h"

const CString& LineAccumulator::Text()
{
    if (m_stale) {
        m_text = MultiByteToNewWide(m_bytes.data(), static_cast<int>(m_bytes.size()));
        m_stale = false;
    }
    return m_text;
}
