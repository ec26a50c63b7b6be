// The cool toolbar's state in the profile: the saved forms byte for byte,
// a round trip of buttons, texts, options, custom window buttons and the
// types' settings, each option applied on its own, and damaged saved state
// (every form cut at every byte, counts and text lengths past the data,
// types nobody registered) refused whole with the bar left as it was.
#include "framework/toolbar/COXCoolToolBar.h"
#include "framework/toolbar/COXCustomTBControl.h"

#include "platform/base/registry.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

// The ids show up in the saved bytes in little-endian order: 40201 is 0x9D09 and is stored as 09
// 9D 00 00, 40202 is 0x9D0A and is stored as 0A 9D 00 00. Changing one of them means changing the
// expected bytes in the first test.
constexpr UINT kOpen = 40201;
constexpr UINT kClose = 40202;
constexpr UINT kCheck = 40203;
constexpr UINT kPrint = 40204;

// Each string holds two parts split by a newline. The part after it is what text type 1 puts on a
// button, so the options test expects "Open" and not "Open a file".
const vesk::StringTableEntry kStrings[] = {
    {kOpen, u"Open a file\nOpen"},
    {kClose, u"Close the file\nClose"},
    {kCheck, u"Check it\nCheck"},
    {kPrint, u"Print it\nPrint"},
};

// One key per process: the test runner starts each test in a process of its
// own, side by side, and the registry is one file that they all share.
const CString& RegistryKeyName()
{
    static const CString name = CString(u"VeskToolBarStateTest") + vesk::Utf8ToUtf16(std::to_string(::getpid())).c_str();
    return name;
}
// Section and bar name are combined in two ways. The options go to a section of their own,
// "Toolbars State_Toolbar_ID_59392", while the binary entries stay in kSection with the bar's name
// as prefix. The control's own set uses the bare name. Some tests spell these names out, so they
// must change together.
constexpr LPCTSTR kSection = u"Toolbars State";
constexpr LPCTSTR kName = u"Toolbar_ID_59392";

// A combo box whose object keeps a setting of its own in the types' value.
class CSettingsCombo : public COXCustomTBControl<CComboBox> {
public:
    CSettingsCombo() : COXCustomTBControl<CComboBox>(u"ComboBox", CBS_DROPDOWNLIST) {}
    // Writes one int into the value that all types share. LoadButtonSettings has to take exactly
    // as much out again, or whatever follows in the archive would be read from the wrong place.
    void SaveButtonSettings(CArchive& ar) override { ar << setting; }
    void LoadButtonSettings(CArchive& ar) override { ar >> setting; }
    int setting = 0;
};

// The damage test searches the saved bytes for the edit field's id, so the value matters there:
// 3202 is 0x0C82, stored as 82 0C 00 00.
constexpr UINT kComboId = 3201;
constexpr UINT kEditId = 3202;

// Registered once per process; the objects live as long.
CSettingsCombo& Combo()
{
    // The registered type keeps a pointer to this object, and nothing here unregisters a type. The
    // object therefore has to outlive each fixture, which a function static does.
    static CSettingsCombo combo;
    return combo;
}
COXCustomTBControl<CEdit>& Edit()
{
    static COXCustomTBControl<CEdit> edit(u"Edit");
    return edit;
}
int ComboType()
{
    // Registering an id a second time answers -1, so the index is taken once and remembered. The
    // numbers after the id are width 90, height 100, docking flags 7 and image 3; RestoreComboType
    // repeats the width.
    static const int type = COXCoolToolBar::AddCustomButtonType(&Combo(), kComboId, 90, 100, 7, 3);
    return type;
}
int EditType()
{
    // A height of -1 makes the window fill the height of its placeholder.
    static const int type = COXCoolToolBar::AddCustomButtonType(&Edit(), kEditId, 70, -1, 7, 2);
    return type;
}

using CStateBar = COXCoolToolBar;

constexpr UINT kImageOnly = 32991;  // the customisation popup's "Image Only"

// These are the entry names SavedOptions reads back. An option missing from this list is missing
// from Look::saved too, and a load that changed it would pass the comparison there.
constexpr LPCTSTR kOptionNames[] = {u"Cool",         u"Gripper",         u"Separator",       u"Flat",
                                    u"List",         u"DropDownArrow",   u"Indent",          u"DefaultTextColor",
                                    u"HotTextColor", u"TextType",        u"TextRows",        u"MinButtonsWidth",
                                    u"MaxButtonsWidth", u"Customizable"};

// The options as the bar saves them (under a name of their own).
std::map<std::u16string, int> SavedOptions(CWinApp* app, COXCoolToolBar& b)
{
    // With the flag set, this probing save takes the types as already written and leaves their
    // value alone. Putting the old flag back matters because LookOf runs before the real SaveState
    // in the round-trip test, and that save must still write the types.
    const BOOL typesSaved = COXCoolToolBar::s_bCustomTypesSaved;
    COXCoolToolBar::s_bCustomTypesSaved = TRUE;
    b.SaveState(u"Probe", u"Options", TRUE);
    COXCoolToolBar::s_bCustomTypesSaved = typesSaved;
    std::map<std::u16string, int> out;
    // GetProfileInt returns an unsigned number, so the cast brings back values such as -1 for an
    // unset minimum width. The default -7 keeps an entry that was not written apart from that -1.
    for (LPCTSTR name : kOptionNames) out[name] = static_cast<int>(app->GetProfileInt(u"Probe_Options", name, -7));
    return out;
}

// Everything a load may change, to compare before and after.
struct Look {
    // One element per button in bar order, so the same index in ids, images, styles and texts
    // describes the same button. For a separator the image is its width.
    std::vector<int> ids, images, styles;
    std::vector<std::u16string> texts;
    std::vector<std::pair<int, UINT>> customs;  // index, control id
    // Runs parallel to customs, with null for a custom button that has no window. A refused load
    // must keep the very same handles, while a successful one makes new windows.
    std::vector<HWND> windows;
    std::u16string remembered;
    std::map<std::u16string, int> options;  // those in view without saving
    std::map<std::u16string, int> saved;    // all, as the bar saves them
    // The widths in the process-wide type table, combo box first and edit field second. They
    // belong to no single bar, yet a load may change them.
    std::vector<int> typeWidths;
    int comboSetting;
    // The default comparison covers each member, window handles and the saved map included. A
    // caller that expects one of them to differ, or did not collect it, has to copy it over before
    // comparing.
    bool operator==(const Look&) const = default;
};

// Gives each test a fresh application, frame and customisable bar under the process's registry
// key. The custom types, their objects and the two static flags outlive a test, so SetUp registers
// the types if needed and puts the flags back to the state of a new process.
class CoolToolBarStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vesk::RegisterStringTable(kStrings, std::size(kStrings)); }
    void SetUp() override
    {
        app = new CWinApp(u"ToolBarStateTest");
        // Has to come before the first profile access, since with a key set the profile calls go
        // to the registry instead of an INI file.
        app->SetRegistryKey(RegistryKeyName());
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"State", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 300)));
        app->m_pMainWnd = frame;
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS,
                               AFX_IDW_TOOLBAR));
        images = ImageList_Create(16, 15, ILC_COLOR24, 8, 0);
        bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        // The id list is what makes the bar customisable. Without one, the bar is treated as plain
        // and a load reads only the options, so the tests of buttons and positions would check
        // nothing.
        const int customizable[] = {int{kOpen}, int{kClose}, int{kCheck}, int{kPrint}};
        bar.SetCustomizableButtons(customizable, static_cast<int>(std::size(customizable)));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        ht::PumpUntilIdle();
        ComboType();
        EditType();
        // Both flags are static and shared by all bars of the process. Left set by an earlier
        // test, they would make this one skip writing or reading the types' value.
        COXCoolToolBar::s_bCustomTypesSaved = FALSE;
        COXCoolToolBar::s_bCustomTypesLoaded = FALSE;
    }
    void TearDown() override
    {
        // The frame object deletes itself when its window is destroyed, as MFC frame windows do,
        // so there is no delete for it. The bar's window is a child and goes at the same time.
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Temporary CWnd wrappers are normally dropped in the idle processing of a message loop.
        // None runs here, so they are dropped by hand while the application object still exists.
        CWnd::DeleteTempMap();
        delete app;
        // The bar used this list until its window was destroyed above, so the list can only go
        // after the frame.
        ImageList_Destroy(images);
        HKEY software = nullptr;
        if (::RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_WRITE, &software) == ERROR_SUCCESS) {
            ::RegDeleteTree(software, RegistryKeyName());
            ::RegCloseKey(software);
        }
    }

    // Ids in order, 0 for a separator of width 8.
    void Fill(COXCoolToolBar& b, const std::vector<int>& ids)
    {
        // Deleting from the back keeps the indices still to come valid. The second loop sends to
        // the control's default procedure, past the bar's own handling, and repeats until the bar
        // is really empty.
        for (int i = b.GetCount() - 1; i >= 0; --i) b.SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(i));
        while (b.GetCount() > 0) b.DefWindowProc(TB_DELETEBUTTON, 0, 0);
        std::vector<TBBUTTON> buttons;
        int image = 0;
        for (int id : ids) {
            TBBUTTON t{};
            // For a separator iBitmap is its width. The image counter moves on only for real
            // buttons, so the ids {kOpen, 0, kClose} get the values 0, 8 and 1, which are the
            // numbers in the expected bytes of the first test.
            t.iBitmap = id == 0 ? 8 : image++;
            t.idCommand = id;
            t.fsState = TBSTATE_ENABLED;
            t.fsStyle = id == 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
            // -1 stands for no string, so a filled bar has no labels until a test sets them.
            t.iString = -1;
            buttons.push_back(t);
        }
        b.SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    }

    // bSaved: every option as the bar saves it, too (slower: it writes).
    Look LookOf(CStateBar& b, bool bSaved = true)
    {
        Look l{};
        for (int i = 0; i < b.GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = 0;
            b.GetButtonInfo(i, id, style, image);
            l.ids.push_back(static_cast<int>(id));
            l.images.push_back(image);
            // Keeps the style byte and drops the bits above it, so a difference in those upper
            // bits does not make two looks unequal.
            l.styles.push_back(static_cast<int>(style & 0xFF));
            l.texts.emplace_back(static_cast<LPCTSTR>(b.GetButtonText(i)));
            if (b.IsCustomButton(i)) {
                l.customs.emplace_back(i, b.GetCustomButton(i)->m_nID);
                CWnd* w = b.GetCustomButtonWindow(i);
                l.windows.push_back(w ? w->m_hWnd : nullptr);
            }
        }
        l.remembered = static_cast<LPCTSTR>(b.GetRememberedText(kClose));
        // These are asked from the bar directly and write nothing, which makes them cheap enough
        // to compare after each cut in the damage test.
        l.options = {{u"Gripper", b.IsGripper()},
                     {u"DropDownArrow", b.GetDropDownArrows()},
                     {u"DefaultTextColor", static_cast<int>(b.GetDefaultTextColor())},
                     {u"HotTextColor", static_cast<int>(b.GetHotTextColor())},
                     {u"TextType", b.GetButtonTextType()},
                     {u"Style", static_cast<int>(b.SendMessage(TB_GETSTYLE) & (TBSTYLE_FLAT | TBSTYLE_LIST))},
                     {u"Customizable", b.IsCustomizable(TRUE)}};
        // Without bSaved the map stays empty. Such a look equals a full one only after the caller
        // has copied the other's saved map into it, as the damage test does.
        if (bSaved) l.saved = SavedOptions(app, b);
        for (int t : {ComboType(), EditType()})
            l.typeWidths.push_back(COXCoolToolBar::GetCustomButtonType(t)->m_nWidth);
        l.comboSetting = Combo().setting;
        return l;
    }

    // The state the damage and round-trip tests save: labels, a remembered
    // text, a combo box and an edit field, options away from the defaults.
    void MakeSavedBar()
    {
        // Gives open, separator, close, check, print. The texts below use these indices and must
        // be set before the two insertions, which shift the buttons behind them. Afterwards the
        // bar has seven entries: open, separator, combo box, close, check, edit field, print.
        Fill(bar, {int{kOpen}, 0, int{kClose}, int{kCheck}, int{kPrint}});
        bar.SetButtonText(0, u"Open it");
        bar.SetButtonText(3, u"Check");
        // "Image Only" keeps the label it takes away.
        bar.SetButtonText(2, u"Close later");
        // The popup's command acts on the button marked here, so the mark is set just before it
        // and taken back to -1 after it. The command removes the label of index 2 and keeps it as
        // the remembered text of kClose.
        bar.SetCustomizedButton(2);
        bar.SendMessage(WM_COMMAND, kImageOnly);
        bar.SetCustomizedButton(-1);
        ASSERT_EQ(std::u16string(static_cast<LPCTSTR>(bar.GetRememberedText(kClose))), u"Close later");
        ASSERT_TRUE(bar.InsertComboBox(2, ComboType()));
        ASSERT_TRUE(bar.InsertEditBox(5, EditType()));
        // The gripper is on by default, so turning it off shows that the load really brings the
        // option back. The colours, widths, arrows and list style below differ from those of
        // MakeOtherBar for the same reason.
        bar.SetGripper(FALSE);
        bar.SetDefaultTextColor(RGB(10, 20, 30));
        bar.SetHotTextColor(RGB(200, 0, 0));
        bar.SetButtonsWidth(30, 90);
        bar.SetDropDownArrows(FALSE);
        bar.ModifyStyle(0, TBSTYLE_LIST);
        Combo().setting = 41;
    }
    // A bar unlike the saved one in every respect a load touches.
    void MakeOtherBar()
    {
        // Ends as print, edit field, check, separator, close. There is no combo box in it, so a
        // load has to make one, and the edit field stands at index 1 instead of 5.
        Fill(bar, {int{kPrint}, int{kCheck}, 0, int{kClose}});
        bar.SetButtonText(0, u"Other");
        bar.SetButtonText(3, u"Close other");
        bar.SetCustomizedButton(3);
        bar.SendMessage(WM_COMMAND, kImageOnly);
        bar.SetCustomizedButton(-1);
        ASSERT_TRUE(bar.InsertEditBox(1, EditType()));
        bar.SetGripper(TRUE);
        bar.SetDefaultTextColor(RGB(1, 1, 1));
        bar.SetHotTextColor(RGB(2, 2, 2));
        bar.SetButtonsWidth(20, 120);
        bar.SetDropDownArrows(TRUE);
        bar.ModifyStyle(TBSTYLE_LIST, 0);
        Combo().setting = 5;
        // Works on a copy of the registered settings, so that only the width differs when it is
        // handed back. The saved types value holds 90, and a load that reads it has to replace the
        // 55.
        OXCUSTOMBUTTONDESCRIPTOR d = *COXCoolToolBar::GetCustomButtonType(ComboType());
        d.m_nWidth = 55;
        bar.UpdateCustomButtonType(ComboType(), d);
    }
    void RestoreComboType()
    {
        // Puts back the registered width of 90, because the type outlives the test and a later one
        // in the same process would otherwise start with another width.
        OXCUSTOMBUTTONDESCRIPTOR d = *COXCoolToolBar::GetCustomButtonType(ComboType());
        d.m_nWidth = 90;
        bar.UpdateCustomButtonType(ComboType(), d);
    }

    std::vector<BYTE> Binary(LPCTSTR entry)
    {
        LPBYTE data = nullptr;
        UINT size = 0;
        // A missing entry gives an empty vector. The check that a second bar writes no types value
        // relies on that.
        if (!app->GetProfileBinary(kSection, entry, &data, &size)) return {};
        std::vector<BYTE> out(data, data + size);
        // GetProfileBinary hands the buffer over to the caller, allocated with new[].
        delete[] data;
        return out;
    }
    // The size is a parameter of its own, so a test can store a length that does not match the
    // bytes. It goes into the companion entry whose name ends in "_Size".
    void WriteBinary(LPCTSTR entry, const std::vector<BYTE>& bytes, int size)
    {
        std::vector<BYTE> copy = bytes;
        // data() of an empty vector may be null. The dummy byte gives the call a usable address
        // while the length passed stays 0.
        BYTE none = 0;
        app->WriteProfileBinary(kSection, entry, copy.empty() ? &none : copy.data(), static_cast<UINT>(copy.size()));
        app->WriteProfileInt(kSection, CString(entry) + u"_Size", size);
    }
    // The caller owns the returned handle and has to close it.
    HKEY SectionKey() { return app->GetSectionKey(kSection); }
    std::vector<BYTE> ControlSet()
    {
        // The control's own set is a plain registry value under the bar's bare name, without a
        // "_Size" entry, so it is read through the registry functions. The first query asks only
        // for the length, the second fetches the bytes; with a length of 0 the result is empty.
        HKEY key = SectionKey();
        DWORD type = 0, size = 0;
        ::RegQueryValueEx(key, kName, nullptr, &type, nullptr, &size);
        std::vector<BYTE> out(size);
        if (size) ::RegQueryValueEx(key, kName, nullptr, &type, out.data(), &size);
        ::RegCloseKey(key);
        return out;
    }
    void WriteControlSet(const std::vector<BYTE>& bytes)
    {
        HKEY key = SectionKey();
        ::RegSetValueEx(key, kName, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        ::RegCloseKey(key);
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    // A member and not a heap object: its window is gone after TearDown, and the C++ object
    // follows when the fixture itself is destroyed.
    CStateBar bar;
    HIMAGELIST images = nullptr;
};

TEST_F(CoolToolBarStateTest, ThreeButtonsWithoutTextsSaveAs55BytesInTheNamedEntries)
{
    Fill(bar, {int{kOpen}, 0, int{kClose}});
    ASSERT_TRUE(bar.SaveState(kSection, kName, TRUE));

    // Count, then per button: command, image (the width for a separator),
    // style byte, has-text, and an empty wide string (FF FE FF 00).
    const std::vector<BYTE> expected = {
        0x03, 0x00, 0x00, 0x00,                                                        //
        0x09, 0x9D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
        0xFF, 0xFE, 0xFF, 0x00,                                                        //
        0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  //
        0xFF, 0xFE, 0xFF, 0x00,                                                        //
        0x0A, 0x9D, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
        0xFF, 0xFE, 0xFF, 0x00,
    };
    // Four bytes of count plus 17 for each of the three buttons: 4 for the command, 4 for the
    // image, 1 for the style, 4 for has-text and 4 for the empty string. That is 4 + 3 * 17 = 55.
    ASSERT_EQ(expected.size(), 55u);
    EXPECT_EQ(Binary(u"Toolbar_ID_59392_ButtonsSettings"), expected);
    EXPECT_EQ(app->GetProfileInt(kSection, u"Toolbar_ID_59392_ButtonsSettings_Size", 0), 55u);
    // A bar without custom buttons still writes its positions, as a count of zero.
    EXPECT_EQ(Binary(u"Toolbar_ID_59392_CustomButtonsPositions"), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_EQ(app->GetProfileInt(kSection, u"Toolbar_ID_59392_CustomButtonsPositions_Size", 0), 4u);
    EXPECT_FALSE(ControlSet().empty()) << "the control's own set sits in the registry under the section";

    // The options in their own section.
    const LPCTSTR options = u"Toolbars State_Toolbar_ID_59392";
    // The default 7 differs from each number expected below, so an entry that was not written
    // cannot pass for a right one.
    EXPECT_EQ(app->GetProfileInt(options, u"Flat", 7), 1u);
    EXPECT_EQ(app->GetProfileInt(options, u"Gripper", 7), 1u);
    EXPECT_EQ(app->GetProfileInt(options, u"TextType", 7), 3u);
    EXPECT_EQ(static_cast<int>(app->GetProfileInt(options, u"MinButtonsWidth", 7)), -1);
    EXPECT_EQ(app->GetProfileInt(options, u"Customizable", 7), 1u);
    EXPECT_EQ(app->GetProfileInt(options, u"DefaultTextColor", 7), ::GetSysColor(COLOR_BTNTEXT));

    // The types' value: every registered type with its four settings and
    // what its object writes; only the first save of the process writes it.
    const std::vector<BYTE> types = Binary(u"Toolbars_CustomButtonsSettings");
    ASSERT_GE(types.size(), 4u);
    // Only the two low bytes of the four-byte count are put together, which is enough for fewer
    // than 65536 types.
    EXPECT_EQ(types[0] + 256 * types[1], COXCoolToolBar::GetCustomButtonTypeCount());
    EXPECT_EQ(app->GetProfileInt(kSection, u"Toolbars_CustomButtonsSettings_Size", 0), types.size());
    // The first save has set the static flag by now. With its value deleted, anything found there
    // later could only have come from the second bar.
    HKEY key = SectionKey();
    ::RegDeleteValue(key, u"Toolbars_CustomButtonsSettings");
    ::RegCloseKey(key);
    CStateBar second;
    ASSERT_TRUE(second.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_TOOLBAR + 1));
    // This bar gets the adjustable style by hand but no id list. The style is enough for its
    // buttons to be saved, as the last check shows.
    second.SetCustomizableButtons(nullptr, 0);
    second.ModifyStyle(0, CCS_ADJUSTABLE);
    EXPECT_TRUE(second.SaveState(kSection, u"Toolbar_ID_59393", TRUE));
    EXPECT_TRUE(Binary(u"Toolbars_CustomButtonsSettings").empty()) << "a second bar writes no types value";
    EXPECT_FALSE(Binary(u"Toolbar_ID_59393_ButtonsSettings").empty());
}

TEST_F(CoolToolBarStateTest, SavedStateComesBackWhole)
{
    MakeSavedBar();
    // Taken before the save, and its own probing save leaves the types flag as it was, so the
    // SaveState below still writes the types' value.
    const Look saved = LookOf(bar);
    ASSERT_TRUE(bar.SaveState(kSection, kName, TRUE));
    MakeOtherBar();
    // Guards the test itself: if both bars looked alike, the equality after the load would prove
    // nothing.
    ASSERT_NE(LookOf(bar), saved);

    ASSERT_TRUE(bar.LoadState(kSection, kName, TRUE));
    Look loaded = LookOf(bar);
    // The windows are made again for the restored buttons.
    for (HWND w : loaded.windows) EXPECT_TRUE(::IsWindow(w));
    // New windows have new handles. Taking over the old ones lets the comparison of the whole look
    // cover everything else, including the type width of 90 and the combo's setting of 41.
    loaded.windows = saved.windows;
    EXPECT_EQ(loaded.ids, saved.ids);
    EXPECT_EQ(loaded.texts, saved.texts);
    EXPECT_EQ(loaded.customs, saved.customs);
    EXPECT_EQ(loaded.remembered, u"Close later");
    EXPECT_EQ(loaded, saved);
    CWnd* combo = bar.GetCustomButtonWindow(2);
    ASSERT_NE(combo, nullptr);
    WCHAR className[32] = {};
    ::GetClassName(combo->m_hWnd, className, 32);
    EXPECT_EQ(std::u16string(className), u"ComboBox");
    EXPECT_EQ(combo->GetParent()->m_hWnd, bar.m_hWnd);

    // A second load in the same process leaves the types alone.
    Combo().setting = 77;
    // The first load set s_bCustomTypesLoaded, so this one skips the types' value and the 77 is
    // not replaced by the saved 41. Buttons and positions are read again, which must not add a
    // second set of placeholders.
    ASSERT_TRUE(bar.LoadState(kSection, kName, TRUE));
    EXPECT_EQ(Combo().setting, 77);
    EXPECT_EQ(bar.GetCount(), static_cast<int>(saved.ids.size())) << "no placeholder doubled";
    EXPECT_EQ(LookOf(bar).customs, saved.customs);
}

TEST_F(CoolToolBarStateTest, EachOptionIsAppliedOnItsOwn)
{
    // For each case prepare runs on a fresh bar, then the values are written to the profile, then
    // the load applies them and check looks at the result. Options not listed in values have no
    // entry at all.
    struct Case {
        const char* what;
        std::vector<std::pair<LPCTSTR, int>> values;
        std::function<void(CStateBar&)> prepare;
        std::function<void(CStateBar&)> check;
    };
    const Case cases[] = {
        {"nothing saved leaves every option", {}, [](CStateBar&) {},
         [this](CStateBar& b) {
             EXPECT_TRUE(b.IsGripper());
             EXPECT_EQ(b.GetButtonTextType(), 3);
             EXPECT_TRUE(b.IsFlat());
             // SetSizes gave the buttons 40 by 30 before the load. A relayout works out another
             // size, so an unchanged m_sizeButton shows that none took place.
             EXPECT_EQ(b.m_sizeButton, CSize(40, 30)) << "no relayout";
         }},
        {"text type 3 over 1 clears the labels and keeps them cleared", {{u"TextType", 3}},
         [](CStateBar& b) {
             // Text type 1 fills the labels from the string table, so there is something for the
             // saved type 3 to clear.
             b.SetButtonTextType(1);
             ASSERT_EQ(std::u16string(static_cast<LPCTSTR>(b.GetButtonText(0))), u"Open");
         },
         [this](CStateBar& b) {
             EXPECT_EQ(b.GetButtonTextType(), 3);
             for (int i = 0; i < b.GetCount(); ++i) EXPECT_TRUE(b.GetButtonText(i).IsEmpty()) << i;
             EXPECT_NE(b.m_sizeButton, CSize(40, 30)) << "relaid out";
         }},
        {"minimum width alone: no relayout", {{u"MinButtonsWidth", 45}}, [](CStateBar&) {},
         [this](CStateBar& b) {
             EXPECT_EQ(SavedOptions(app, b)[u"MinButtonsWidth"], 45);
             CRect item;
             b.GetItemRect(0, &item);
             // The item grows to the minimum of 45 although m_sizeButton keeps its width of 40, so
             // the limit works without a relayout.
             EXPECT_GE(item.Width(), 45);
             EXPECT_EQ(b.m_sizeButton, CSize(40, 30));
         }},
        {"maximum width relays out", {{u"MaxButtonsWidth", 60}}, [](CStateBar&) {},
         [this](CStateBar& b) {
             EXPECT_EQ(SavedOptions(app, b)[u"MaxButtonsWidth"], 60);
             // The relaid size is the image plus 8 across and 6 down. With the 16 by 15 images
             // given to SetSizes that is 24 by 21.
             EXPECT_EQ(b.m_sizeButton, CSize(b.m_sizeImage.cx + 8, b.m_sizeImage.cy + 6));
         }},
        {"customisable without an id list stays plain", {{u"Customizable", 1}},
         [](CStateBar& b) {
             // The list is taken away and the adjustable style set by hand, so the check can show
             // that applying the option removes the style when there are no ids to offer.
             b.SetCustomizableButtons(nullptr, 0);
             b.ModifyStyle(0, CCS_ADJUSTABLE);
         },
         [this](CStateBar& b) {
             EXPECT_FALSE(b.IsCustomizable(TRUE));
             EXPECT_FALSE(b.GetStyle() & CCS_ADJUSTABLE);
         }},
        {"flat off, list on, arrows off",
         {{u"Flat", 0}, {u"List", 1}, {u"DropDownArrow", 0}}, [](CStateBar&) {},
         [this](CStateBar& b) {
             EXPECT_FALSE(b.IsFlat());
             EXPECT_TRUE(b.SendMessage(TB_GETSTYLE) & TBSTYLE_LIST);
             EXPECT_FALSE(b.GetDropDownArrows());
         }},
        {"flags, indent and colours are kept",
         {{u"Cool", 1}, {u"Gripper", 0}, {u"Separator", 0}, {u"Indent", 9}, {u"DefaultTextColor", 0x102030},
          {u"HotTextColor", 0x0000C0}},
         [](CStateBar&) {},
         [this](CStateBar& b) {
             // Some of these options are not asked from the bar directly. Saving them again and
             // reading the entries shows what the bar holds.
             const std::map<std::u16string, int> saved = SavedOptions(app, b);
             EXPECT_EQ(saved.at(u"Cool"), 1);
             EXPECT_FALSE(b.IsGripper());
             EXPECT_EQ(saved.at(u"Separator"), 0);
             EXPECT_EQ(saved.at(u"Indent"), 9);
             EXPECT_EQ(b.GetDefaultTextColor(), COLORREF{0x102030});
             EXPECT_EQ(b.GetHotTextColor(), COLORREF{0x0000C0});
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStateBar b;
        ASSERT_TRUE(b.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_TOOLBAR + 2 + n));
        CString name;
        // A name of its own per case keeps the entries of an earlier case out of this one. The
        // first case reads from "Toolbars State_Options0".
        name.Format(u"Options%d", n++);
        Fill(b, {int{kOpen}, 0, int{kClose}});
        // Without text rows a relayout sizes the buttons from the images.
        b.SendMessage(TB_SETMAXTEXTROWS, 0);
        b.SetSizes(CSize(40, 30), CSize(16, 15));
        c.prepare(b);
        const CString optionSection = CString(kSection) + u"_" + name;
        for (const auto& [entry, value] : c.values) app->WriteProfileInt(optionSection, entry, value);
        // Not customisable: only the options are read.
        EXPECT_TRUE(b.LoadState(kSection, name, TRUE));
        c.check(b);
        b.DestroyWindow();
    }
}

// Every saved form cut at every byte (with its size entry following the cut
// or not), counts beyond the data, a text longer than what is left, bytes
// left over and custom types nobody registered: the load answers FALSE and
// the bar, its options, the types and their objects stay as they were.
TEST_F(CoolToolBarStateTest, DamagedStateChangesNothing)
{
    MakeSavedBar();
    ASSERT_TRUE(bar.SaveState(kSection, kName, TRUE));
    const CString name(kName);
    const CString buttonsEntry = name + u"_ButtonsSettings";
    const CString positionsEntry = name + u"_CustomButtonsPositions";
    const LPCTSTR typesEntry = u"Toolbars_CustomButtonsSettings";
    const std::vector<BYTE> buttons = Binary(buttonsEntry), positions = Binary(positionsEntry),
                            types = Binary(typesEntry), controlSet = ControlSet();
    ASSERT_FALSE(buttons.empty());
    // A count of four bytes, then eight bytes for each of the two custom buttons, 20 in all. The
    // change to the saved place further down depends on this layout.
    ASSERT_EQ(positions.size(), 4u + 2 * 8);
    ASSERT_FALSE(types.empty());
    ASSERT_FALSE(controlSet.empty());
    MakeOtherBar();
    // Taken once, after the valid state was saved and the bar changed. Each refused load is
    // compared with it, so nothing between the loads may alter the bar.
    const Look before = LookOf(bar);

    auto restoreAll = [&] {
        WriteBinary(buttonsEntry, buttons, static_cast<int>(buttons.size()));
        WriteBinary(positionsEntry, positions, static_cast<int>(positions.size()));
        WriteBinary(typesEntry, types, static_cast<int>(types.size()));
        WriteControlSet(controlSet);
    };
    int loads = 0;
    // One damaged load; bFull also compares every saved option and puts
    // every value back afterwards.
    auto refused = [&](const std::string& what, bool bFull = true) {
        SCOPED_TRACE(what);
        ++loads;
        // Cleared for each load. Otherwise the types would count as loaded already and damage to
        // their value would go unread.
        COXCoolToolBar::s_bCustomTypesLoaded = FALSE;
        // Starts as TRUE, so a load that throws before answering also fails the check for FALSE.
        BOOL result = TRUE;
        EXPECT_NO_THROW(result = bar.LoadState(kSection, kName, TRUE));
        EXPECT_FALSE(result);
        Look after = LookOf(bar, bFull);
        // The short look has an empty saved map; the earlier one is filled in so that operator==
        // compares only what was collected.
        if (!bFull) after.saved = before.saved;
        EXPECT_EQ(after.ids, before.ids);
        EXPECT_EQ(after.texts, before.texts);
        EXPECT_EQ(after.customs, before.customs);
        EXPECT_EQ(after.options, before.options);
        EXPECT_EQ(after, before);
        // A short run leaves the damage in place. That does no harm in the cut loops, because the
        // same entry is written anew before the next load and restoreAll follows each loop.
        if (bFull) restoreAll();
        // Lets a loop stop at its first failure instead of repeating the same message for each
        // remaining cut.
        return after == before && !result;
    };

    struct Form {
        const char* name;
        LPCTSTR entry;  // nullptr: the control's own set
        const std::vector<BYTE>* bytes;
    };
    const Form forms[] = {{"buttons", buttonsEntry, &buttons},
                          {"positions", positionsEntry, &positions},
                          {"types", typesEntry, &types},
                          {"control set", nullptr, &controlSet}};
    for (const Form& f : forms) {
        const std::vector<BYTE>& full = *f.bytes;
        // Goes from an empty value up to one byte short of the whole, so the full form is not
        // among the cuts.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            const std::vector<BYTE> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
            // Every saved option is compared now and then (saving them writes).
            const bool compareAll = cut % 16 == 0;
            if (f.entry) {
                // Here the size entry agrees with the shortened bytes, so the load has to notice
                // the damage while reading them. The second write keeps the old size, which then
                // promises more than is there.
                WriteBinary(f.entry, part, static_cast<int>(cut));
                if (!refused(std::string(f.name) + " cut at " + std::to_string(cut), compareAll)) break;
                WriteBinary(f.entry, part, static_cast<int>(full.size()));
                if (!refused(std::string(f.name) + " cut at " + std::to_string(cut) + ", size as before", compareAll))
                    break;
            } else {
                WriteControlSet(part);
                if (!refused(std::string(f.name) + " cut at " + std::to_string(cut), compareAll)) break;
            }
        }
        restoreAll();
        // A byte too many.
        std::vector<BYTE> longer = full;
        longer.push_back(0);
        if (f.entry) WriteBinary(f.entry, longer, static_cast<int>(longer.size()));
        else WriteControlSet(longer);
        refused(std::string(f.name) + " with a byte left over");
        // The checks below patch a count in the first four bytes. The control's own set is not
        // written by the bar's code, so no such count is assumed for it.
        if (!f.entry) continue;
        // Counts beyond the data.
        for (uint32_t count : {uint32_t{0x7FFFFFFF}, uint32_t{0xFFFFFFFF}, uint32_t(full[0] + 1)}) {
            std::vector<BYTE> bad = full;
            // Writes the count in little-endian order: 0x7FFFFFFF becomes FF FF FF 7F. 0xFFFFFFFF
            // reads as -1 in a signed int, and the third count is one more than the real one, 8
            // instead of 7 for the buttons.
            for (int i = 0; i < 4; ++i) bad[static_cast<size_t>(i)] = static_cast<BYTE>(count >> (8 * i));
            WriteBinary(f.entry, bad, static_cast<int>(bad.size()));
            refused(std::string(f.name) + " counting " + std::to_string(count));
        }
    }

    // A text longer than what is left: the first label's length byte.
    {
        std::vector<BYTE> bad = buttons;
        const BYTE marker[] = {0xFF, 0xFE, 0xFF};
        auto at = std::search(bad.begin(), bad.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(at, bad.end());
        // The byte after the marker is the number of characters. 254 wide characters need 508
        // bytes, more than the value has left.
        at[3] = 0xFE;
        WriteBinary(buttonsEntry, bad, static_cast<int>(bad.size()));
        refused("a label's length past the end");
        // A length byte of FF says that a 16-bit length follows. FD FF is 65533, just below the
        // values FFFE and FFFF that the archive format keeps for other purposes.
        at[3] = 0xFF;  // a 16-bit length follows
        at[4] = 0xFD;
        at[5] = 0xFF;
        WriteBinary(buttonsEntry, bad, static_cast<int>(bad.size()));
        refused("a long label's length past the end");
    }
    // Custom types nobody registered, in the types and in the positions.
    {
        // Changes only the first place where the id stands as four little-endian bytes. For 3202
        // to 4242 that turns 82 0C 00 00 into 92 10 00 00. The ids must fit in 16 bits, since the
        // two upper bytes have to be zero. An id that is not found fails the test.
        auto replaced = [](std::vector<BYTE> bytes, UINT from, UINT to) {
            for (size_t i = 0; i + 4 <= bytes.size(); ++i)
                if (bytes[i] == (from & 0xFF) && bytes[i + 1] == (from >> 8) && !bytes[i + 2] && !bytes[i + 3]) {
                    bytes[i] = static_cast<BYTE>(to & 0xFF);
                    bytes[i + 1] = static_cast<BYTE>(to >> 8);
                    return bytes;
                }
            ADD_FAILURE() << "id not found";
            return bytes;
        };
        const std::vector<BYTE> unknownType = replaced(types, kEditId, 4242);
        WriteBinary(typesEntry, unknownType, static_cast<int>(unknownType.size()));
        refused("a type nobody registered in the types");
        const std::vector<BYTE> unknownPosition = replaced(positions, kEditId, 4242);
        WriteBinary(positionsEntry, unknownPosition, static_cast<int>(unknownPosition.size()));
        refused("a custom button of a type nobody registered");
        // A saved place past the end of the bar.
        std::vector<BYTE> far = positions;
        // Offset 12 lies behind the count and the first record, so this is the low byte of the
        // second button's place. It becomes 60 on a bar of seven entries.
        far[4 + 8] = 60;
        WriteBinary(positionsEntry, far, static_cast<int>(far.size()));
        refused("a custom button past the end");
    }
    // Makes sure that the loops really ran: with nearly empty forms or an early break, the test
    // would otherwise check very little.
    EXPECT_GT(loads, 100);

    // Whole again, it loads.
    COXCoolToolBar::s_bCustomTypesLoaded = FALSE;
    // Shows that the refusals came from the damage and not from the test's setup: the same bar
    // takes the restored bytes, with seven buttons and the combo's setting of 41.
    EXPECT_TRUE(bar.LoadState(kSection, kName, TRUE));
    EXPECT_EQ(LookOf(bar).ids.size(), size_t{buttons[0]});
    EXPECT_EQ(Combo().setting, 41);
    RestoreComboType();
}

TEST_F(CoolToolBarStateTest, WithoutARegistryKeyOnlyTheOptionsAreKept)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "toolbar-state-ini";
    std::filesystem::create_directories(dir);
    const std::filesystem::path ini = dir / "settings.ini";
    // Both names are heap strings released with free. Clearing the registry key switches the
    // profile calls over to the INI file named below.
    free(const_cast<LPTSTR>(app->m_pszRegistryKey));
    app->m_pszRegistryKey = nullptr;
    free(const_cast<LPTSTR>(app->m_pszProfileName));
    const std::u16string path = ini.u16string();
    // A copy from _wcsdup matches the free above. A pointer into path would dangle, because the
    // application lives on until TearDown.
    app->m_pszProfileName = _wcsdup(path.c_str());

    Fill(bar, {int{kOpen}, 0, int{kClose}});
    // The bar is customisable, so its state includes the control's own set, which is kept in a
    // registry key. Without a key the whole save is refused before anything is written.
    EXPECT_FALSE(bar.SaveState(kSection, kName, TRUE));
    EXPECT_FALSE(std::filesystem::exists(ini)) << "nothing written at all";

    app->WriteProfileInt(u"Toolbars State_Toolbar_ID_59392", u"Gripper", 0);
    app->WriteProfileInt(u"Toolbars State_Toolbar_ID_59392", u"Indent", 4);
    const std::vector<int> ids = [&] {
        std::vector<int> out;
        for (int i = 0; i < bar.GetCount(); ++i) out.push_back(static_cast<int>(bar.GetItemID(i)));
        return out;
    }();
    // The answer is FALSE because the buttons cannot be read without a registry key, but the
    // options in the INI file have been applied: the gripper, on until now, is off.
    EXPECT_FALSE(bar.LoadState(kSection, kName, TRUE));
    EXPECT_FALSE(bar.IsGripper());
    // Saved by a bar no longer customisable, the options land in the INI file.
    bar.SetAdvancedCustomizable(FALSE);
    EXPECT_EQ(SavedOptions(app, bar)[u"Indent"], 4);
    EXPECT_EQ(bar.GetCount(), static_cast<int>(ids.size()));
    std::filesystem::remove_all(dir);
}

} // namespace
