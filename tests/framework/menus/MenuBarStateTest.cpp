// The menus the bar keeps in the profile: the stored form byte for byte, a
// round trip through the profile, one load per kind of document, the window
// menu found again, and damaged stored data that must change nothing.
#include "tests/framework/menus/MenuBarFixture.h"

#include "app/shell/CEditorsModule.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CWinApp.h"

#include <cstring>
#include <string>
#include <vector>

namespace menubartest {

// Compares menus as text and as bytes: Describe flattens a live menu into one string, while the
// Put helpers build stored data by hand, damaged forms included. Stored and Read work on the
// archive form alone; the tests of section names, sizes and owner messages go through the bar's
// save and load calls and the application's profile. The fixture's record of owner messages grows
// across calls, so a test clears it before a step whose messages it counts afresh. The note
// document and view let one test open a real document, whose class name picks the profile section.
class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
};
// The class name given to the runtime class is what the bar turns into "Menu_CNoteDoc", so
// renaming the class breaks the section names spelled out in the tests.
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    // CView leaves OnDraw pure virtual; without this body the document template could not create
    // the view.
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CNoteView, CView)

namespace {

// The items of a menu as text: "text=id", "-" for a separator, a popup as
// "text>[...]".
std::string Describe(HMENU menu)
{
    std::string out;
    // An invalid handle gives -1 here, so the loop does not run and the result is an empty string.
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (i) out += "|";
        if (::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        WCHAR text[512] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
        out += vesk::Utf16ToUtf8(std::u16string_view(text));
        // A popup is described by recursion and shows no id, since GetMenuItemID has only -1 to
        // give for one. An empty popup comes out as "text>[]".
        if (HMENU sub = ::GetSubMenu(menu, i)) out += ">[" + Describe(sub) + "]";
        else out += "=" + std::to_string(::GetMenuItemID(menu, i));
    }
    return out;
}

std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// Writes four bytes, lowest first, whatever the machine's own order. The cast to unsigned keeps
// the shifts well defined for negative values: 5 becomes 05 00 00 00 and -1 becomes FF FF FF FF.
void PutInt(std::vector<BYTE>& out, int v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
}

// Writes a text as CArchive stores a Unicode CString: the mark FF FE FF, a length in characters,
// then two bytes for each character, low byte first. The length has a single byte here, so texts
// must stay under 255 characters; FF in that place announces a longer length field instead.
void PutText(std::vector<BYTE>& out, const std::u16string& text)
{
    out.insert(out.end(), {0xFF, 0xFE, 0xFF, static_cast<BYTE>(text.size())});
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
}

// One stored item (without a popup's own record).
void PutItem(std::vector<BYTE>& out, unsigned type, int popup, int id, const std::u16string& text)
{
    PutInt(out, static_cast<int>(type));
    PutInt(out, popup);
    PutInt(out, id);
    PutText(out, text);
}

// Gives the archive form of a menu without touching the profile, as the known good bytes that the
// damage tests cut up.
std::vector<BYTE> Stored(HMENU menu)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        COXMenuBar::WriteMenu(menu, ar);
        // Closing flushes the archive's buffer into the file; a length taken before this could
        // miss the last bytes.
        ar.Close();
    }
    // The length has to be read before Detach, which hands over the block and leaves the file
    // empty. The block is then the caller's and comes from malloc, hence free and not delete.
    const auto length = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::vector<BYTE> out(data, data + length);
    free(data);
    return out;
}

class MenuBarStateTest : public MenuBarFixture {
protected:
    // Reads bytes into a menu through an archive as the bar does.
    BOOL Read(HMENU target, const std::vector<BYTE>& bytes)
    {
        // CMemFile wants a writable buffer and does not take ownership of it, so the copy is
        // declared first and outlives both file and archive.
        std::vector<BYTE> copy = bytes;
        CMemFile file(copy.empty() ? nullptr : copy.data(), static_cast<UINT>(copy.size()));
        CArchive ar(&file, CArchive::load);
        const BOOL ok = bar.ReadMenu(target, ar);
        // Abort closes the archive without throwing, which suits one that may have stopped in the
        // middle of damaged data.
        ar.Abort();
        return ok;
    }
    // Edit (Copy, Paste), a separator, Tools > (Options, Recent > (One))
    HMENU NestedMenu()
    {
        HMENU recent = ::CreatePopupMenu();
        ::AppendMenu(recent, MF_STRING, 51, u"&One");
        HMENU tools = ::CreatePopupMenu();
        ::AppendMenu(tools, MF_STRING, 41, u"&Options");
        ::AppendMenu(tools, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
        HMENU m = ::CreateMenu();
        ::AppendMenu(m, MF_STRING, 31, u"&Copy\tCtrl+C");
        ::AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"&Tools");
        return m;
    }
    // A menu with one known item: a refused load must leave it as "Before=7", and a successful one
    // must replace that item, not add to it.
    HMENU Target()
    {
        HMENU t = ::CreateMenu();
        ::AppendMenu(t, MF_STRING, 7, u"Before");
        return t;
    }
};

TEST_F(MenuBarStateTest, TheStoredFormByteForByte)
{
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, 6, u"C");
    HMENU m = ::CreateMenu();
    ::AppendMenu(m, MF_STRING, 5, u"&A");
    ::AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&B");
    ASSERT_TRUE(bar.SaveMenuState(m, u""));
    // Each item is type, popup flag and id, four bytes apiece, then its text; a popup is followed
    // at once by its own count and items. Here that makes 4 + 20 + 16 + 20 + 4 + 18 = 82 bytes,
    // the number MenuDataSize must hold.
    const auto want = Bytes({3,    0,    0,    0,                                           // three items
                             0,    0,    0,    0,    0, 0, 0, 0, 5, 0, 0, 0,                // "&A" = 5
                             0xFF, 0xFE, 0xFF, 2,    '&', 0, 'A', 0,                         //
                             0,    8,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,                // separator
                             0xFF, 0xFE, 0xFF, 0,                                           //
                             0,    0,    0,    0,    1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,    // popup "&B"
                             0xFF, 0xFE, 0xFF, 2,    '&', 0, 'B', 0,                         //
                             1,    0,    0,    0,                                           // its one item
                             0,    0,    0,    0,    0, 0, 0, 0, 6, 0, 0, 0,                // "C" = 6
                             0xFF, 0xFE, 0xFF, 1,    'C', 0});
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(ReadProfileBinary(u"Menu_Default~!@#$#$%^", u"MenuItems", &data, &size));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), want);
    // ReadProfileBinary allocates the block with new[] and leaves it to the caller.
    delete[] data;
    EXPECT_EQ(app->GetProfileInt(u"Menu_Default~!@#$#$%^", u"MenuDataSize", -1), want.size());
    const auto saved = HeardOf(UM_MENUBAR_STATE_SAVED);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(saved[0].wParam), m);
    EXPECT_EQ(saved[0].section, CString(u"Menu_Default~!@#$#$%^"));
    ::DestroyMenu(m);
}

TEST_F(MenuBarStateTest, SectionNamesFollowTheDocumentClass)
{
    EXPECT_EQ(COXMenuBar::MenuSectionName(u""), CString(u"Menu_Default~!@#$#$%^"));
    EXPECT_EQ(COXMenuBar::MenuSectionName(nullptr), CString(u"Menu_Default~!@#$#$%^"));
    EXPECT_EQ(COXMenuBar::MenuSectionName(u"CNoteDoc"), CString(u"Menu_CNoteDoc"));
}

TEST_F(MenuBarStateTest, ARoundTripBringsTheMenuBackWithLongTextsCut)
{
    HMENU m = NestedMenu();
    const std::u16string longText(300, u'x');
    ::AppendMenu(m, MF_STRING, 61, longText.c_str());
    const std::string expected = Describe(m);
    ASSERT_TRUE(bar.SaveMenuState(m, u"CNoteDoc"));
    HMENU target = Target();
    ClearHeard();
    ASSERT_TRUE(bar.LoadMenuState(target, u"CNoteDoc"));
    // The description ends in 300 x's and "=61", so 303 characters come off and 255 x's with the
    // same id go back on: only the text is shortened, and the item keeps its id.
    const std::string cut = expected.substr(0, expected.size() - 300 - 3) + std::string(255, 'x') + "=61";
    EXPECT_EQ(Describe(target), cut);
    const auto loaded = HeardOf(UM_MENUBAR_STATE_LOADED);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(loaded[0].wParam), target);
    EXPECT_EQ(loaded[0].section, CString(u"Menu_CNoteDoc"));
    // Nothing stored for a kind of document: the menu stays, the owner
    // still hears of the load.
    ClearHeard();
    HMENU other = Target();
    EXPECT_TRUE(bar.LoadMenuState(other, u"CNeverStored"));
    EXPECT_EQ(Describe(other), "Before=7");
    EXPECT_EQ(Count(UM_MENUBAR_STATE_LOADED), 1);
    ::DestroyMenu(m);
    ::DestroyMenu(target);
    ::DestroyMenu(other);
}

// Entries with ids from 0xFF00 up are the ones the MDI client adds for open child windows. They
// must be dropped on reading together with the separator before them, so of the four stored items
// only "&Cascade" stays, and the popup that held them becomes the bar's window menu.
TEST_F(MenuBarStateTest, TheWindowMenuIsFoundAgainWithoutTheClientsEntries)
{
    std::vector<BYTE> bytes;
    PutInt(bytes, 2);
    PutItem(bytes, 0, 0, 31, u"&Copy");
    PutItem(bytes, 0, 1, -1, u"&Window");
    PutInt(bytes, 4);
    PutItem(bytes, 0, 0, 100, u"&Cascade");
    PutItem(bytes, MFT_SEPARATOR, 0, 0, u"");
    PutItem(bytes, 0, 0, 0xFF00, u"&1 Notes");
    PutItem(bytes, 0, 0, 0xFF01, u"&2 Todo");
    HMENU target = Target();
    ASSERT_TRUE(Read(target, bytes));
    EXPECT_EQ(Describe(target), "&Copy=31|&Window>[&Cascade=100]");
    EXPECT_EQ(bar.GetWindowMenu(), ::GetSubMenu(target, 1));
    ::DestroyMenu(target);
}

TEST_F(MenuBarStateTest, DamagedStoredMenusChangeNothing)
{
    HMENU source = NestedMenu();
    const std::vector<BYTE> good = Stored(source);
    HMENU target = Target();
    // Every cut short form.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(Read(target, std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(cut))));
        ASSERT_EQ(Describe(target), "Before=7");
    }
    EXPECT_TRUE(Read(target, good)) << "the whole form reads";
    EXPECT_EQ(Describe(target), Describe(source));

    std::vector<BYTE> deep;
    // Each level is a count of 1 and a popup, and the innermost popup has a count of 0. The data
    // is complete and well formed, so only the depth of 34 can be the reason for refusal.
    for (int level = 0; level < 34; ++level) {
        PutInt(deep, 1);
        PutItem(deep, 0, 1, -1, u"P");
    }
    PutInt(deep, 0);
    std::vector<BYTE> hugeCount;
    // Promises 2147483647 items but carries one, so the reader has to run out of data and fail
    // after a first good item without having changed the target.
    PutInt(hugeCount, 0x7FFFFFFF);
    PutItem(hugeCount, 0, 0, 5, u"A");
    std::vector<BYTE> negativeCount;
    PutInt(negativeCount, -3);
    std::vector<BYTE> longText;
    PutInt(longText, 1);
    PutInt(longText, 0);
    PutInt(longText, 0);
    PutInt(longText, 5);
    // The fourth FF says that a two-byte length follows: F0 7F is 0x7FF0, or 32752, with only one
    // character behind it.
    longText.insert(longText.end(), {0xFF, 0xFE, 0xFF, 0xFF, 0xF0, 0x7F, 'A', 0}); // 32752 characters promised
    std::vector<BYTE> badFlag;
    PutInt(badFlag, 1);
    PutItem(badFlag, 0, 2, 5, u"A");
    struct Case {
        const char* what;
        const std::vector<BYTE>& bytes;
    } cases[] = {
        {"nesting deeper than 32", deep},       {"count beyond the data", hugeCount},
        {"negative count", negativeCount},      {"text length past the end", longText},
        {"popup flag neither 0 nor 1", badFlag},
    };
    HMENU before = Target();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Read(before, c.bytes));
        EXPECT_EQ(Describe(before), "Before=7");
    }
    ::DestroyMenu(source);
    ::DestroyMenu(target);
    ::DestroyMenu(before);
}

TEST_F(MenuBarStateTest, DamagedProfileValuesAreRefusedWhole)
{
    HMENU source = NestedMenu();
    ASSERT_TRUE(bar.SaveMenuState(source, u"CNoteDoc"));
    const CString section = u"Menu_CNoteDoc";
    const CString text = app->GetProfileString(section, u"MenuItems", u"");
    ASSERT_GT(text.GetLength(), 40);
    // A byte whose low four bits are 0 written with a letter past 'P' that a
    // careless reader would turn into the same byte.
    CString bent = text;
    int at = -1;
    // Steps by two to stay on the first letter of each pair, which holds the low four bits. In
    // this menu the first match is the "p" of "&Copy": 0x70 is written "AH".
    for (int i = 0; i + 1 < bent.GetLength(); i += 2)
        if (bent[i] == u'A' && bent[i + 1] > u'A') {
            at = i;
            break;
        }
    ASSERT_GE(at, 0);
    // 'Q' counts as 16, one more than a four-bit value can be, and lowering the second letter by
    // one takes 16 off again: "AH" is 0 + 7 * 16 = 112, and "QG" is 16 + 6 * 16 = 112. A check on
    // the decoded bytes alone would not notice.
    bent.SetAt(at, u'Q');
    bent.SetAt(at + 1, static_cast<char16_t>(bent[at + 1] - 1));
    struct Case {
        const char* what;
        CString items;
        int size;
    } cases[] = {
        {"not two letters a byte", bent, text.GetLength() / 2},
        {"odd length", text.Left(text.GetLength() - 1), text.GetLength() / 2},
        {"size disagreeing with the items", text, text.GetLength() / 2 + 1},
        {"items missing", CString(), text.GetLength() / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null value removes the entry, which is how the missing items case is made. Both
        // entries are written anew for each case, so none inherits the damage of the one before.
        app->WriteProfileString(section, u"MenuItems", c.items.IsEmpty() ? nullptr : c.items.GetString());
        app->WriteProfileInt(section, u"MenuDataSize", c.size);
        HMENU target = Target();
        ClearHeard();
        EXPECT_FALSE(bar.LoadMenuState(target, u"CNoteDoc"));
        EXPECT_EQ(Describe(target), "Before=7");
        // The owner is told of the load even when it is refused, so this message alone does not
        // mean that the menu changed.
        EXPECT_EQ(Count(UM_MENUBAR_STATE_LOADED), 1);
        ::DestroyMenu(target);
    }
    ::DestroyMenu(source);
}

TEST_F(MenuBarStateTest, EachKindOfDocumentLoadsItsMenuOnceAndChangedMenusAreSaved)
{
    auto* docTemplate = new CMultiDocTemplate(0, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CMDIChildWnd),
                                              RUNTIME_CLASS(CNoteView));
    // The application owns the template from here on and deletes it, so the test does not.
    app->AddDocTemplate(docTemplate);
    // A stored menu for notes.
    HMENU stored = NestedMenu();
    ASSERT_TRUE(bar.SaveMenuState(stored, u"CNoteDoc"));
    ASSERT_NE(docTemplate->OpenDocumentFile(nullptr), nullptr);
    ht::PumpUntilIdle();
    // Drops what was heard while saving the stored menu and opening the document; the counts below
    // start at zero.
    ClearHeard();

    HMENU notes = Target();
    ASSERT_TRUE(bar.SetMenu(notes));
    EXPECT_EQ(Describe(notes), Describe(stored)) << "read for the first note menu";
    ASSERT_EQ(Count(UM_MENUBAR_STATE_LOADED), 1);
    EXPECT_EQ(HeardOf(UM_MENUBAR_STATE_LOADED)[0].section,
              CString(u"Menu_CNoteDoc"));
    EXPECT_EQ(bar.GetCount(), 3);

    // Back and forth: neither menu is read again, and another menu of the
    // same kind of document is not read either.
    ASSERT_TRUE(bar.SetMenu(menu));
    ASSERT_TRUE(bar.SetMenu(notes));
    // The single load belongs to the document class, not to the menu handle: a fresh menu for the
    // same class keeps its own items.
    HMENU second = Target();
    ASSERT_TRUE(bar.SetMenu(second));
    EXPECT_EQ(Count(UM_MENUBAR_STATE_LOADED), 1);
    EXPECT_EQ(Describe(second), "Before=7");

    // A changed menu is written when another takes its place, and SaveState
    // writes what is left changed.
    ASSERT_TRUE(bar.SetMenu(notes));
    ::AppendMenu(notes, MF_STRING, 77, u"&Added");
    // Registering marks the bar's current menu as changed. Doing it twice must still give one
    // write, and the earlier switches between unmarked menus gave none.
    COXMenuBar::RegisterCurrentMenu(&bar);
    COXMenuBar::RegisterCurrentMenu(&bar);
    ASSERT_TRUE(bar.SetMenu(menu));
    ASSERT_EQ(Count(UM_MENUBAR_STATE_SAVED), 1);
    EXPECT_EQ(HeardOf(UM_MENUBAR_STATE_SAVED)[0].section, CString(u"Menu_CNoteDoc"));
    // Reads the section back into a separate menu to show that "&Added" reached the profile, not
    // just that a message was sent.
    HMENU check = Target();
    ASSERT_TRUE(bar.LoadMenuState(check, u"CNoteDoc"));
    EXPECT_EQ(Describe(check), Describe(notes));
    ClearHeard();
    // The current menu is now the fixture's, so this marks that one. The first SaveState writes it
    // and clears the mark, which is why the second leaves the count at 1.
    COXMenuBar::RegisterCurrentMenu(&bar);
    EXPECT_TRUE(bar.SaveState(u"Toolbars State", u"Toolbar_ID_59408"));
    EXPECT_EQ(Count(UM_MENUBAR_STATE_SAVED), 1);
    EXPECT_TRUE(bar.SaveState(u"Toolbars State", u"Toolbar_ID_59408"));
    EXPECT_EQ(Count(UM_MENUBAR_STATE_SAVED), 1) << "nothing changed since";
    EXPECT_TRUE(bar.LoadState(u"Toolbars State", u"Toolbar_ID_59408"));
    EXPECT_TRUE(bar.IsCustomizable(TRUE));
    EXPECT_FALSE(bar.IsCustomizable(FALSE));

    // The bar lets go of its menu before the handles are destroyed below.
    bar.SetMenu(nullptr);
    app->CloseAllDocuments(TRUE);
    for (HMENU h : {stored, notes, second, check}) ::DestroyMenu(h);
}

TEST_F(MenuBarStateTest, AnItemListBuildsPopups)
{
    std::vector<BYTE> list;
    // One record is a four-byte id, the text in two-byte characters, seven zero bytes (two end the
    // text, five are the gap) and a four-byte code. "A" thus takes 4 + 2 + 7 + 4 = 17 bytes.
    auto put = [&](int id, const std::u16string& text, int code) {
        PutInt(list, id);
        for (char16_t c : text) {
            list.push_back(static_cast<BYTE>(c & 0xFF));
            list.push_back(static_cast<BYTE>(c >> 8));
        }
        list.insert(list.end(), {0, 0, 0, 0, 0, 0, 0}); // the terminator and the gap before the code
        PutInt(list, code);
    };
    // Id 0 makes a separator and id -1 opens a popup that takes the records after it. Code 0 on
    // "B" marks the last item of "P", so "C" lands back in the outer menu, and code 2 stands on
    // the final record of the list.
    put(5, u"A", 1);
    put(0, u"", 1);
    put(-1, u"P", 1);
    put(7, u"B", 0);
    put(8, u"C", 2);
    CMenu target;
    target.CreatePopupMenu();
    bar.BuildPopupMenu(list.data(), &target, -1);
    EXPECT_EQ(Describe(target.m_hMenu), "A=5|-|P>[B=7]|C=8");
}

} // namespace
} // namespace menubartest
