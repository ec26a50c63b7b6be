#include "app/templates/CEditorMultiDocTemplate.h"

#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/winuser.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/menus/menus.h"

#include "tests/platform/base/ScopedTestState.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.GetString()); }

class EditorTemplateSettingsTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        app.m_pszProfileName = _wcsdup(P("Vesk Pro.ini").c_str());
    }
    CWinApp app{u"EditorTemplateTest"};
};

TEST(EditorTemplate, OwnDocStringsAnswerOnlyTheirFourFields)
{
    CEditorMultiDocTemplate custom(u"Notes", u"");
    custom.m_strFilterExt = u".nts";
    CString out;
    EXPECT_TRUE(custom.GetDocString(out, CDocTemplate::fileNewName));
    EXPECT_EQ(U8(out), "Notes");
    EXPECT_TRUE(custom.GetDocString(out, CDocTemplate::filterExt));
    EXPECT_EQ(U8(out), ".nts");

    // Not shown in File/New: the caller's string stays as it was.
    custom.m_bShowInFileNew = FALSE;
    CString empty;
    EXPECT_FALSE(custom.GetDocString(empty, CDocTemplate::fileNewName));
    EXPECT_TRUE(empty.IsEmpty());
    CString kept(u"kept");
    EXPECT_TRUE(custom.GetDocString(kept, CDocTemplate::fileNewName));
    EXPECT_EQ(U8(kept), "kept");
    EXPECT_TRUE(custom.GetDocString(kept, CDocTemplate::windowTitle));
    EXPECT_EQ(U8(kept), "kept");

    EXPECT_TRUE(custom.IsUserDefinedType());
    EXPECT_TRUE(custom.IsTextType());
    EXPECT_FALSE(custom.IsJavaType());
}

TEST(EditorTemplate, BuiltInTypesReadTheirStringsFromTheResource)
{
    CEditorMultiDocTemplate java(283, nullptr, nullptr, u"/EventHandlers/Java file/onCreate.script");
    CString s;
    java.GetDocString(s, CDocTemplate::fileNewName);
    EXPECT_EQ(U8(s), "Java file");
    EXPECT_TRUE(java.IsJavaType());
    EXPECT_FALSE(java.IsUserDefinedType());
    EXPECT_TRUE(U8(java.m_strHandlerFolder).ends_with("/Tools/EventHandlers/Java file"));
    // The check counts case.
    CEditorMultiDocTemplate upper(0, nullptr, nullptr, nullptr, u"", u"J", u"", u".JAVA", TRUE, u"");
    EXPECT_FALSE(upper.IsJavaType());
    upper.GetDocString(s, CDocTemplate::docName);
    EXPECT_EQ(U8(s), "Untitled");
    EXPECT_TRUE(U8(upper.m_strCreateScript).ends_with("/Tools/EventHandlers/J/onCreate.script"));
}

TEST_F(EditorTemplateSettingsTest, TabInfoTakesNineOrTenNumbersAndIgnoresOtherCounts)
{
    const EditorTabSettings start = [] {
        EditorTabSettings s;
        for (int i = 0; i < EditorTabSettings::count; ++i) s[i] = 100 + i;
        return s;
    }();
    struct Case {
        const char16_t* stored;
        std::vector<int> expected; // empty: unchanged
    };
    const Case cases[] = {
        {u"1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8, 9, 109}},
        {u"1,2,3,4,5,6,7,8,9,10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"1,2,3,4,5,6,7,8,9,10,11", {}},
        {u"1,2,3", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        CEditorMultiDocTemplate type(u"Notes", u"");
        type.m_tabSettings = start;
        app.WriteProfileString(u"Notes", u"TabInfo", c.stored);
        type.LoadTypeSettings();
        for (int i = 0; i < EditorTabSettings::count; ++i)
            EXPECT_EQ(type.m_tabSettings[i], c.expected.empty() ? start[i] : c.expected[static_cast<size_t>(i)])
                << vesk::Utf16ToUtf8(c.stored) << " field " << i;
    }
}

TEST_F(EditorTemplateSettingsTest, TabInfoIsWrittenOnlyAfterAChangeAndReadsBack)
{
    CEditorMultiDocTemplate type(u"Notes", u"");
    type.m_tabSettings[EditorTabSettings::tabWidth] = 3;
    type.SaveTypeSettings();
    EXPECT_TRUE(app.GetProfileString(u"Notes", u"TabInfo", u"").IsEmpty());
    type.m_bTabSettingsChanged = TRUE;
    type.SaveTypeSettings();
    CEditorMultiDocTemplate again(u"Notes", u"");
    again.LoadTypeSettings();
    EXPECT_EQ(again.m_tabSettings, type.m_tabSettings);
}

TEST_F(EditorTemplateSettingsTest, TheTypeIconComesFromTheRegisteredDefaultIconWithItsIndex)
{
    ScopedEnv config("VESK_CONFIG_HOME", N("config"));
    vesk::ResetRegistryForTests();
    // An image file to name: a small window's picture. The folder has a ','
    // of its own, so only the last one separates the index.
    MakeDir("a,b");
    HWND w = ::CreateWindowEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(vesk::display::test::SaveWindowPng(w, N("a,b/icon.png")));
    ::DestroyWindow(w);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u".nts", REG_SZ, u"NtsFile", 0), ERROR_SUCCESS);
    const struct {
        std::u16string value;
        bool icon;
    } cases[] = {
        {P("a,b/icon.png") + u",0", true},
        {P("a,b/icon.png"), false}, // no index: no icon
        {P("a,b/icon.png") + u",1", false},
        {P("a,b/missing.png") + u",0", false},
        {u",0", false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, u"NtsFile\\DefaultIcon", REG_SZ, c.value.c_str(), 0), ERROR_SUCCESS);
        CEditorMultiDocTemplate type(u"Notes", u"");
        type.m_strFilterExt = u".nts";
        HICON icon = type.GetTypeIcon();
        EXPECT_EQ(icon != nullptr, c.icon) << vesk::Utf16ToUtf8(c.value);
        // Loaded once and kept.
        EXPECT_EQ(type.GetTypeIcon(), icon);
    }
    // A type without an extension, or an extension nobody registered, has none.
    CEditorMultiDocTemplate bare(u"Bare", u"");
    EXPECT_EQ(bare.GetTypeIcon(), nullptr);
    bare.m_strFilterExt = u".unregistered";
    EXPECT_EQ(bare.GetTypeIcon(), nullptr);
    vesk::ResetRegistryForTests();
}

TEST(EditorTemplate, CloneAndCopyCarryTheLanguageSettings)
{
    CEditorMultiDocTemplate source(u"Src", u"");
    source.m_strFilterExt = u".src";
    source.m_strLineComment = u"#";
    source.m_chStringEscape = u'^';
    source.m_tabSettings[EditorTabSettings::indentWidth] = 7;
    source.m_keywords.SetAt(u"begin", nullptr);
    source.AddSmartKey(u"{", u"/k.script", u"", true, 0);

    std::unique_ptr<CEditorMultiDocTemplate> clone(source.CloneType());
    EXPECT_EQ(U8(clone->m_strFilterExt), ".src");
    EXPECT_EQ(clone->m_chStringEscape, u'^');
    EXPECT_EQ(clone->m_tabSettings, source.m_tabSettings);
    // The clone keeps the default comment; copying settings carries it.
    EXPECT_EQ(U8(clone->m_strLineComment), "//");

    CEditorMultiDocTemplate target(u"Dst", u"");
    target.m_strFilterExt = u".dst";
    source.CopySettingsTo(&target);
    EXPECT_EQ(U8(target.m_strLineComment), "#");
    EXPECT_TRUE(target.IsKeyword(u"begin"));
    EXPECT_FALSE(target.IsKeyword(u"Begin"));
    EXPECT_TRUE(target.HasSmartKey(u"{"));
    EXPECT_EQ(U8(target.m_strFilterExt), ".dst"); // document strings are not copied
}

TEST(EditorTemplate, TheDefaultMenuHasFileExitAndEditCopyPaste)
{
    CEditorMultiDocTemplate type(u"Notes", u"");
    type.BuildDefaultMenu();
    ASSERT_NE(type.m_hMenuShared, nullptr);
    ASSERT_EQ(::GetMenuItemCount(type.m_hMenuShared), 2);
    HMENU file = ::GetSubMenu(type.m_hMenuShared, 0);
    HMENU edit = ::GetSubMenu(type.m_hMenuShared, 1);
    EXPECT_EQ(::GetMenuItemID(file, 0), 57665u);
    EXPECT_EQ(::GetMenuItemID(edit, 0), 57634u);
    EXPECT_EQ(::GetMenuItemID(edit, 1), 57637u);
}

} // namespace
