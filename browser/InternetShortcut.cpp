/*
 * Recognises shortcut files by extension and reads their address through the Windows profile
 * functions.
 */
#include "browser/InternetShortcut.h"

#include "platform/base/profile.h"

bool IsInternetShortcut(const CString& address)
{
    // The length test turns away a bare ".url".
    return address.GetLength() > 4 && address.Right(4).CompareNoCase(u".url") == 0;
}

CString InternetShortcutUrl(const CString& path)
{
    TCHAR address[512] = {};
    ::GetPrivateProfileString(u"InternetShortcut", u"URL", u"", address, 512, path);
    return address;
}
