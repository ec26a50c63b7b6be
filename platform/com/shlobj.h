// The shell's link object (CLSID_ShellLink): a shortcut to a file or folder,
// built with IShellLinkW and written or read with IPersistFile.
//
// A shortcut here is a symbolic link whose name ends in ".lnk", pointing at
// the target: the file manager and every program see it as the target. Such
// a link can only hold the target, so the arguments, working directory,
// description, icon, hot key and show command live in the object alone and
// read back empty (or their defaults) from a loaded shortcut. Save replaces
// an existing shortcut of that name; Load fails with
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing file and E_FAIL for
// one that is not a link. The system registers the class: CoCreateInstance
// makes it in every initialised thread without the program registering it.
#pragma once

#include "platform/com/objidl.h"

struct WIN32_FIND_DATA;

// {00021401-0000-0000-C000-000000000046}
constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// GetPath flags.
constexpr DWORD SLGP_SHORTPATH = 0x1;
constexpr DWORD SLGP_UNCPRIORITY = 0x2;
constexpr DWORD SLGP_RAWPATH = 0x4;
// Resolve flags.
constexpr DWORD SLR_NO_UI = 0x1;
constexpr DWORD SLR_UPDATE = 0x4;

// Text getters copy into the buffer, cut to fit `cch` with the terminator;
// E_INVALIDARG for a null buffer or a size below 1.
struct IShellLinkW : IUnknown {
    static constexpr const IID& kIID = IID_IShellLinkW;
    // The target; S_FALSE (and an empty buffer) when none is set. The find
    // data, when given, describes the target as it is on disk (zeroed when missing).
    virtual HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATA* data, DWORD flags) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int cch) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPWSTR dir, int cch) = 0;
    virtual HRESULT SetWorkingDirectory(LPCWSTR dir) = 0;
    virtual HRESULT GetArguments(LPWSTR args, int cch) = 0;
    virtual HRESULT SetArguments(LPCWSTR args) = 0;
    virtual HRESULT GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT SetHotkey(WORD hotkey) = 0;
    virtual HRESULT GetShowCmd(int* showCmd) = 0;
    virtual HRESULT SetShowCmd(int showCmd) = 0;
    virtual HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* icon) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR iconPath, int icon) = 0;
    virtual HRESULT SetRelativePath(LPCWSTR relativePath, DWORD reserved) = 0;
    // S_OK when the target exists, else S_FALSE; no user interface is shown.
    virtual HRESULT Resolve(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCWSTR file) = 0;
};

namespace vesk::com {
// The creation function the class table holds for CLSID_ShellLink.
HRESULT CreateShellLink(IUnknown* outer, REFIID riid, void** ppv);
} // namespace vesk::com
