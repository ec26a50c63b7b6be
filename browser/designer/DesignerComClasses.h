// The HTML designer's COM classes in the program's object map: the snap
// host, the grid, the read-only guard, the table designer and the change
// log ("Editors.XHtml..." ProgIDs). They are created in process by class id
// or ProgID (a script's `new ActiveXObject("Editors.XHtmlGrid")`) and are
// written to and removed from the registry with the program's other classes.
#pragma once

class CEditorsModule;

// Adds the five classes to the module's object map (once per module).
void AddDesignerComClasses(CEditorsModule& module);
