// The Host members for files, folders, processes, the shell, DDE and HTTP.
#include "scripting/objects/HostMemberTable.h"

std::span<const HostMemberRow> HostFileMembers() { return {}; }
