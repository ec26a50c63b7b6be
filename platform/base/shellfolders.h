// The shell's special folders, mapped onto the XDG folders of the user.
//
//   CSIDL_PERSONAL (= CSIDL_MYDOCUMENTS)  XDG documents dir (user-dirs.dirs), else ~/Documents
//   CSIDL_DESKTOP, CSIDL_DESKTOPDIRECTORY XDG desktop dir, else ~/Desktop
//   CSIDL_TEMPLATES                       XDG templates dir, else ~/Templates
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA    the data home ($XDG_DATA_HOME, else ~/.local/share):
//                                         there is no roaming profile, so both are the same
//   CSIDL_COMMON_APPDATA                  the first folder of $XDG_DATA_DIRS (else /usr/local/share),
//                                         data shared by all users
//   CSIDL_FONTS                           <data home>/fonts, where fontconfig finds user fonts
//   CSIDL_STARTUP                         <config home>/autostart
//   CSIDL_FAVORITES, CSIDL_RECENT         <data home>/Favorites, <data home>/Recent
//   CSIDL_PROGRAM_FILES(X86)              the system's program folder: /opt when the running
//                                         executable lives there, else /usr (so /usr/local too)
//   CSIDL_WINDOWS, CSIDL_SYSTEM           /usr and /usr/bin
//
// Paths use '/' separators and carry no trailing separator. HOME and the
// XDG_* variables are honoured, so tests point them at a temporary tree.
#pragma once

#include "platform/base/windef.h"

#include <string>

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_RECENT = 0x0008;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x002a;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;

constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Fills `path` (MAX_PATH characters). S_OK; E_FAIL when the folder does not
// exist (and CSIDL_FLAG_CREATE was not given or creating it failed);
// E_INVALIDARG for an unknown CSIDL or a null buffer. CSIDL_FLAG_DONT_VERIFY
// returns the path whether it exists or not.
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
// TRUE when the folder exists (or was created with `create`), else FALSE.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int csidl, BOOL create);

namespace vesk {
// The user's home folder ($HOME, else the password database).
std::string HomeFolder();
// $XDG_CONFIG_HOME (when absolute), else ~/.config.
std::string ConfigHome();
// $XDG_DATA_HOME (when absolute), else ~/.local/share.
std::string DataHome();
// The program's own configuration folder: $VESK_CONFIG_HOME when set, else
// <config home>/veskpro. Holds the registry file and INI files named without
// a folder. Not created here.
std::string ProgramConfigFolder();
// Creates a folder and its missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::string& native);
} // namespace vesk
