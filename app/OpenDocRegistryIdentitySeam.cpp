/*
 * Builds a file's identity text from its volume serial number and file index, asking the system
 * anew on every call, so there is nothing to forget.
 */
#include "app/OpenDocRegistryIdentitySeam.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"

void GetFileIdentity(LPCTSTR path, CString& identity)
{
    identity.Empty();
    if (!path || !*path || path[0] == u'.') return;
    HANDLE h = ::CreateFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    // A zero serial number or low index counts as no identity, and the text stays empty.
    if (::GetFileInformationByHandle(h, &info) && info.nFileIndexLow && info.dwVolumeSerialNumber)
        identity.Format(u"%08X-%08X%08X", info.dwVolumeSerialNumber, info.nFileIndexLow, info.nFileIndexHigh);
    ::CloseHandle(h);
}

void ForgetFileIdentity(LPCTSTR) {}
