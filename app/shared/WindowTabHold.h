// While many windows open from one choice, the main window holds its window
// tabs: brought up to date for each new window, the tabs of all the others
// would be asked for their titles and laid out again each time. The end of
// the outermost hold brings the tabs (and the main window's title) up to
// date once. Used on the user-interface thread only.
#pragma once

void HoldWindowTabs();
void ReleaseWindowTabs();
bool WindowTabsHeld();
// Under a hold: the tabs missed an update. A reader of the tabs asks
// TakeStaleWindowTabs, which answers true once for each miss, and brings
// them up to date first.
void MarkWindowTabsStale();
bool TakeStaleWindowTabs();
