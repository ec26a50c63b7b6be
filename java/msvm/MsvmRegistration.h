// The VM debugger's registry key lives under the VM's own key
// (HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Java VM), which that VM's installer
// makes on its own platform. Here a JDK's `java` stands in for that VM, so
// the key is made when such a program is found on the search path.
#pragma once

#include "platform/base/CString.h"

namespace msvm {

// The VM's key below HKEY_LOCAL_MACHINE.
constexpr const char16_t* kVmKeyPath = u"SOFTWARE\\Microsoft\\Java VM";

// The `java` program the search path finds; empty when there is none.
CString FindJavaProgram();

// Makes the VM's key when a `java` program is found (an existing key is
// kept); true when the key exists afterwards.
bool RegisterVmKey();

} // namespace msvm
