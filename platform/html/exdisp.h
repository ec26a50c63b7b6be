// The browser's outgoing event interfaces, as sinks advise on them.
#pragma once

#include "platform/com/DispatchTable.h"
#include "platform/com/unknwn.h"

#include <vector>

// The browser's first event interface (BeforeNavigate, NavigateComplete, ...).
constexpr IID DIID_DWebBrowserEvents = {0xEAB22AC2, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};

// The arguments of a browser's Navigate and Navigate2: the address, then
// flags, target frame, post data and headers, each optional.
inline std::vector<DispParam> BrowserNavigateParams()
{
    return {DispParam{VT_BSTR}, Optional(VT_VARIANT), Optional(VT_VARIANT), Optional(VT_VARIANT),
            Optional(VT_VARIANT)};
}
