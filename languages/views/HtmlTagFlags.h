#pragma once

#include "platform/base/windef.h"

// Flag word of HTML tags.
enum : DWORD {
    HTML_XML_RULES = 0x1,
    HTML_KEEP_CASE = 0x2,
    HTML_PREFIX_LOOKUP = 0x4,
};
