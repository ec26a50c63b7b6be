// Whether the embedded web-browser control is registered: pages open inside
// the program, and the browser's commands are offered, only where it is.
#pragma once

bool BrowserControlInstalled();
