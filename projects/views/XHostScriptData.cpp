/*
 * Drops a loaded script once its file's last-write time has moved forward.
 */
#include "projects/views/XHostScriptData.h"

#include "platform/base/fileops.h"
#include "platform/base/wintime.h"

namespace {

FILETIME LastWriteOf(const std::u16string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    // A failed query gives the zero time, which is newer than nothing, so Refresh then keeps the
    // script.
    if (!::GetFileAttributesEx(path.c_str(), GetFileExInfoStandard, &info)) return FILETIME{};
    return info.ftLastWriteTime;
}

} // namespace

XHostScriptData::XHostScriptData(const std::u16string& path) : HostScriptData(path), m_lastWrite(LastWriteOf(path)) {}

void XHostScriptData::Refresh()
{
    const FILETIME now = LastWriteOf(Path);
    if (::CompareFileTime(&now, &m_lastWrite) > 0) {
        ReleaseScript();
        m_lastWrite = now;
    }
}
