/*
 * Checks the system-information calls and FormatMessage: version numbers, how sizes are reported
 * for names, processor and memory figures, and message texts with their inserts. Two helpers wrap
 * FormatMessage for the text tests: Message passes inserts as an array of DWORD_PTR values,
 * FromVaList as a real va_list. Both build their result from the returned length, so a failed
 * call, which returns 0, shows up as an empty string.
 */
#include "platform/base/sysinfo.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

std::u16string Message(DWORD flags, LPCVOID source, DWORD id, const DWORD_PTR* args = nullptr)
{
    char16_t buf[512];
    // Giving args also sets the flag that makes FormatMessage read the pointer as an array. The
    // cast to va_list* only satisfies the parameter's type.
    const DWORD n = FormatMessage(flags | (args ? FORMAT_MESSAGE_ARGUMENT_ARRAY : 0), source, id, 0, buf, 512,
                                  reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
    return std::u16string(buf, n);
}

// The va_list form, as a program's own variadic helper passes it on.
std::u16string FromVaList(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    char16_t buf[256];
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buf, 256, &args);
    va_end(args);
    return std::u16string(buf, n);
}

} // namespace

TEST(SysInfo, VersionIsAFixedNtVersion)
{
    OSVERSIONINFO v{};
    // The size field tells GetVersionEx which of the two structures it has been given, so it is
    // set before the call. The 12 used below matches neither and is refused.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(v.dwMajorVersion, 10u);
    EXPECT_EQ(v.dwMinorVersion, 0u);
    OSVERSIONINFOEX ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionEx(&ex));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(ex.dwBuildNumber, v.dwBuildNumber);
    // The low byte holds the major version 10, the next byte the minor version 0, and the build
    // number starts at bit 16.
    EXPECT_EQ(GetVersion(), 10u | (v.dwBuildNumber << 16));
    ex.dwOSVersionInfoSize = 12;
    EXPECT_FALSE(GetVersionEx(&ex));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(SysInfo, NameBufferContracts)
{
    DWORD size = 0;
    // Calling with no buffer and size 0 fails but stores the size needed, which the second call
    // then uses.
    EXPECT_FALSE(GetUserName(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, 1u);
    std::u16string user(size, u'#');
    DWORD given = size;
    ASSERT_TRUE(GetUserName(user.data(), &given));
    EXPECT_EQ(given, size); // counts the NUL
    EXPECT_EQ(vesk::StrLen16(user.c_str()), size - 1);

    size = 1;
    char16_t name[MAX_COMPUTERNAME_LENGTH + 1];
    EXPECT_FALSE(GetComputerName(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    const DWORD needed = size;
    size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerName(name, &size));
    // The failed call counted the NUL and the successful one does not: a name of 5 characters
    // gives 6 first and then 5.
    EXPECT_EQ(size + 1, needed); // without the NUL this time
    EXPECT_LE(size, MAX_COMPUTERNAME_LENGTH);
    for (DWORD i = 0; i < size; ++i) EXPECT_FALSE(name[i] >= u'a' && name[i] <= u'z');
}

TEST(SysInfo, ProcessorsAndMemory)
{
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    EXPECT_EQ(si.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_NE(si.dwActiveProcessorMask, 0u);
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);

    MEMORYSTATUSEX ms{};
    // dwLength is still 0 here, and the call refuses a structure whose size has not been filled
    // in.
    EXPECT_FALSE(GlobalMemoryStatusEx(&ms));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ms.dwLength = sizeof ms;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ms));
    EXPECT_GT(ms.ullTotalPhys, 0u);
    EXPECT_LE(ms.ullAvailPhys, ms.ullTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
    EXPECT_LE(ms.ullAvailVirtual, ms.ullTotalVirtual);
}

TEST(FormatMessage, SystemTexts)
{
    // The table mixes Win32 codes with HRESULTs. An HRESULT that wraps a Win32 code must give the
    // same text as the bare code, so ERROR_ACCESS_DENIED appears in both forms.
    struct Case { DWORD id; std::u16string text; };
    const Case cases[] = {
        {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
        {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
        {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
        {ERROR_SHARING_VIOLATION,
         u"The process cannot access the file because it is being used by another process.\r\n"},
        {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
        {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
        {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
        {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
        {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), u"Access is denied.\r\n"},
        {static_cast<DWORD>(E_FAIL), u"Unspecified error\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.id), c.text) << c.id;

    // Every code the layer defines that has a text ends the way the system's do.
    for (DWORD id : {ERROR_INVALID_HANDLE, ERROR_NO_MORE_FILES, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS,
                     ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ERROR_ENVVAR_NOT_FOUND, ERROR_KEY_DELETED,
                     ERROR_INVALID_WINDOW_HANDLE, ERROR_TIMEOUT, ERROR_CANCELLED})
        EXPECT_TRUE(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, id).ends_with(u".\r\n")) << id;

    SetLastError(0);
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD), u"");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST(FormatMessage, InsertsAndEscapes)
{
    const char16_t* name = u"C:/x.exe";
    // The text of ERROR_BAD_EXE_FORMAT contains %1, so the same message shows an insert filled in
    // and, with inserts ignored, left as it stands.
    const DWORD_PTR one[] = {reinterpret_cast<DWORD_PTR>(name)};
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_EXE_FORMAT, one),
              u"C:/x.exe is not a valid Win32 application.\r\n");
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_BAD_EXE_FORMAT),
              u"%1 is not a valid Win32 application.\r\n");
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED),
              u"Access is denied. ");

    const char* narrow = "narrow";
    // Inserts count from 1, so %1 is "two" and %2 is "one", and "%2 then %1" gives "one then two".
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"two"), reinterpret_cast<DWORD_PTR>(u"one"),
                              static_cast<DWORD_PTR>(-5), 255, reinterpret_cast<DWORD_PTR>(narrow),
                              0x123456789ull, 'x'};
    // An insert is read as a string unless a printf-style format stands between exclamation marks:
    // the value 255 comes out as 00FF through 04X and as 255 through u. The sixth value needs more
    // than 32 bits, so it is printed with I64x.
    struct Case { const char16_t* format; std::u16string out; };
    const Case cases[] = {
        {u"%2 then %1", u"one then two"},
        {u"%3!d! %4!04X! %4!u!", u"-5 00FF 255"},
        {u"[%1!-5s!] [%1!5s!] [%1!.2s!]", u"[two  ] [  two] [tw]"},
        {u"%5!hs! %5!S!", u"narrow narrow"},
        {u"%6!I64x! %7!c!", u"123456789 x"},
        {u"100%% done%.%!%n%tend", u"100% done.!\r\n\tend"},
        {u"cut here%0 never", u"cut here"},
        {u"line\r\nbreak", u"line\r\nbreak"},
        {u"trailing %", u"trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_STRING, c.format, 0, args), c.out) << vesk::Utf16ToUtf8(c.format);

    // Here the 3 travels as an ordinary int argument, not as a DWORD_PTR element of an array.
    EXPECT_EQ(FromVaList(u"%1 has %2!d! items, %3", u"list", 3, u"done"), u"list has 3 items, done");
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"%1!d! stays", 0),
              u"%1!d! stays");
    SetLastError(0);
    EXPECT_EQ(Message(FORMAT_MESSAGE_FROM_STRING, u"needs %1", 0), u""); // inserts without arguments
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FormatMessage, Buffers)
{
    char16_t small[10];
    SetLastError(0);
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // "Access is denied." has 17 characters, the line break adds 2 and the NUL 1, so 20 elements
    // are just enough and the result, without the NUL, is 19.
    char16_t exact[20];
    EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, exact, 20, nullptr), 19u);

    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that
    // receives a new block. The caller owns that block and frees it with LocalFree, which returns
    // null on success.
    LPWSTR allocated = nullptr;
    const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                  ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::u16string(allocated, n), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(allocated[n], 0);
    EXPECT_EQ(LocalFree(allocated), nullptr);
}
