// Which pages a view's browser lets reach the program through
// `window.external`: the pages the program itself put there, and the
// addresses the user trusts. A page a page led to by itself at another site
// gets no program objects, so a link cannot hand the program to the web.
// The views' control sites answer the browser's security questions by this
// rule (see ControlSiteSecurity.h); the browser asks them at every page.
#pragma once

#include "platform/base/CString.h"

// Whether the text begins with the prefix, in any case (a scheme, say).
bool BeginsWithNoCase(const CString& text, const char16_t* prefix);

// "scheme://host:port" of an address in lower case ("about:" for one
// without "//"; empty for a plain path).
CString PageOriginOf(const CString& url);

// Whether a page at `url` reaches the program in a view that the program
// pointed at `opened`: local files, streamed text ("about:"), the site of
// `opened`, the program's own web site (the host of master.ini's
// "OnlineUrl"), and any address the user's grant script allows.
bool PageMayReachProgram(const CString& url, const CString& opened);
