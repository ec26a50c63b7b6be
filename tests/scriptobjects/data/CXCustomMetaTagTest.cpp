// The custom tag rule scripts make with the Editor's newCustomMetaTag: its
// handlers as the generic language calls them, its flag and its named values.
#include "scriptobjects/data/CXCustomMetaTag.h"

#include "tests/app/shared/ScriptValueCalls.h"

#include "app/shared/CXList.h"
#include "languages/tags/ICustomMetaTag.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/CXEditor.h"

#include <gtest/gtest.h>

using script_values::ScriptRun;

namespace {

// A script-visible probe: check(rule) runs the rule's colouring and
// indentation handlers as a line's custom tag does, while the script's
// engine is alive, and notes what came back.
class RuleProbe : public DispatchObject {
public:
    RuleProbe()
    {
        Table().Method(u"check", 1, VT_EMPTY, {DispParam{VT_VARIANT, false}}, [this](DispCall& c) { Check(c.Arg(0)); });
    }
    std::vector<std::string> notes;

private:
    void Check(const VARIANT& value)
    {
        CXCustomMetaTag* tag = CXCustomMetaTag::FromVariant(value);
        if (!tag) {
            notes.push_back("not a rule");
            return;
        }
        ICustomMetaTag* rule = tag->Rule();
        notes.push_back(std::string("colours ") + (rule->HasColorFunction() ? "yes" : "no"));
        notes.push_back(std::string("symmetric ") + (rule->IsSymmetric() ? "yes" : "no"));
        const SyntaxHookResult r = rule->Color(3, 5, u"some text", 9);
        notes.push_back("answer " + std::to_string(static_cast<int>(r.kind)));
        int level = -9;
        notes.push_back(rule->Indent(&level) ? "indent " + std::to_string(level) : "no indent");
    }
};

class CustomMetaTagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor_ = (new CXEditor)->GetIDispatch(FALSE);
        probe_ = new RuleProbe;
        out_ = new CXList;
    }
    void TearDown() override
    {
        out_->ExternalRelease();
        probe_->Release();
        editor_->Release();
    }
    // Runs the script with `editor`, `probe` and `out`; out's items as text.
    std::vector<std::string> Run(const char16_t* language, const std::u16string& code)
    {
        std::string error;
        {
            ScriptRun run(language);
            run.Add(u"editor", editor_);
            run.Add(u"probe", probe_);
            run.Add(u"out", out_->GetIDispatch(FALSE));
            if (!run.Run(code)) error = "error: " + vesk::Utf16ToUtf8(run.errors.empty() ? u"" : run.errors.back());
        }
        std::vector<std::string> texts;
        for (POSITION pos = out_->GetHeadPosition(); pos;) texts.push_back(vesk::Utf16ToUtf8(out_->GetNextString(pos).View()));
        if (!error.empty()) texts.push_back(error);
        out_->RemoveAll();
        return texts;
    }
    IDispatch* editor_ = nullptr;
    RuleProbe* probe_ = nullptr;
    CXList* out_ = nullptr;
};

} // namespace

TEST_F(CustomMetaTagTest, TheColouringAndIndentationHandlersGetWhatTheLanguageGives)
{
    // No window is needed: the Editor makes rules without one.
    const auto got = Run(u"JScript",
                         u"out.addTail(typeof editor.newCustomMetaTag(5, null, 'x'));"
                         u"var seen = '';"
                         u"var t = editor.newCustomMetaTag(function (rule, ed, find, text) {"
                         u"  seen = rule.isSymmetric + ' ' + typeof ed + ' ' + find.startLineIndex + ',' + find.startCharIndex"
                         u"    + ' ' + find.found + ' [' + find.key + '] ' + text; return 0; },"
                         u"  function (a, b) { return 7; }, 'mine');"
                         u"out.addTail('' + t.isSymmetric); t.isSymmetric = true; out.addTail('' + t.isSymmetric);"
                         u"probe.check(t); out.addTail(seen);"
                         u"var u = editor.newCustomMetaTag(function () { return 0; }, null, 'plain');"
                         u"probe.check(u); probe.check(editor);");
    // No line of a view is being scanned here, so the handler gets no Editor.
    EXPECT_EQ(got, (std::vector<std::string>{"undefined", "false", "true",
                                             "true undefined 3,5 true [] some text"}));
    EXPECT_EQ(probe_->notes, (std::vector<std::string>{"colours yes", "symmetric yes", "answer 0", "indent 7",
                                                        "colours yes", "symmetric no", "answer 0", "no indent",
                                                        "not a rule"}));
}

TEST_F(CustomMetaTagTest, PropertiesAreCopiesAndTheWholeMapOutlivesItsRule)
{
    struct Case {
        const char16_t* language;
        const char16_t* code;
        std::vector<std::string> items;
    } cases[] = {
        {u"JScript",
         u"var t = editor.newCustomMetaTag(editor, null, 'x');"
         u"var v = 'two'; t.setProperty('a', 1); t.setProperty('a', v); v = 'changed'; t.setProperty('b', 3);"
         u"out.addTail(t.getProperty('a')); out.addTail(typeof t.getProperty('c'));"
         u"var m = t.getProperty(''); t = null;"
         u"out.addTail(m.count); out.addTail(m.lookup('b', 0)); t = editor.newCustomMetaTag(); out.addTail(typeof t);",
         {"two", "undefined", "2", "3", "undefined"}},
        {u"VBScript",
         u"Set t = editor.newCustomMetaTag(editor, Nothing, \"x\")\n"
         u"v = \"two\"\nt.setProperty \"a\", 1\nt.setProperty \"a\", v\nv = \"changed\"\nt.setProperty \"b\", 3\n"
         u"out.addTail t.getProperty(\"a\")\nout.addTail TypeName(t.getProperty(\"c\"))\n"
         u"Set m = t.getProperty(\"\")\nSet t = Nothing\n"
         u"out.addTail m.count\nout.addTail m.lookup(\"b\", 0)\nout.addTail TypeName(editor.newCustomMetaTag())",
         {"two", "Empty", "2", "3", "Empty"}},
    };
    // The map is read after the script let its rule go: it keeps the rule's values alive.
    for (const Case& c : cases) EXPECT_EQ(Run(c.language, c.code), c.items) << vesk::Utf16ToUtf8(c.language);
}
