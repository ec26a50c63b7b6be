// The DocumentTemplate object against a live editor type behind a main
// window: its members from JScript and VBScript on a worker while this
// thread serves the window, the ranges and re-apply rules of the tab
// settings, tab views, smart keys, colour expressions, and the answers of an
// object whose type does not exist.
#include "scriptobjects/data/CXDocumentTemplate.h"

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppFolders.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace dispatch_calls;

namespace {

// Serves the requests these members make of the main window: work on this
// thread, and the lookup of the one type by its extension (".pages").
class WorkFrame : public CFrameWnd {
public:
    // lParam must be the address of a std::function<void()> that stays alive until this handler
    // returns; the work runs in place on the window's thread and is not copied.
    LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    // Accepts the extension with or without its dot: "pages" becomes ".pages" before the
    // comparison. A null or unknown extension answers 0, which the object under test takes as
    // having no type.
    LRESULT OnGetTemplate(WPARAM, LPARAM lParam)
    {
        const auto* ext = reinterpret_cast<LPCTSTR>(lParam);
        if (!ext) return 0;
        CString name = ext;
        // IsEmpty is asked first so that name[0] is not read from an empty text. An empty
        // extension turns into "." and matches nothing.
        if (name.IsEmpty() || name[0] != u'.') name = u"." + name;
        return name == u".pages" ? reinterpret_cast<LRESULT>(known) : 0;
    }
    // Not owned: the fixture creates the type and deletes it in TearDown.
    CDocTemplate* known = nullptr;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WorkFrame, CFrameWnd)
    ON_MESSAGE(UM_RUN_ON_UI_THREAD, OnRun)
    ON_MESSAGE(UM_GET_DOCUMENT_TEMPLATE, OnGetTemplate)
END_MESSAGE_MAP()

class DocumentTemplateObject : public ::testing::Test {
protected:
    // The order matters: the window exists before g_pMainFrame points to it, and the type exists
    // before both the frame and the script object refer to it.
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new WorkFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        g_pMainFrame = frame;
        type = new CEditorMultiDocTemplate(u"Pages", u"");
        frame->known = type;
        object = (new CXDocumentTemplate(type))->GetIDispatch(FALSE);
    }
    // Undoes SetUp so that nothing is left pointing at a freed object: the script object goes
    // before the type it was made for, and g_pMainFrame is cleared before its window is destroyed.
    // Pumping then handles what the destruction left in the queue while COM is still initialised.
    void TearDown() override
    {
        object->Release();
        delete type;
        g_pMainFrame = nullptr;
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    // The value of a property read on a worker while this thread serves the main window.
    std::u16string ReadOnWorker(const char16_t* name)
    {
        std::u16string text;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            CoInitialize(nullptr);
            Outcome o = Call(object, name, {}, DISPATCH_PROPERTYGET);
            // A boolean is spelled out so that one text comparison serves a property such as
            // VelocityTagRules, which reads as false when unset and as a text like "#" otherwise.
            text = o.value.vt == VT_BOOL ? (o.Bool() ? u"true" : u"false") : o.Text();
            CoUninitialize();
            // Set last, after the text is written and COM is closed on this thread. The text
            // itself is read only after the join, so it needs no lock.
            done = true;
        });
        // Pumping has to come before the join. A member that sends a message to the main window
        // blocks the worker until this thread handles it, so joining first would leave both
        // threads waiting.
        vesk::display::test::PumpUntil([&] { return done.load(); }, 5000);
        worker.join();
        return text;
    }
    // Runs the script on a worker with the object as "t" while this thread
    // serves the main window; the text the script leaves in "r", or the error.
    std::u16string RunOnWorker(const char16_t* language, const std::u16string& code, IDispatch* target = nullptr)
    {
        auto* out = new CXList;
        std::u16string error;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            {
                // The inner block ends the script engine before done is set, so its teardown still
                // happens while the other thread is pumping messages.
                script_values::ScriptRun run(language);
                run.Add(u"t", target ? target : object);
                run.Add(u"out", out->GetIDispatch(FALSE));
                // The script only has to leave a value in r. The added line turns it into text in
                // the language's own way, so a number 6 arrives as "6" and the list holds a string
                // in both languages.
                const std::u16string tail = std::u16string(language) == u"JScript" ? u"\nout.addTail(String(r));"
                                                                                   : u"\nout.addTail CStr(r)";
                // An error text becomes the result, so a failing script shows its message in the
                // caller's comparison.
                if (!run.Run(code + tail)) error = u"error: " + (run.errors.empty() ? u"" : run.errors.back());
            }
            done = true;
        });
        vesk::display::test::PumpUntil([&] { return done.load(); }, 10000);
        worker.join();
        std::u16string result = error;
        // Read only when the script ran without error and added exactly one item. Anything in it
        // other than a non-null string gives "(not text)", which no case expects.
        if (result.empty() && out->GetCount() == 1) {
            const VARIANT* v = out->GetAt(0);
            result = v && v->vt == VT_BSTR && v->bstrVal ? v->bstrVal : u"(not text)";
        }
        // The list was made with new and the engine that used it is gone, so this gives up the
        // creator's reference.
        out->ExternalRelease();
        return result;
    }
    WorkFrame* frame = nullptr;
    CEditorMultiDocTemplate* type = nullptr;
    IDispatch* object = nullptr;
};

TEST_F(DocumentTemplateObject, VelocityRulesTakeTextOrTheDefaultMark)
{
    // Before anything is stored the property reads as a boolean and not as an empty text.
    EXPECT_EQ(ReadOnWorker(u"VelocityTagRules"), u"false");
    const struct {
        const char* name;
        std::function<VARIANT()> value;
        CString stored;
    } rows[] = {
        {"a text", [] { return Str(u"#$"); }, u"#$"},
        {"true", [] { return Bool(true); }, u"#"},
        {"an empty text", [] { return Str(u""); }, u"#"},
        {"a number that is not zero", [] { return Int(3); }, u"#"},
    };
    // Only a non-empty text is kept as it is, so "#$" stays "#$". True, an empty text and the
    // number 3 all store the default mark "#".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Call(object, u"VelocityTagRules", {row.value()}, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(type->m_strVelocityTagRules, row.stored);
    }
    EXPECT_EQ(ReadOnWorker(u"VelocityTagRules"), u"#");
    // The XML rule bit follows the value given, and leaves the other bits.
    type->m_nXmlRules = 4;
    // Clearing the rule on 4 leaves 4, since its bit was not set; setting it gives 5, and clearing
    // it again returns to 4. Writes and reads alternate between XMLTagRules and XMLRules to show
    // that both names work on the same bit.
    Call(object, u"XMLTagRules", {Bool(false)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(type->m_nXmlRules, 4);
    EXPECT_EQ(ReadOnWorker(u"XMLRules"), u"false");
    Call(object, u"XMLRules", {Bool(true)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(type->m_nXmlRules, 5);
    EXPECT_EQ(ReadOnWorker(u"XMLTagRules"), u"true");
    Call(object, u"XMLTagRules", {Bool(false)}, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(type->m_nXmlRules, 4);
}

TEST_F(DocumentTemplateObject, MembersFromJScriptAndVBScriptOnAWorker)
{
    // The folder paths are globals of the whole process, so they are kept here and put back at the
    // end of the test.
    const CString savedInstall = g_installPath, savedData = g_dataPath;
    g_installPath = u"/inst";
    g_dataPath = u"/data";
    // The cases run in order on one object, and what they set stays. VelocityTagRules must be
    // asked for its type before a later case sets it to True, and the checks after the loop rely
    // on scriptFolder still being Pages2.
    struct Case {
        const char16_t* language;
        std::u16string code;
        std::u16string result;
    } cases[] = {
        {u"JScript", u"r = String(t.setEOLComment('--')) + t.getEOLComment();", u"true--"},
        {u"JScript", u"r = t.setDelimiters('begin', 'end') + ':' + t.getStartDelimiters() + t.getEndDelimiters();",
         u"true:beginend"},
        {u"JScript", u"t.setMultilineComment('(*', '*)', true); r = t.getMultilineStartComment() + t.getMultilineEndComment();",
         u"(**)"},
        {u"JScript", u"t.stringEscapeChar = '%x'; r = t.stringEscapeChar;", u"%"},
        {u"JScript", u"t.stringEscapeChar = ''; r = t.stringEscapeChar.length;", u"0"},
        {u"JScript", u"t.specialKeywordCharacters = '-$'; t.specialKeywordExpression2 = 'a+'; "
                     u"r = t.specialKeywordCharacters + t.specialKeywordExpression2;",
         u"-$a+"},
        // Out of range: ignored without error.
        {u"JScript", u"t.tabWidth = 6; t.tabWidth = 1; t.tabWidth = 32; r = t.tabWidth;", u"6"},
        {u"JScript", u"t.autoIndentOption = -1; t.autoIndentOption = 4; t.autoIndentOption = -2; r = t.autoIndentOption;",
         u"-1"},
        {u"JScript", u"t.useSpacesForTab = true; r = t.useSpacesForTab + ',' + typeof t.useSpacesForTab;",
         u"true,boolean"},
        {u"JScript", u"t.scriptFolder = 'Pages2'; r = t.scriptFolder + '|' + t.getCallbackFolder() + '|' + "
                     u"t.getCallbackFolder(true) + '|' + t.getUserCallbackFolder();",
         u"Pages2|/inst/Tools/EventHandlers/Pages2|/data/FileHandlers/Pages2|/data/FileHandlers/Pages2"},
        {u"JScript", u"r = [t.isTextType(), t.isPublic(), t.isImageType(), t.lockOpenFiles].join();",
         u"true,true,false,true"},
        {u"JScript", u"r = t.addSyntaxColorExpression('dt broken', '(', '#ff0000');", u"false"},
        {u"JScript", u"r = t.addSyntaxColorExpression('dt worded', 'ab+', 'red', 1);", u"true"},
        {u"JScript", u"r = t.getSmartKeysList().count;", u"0"},
        {u"VBScript", u"t.setEOLComment \"'\"\nr = t.getEOLComment()", u"'"},
        {u"VBScript", u"t.indentWidth = 8\nt.indentWidth = 40\nr = t.indentWidth", u"8"},
        {u"VBScript", u"r = TypeName(t.VelocityTagRules)", u"Boolean"},
        {u"VBScript", u"t.VelocityTagRules = True\nr = t.VelocityTagRules", u"#"},
        {u"VBScript", u"t.addTabView \"Design\", \"htmleditor\"\nt.addTabView \"Other\", \"source\", \"\", \"x.txt\"\n"
                      u"r = TypeName(t.getBaseType())",
         u"String"},
        {u"VBScript", u"t.backgroundColorFlag = 3\nr = t.backgroundColorFlag", u"3"},
    };
    for (const Case& c : cases) EXPECT_EQ(RunOnWorker(c.language, c.code), c.result) << vesk::Utf16ToUtf8(c.code);
    // This is the third argument of setMultilineComment, which the script itself has no getter for
    // in these cases.
    EXPECT_TRUE(type->m_bMultilineCommentOption);
    // Setting scriptFolder also rebuilt the path of the type's creation script from the install
    // folder and the new folder name.
    EXPECT_EQ(type->m_strCreateScript, u"/inst/Tools/EventHandlers/Pages2/onCreate.script");
    // A broken expression makes no colour element; a colour word makes a black one.
    EXPECT_EQ(FindSyntaxColor(u"dt broken"), nullptr);
    // ASSERT, because the next line reads through the pointer.
    ASSERT_NE(FindSyntaxColor(u"dt worded"), nullptr);
    EXPECT_EQ(FindSyntaxColor(u"dt worded")->m_color, 0u);
    // Two expressions were offered, but the broken one is not in the type's list either.
    EXPECT_EQ(type->GetColorExpressions().GetCount(), 1);
    // The size is asserted before the elements are indexed. The fourth argument of addTabView ends
    // up as the document file of the second view.
    ASSERT_EQ(type->GetTabViews().size(), 2u);
    EXPECT_EQ(type->GetTabViews()[0].kind, u"htmleditor");
    EXPECT_EQ(type->GetTabViews()[1].documentFile, u"x.txt");
    g_installPath = savedInstall;
    g_dataPath = savedData;
}

// Each of the ten numbers is stored, and the type's open views take the
// settings again, always or only when the value changed.
TEST_F(DocumentTemplateObject, TabSettingsReachTheOpenViewsByTheirRule)
{
    using T = EditorTabSettings;
    // For each setting: its slot in the type's array, whether scripts give it as a boolean, a
    // starting value and a different one, and whether storing an equal value still counts as a
    // change. With tabWidth, 4 over 4 raises the changed flag; with indentWidth, 4 over 4 does
    // not, but 2 over 4 does.
    const struct {
        const char16_t* name;
        int index;
        bool flag;
        int current, other;
        bool always;
    } rows[] = {
        {u"tabWidth", T::tabWidth, false, 4, 8, true},
        {u"autoIndentOption", T::autoIndentOption, false, 2, 3, true},
        {u"indentOpenBrace", T::indentOpenBrace, true, 0, 1, true},
        {u"indentComment", T::indentComment, true, 1, 0, false},
        {u"indentCaseLabels", T::indentCaseLabels, true, 0, 1, false},
        {u"indentWidth", T::indentWidth, false, 4, 2, false},
        {u"useSpacesForIndent", T::useSpacesForIndent, true, 0, 1, false},
        {u"useSpacesForTab", T::useSpacesForTab, true, 0, 1, false},
        {u"indentCloseBrace", T::indentCloseBrace, true, 0, 1, false},
        {u"indentStyle", T::indentStyle, false, 1, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(row.name));
        // Flags are passed as booleans but stored as numbers, so a true is expected back as 1 in
        // the array.
        const auto value = [&](int n) { return row.flag ? Bool(n != 0) : Int(n); };
        // Written straight into the array, past the property setter, so that the first call below
        // really gives the value already stored.
        type->m_tabSettings[row.index] = row.current;
        type->m_bTabSettingsChanged = FALSE;
        Call(object, row.name, {value(row.current)}, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(type->m_bTabSettingsChanged != FALSE, row.always) << "the same value";
        // Cleared again, because in the rows marked always the first call has just raised it and
        // the second check would otherwise prove nothing.
        type->m_bTabSettingsChanged = FALSE;
        Call(object, row.name, {value(row.other)}, DISPATCH_PROPERTYPUT);
        EXPECT_TRUE(type->m_bTabSettingsChanged) << "another value";
        EXPECT_EQ(type->m_tabSettings[row.index], row.other);
    }
}

TEST_F(DocumentTemplateObject, SmartKeysStandForTheTypesLiveBindings)
{
    // The hex escape ends before the letter u, which is not a hex digit, so this event string has
    // two characters: 0x11 and u.
    type->AddSmartKey(u"\x11u", u"/Scripts/Upper Case.js", u"Upper", true, 0);
    type->AddSmartKey(u"(", u"/Scripts/Paren.js", u"", false, 0);
    EXPECT_EQ(RunOnWorker(u"JScript", u"var l = t.getSmartKeysList(); var k = l.getAt(0); r = l.count + '|' + k.getFileType();"),
              u"2|");
    Outcome list = Call(object, u"getSmartKeysList");
    ASSERT_NE(list.Object(), nullptr);
    IDispatch* upper = nullptr;
    // The binding is found by its event string, so the test does not depend on the order in which
    // the list holds the two keys.
    for (int i = 0; i < 2; ++i) {
        Outcome key = Call(list.Object(), u"getAt", {Int(i)});
        if (key.Object() && Call(key.Object(), u"eventString").Text() == u"\x11u") {
            upper = key.Object();
            // The pointer is used after the Outcome it came from has gone out of scope, so the
            // test takes a reference of its own and releases it at the end.
            upper->AddRef();
        }
    }
    ASSERT_NE(upper, nullptr);
    // The script path keeps its case: the file is found by it.
    EXPECT_EQ(RunOnWorker(u"VBScript", u"r = t.handlerPath & \"|\" & t.title & \"|\" & t.active", upper),
              u"/Scripts/Upper Case.js|Upper|True");
    // Written through the key object but checked in the type's own table, which shows that the
    // object edits the live binding and not a copy. The active flag, which was not written, must
    // stay true.
    Call(upper, u"title", {Str(u"Capitals")}, DISPATCH_PROPERTYPUT);
    Call(upper, u"handlerPath", {Str(u"/Scripts/Other.js")}, DISPATCH_PROPERTYPUT);
    CSmartKeyTable::SmartKeyEntry entry;
    ASSERT_TRUE(type->GetSmartKeys().GetEntry(u"\x11u", entry));
    EXPECT_EQ(entry.title, u"Capitals");
    EXPECT_EQ(entry.scriptPath, u"/Scripts/Other.js");
    EXPECT_TRUE(entry.active);
    upper->Release();
}

TEST_F(DocumentTemplateObject, AnObjectFindsItsTypeByExtensionWhenItIsThere)
{
    // Made without a type, only with an extension, so the members have to ask the main window. The
    // "#" in the result comes from the type found that way, while getFileType gives back the
    // extension as it was set, without a dot.
    auto* named = new CXDocumentTemplate;
    named->m_strFileType = u"pages"; // the main window puts the dot in front
    IDispatch* pages = named->GetIDispatch(FALSE);
    type->m_strLineComment = u"#";
    EXPECT_EQ(RunOnWorker(u"JScript", u"r = t.getEOLComment() + t.getFileType();", pages), u"#pages");
    pages->Release();
}

// Scripts compiled against the type library call by number: the members
// keep their places.
TEST_F(DocumentTemplateObject, MembersKeepTheirDispatchNumbers)
{
    // The position in this array is the number, starting at 1, so tabWidth is 13. indentStyle
    // stands last, at 45, apart from the other tab settings; a new member likewise has to go at
    // the end, because inserting one would shift all that follow.
    const char16_t* order[] = {
        u"type", u"specialKeywordCharacters", u"specialKeywordExpression", u"lispStyleSmartIndent",
        u"specialKeywordProgramAnchored", u"specialKeywordExpression2", u"specialKeywordProgramAnchored2",
        u"XMLTagRules", u"stringEscapeChar", u"lockOpenFiles", u"spellcheckAll", u"scriptFolder", u"tabWidth",
        u"autoIndentOption", u"indentOpenBrace", u"indentComment", u"indentCaseLabels", u"indentWidth",
        u"useSpacesForIndent", u"useSpacesForTab", u"indentCloseBrace", u"backgroundColorFlag", u"VelocityTagRules",
        u"XMLRules", u"setDelimiters", u"setEOLComment", u"setMultilineComment", u"getSmartKeysList",
        u"getStartDelimiters", u"getEndDelimiters", u"getEOLComment", u"getMultilineStartComment",
        u"getMultilineEndComment", u"getFileType", u"getFileTypeName", u"syntaxColorQuotes", u"getCallbackFolder",
        u"addSyntaxColorExpression", u"getUserCallbackFolder", u"addTabView", u"isPublic", u"isTextType",
        u"isImageType", u"getBaseType", u"indentStyle"};
    for (DISPID expected = 1; const char16_t* name : order) {
        // GetIDsOfNames takes an array of non-const names, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << vesk::Utf16ToUtf8(name);
        EXPECT_EQ(id, expected++) << vesk::Utf16ToUtf8(name);
    }
}

TEST_F(DocumentTemplateObject, AnObjectWithoutItsTypeAnswersItsDefaults)
{
    // The frame answers 0 for ".none", so no type is ever found for this object.
    auto* lonely = new CXDocumentTemplate;
    lonely->m_strFileType = u".none";
    lonely->m_strFileTypeName = u"None";
    IDispatch* none = lonely->GetIDispatch(FALSE);
    // The text is dropped without an error: the read that follows still gives the boolean false
    // and not "#".
    Call(none, u"VelocityTagRules", {Str(u"#")}, DISPATCH_PROPERTYPUT);
    Outcome rules = Call(none, u"VelocityTagRules", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(rules.value.vt, VT_BOOL);
    EXPECT_FALSE(rules.Bool());
    EXPECT_EQ(Call(none, u"getFileType", {}).Text(), u".none");
    EXPECT_EQ(Call(none, u"getFileTypeName", {}).Text(), u"None");
    EXPECT_EQ(Call(none, u"type", {}, DISPATCH_PROPERTYGET).Text(), u"DocumentTemplate");
    // Setters do nothing; getters answer the defaults of a type that is not there.
    const EditorTabSettings defaults = ReadDefaultTabSettings();
    // The 9 given to tabWidth must not show up: both widths come from the default settings. The
    // first setEOLComment is there to show that the comment stays empty, the second to show that
    // the call answers false.
    EXPECT_EQ(RunOnWorker(u"JScript",
                          u"t.tabWidth = 9; t.setEOLComment('x'); t.addTabView('a', 'source');"
                          u"r = [t.tabWidth, t.indentWidth, t.lockOpenFiles, t.backgroundColorFlag, t.setEOLComment('x'),"
                          u" '[' + t.getEOLComment() + ']', typeof t.getSmartKeysList(), typeof t.getCallbackFolder(),"
                          u" t.isTextType(), t.XMLRules, t.stringEscapeChar.length].join();",
                          none),
              vesk::Utf8ToUtf16(std::to_string(defaults[EditorTabSettings::tabWidth]) + "," +
                                std::to_string(defaults[EditorTabSettings::indentWidth]) +
                                ",true,-1,false,[],undefined,undefined,false,false,0"));
    none->Release();
}

} // namespace
