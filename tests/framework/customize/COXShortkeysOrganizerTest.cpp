// The shortcut-key organizer over an MDI frame with two document templates:
// the stored image byte for byte, key combinations that ignore FNOINVERT,
// assigning and removing, the key texts both ways, images refused whole
// when they are cut anywhere or hold counts past their data or the wrong
// type, and accelerator handles that live as long as something uses them.
#include "framework/customize/COXRegistryValFile.h"
#include "framework/customize/COXShortkeysOrganizer.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// The helpers StoredValue and Store spell this name again as the last part of their registry path,
// after the registry key and program name set in SetUp, so a change here must be made there too.
constexpr const char16_t* kSubKey = u"Shortkeys";

std::string Utf8(const char16_t* text) { return vesk::Utf16ToUtf8(text); }

// Takes ints so that a byte image can mix numbers and character literals; each is cut down to one
// byte.
std::vector<BYTE> Image(std::initializer_list<int> bytes)
{
    std::vector<BYTE> out;
    for (int b : bytes) out.push_back(static_cast<BYTE>(b));
    return out;
}

// Gives the tests an MDI frame and two document templates with known accelerator tables, and
// helpers that read the organizer's tables as text and its stored image as raw bytes. The
// organizer itself is made later, by Attached, so that a test can change the program's settings
// first.
class ShortkeysOrganizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CWinApp>(u"ShortkeysTest");
        app->SetRegistryKey(u"VeskCustomizeTests");
        frame = new CMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Shortkeys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        app->m_pMainWnd = frame;
        // The flags come to 0x09 for N and 0x0B for O, since FNOINVERT adds 2. Tests look both
        // keys up with the other value.
        ACCEL frameKeys[] = {{FVIRTKEY | FCONTROL, 'N', 100}, {FVIRTKEY | FCONTROL | FNOINVERT, 'O', 101}};
        frame->m_hAccelTable = ::CreateAcceleratorTable(frameKeys, 2);
        frameTable = frame->m_hAccelTable;
        for (int i = 0; i < 2; ++i) {
            auto* t = new CMultiDocTemplate(200 + i, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CMDIChildWnd),
                                            RUNTIME_CLASS(CView));
            app->AddDocTemplate(t);
            templates.push_back(t);
        }
        // Commands 300 and 301 differ only by Shift, and the first entry is repeated as the third,
        // so that tests can tell removing one entry from removing all entries of a command.
        ACCEL textKeys[] = {{FVIRTKEY, VK_F5, 300}, {FVIRTKEY | FSHIFT, VK_F5, 301}, {FVIRTKEY, VK_F5, 300}};
        templates[0]->m_hAccelTable = ::CreateAcceleratorTable(textKeys, 3);
        templateTable = templates[0]->m_hAccelTable;
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizeTests");
    }
    // The organizer goes first, while the frame and templates it was attached to still exist. The
    // two original tables are freed last, through the saved handles.
    void TearDown() override
    {
        organizer.reset();
        ::RegDeleteTree(HKEY_CURRENT_USER, u"Software\\VeskCustomizeTests");
        if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        app->m_pMainWnd = nullptr;
        dt::PumpUntilIdle();
        CWnd::DeleteTempMap();
        // Tables the organizer left installed are their users' to free.
        for (HACCEL h : {frameTable, templateTable}) ::DestroyAcceleratorTable(h);
    }

    // Must run after SetUp has installed the tables. It checks with EXPECT because an ASSERT
    // cannot be used in a function that returns a value. The reference holds until the organizer
    // is reset.
    COXShortkeysOrganizer& Attached()
    {
        organizer = std::make_unique<COXShortkeysOrganizer>();
        EXPECT_TRUE(organizer->Attach(frame, TRUE));
        return *organizer;
    }
    static std::vector<ACCEL> Entries(HACCEL h)
    {
        // Called without a buffer, CopyAcceleratorTable returns the number of entries. A null or
        // destroyed handle gives 0 and so an empty list.
        std::vector<ACCEL> out(static_cast<size_t>(std::max(0, ::CopyAcceleratorTable(h, nullptr, 0))));
        if (!out.empty()) ::CopyAcceleratorTable(h, out.data(), static_cast<int>(out.size()));
        return out;
    }
    // Writes each entry as flags/key/command in decimal, in table order: Ctrl+N for command 100
    // becomes "9/78/100 ".
    static std::string Describe(const std::vector<ACCEL>& entries)
    {
        std::string s;
        for (const ACCEL& a : entries)
            s += std::to_string(a.fVirt) + "/" + std::to_string(a.key) + "/" + std::to_string(a.cmd) + " ";
        return s;
    }
    // One bracket per table, the frame's first and then the first template's. Entries on the
    // removed lists do not appear, so a removal shows as a missing entry.
    std::string Tables() const
    {
        std::string s;
        for (const OXACCELTABLE& t : organizer->GetTables()) s += "[" + Describe(t.m_accelerators) + "]";
        return s;
    }
    // Returns the raw bytes of the stored value. An empty result means that the key could not be
    // opened or that the value holds no bytes; a key without the value gives the single byte 0xEE
    // instead.
    std::vector<BYTE> StoredValue(DWORD* type = nullptr)
    {
        HKEY key = nullptr;
        std::vector<BYTE> out;
        if (::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\VeskCustomizeTests\\ShortkeysTest\\Shortkeys", 0, KEY_READ,
                           &key) != ERROR_SUCCESS)
            return out;
        DWORD t = 0, size = 0;
        if (::RegQueryValueEx(key, u"AcceleratorsState", nullptr, &t, nullptr, &size) == ERROR_SUCCESS) {
            out.resize(size);
            ::RegQueryValueEx(key, u"AcceleratorsState", nullptr, &t, out.data(), &size);
            if (type) *type = t;
        } else {
            out.push_back(0xEE); // marks "no value"
        }
        ::RegCloseKey(key);
        return out;
    }
    // Puts bytes where LoadState will look for them, creating the key if no save has done so. The
    // type can be changed to store good bytes under a wrong type.
    void Store(const std::vector<BYTE>& bytes, DWORD type = REG_BINARY)
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKey(HKEY_CURRENT_USER, u"Software\\VeskCustomizeTests\\ShortkeysTest\\Shortkeys", &key),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueEx(key, u"AcceleratorsState", 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
    std::vector<CMultiDocTemplate*> templates;
    // Kept apart from the m_hAccelTable members, which are given new handles when the organizer
    // applies its tables. Without these copies TearDown could not free the originals.
    HACCEL frameTable = nullptr;
    HACCEL templateTable = nullptr;
    std::unique_ptr<COXShortkeysOrganizer> organizer;
};

TEST_F(ShortkeysOrganizerTest, TwoTablesOfTwoAndNoEntriesAreStoredAsTwentyTwoBytes)
{
    COXShortkeysOrganizer& o = Attached();
    // The second template has no table; the first is emptied.
    ASSERT_EQ(o.GetTables().size(), 2u);
    // Command 300 is bound twice, and this one call has to drop both entries, or the second table
    // would not be stored as empty.
    ASSERT_TRUE(o.RemoveCommandAccelerators(300, templates[0]));
    ASSERT_TRUE(o.RemoveCommandAccelerators(301, templates[0]));
    ASSERT_TRUE(o.SaveState(kSubKey));
    DWORD type = 0;
    // Numbers are little-endian: a four-byte table count, then for each table a four-byte entry
    // count and five bytes per entry (one of flags, two of key, two of command). Here that is 4 +
    // 4 + 2 * 5 + 4 = 22 bytes. The removed entries are not stored.
    EXPECT_EQ(StoredValue(&type),
              Image({2, 0, 0, 0, 2, 0, 0, 0, 0x09, 'N', 0, 100, 0, 0x0B, 'O', 0, 101, 0, 0, 0, 0, 0}));
    EXPECT_EQ(type, REG_BINARY);
}

TEST_F(ShortkeysOrganizerTest, KeyCombinationsIgnoreNoInvertAndEditsMoveOnlyWhatTheyName)
{
    COXShortkeysOrganizer& o = Attached();
    // Stored with 0x0B, found with 0x09; and the other way round.
    EXPECT_EQ(o.FindCommand(nullptr, 0x09, 'O'), 101);
    EXPECT_EQ(o.FindCommand(nullptr, 0x0B, 'N'), 100);
    EXPECT_EQ(o.FindCommand(nullptr, 0x0D, 'N'), 0); // Shift differs

    // Only the first of two identical entries moves to the removed list.
    ASSERT_TRUE(o.RemoveAccelerator(FVIRTKEY, VK_F5, 300, templates[0]));
    // The surviving 1/116/300 stands after 5/116/301, which shows that the first duplicate went
    // and the order of the rest was kept.
    EXPECT_EQ(Tables(), "[9/78/100 11/79/101 ][5/116/301 1/116/300 ]");
    EXPECT_EQ(o.FindRemovedCommand(templates[0], FVIRTKEY, VK_F5), 300);

    // A bound key is refused without replace and taken with it.
    EXPECT_FALSE(o.AssignAccelerator(nullptr, 0x09, 'N', 555, FALSE));
    EXPECT_TRUE(o.AssignAccelerator(nullptr, 0x09, 'N', 555, TRUE));
    EXPECT_EQ(o.FindCommand(nullptr, 0x09, 'N'), 555);
    // The command that lost its key is remembered on the removed list, just as after an explicit
    // removal.
    EXPECT_EQ(o.FindRemovedCommand(nullptr, 0x09, 'N'), 100);
    CAccelArray found;
    EXPECT_TRUE(o.FindKeyInAllTables(0x0B, 'N', found));
    ASSERT_EQ(found.GetSize(), 1);
    EXPECT_EQ(found[0].cmd, 555);

    // An owner without a table, or a detached organizer, changes nothing.
    EXPECT_FALSE(o.AssignAccelerator(templates[1], FVIRTKEY, 'Q', 9));
    EXPECT_FALSE(o.RemoveCommandAccelerators(9, templates[1]));
    o.Detach();
    EXPECT_FALSE(o.AssignAccelerator(nullptr, FVIRTKEY, 'Q', 9));
    EXPECT_EQ(o.FindCommand(nullptr, 0x09, 'N'), 0);
}

TEST_F(ShortkeysOrganizerTest, KeyTextsAreWrittenAndReadAsTheListShowsThem)
{
    COXShortkeysOrganizer o; // the texts need no frame
    struct Shown {
        ACCEL accel;
        const char16_t* text;
    };
    // The flags carry no order of their own, so the text fixes one: Shift is written before Ctrl.
    const Shown shown[] = {
        {{FVIRTKEY | FCONTROL | FSHIFT, 0xBF, 0}, u"Shift+Ctrl+Slash"},
        {{FALT, 'A', 0}, u"Alt+A"},
        {{FVIRTKEY | FCONTROL, VK_F5, 0}, u"Ctrl+F5"},
    };
    for (const Shown& s : shown) EXPECT_EQ(o.GetAccelKeyText(s.accel), CString(s.text)) << Utf8(s.text);

    struct Parsed {
        const char16_t* text;
        BOOL ok;
        BYTE flags;
        WORD key;
    };
    // Case and outer spaces do not matter, and an unknown modifier such as Foo is dropped without
    // failing. A bare "/" means the numeric pad's key 0x6F, whereas 0xBF is the key written as
    // "Slash" above. The first text gives 0x01 + 0x08 + 0x10 = 0x19.
    const Parsed parsed[] = {
        {u"  ctrl+ALT+f5 ", TRUE, 0x19, 0x74}, {u"Ctrl+Num +", TRUE, 0x09, 0x6B}, {u"Ctrl+/", TRUE, 0x09, 0x6F},
        {u"Ctrl++", TRUE, 0x09, 0xBB},         {u"Foo+Home", TRUE, 0x01, 0x24},   {u"Shift+Page Down", TRUE, 0x05, 0x22},
        {u"Num 7", TRUE, 0x01, 0x67},          {u"F12", TRUE, 0x01, 0x7B},        {u"Ctrl+Delete", FALSE, 0, 0},
        {u"", FALSE, 0, 0},                    {u"   ", FALSE, 0, 0},            {u"Ctrl+F13", FALSE, 0, 0},
    };
    for (const Parsed& p : parsed) {
        SCOPED_TRACE(Utf8(p.text));
        // Filled with junk so that a field the parser fails to set is noticed; the command, too,
        // must come back as 0.
        ACCEL a{0x77, 0x7777, 0x7777};
        EXPECT_EQ(o.ParseAccelKeyText(p.text, a), p.ok);
        if (!p.ok) continue;
        EXPECT_EQ(a.fVirt, p.flags);
        EXPECT_EQ(a.key, p.key);
        EXPECT_EQ(a.cmd, 0);
    }
}

TEST_F(ShortkeysOrganizerTest, AnImageCutAnywhereOrHoldingCountsPastItsDataChangesNoTable)
{
    COXShortkeysOrganizer& o = Attached();
    ASSERT_TRUE(o.AssignAccelerator(templates[0], FVIRTKEY | FALT, 'X', 400));
    ASSERT_TRUE(o.SaveState(kSubKey));
    const std::vector<BYTE> whole = StoredValue();
    // A different organizer state to load into.
    ASSERT_TRUE(o.RemoveCommandAccelerators(400, templates[0]));
    ASSERT_TRUE(o.AssignAccelerator(nullptr, FVIRTKEY, 'Z', 7));
    // Taken after both edits, so it differs from the saved image: a partly loaded image would show
    // up as a changed text.
    const std::string before = Tables();

    struct Bad {
        std::string name;
        std::vector<BYTE> bytes;
        DWORD type;
    };
    std::vector<Bad> bad;
    // Every length from one byte to one short of the whole is tried, including cuts that fall
    // exactly between tables or entries, where the data read so far looks complete.
    for (size_t cut = 1; cut < whole.size(); ++cut)
        bad.push_back({"cut at " + std::to_string(cut), std::vector<BYTE>(whole.begin(), whole.begin() + cut), REG_BINARY});
    // The count reads as 2147483647, while the bytes of a single entry follow.
    bad.push_back({"entry count past the data", Image({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'A', 0, 1, 0}), REG_BINARY});
    bad.push_back({"negative entry count", Image({2, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0}), REG_BINARY});
    // The first table is valid and empty, and only the second claims three entries with one
    // present. The first must therefore not be taken over before the second has been checked.
    bad.push_back({"second table past the data", Image({2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 'A', 0, 1, 0}), REG_BINARY});
    bad.push_back({"a string", whole, REG_SZ});
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Store(b.bytes, b.type);
        const HACCEL installed = frame->m_hAccelTable;
        EXPECT_FALSE(o.LoadState(kSubKey));
        EXPECT_EQ(Tables(), before);
        EXPECT_EQ(frame->m_hAccelTable, installed); // nothing applied
    }

    // Another number of tables is passed over as a success, and applied.
    Store(Image({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(o.LoadState(kSubKey));
    EXPECT_EQ(Tables(), before);
    // Z was added to the organizer's table but not yet applied, so finding it behind the frame's
    // handle proves that this load applied the tables.
    EXPECT_EQ(Describe(Entries(frame->m_hAccelTable)), Describe(o.GetTables()[0].m_accelerators));

    // The whole image loads back.
    Store(whole);
    EXPECT_TRUE(o.LoadState(kSubKey));
    EXPECT_EQ(o.FindCommand(templates[0], FVIRTKEY | FALT, 'X'), 400);
    // Loading replaces a table's entries rather than merging them, so Z, bound after the save, is
    // gone.
    EXPECT_EQ(o.FindCommand(nullptr, FVIRTKEY, 'Z'), 0);
    EXPECT_EQ(Describe(Entries(templates[0]->m_hAccelTable)), Describe(o.GetTables()[1].m_accelerators));
}

TEST_F(ShortkeysOrganizerTest, AMissingValueLoadsNothingAppliesAndLeavesAnEmptyValue)
{
    COXShortkeysOrganizer& o = Attached();
    const std::string before = Tables();
    EXPECT_TRUE(o.LoadState(kSubKey));
    EXPECT_EQ(Tables(), before);
    // Even with nothing stored the tables are applied: the frame gets a new handle whose entries
    // equal the original's.
    EXPECT_NE(frame->m_hAccelTable, frameTable);
    EXPECT_EQ(Describe(Entries(frame->m_hAccelTable)), Describe(Entries(frameTable)));
    EXPECT_EQ(StoredValue(), std::vector<BYTE>{});
}

TEST_F(ShortkeysOrganizerTest, SettingsInAnIniFileAreNeitherSavedNorLoaded)
{
    // The program's own case: an INI file.
    free(const_cast<LPTSTR>(app->m_pszRegistryKey));
    // CWinApp tells registry settings from an INI file by this pointer, and clearing it also keeps
    // the freed string from being used or freed again.
    app->m_pszRegistryKey = nullptr;
    COXShortkeysOrganizer& o = Attached();
    EXPECT_FALSE(o.SaveState(kSubKey));
    EXPECT_FALSE(o.LoadState(kSubKey));
    EXPECT_EQ(frame->m_hAccelTable, frameTable);
    HKEY key = nullptr;
    // Neither call may even create the program's key, which SetUp had deleted.
    EXPECT_NE(::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\VeskCustomizeTests", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(ShortkeysOrganizerTest, AHandleGoesOnlyWhenNothingUsesItAnyMore)
{
    COXShortkeysOrganizer& o = Attached();
    ASSERT_TRUE(o.ApplyTables());
    const HACCEL first = frame->m_hAccelTable;
    const HACCEL firstTemplate = templates[0]->m_hAccelTable;
    ASSERT_NE(first, frameTable);
    ASSERT_TRUE(o.AssignAccelerator(nullptr, FVIRTKEY, 'Y', 8));
    ASSERT_TRUE(o.ApplyTables());
    const HACCEL second = frame->m_hAccelTable;
    // A count of 0 means the handle no longer exists. The template's handle is replaced as well,
    // although only the frame's table was edited.
    EXPECT_EQ(::CopyAcceleratorTable(first, nullptr, 0), 0) << "the table the first apply made outlived its use";
    EXPECT_EQ(::CopyAcceleratorTable(firstTemplate, nullptr, 0), 0);
    // The framework's own tables are their owners'.
    EXPECT_EQ(::CopyAcceleratorTable(frameTable, nullptr, 0), 2);
    EXPECT_EQ(::CopyAcceleratorTable(templateTable, nullptr, 0), 3);

    // Destroying the organizer leaves the installed tables working.
    organizer.reset();
    EXPECT_EQ(Describe(Entries(frame->m_hAccelTable)), Describe(Entries(second)));
    // The frame's two original entries and the added Y make three; the template's three include
    // its duplicate.
    EXPECT_EQ(::CopyAcceleratorTable(frame->m_hAccelTable, nullptr, 0), 3);
    EXPECT_EQ(::CopyAcceleratorTable(templates[0]->m_hAccelTable, nullptr, 0), 3);
    ::DestroyAcceleratorTable(frame->m_hAccelTable);
    ::DestroyAcceleratorTable(templates[0]->m_hAccelTable);
    // The test has freed these tables itself, so the frame and template must not keep the dead
    // handles into TearDown.
    frame->m_hAccelTable = nullptr;
    templates[0]->m_hAccelTable = nullptr;
}

} // namespace
