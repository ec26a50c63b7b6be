// A parse script of a file type as the class trees cache it: the script
// host's entry of the file, and the file's last-write time when it was
// taken, so that an edited script is loaded again at its next call.
#pragma once

#include "platform/base/filetime.h"
#include "scripting/HostScriptData.h"

class XHostScriptData : public HostScriptData {
public:
    explicit XHostScriptData(const std::u16string& path);

    // Lets the loaded script go when the file on disk is newer than the
    // remembered time, and remembers the new time.
    virtual void Refresh();

    FILETIME m_lastWrite{};
};
