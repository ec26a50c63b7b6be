/*
 * The tests drive the registry functions against a real text file in a temporary folder, which
 * VESK_CONFIG_HOME points to. The fixture resets the registry before and after each test, so
 * nothing carries over from one to the next. Tests that reset or reopen halfway stand in for a
 * program restart: what they read afterwards has to come from the file. The later tests write that
 * file directly or from child processes, to check how damage and changes from outside are handled.
 * Handles follow the Windows contract throughout, with error codes as results and sizes passed in
 * and out through the same variable.
 */
#include "platform/base/registry.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/platform/base/ChildProcesses.h"
#include "tests/platform/base/ScopedTestState.h"

namespace fs = std::filesystem;

namespace {

// The members are built in order, folder, path, variable, and all before SetUp runs. TearDown runs
// before they are destroyed, so the last reset still sees the temporary folder; the variable is
// then restored before the folder is deleted.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { vesk::ResetRegistryForTests(); }
    void TearDown() override { vesk::ResetRegistryForTests(); }
    std::string File() const { return dir_ + "/registry.txt"; }
    // The stored size covers the terminator, two bytes for each unit: "abc" is written as (3 + 1)
    // * 2 = 8 bytes. It is taken from value.size(), so NULs inside the string are stored too. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    static void SetString(HKEY k, const char16_t* name, const std::u16string& value, DWORD type = REG_SZ)
    {
        ASSERT_EQ(RegSetValueEx(k, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
    // Asks for the size first and then fetches the data into a buffer of that size. The value must
    // have been stored with its terminator, which size / 2 - 1 drops: 8 bytes give 3 characters.
    // Building the string from a length keeps embedded NULs.
    static std::u16string GetString(HKEY k, const char16_t* name)
    {
        DWORD size = 0, type = 0;
        if (RegQueryValueEx(k, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return u"<missing>";
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueEx(k, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        return std::u16string(reinterpret_cast<const char16_t*>(data.data()), size / 2 - 1);
    }

    TempFolder tmp_{"registry"};
    const std::string dir_ = tmp_.Path();
    ScopedEnv config_{"VESK_CONFIG_HOME", dir_};
};

} // namespace

TEST_F(RegistryTest, CreateOpenAndDisposition)
{
    HKEY k = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Tarvex\\Vesk Pro", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // The same path in other letter case and with a trailing backslash must find the key made
    // above, not create a second one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"software\\TARVEX\\vesk pro\\", 0, nullptr, 0, KEY_READ, nullptr,
                             &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &parent), ERROR_SUCCESS);
    // A path is resolved from the key behind the handle, so it must not start with a backslash;
    // the third open below fails for that reason and not because the key is absent.
    EXPECT_EQ(RegOpenKeyEx(parent, u"Tarvex\\Vesk Pro", 0, KEY_READ, &child), ERROR_SUCCESS);
    RegCloseKey(child);
    EXPECT_EQ(RegOpenKeyEx(parent, u"Nope", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyEx(parent, u"\\Tarvex", 0, KEY_READ, &child), ERROR_BAD_PATHNAME);
    // The key exists under HKEY_CURRENT_USER only, so this shows that the roots are kept apart.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // The variable still holds the old handle value after the close. Both closing it again and
    // opening a subkey through it must be refused.
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(parent, u"Tarvex", 0, KEY_READ, &child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, QuerySizeContract)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Software\\Test", &k), ERROR_SUCCESS);
    SetString(k, u"Name", u"abc");
    DWORD type = 0, size = 0;
    // A null buffer asks for type and size only. The value was stored as "Name", so value names
    // ignore case as well.
    EXPECT_EQ(RegQueryValueEx(k, u"name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u); // bytes including the NUL

    BYTE small[4] = {};
    // The size goes in as the capacity and comes out as the bytes needed, so it must be set again
    // before each call. Here 4 goes in and 8 comes back, although the data did not fit.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(k, u"Name", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    BYTE exact[8] = {};
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueEx(k, u"Name", nullptr, nullptr, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(exact)), u"abc");
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueEx(k, u"Name", nullptr, nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(k, u"Other", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
}

TEST_F(RegistryTest, ValueTypesSurviveARestart)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, u"AppID\\{1234}", &k), ERROR_SUCCESS);
    const DWORD dw = 0xDEADBEEF;
    const ULONGLONG qw = 0x0123456789ABCDEFull;
    const BYTE bin[] = {0, 1, 2, 0xFF};
    // The literal's own terminator follows the written one, giving the double NUL that ends a
    // REG_MULTI_SZ: 9 units, or 18 bytes.
    const char16_t multi[] = u"one\0two\0";
    const BYTE odd[] = {'a', 'b', 'c'}; // a string value without its NUL, stored as given
    ASSERT_EQ(RegSetValueEx(k, u"D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, u"Q", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&qw), 8), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, u"B", 0, REG_BINARY, bin, sizeof bin), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, u"M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, u"Odd", 0, REG_SZ, odd, sizeof odd), ERROR_SUCCESS);
    // The variable reference has to come back as written; setting and querying do not expand it.
    SetString(k, u"E", u"%HOME%\\x", REG_EXPAND_SZ);
    // A null name sets the key's default value, which is read back below under the name u"".
    SetString(k, nullptr, u"Editors");
    RegCloseKey(k);

    // Drops the state held in memory, so that everything below is read back from the file.
    vesk::ResetRegistryForTests();

    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, u"appid\\{1234}", 0, KEY_READ, &k), ERROR_SUCCESS);
    struct Case { const char16_t* name; DWORD type; std::vector<BYTE> data; };
    auto bytes = [](const void* p, std::size_t n) {
        return std::vector<BYTE>(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    };
    const std::u16string e = u"%HOME%\\x", def = u"Editors";
    const Case cases[] = {
        {u"D", REG_DWORD, bytes(&dw, 4)},
        {u"Q", REG_QWORD, bytes(&qw, 8)},
        {u"B", REG_BINARY, bytes(bin, sizeof bin)},
        {u"Empty", REG_BINARY, {}},
        {u"M", REG_MULTI_SZ, bytes(multi, sizeof multi)},
        {u"Odd", REG_SZ, bytes(odd, sizeof odd)},
        {u"E", REG_EXPAND_SZ, bytes(e.c_str(), (e.size() + 1) * 2)},
        {u"", REG_SZ, bytes(def.c_str(), (def.size() + 1) * 2)},
    };
    for (const auto& c : cases) {
        // Declared inside the loop because each call overwrites the size with the actual length.
        // The longest value here takes 18 bytes, so 64 is enough for all of them.
        DWORD type = 0, size = 64;
        BYTE data[64];
        ASSERT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, data, &size), ERROR_SUCCESS) << vesk::Utf16ToUtf8(c.name);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::vector<BYTE>(data, data + size), c.data) << vesk::Utf16ToUtf8(c.name);
    }
    RegCloseKey(k);
}

TEST_F(RegistryTest, OddStringsRoundTrip)
{
    // Each string holds something a line-based text format could trip over: line breaks, quotes, a
    // comment sign, a surrogate without its partner that valid UTF-8 cannot express. The embedded
    // NUL needs the explicit length 12 (8 + 1 + 3), because the constructor would otherwise stop
    // at the NUL.
    const std::u16string strings[] = {
        u"line one\nline two\r\n\ttab",
        u"key = value [section] \"quoted\" back\\slash",
        u"\U0001F600 non-BMP and \u4e2d",
        std::u16string(u"embedded\0nul", 12),
        std::u16string(1, char16_t(0xD800)) + u"lone surrogate",
        u"",
        u"#not a comment",
    };
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Odd \"name\" [x] = y\n", &k), ERROR_SUCCESS);
    int i = 0;
    for (const auto& s : strings) {
        // The names carry a quote, an equals sign and a line break too, so names need the same
        // escaping as data. The index keeps them distinct.
        const std::u16string name = IndexedName('v', i++, 0) + u" \"=\n";
        SetString(k, name.c_str(), s);
    }
    RegCloseKey(k);
    vesk::ResetRegistryForTests();
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Odd \"name\" [x] = y\n", 0, KEY_READ, &k), ERROR_SUCCESS);
    // Counting starts again at zero, so that the names are built exactly as they were when
    // writing.
    i = 0;
    for (const auto& s : strings) {
        const std::u16string name = IndexedName('v', i++, 0) + u" \"=\n";
        EXPECT_EQ(GetString(k, name.c_str()), s) << i;
    }
    RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationAndInfo)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Enum", &k), ERROR_SUCCESS);
    // Created out of order on purpose: subkeys are expected back in alphabetical order, while
    // values further down keep the order in which they were first set.
    for (const char16_t* sub : {u"zeta", u"Alpha", u"beta"}) {
        HKEY s = nullptr;
        ASSERT_EQ(RegCreateKey(k, sub, &s), ERROR_SUCCESS);
        RegCloseKey(s);
    }
    SetString(k, u"second", u"x");
    SetString(k, u"First", u"longer value");
    SetString(k, u"second", u"replaced keeps its place");

    std::vector<std::u16string> keys;
    char16_t name[32];
    for (DWORD i = 0;; ++i) {
        // The size goes in as the capacity with room for the NUL and comes out as the length
        // without it, so it has to be reset on each round.
        DWORD size = 32;
        const LONG r = RegEnumKeyEx(k, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(size, std::u16string(name).size());
        keys.emplace_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"zeta"}));
    // "Alpha" needs 6 units with its NUL, so a capacity of 3 is too small.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyEx(k, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::u16string> values;
    for (DWORD i = 0;; ++i) {
        DWORD size = 32, type = 0;
        const LONG r = RegEnumValue(k, i, name, &size, nullptr, &type, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        values.emplace_back(name);
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"second", u"First"}));
    // Index 1 is "First", whose data "longer value" takes (12 + 1) * 2 = 26 bytes. The call
    // reports that size even though only 2 bytes were offered.
    DWORD nameSize = 32, dataSize = 2;
    BYTE data[2];
    EXPECT_EQ(RegEnumValue(k, 1, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 26u);

    // The name maxima count characters without the NUL, 5 for "Alpha" and 6 for "second", whereas
    // the data maximum counts bytes with it: (24 + 1) * 2 = 50.
    DWORD subKeys = 0, maxSub = 0, valueCount = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &valueCount, &maxName,
                              &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 5u);
    EXPECT_EQ(valueCount, 2u);
    EXPECT_EQ(maxName, 6u);
    EXPECT_EQ(maxData, 50u); // "replaced keeps its place" + NUL, in bytes
    RegCloseKey(k);
}

TEST_F(RegistryTest, Deletes)
{
    HKEY k = nullptr, leaf = nullptr;
    // One call creates the whole path, so Del and Mid exist as well. The leaf handle stays open on
    // purpose for the write after the deletion.
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Del\\Mid\\Leaf", &leaf), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Del", &k), ERROR_SUCCESS);
    SetString(k, u"v", u"1");

    EXPECT_EQ(RegDeleteValue(k, u"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k, u"v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(k, u"Mid"), ERROR_ACCESS_DENIED); // has a subkey
    EXPECT_EQ(RegDeleteKey(k, u"Nope"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(k, u"mid\\leaf"), ERROR_SUCCESS);
    const DWORD one = 1;
    // The handle is still open but its key is gone. The write must fail and not bring the key
    // back.
    EXPECT_EQ(RegSetValueEx(leaf, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(leaf);
    EXPECT_EQ(RegDeleteKey(k, u"Mid"), ERROR_SUCCESS);

    HKEY deep = nullptr;
    ASSERT_EQ(RegCreateKey(k, u"A\\B\\C", &deep), ERROR_SUCCESS);
    RegCloseKey(deep);
    // With a name, the tree goes together with the named key. With null, as further down, the
    // subkeys and values go but the key itself stays and its handle remains usable.
    EXPECT_EQ(RegDeleteTree(k, u"A"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKey(k, u"A", &deep), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKey(k, u"X\\Y", &deep), ERROR_SUCCESS);
    RegCloseKey(deep);
    SetString(k, u"kept?", u"no");
    EXPECT_EQ(RegDeleteTree(k, nullptr), ERROR_SUCCESS);
    // Both start above zero so that the zeros checked below can only come from the call.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys + values, 0u);
    RegCloseKey(k);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED); // a root stays
}

TEST_F(RegistryTest, AccessRightsOfAHandle)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Rights", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The rights asked for when opening bind the handle, whatever the key itself would allow: this
    // one can neither set a value nor create a subkey.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Rights", 0, KEY_READ, &k), ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueEx(k, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKey(k, u"Sub", &sub), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    // Writing does not include reading, so the query below is refused even though the value was
    // just set through the same handle.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Rights", 0, KEY_WRITE, &k), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(k, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(k, u"x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
}

TEST_F(RegistryTest, DefaultValueForms)
{
    // Creates the missing keys on the path and sets the default value of the last one. The length
    // argument is 0 and the full string is still stored, so the length comes from the terminator.
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u"AppID\\Editors.EXE", REG_SZ, u"Editors", 0), ERROR_SUCCESS);
    char16_t buf[16];
    // Counts bytes, not characters: "Editors" with its NUL is 8 * 2 = 16, and a failed call
    // reports the same need.
    LONG size = sizeof buf;
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, u"AppID\\Editors.EXE", buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(std::u16string(buf), u"Editors");
    size = 4;
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, u"AppID\\Editors.EXE", buf, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16);
    size = sizeof buf;
    // AppID exists only as a step on the way to Editors.EXE. A key without a default value reads
    // as an empty string, 2 bytes for the NUL, while a key that does not exist is an error.
    ASSERT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, u"AppID", buf, &size), ERROR_SUCCESS); // unset: ""
    EXPECT_EQ(size, 2);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, u"Missing", buf, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u"AppID", REG_DWORD, u"x", 0), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DamagedFileIsSetAsideAndRegistryStartsEmpty)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first registry call. The first line is well formed, yet its key must not turn up: one bad
    // line rejects the whole file.
    std::ofstream(File()) << "key \"HKEY_CURRENT_USER\" \"Software\"\nthis is not a registry line\n";
    // Capturing has to start before the first registry call, because that call reads the file and
    // reports the damage.
    testing::internal::CaptureStderr();
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Software", &k), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("registry.txt.bad"), std::string::npos);
    EXPECT_TRUE(fs::exists(File() + ".bad"));
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Fresh", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // Shows that the fresh registry is saved and loads again after the damaged file was moved
    // away.
    vesk::ResetRegistryForTests();
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Fresh", &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(RegistryTest, ChangesByAnotherProcessAreSeen)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Mine", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // Another instance rewrote the file with a key of its own.
    std::stringstream text;
    // Copies the present text first, so the new file holds both Mine and Theirs.
    text << std::ifstream(File()).rdbuf() << "key \"HKEY_CURRENT_USER\" \"Theirs\"\n";
    std::ofstream(File() + ".new") << text.str();
    // The rename swaps in a complete file in one step. There is no reset here, so the next open
    // has to notice the change by itself.
    fs::rename(File() + ".new", File());
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Theirs", &k), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, u"Mine", &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNothing)
{
    constexpr int kProcesses = 3, kValues = 15;
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, u"Shared", &k), ERROR_SUCCESS);
    // The lambda copies the handle, so the children write through the one opened here, each under
    // names of its own.
    EXPECT_TRUE(RunInChildProcesses(kProcesses, [k](int p) {
        bool ok = true;
        for (int v = 0; v < kValues; ++v) {
            const std::u16string name = IndexedName('p', p, v);
            const DWORD one = 1;
            // The call stands to the left of && so that it still runs after an earlier failure;
            // the other way round, the first error would skip the remaining writes.
            ok = RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4) ==
                     ERROR_SUCCESS && ok;
        }
        return ok;
    }));
    // Every write must be counted: 3 * 15 = 45. If one process saved over another's changes, the
    // count would be lower. The parent's handle must also see what the children wrote.
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(kProcesses * kValues));
    RegCloseKey(k);
}
