/*
 * Loads shared libraries through Windows-style module calls and looks up functions in them,
 * covering name mapping, reference handling and the error code for different failures. Successful
 * loads are paired with FreeLibrary, while GetModuleHandle adds no reference to release.
 */
#include "platform/base/module.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

TEST(Module, LoadsLibmByWindowsAndNativeNames)
{
    // A Windows name in either case, a bare name and the native file name must all reach the same
    // maths library.
    for (const char16_t* name : {u"m.dll", u"M.DLL", u"m", u"libm.so.6"}) {
        HMODULE h = LoadLibrary(name);
        ASSERT_NE(h, nullptr) << vesk::Utf16ToUtf8(name);
        auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(h, "cos"));
        ASSERT_NE(cosine, nullptr);
        EXPECT_EQ(cosine(0.0), 1.0);
        EXPECT_EQ(GetModuleHandle(name), h); // loaded: found without a new reference
        EXPECT_TRUE(FreeLibrary(h));
    }
}

TEST(Module, Failures)
{
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(u"no-such-library-vesk.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandle(u"no-such-library-vesk.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    // A file that exists but is no library must give a different error from a missing one, so four
    // bytes of text are written to a temporary file.
    char path[] = "/tmp/vesk-notalib-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "text", 4), 4);
    close(fd);
    EXPECT_EQ(LoadLibrary(vesk::Utf8ToUtf16(path).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    std::remove(path);

    HMODULE h = LoadLibrary(u"m.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetProcAddress(h, "no_such_symbol_vesk"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Here the name is an ordinal, the number 1 in place of a pointer. It must be recognised
    // before anything reads it as a string.
    EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(MAKEINTRESOURCE(1))), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(h));

    // A valid address that no load returned, so the calls must check handles against known ones.
    int local = 0;
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&local))); // never handed out: refused, not dlclosed
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&local), "cos"), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Module, DataFileAnswersNoProcedures)
{
    HMODULE h = LoadLibraryEx(u"m.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetProcAddress(h, "cos"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(Module, ExecutableAndCommonControls)
{
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandle(nullptr), GetModuleHandle(nullptr));

    // The handle offers DllGetVersion but not InitCommonControlsEx, so a successful load does not
    // promise the usual exports.
    HMODULE cc = LoadLibrary(u"comctl32.dll");
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(GetModuleHandle(u"COMCTL32"), cc);
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(cc, "DllGetVersion"));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO info{};
    // The caller states the structure's size before the call; 4 is too small and is refused.
    info.cbSize = sizeof info;
    ASSERT_EQ(getVersion(&info), S_OK);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    info.cbSize = 4;
    EXPECT_EQ(getVersion(&info), E_INVALIDARG);
    EXPECT_EQ(GetProcAddress(cc, "InitCommonControlsEx"), nullptr);
    EXPECT_TRUE(FreeLibrary(cc));
}
