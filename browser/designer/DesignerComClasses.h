// The HTML designer's COM classes in the program's object map: the snap
// host, the grid, the read-only guard, the table designer and the change
// log ("Editors.XHtml..." ProgIDs). They are created in process by class id
// or ProgID (a script's `new ActiveXObject("Editors.XHtmlGrid")`) and are
// written to and removed from the registry with the program's other classes.
#pragma once

#include "platform/base/windef.h"

class CEditorsModule;

// The grid's class ("Editors.XHtmlGrid"): the designer makes its own grid
// from it too.
inline constexpr CLSID kXHtmlGridClass = {0x3E6538BE, 0x8854, 0x42C7, {0xAE, 0x9F, 0x11, 0xDF, 0x3B, 0xF8, 0xE6, 0x24}};

// Adds the five classes to the module's object map (once per module).
void AddDesignerComClasses(CEditorsModule& module);
