/*
 * Checks how binary settings are read, how the profile file is switched, and how the automation
 * module registers, serves and removes a class. The profile tests write entries through a CWinApp
 * whose ini file lies in a temporary tree and read them back through the program's free functions.
 * The module test takes one class through registry entries, class objects, creation by name,
 * revocation and removal; the order matters, as each step uses what the one before left behind.
 * ClassesValue reads the registry back and turns a missing key or value into marker text.
 */
#include "app/shell/CEditorsModule.h"

#include "platform/base/registry.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

namespace {

// ReadProfileBinary and SetProfileFileName take no application argument, so the app member has to
// exist for them to work on; its profile is kept inside the temporary tree.
class ProfileTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app.m_pszProfileName = _wcsdup(P("Vesk Pro.ini").c_str());
    }
    CWinApp app{u"AutomationTest"};
};

TEST_F(ProfileTest, BinaryEntriesReadTwoLettersPerByte)
{
    // Letters A to P stand for 0 to 15, and the low half of a byte comes first: "BA" is 1 + 0 * 16
    // = 0x01, and "PAAP" gives 0x0F, then 0xF0. One bad letter or an odd length refuses the whole
    // value, so no partial data comes back.
    struct Case {
        const char16_t* text;
        std::vector<BYTE> bytes; // empty: no data
    } cases[] = {
        {u"BA", {0x01}},
        {u"AAPP", {0x00, 0xFF}},
        {u"PAAP", {0x0F, 0xF0}},
        {u"ZA", {}},             // beyond 'P': not a nibble, refused whole
        {u"AA@A", {}},           // below 'A'
        {u"AAaa", {}},           // lower case is not a nibble either
        {u"PPAQ", {}},           // one bad letter at the end spoils the value
        {u"ABC", {}},            // odd length
        {u"", {}},
    };
    for (const auto& c : cases) {
        app.WriteProfileString(u"Bars", u"State", c.text);
        // Deliberately bad starting values. A refusal has to overwrite both, or the vector below
        // would read from address 1 and delete[] would be given a pointer that was never
        // allocated.
        LPBYTE data = reinterpret_cast<LPBYTE>(1);
        UINT size = 99;
        const bool ok = ReadProfileBinary(u"Bars", u"State", &data, &size);
        EXPECT_EQ(ok, !c.bytes.empty()) << vesk::Utf16ToUtf8(c.text);
        EXPECT_EQ(std::vector<BYTE>(data, data + size), c.bytes) << vesk::Utf16ToUtf8(c.text);
        // The caller owns the array and frees it with delete[]; after a refusal the pointer is
        // null, for which delete[] does nothing.
        delete[] data;
    }
    LPBYTE data = nullptr;
    UINT size = 0;
    EXPECT_FALSE(ReadProfileBinary(u"Bars", u"Missing", &data, &size));
    EXPECT_EQ(data, nullptr);

    // What the framework writes, the program reads.
    BYTE written[] = {0x12, 0x00, 0xAB, 0xFF};
    // The framework must use the same letter order as the reader: 0x12 is stored as "CB", low half
    // 2 first. The zero byte in the middle shows that the length does not depend on a terminator.
    app.WriteProfileBinary(u"Bars", u"Written", written, sizeof written);
    ASSERT_TRUE(ReadProfileBinary(u"Bars", u"Written", &data, &size));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(written, written + 4));
    delete[] data;
}

TEST_F(ProfileTest, ProfileFileNameCanBeSwitchedAndSetBack)
{
    app.WriteProfileString(u"S", u"K", u"main");
    // The previous name comes back as a CString, so it stays usable after the switch and can be
    // passed in again to undo it.
    const CString previous = SetProfileFileName(P("Bars.ini").c_str());
    EXPECT_EQ(vesk::Utf16ToUtf8(previous.View()), N("Vesk Pro.ini"));
    // The entry exists in the first file only, so getting the default proves that reads have moved
    // to Bars.ini.
    EXPECT_EQ(vesk::Utf16ToUtf8(app.GetProfileString(u"S", u"K", u"none").View()), "none");
    app.WriteProfileString(u"S", u"K", u"bars");
    SetProfileFileName(previous);
    // Still "main": the write made in between went to the other file.
    EXPECT_EQ(vesk::Utf16ToUtf8(app.GetProfileString(u"S", u"K").View()), "main");
    EXPECT_NE(Read("Bars.ini").find("bars"), std::string::npos);
}

// Reads one value below HKEY_CLASSES_ROOT; a null name asks for the key's default value. The two
// markers keep a missing key, a missing value and a value stored empty apart, which the checks
// below depend on.
std::string ClassesValue(const char16_t* keyPath, const char16_t* name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_CLASSES_ROOT, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    // The size is passed in bytes. A value longer than the buffer makes the query fail and would
    // show up as "<no value>".
    WCHAR buffer[256] = {};
    DWORD size = sizeof buffer, type = 0;
    const LSTATUS s = ::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    return s == ERROR_SUCCESS ? vesk::Utf16ToUtf8(buffer) : "<no value>";
}

constexpr CLSID kDesignerClass = {0x7e0d1a22, 0x5b3c, 0x4f11, {0x9a, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}};

TEST(AutomationModule, ServerSwitchesWriteAndRemoveTheRegistrationAndClassesServeWhileRegistered)
{
    CEditorsModule module;
    int created = 0;
    // The class factory is a lambda that counts its calls in created, so the test can tell that
    // the object came from here.
    module.AddObject({kDesignerClass, u"VeskPro.TestDesigner.1", u"Test designer",
                      [&](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                          if (outer) return CLASS_E_NOAGGREGATION;
                          ++created;
                          auto* object = new DispatchObject;
                          // QueryInterface takes the caller's reference and Release gives up the
                          // one from creation. If the interface is refused, that Release destroys
                          // the object, so nothing leaks.
                          const HRESULT hr = object->QueryInterface(riid, ppv);
                          object->Release();
                          return hr;
                      }});
    // The text form of kDesignerClass. The first two bytes of its array make the fourth group,
    // 9A01, and the other six make the last; both spellings must change together.
    const std::u16string clsidKey = u"CLSID\\{7E0D1A22-5B3C-4F11-9A01-102030405060}";

    ASSERT_EQ(module.RegisterServer(), S_OK);
    EXPECT_EQ(ClassesValue(u"AppID\\{6DE33CC2-3691-49AD-A2E8-125C983B6386}", nullptr), "Editors");
    EXPECT_EQ(ClassesValue(u"AppID\\Editors.EXE", u"AppID"), "{6DE33CC2-3691-49AD-A2E8-125C983B6386}");
    EXPECT_EQ(ClassesValue(clsidKey.c_str(), nullptr), "Test designer");
    EXPECT_EQ(ClassesValue((clsidKey + u"\\ProgID").c_str(), nullptr), "VeskPro.TestDesigner.1");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner.1\\CLSID", nullptr), "{7E0D1A22-5B3C-4F11-9A01-102030405060}");
    // The path depends on where the test program lies, so only the quotes are checked; they keep a
    // path with blanks in one piece.
    const std::string server = ClassesValue((clsidKey + u"\\LocalServer32").c_str(), nullptr);
    EXPECT_TRUE(server.size() > 2 && server.front() == '"' && server.back() == '"') << server;
    // The empty text shows that the key exists, as a missing one would give "<no key>".
    EXPECT_EQ(ClassesValue((clsidKey + u"\\Programmable").c_str(), nullptr), "");
    EXPECT_EQ(ClassesValue((clsidKey + u"\\TypeLib").c_str(), nullptr), "{C44EB181-1128-11D0-A774-444553540000}");
    // The version-independent name is the ProgID without its last part, ".1"; CurVer leads back
    // from it to the full name.
    EXPECT_EQ(ClassesValue((clsidKey + u"\\VersionIndependentProgID").c_str(), nullptr), "VeskPro.TestDesigner");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner", nullptr), "Test designer");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner\\CLSID", nullptr), "{7E0D1A22-5B3C-4F11-9A01-102030405060}");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner\\CurVer", nullptr), "VeskPro.TestDesigner.1");

    CoInitialize(nullptr);
    ASSERT_EQ(module.RegisterClassObjects(), S_OK);
    ASSERT_EQ(module.RegisterClassObjects(), S_OK) << "a second start-up in the process registers again";
    CLSID found{};
    ASSERT_EQ(CLSIDFromProgID(u"VeskPro.TestDesigner", &found), S_OK) << "the version-independent name answers";
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(found, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    object->Release();
    EXPECT_EQ(created, 1);
    // One call undoes both registrations above, as the creation that follows already fails.
    ASSERT_EQ(module.RevokeClassObjects(), S_OK);
    // The registry entries are still in place here, so the failure comes from the revoked class
    // objects and not from an unknown class.
    EXPECT_NE(CoCreateInstance(kDesignerClass, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object)),
              S_OK);
    CoUninitialize();

    ASSERT_EQ(module.UnregisterServer(), S_OK);
    EXPECT_EQ(ClassesValue(u"AppID\\{6DE33CC2-3691-49AD-A2E8-125C983B6386}", nullptr), "<no key>");
    EXPECT_EQ(ClassesValue(u"AppID\\Editors.EXE", u"AppID"), "<no key>");
    EXPECT_EQ(ClassesValue(clsidKey.c_str(), nullptr), "<no key>");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner.1", nullptr), "<no key>");
    EXPECT_EQ(ClassesValue(u"VeskPro.TestDesigner", nullptr), "<no key>");
    EXPECT_EQ(ClassesValue(u"AppID", nullptr), "<no value>") << "the AppID key itself stays";
    EXPECT_EQ(module.UnregisterServer(), S_OK) << "removing what is not there is no error";
}

TEST(AutomationModule, ScriptEnginesAreRegisteredWithTheirVersion)
{
    RegisterScriptEngines();
    EXPECT_EQ(g_bJScriptLoaded, 1);
    EXPECT_EQ(g_jscriptVersion, 5);
    // -1 stands for a file that cannot be read, which keeps it apart from a real version 0.
    EXPECT_EQ(GetFileMajorVersion(u"/no/such/library.so"), -1);
}

} // namespace
