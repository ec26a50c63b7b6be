// The flag word HTML tags carry in m_nFlags.
#pragma once

#include "platform/base/windef.h"

enum : DWORD {
    HTML_XML_RULES = 0x1,
    HTML_KEEP_CASE = 0x2,
    HTML_PREFIX_LOOKUP = 0x4,
};
