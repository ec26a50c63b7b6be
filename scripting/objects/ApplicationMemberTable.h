// The Application object's and the help engine object's members as rows of
// the Host's member table kind (see HostMemberTable.h): the same parameter,
// default, target and refusal rules. One Application object serves every
// script; an object made for a page is restricted and refuses the rows
// marked restricted (and every property write) with error 1000.
#pragma once

#include "scripting/objects/HostMemberTable.h"

#include <span>
#include <vector>

// The families, each in its own file beside this one.
std::span<const HostMemberRow> ApplicationCoreMembers();   // ApplicationMembersCore.cpp
std::span<const HostMemberRow> ApplicationEventMembers();  // ApplicationMembersEvents.cpp
std::span<const HostMemberRow> ApplicationSystemMembers(); // ApplicationMembersSystem.cpp
std::span<const HostMemberRow> ApplicationPageMembers();   // ApplicationMembersPages.cpp
std::span<const HostMemberRow> HelpEngineMembers();        // ApplicationMembersPages.cpp

const std::vector<const HostMemberRow*>& ApplicationMemberRows();
DispatchTable MakeApplicationDispatchTable();
DispatchTable MakeHelpEngineDispatchTable();

// Notifications by name (shared by every Application object): script paths
// in registration order, duplicates kept.
void AppendNotifyScript(const std::u16string& name, const std::u16string& path);
bool RemoveNotifyScript(const std::u16string& name, const std::u16string& path);
// The paths registered for a name, copied so that no lock is held while
// the scripts run.
std::vector<std::u16string> NotifyScriptsOf(const std::u16string& name);
void ClearNotifyScripts();

// Events passed between scripts: the value each reader takes once per set.
void SetScriptEvent(const std::u16string& name, const VARIANT& value);
// A copy of the value for a reader that has not taken it since the last
// set; else empty.
VARIANT GetScriptEvent(const std::u16string& name, const std::u16string& reader);
void ClearScriptEvents();

// The panel-update lock: a manual-reset event the workspace panel's workers
// wait on while a script holds the lock. A script error releases it.
void LockWorkspacePanelUpdate(bool lock);
bool WorkspacePanelUpdateLocked();
HANDLE WorkspacePanelUpdateEvent();

// What openUrl asks the main window for: the page to open and the address
// to go to in it. A page with an anchor opens without it; a compiled help
// address opens the file it names, without the topic after "::".
struct PageAddress {
    std::u16string document;
    std::u16string target;
};
PageAddress SplitPageAddress(const std::u16string& url);
