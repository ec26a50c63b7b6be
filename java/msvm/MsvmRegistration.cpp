#include "java/msvm/MsvmRegistration.h"

#include "app/shared/PathRoutines.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/registry.h"

namespace msvm {

namespace {

bool IsFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// The JDK of JAVA_HOME when that is set, as the Java menu's tools take it;
// else only the folders of PATH: the program's own and current folders may
// hold a folder named "java".
CString FindJavaProgram()
{
    CString home;
    if (GetEnvironmentString(u"JAVA_HOME", home) && !home.IsEmpty()) {
        const CString java = home + (home.Right(1) == u"/" ? u"" : u"/") + u"bin/java";
        if (IsFile(java)) return java;
    }
    CString folders;
    if (!GetEnvironmentString(u"PATH", folders) || folders.IsEmpty()) return {};
    folders.Replace(u':', u';');
    char16_t found[MAX_PATH] = {};
    LPWSTR filePart = nullptr;
    const DWORD length = ::SearchPath(folders, u"java", nullptr, MAX_PATH, found, &filePart);
    if (length == 0 || length >= MAX_PATH || !IsFile(found)) return {};
    return CString(found);
}

bool RegisterVmKey()
{
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVmKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ::RegCloseKey(key);
        return true;
    }
    if (FindJavaProgram().IsEmpty()) return false;
    if (::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kVmKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                         nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

} // namespace msvm
