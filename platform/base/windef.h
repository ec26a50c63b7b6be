// Basic Windows-style types, constants and error codes of the platform layer.
//
// Text is UTF-16 in memory: WCHAR and TCHAR are char16_t. Handles, WPARAM,
// LPARAM and LRESULT are pointer-sized as on 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Scalar types
using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using ATOM = WORD;
using COLORREF = DWORD;
using LCID = DWORD;
using LANGID = WORD;
using FLOAT = float;
using DOUBLE = double;
using VOID = void;

using WCHAR = char16_t;
using TCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;
using LPTSTR = char16_t*;
using LPCTSTR = const char16_t*;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using LPINT = int*;
using LPWORD = WORD*;

// Pastes the u prefix onto a literal, so _T("abc") becomes u"abc". The argument is not
// macro-expanded before pasting: passing a macro called NAME gives the token uNAME.
#define _T(x) u##x
#define TEXT(x) u##x
#define L_(x) u##x

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define CALLBACK
#define WINAPI
#define APIENTRY
#define STDMETHODCALLTYPE
#define IN
#define OUT
#define OPTIONAL
// The cast to void counts as a use and silences the unused-parameter warning.
#define UNREFERENCED_PARAMETER(p) ((void)(p))

// ---------------------------------------------------------------------------
// Handles: opaque pointer-sized values. Each kind is its own type so that
// mixing them up does not compile, as with STRICT on Windows.
using HANDLE = void*;
// HWND, for example, becomes a pointer to its own struct HWND__. Such a pointer converts to
// HANDLE, a void*, without a cast, but the way back needs one. The macro leaves out the final
// semicolon, so each use supplies it.
#define VESK_DECLARE_HANDLE(name) \
    struct name##__ { int unused; }; \
    using name = name##__*
VESK_DECLARE_HANDLE(HWND);
VESK_DECLARE_HANDLE(HINSTANCE);
VESK_DECLARE_HANDLE(HKEY);
VESK_DECLARE_HANDLE(HMENU);
VESK_DECLARE_HANDLE(HDC);
// The drawing handles pass to an HGDIOBJ parameter implicitly because that type is void*; turning
// an HGDIOBJ back into an HPEN takes a cast.
VESK_DECLARE_HANDLE(HPEN);
VESK_DECLARE_HANDLE(HBRUSH);
VESK_DECLARE_HANDLE(HFONT);
VESK_DECLARE_HANDLE(HBITMAP);
VESK_DECLARE_HANDLE(HRGN);
VESK_DECLARE_HANDLE(HPALETTE);
VESK_DECLARE_HANDLE(HICON);
VESK_DECLARE_HANDLE(HACCEL);
VESK_DECLARE_HANDLE(HHOOK);
VESK_DECLARE_HANDLE(HDWP);
VESK_DECLARE_HANDLE(HMONITOR);
VESK_DECLARE_HANDLE(HRSRC);
VESK_DECLARE_HANDLE(HDROP);
using HGDIOBJ = void*;
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using PHKEY = HKEY*;

// All bits set, not null, so a plain null test does not catch it. It is a macro because a
// reinterpret_cast is not allowed in a constant expression.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// ---------------------------------------------------------------------------
// Structures
struct POINT { LONG x; LONG y; };
struct SIZE { LONG cx; LONG cy; };
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
struct POINTS { SHORT x; SHORT y; };
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

// A 64-bit count of 100 ns ticks since 1601 in two halves. The struct is aligned for a DWORD only,
// so join the halves by value instead of casting its address to a 64-bit pointer.
struct FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; };
using LPFILETIME = FILETIME*;
// Months and days count from 1, and wDayOfWeek from 0 for Sunday. SystemTimeToFileTime does not
// look at wDayOfWeek. In a time zone rule with wYear 0, wDay holds the week of the month instead
// of a date.
struct SYSTEMTIME {
    WORD wYear; WORD wMonth; WORD wDayOfWeek; WORD wDay;
    WORD wHour; WORD wMinute; WORD wSecond; WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// LowPart comes first so that on a little-endian machine it overlays the low 32 bits of QuadPart.
// HighPart is signed here and carries the sign; in ULARGE_INTEGER it is unsigned.
union LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The fields add up to 16 bytes without padding. Equality compares them one by one, the cheap
// integer fields before the byte array.
struct GUID {
    DWORD Data1; WORD Data2; WORD Data3; BYTE Data4[8];
    friend bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i) if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// ---------------------------------------------------------------------------
// Macros
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// Both halves are masked to 16 bits first, so a negative low value cannot spill into the high
// word: MAKELONG(-1, 2) is 0x0002FFFF.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// The step through DWORD zero-extends to 64 bits. Without it MAKELONG(0, 0x8000), a negative LONG,
// would fill the upper 32 bits with ones instead of giving 0x80000000. The next two macros do the
// same.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign that LOWORD drops: a low word of 0xFFF6 is -10, not 65526.
// Coordinates can be negative, so plain LOWORD and HIWORD do not suit them.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Carries a 16-bit id in a string pointer, which must not be dereferenced. Test with
// IS_INTRESOURCE before reading such a pointer as text; a null pointer passes that test too, as id
// 0.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) MAKEINTRESOURCE(i)
// Red sits in the lowest byte and blue in the third: RGB(255, 128, 0) is 0x000080FF. The BYTE
// casts drop bits above 255 instead of clamping.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// The primary language takes the low 10 bits and the sublanguage the bits above: MAKELANGID(9, 1)
// is 0x409. A primary value of 1024 or more would run into the sublanguage.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
// Needs a real array. Given a pointer, such as an array parameter, it divides the pointer size by
// the element size and yields a wrong count.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))

// Tests the sign alone, so S_FALSE counts as success. Compare with S_OK where the two must differ.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// Zero and values that are already failing HRESULTs pass through unchanged. Others get facility 7
// and the failure bit: 5 becomes 0x80070005, the same as E_ACCESSDENIED. The argument is evaluated
// more than once, so it must have no side effects.
#define HRESULT_FROM_WIN32(x) ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

// On Windows this length includes the terminating null, which leaves 259 characters for the path.
constexpr int MAX_PATH = 260;
// The largest DWORD, so a computed finite timeout has to stay below it.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// ---------------------------------------------------------------------------
// HRESULT values
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// As a 64-bit long the literal is positive; the cast to the 32-bit HRESULT makes it negative,
// which is what FAILED tests.
constexpr HRESULT E_NOTIMPL = (HRESULT)0x80004001L;
constexpr HRESULT E_NOINTERFACE = (HRESULT)0x80004002L;
constexpr HRESULT E_POINTER = (HRESULT)0x80004003L;
constexpr HRESULT E_ABORT = (HRESULT)0x80004004L;
constexpr HRESULT E_FAIL = (HRESULT)0x80004005L;
constexpr HRESULT E_UNEXPECTED = (HRESULT)0x8000FFFFL;
// The 0x8007 values wrap a Windows error code in their low word: here 5, then 6, 14 and 87.
constexpr HRESULT E_ACCESSDENIED = (HRESULT)0x80070005L;
constexpr HRESULT E_HANDLE = (HRESULT)0x80070006L;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000EL;
constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057L;

// ---------------------------------------------------------------------------
// Error codes (GetLastError)
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
// ENOENT maps here even when a parent directory is what is missing, since errno does not tell the
// two apart. ERROR_PATH_NOT_FOUND comes from ENOTDIR.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
// ENOMEM maps to this code, while E_OUTOFMEMORY wraps 14. HRESULT_FROM_WIN32 of this one gives
// 0x80070008, which does not equal E_OUTOFMEMORY.
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_CURRENT_DIRECTORY = 16;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
// EEXIST maps to ERROR_ALREADY_EXISTS, not to this code, so a test for an existing file after
// FailFromErrno has to look for 183.
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_CANNOT_MAKE = 82;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_NOT_LOCKED = 158;
// From here on the list is not in numeric order; search for a value before adding one.
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_PARTIAL_COPY = 299;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr DWORD ERROR_INVALID_ACCEL_HANDLE = 1403;
constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CHILD_WINDOW_MENU = 1436;
// A last-error code, and the one ETIMEDOUT maps to. WAIT_TIMEOUT, 258, is a wait result; the two
// are not interchangeable.
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_INVALID_DATATYPE = 1804;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
constexpr DWORD ERROR_ABANDONED_WAIT_0 = 735;
constexpr DWORD ERROR_INTERNAL_ERROR = 1359;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// Wait results
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// With at most 64 objects, the indexes added to WAIT_OBJECT_0 reach 63 and those added to
// WAIT_ABANDONED_0 reach 0xBF, just below WAIT_IO_COMPLETION. A higher limit would make results
// ambiguous.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// Shares its value with ERROR_NO_MORE_ITEMS. A thread or process that exits with code 259 looks as
// if it were still running.
constexpr DWORD STILL_ACTIVE = 259;

// The last error is per thread, as on Windows.
// (a * b) / c with a 64-bit product, rounded half away from zero; -1 when c
// is 0 or the result does not fit an int.
int MulDiv(int a, int b, int c);
// Read it right after a call has reported failure. Success does not clear it:
// SystemTimeToFileTime, for one, leaves the old value in place.
DWORD GetLastError();
void SetLastError(DWORD error);

// Maps an errno value to the closest Windows error code.
DWORD ErrnoToWin32(int err);
// Sets the last error from errno and returns FALSE, for the many calls that fail that way.
BOOL FailFromErrno(int err);

// ---------------------------------------------------------------------------
// Message-box styles and dialog results (the message box itself lives in the
// window layer; program code of every layer passes these around).
constexpr UINT MB_OK = 0x0;
// The button sets are numbers, not flags: MB_YESNOCANCEL is 3, which contains the bits of 1 and 2.
// Mask with MB_TYPEMASK and compare for equality.
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons are numbers in the second hex digit, with several names for one value. 0x30 contains the
// bits of 0x10 and 0x20, so compare after masking with MB_ICONMASK.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x0;
// Masking with MB_DEFMASK and shifting right by 8 gives the zero-based default button: 0x200 gives
// 2, the third one.
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
// Zero, so it cannot be tested with &; it applies when neither of the next two bits is set.
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_HELP = 0x4000;
constexpr UINT MB_NOFOCUS = 0x8000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Results start at 1, which keeps 0 free; on Windows a message box returns 0 when it fails.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;
