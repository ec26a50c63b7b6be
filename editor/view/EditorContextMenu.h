// The menu resource of the source editor view's context menu.
#pragma once

// Registers the menu (once); its first popup is the context menu.
void RegisterEditorContextMenu();
