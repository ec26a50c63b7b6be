// Connects the project panel to the rest of the program: what its trees ask
// of the program (preferences, the scripts' update lock, running a tool),
// the project document's news of its packages, and the scripts' Browser
// object.
#pragma once

class CProjectPanel;

// Installs both hosts for the panel; called once the panel has its window.
void InstallProjectPanelHosts(CProjectPanel& panel);
