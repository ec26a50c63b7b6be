// The "Java" script object against real editor views on the headless
// display: outlines, variable types and member lists asked from JScript and
// VBScript, the file and class lookups, and the members this version refuses.
#include "scriptobjects/data/CXJavaUtilities.h"

#include "tests/languages/java/JavaFixtures.h"
#include "tests/platform/base/ScopedTestState.h"
#include "tests/scriptobjects/data/DispatchCalls.h"
#include "tests/scriptobjects/data/EditorScriptFixture.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/registry.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/CXFile.h"

#include <filesystem>

using dispatch_calls::Int;
using dispatch_calls::Obj;
using dispatch_calls::Outcome;
using dispatch_calls::Str;

namespace {

constexpr const char* kTool = "package com.acme;\n"
                              "\n"
                              "public class Tool {\n"
                              "    private int count;\n"
                              "    public Tool(int start) {\n"
                              "        count = start;\n"
                              "    }\n"
                              "    public String name(String prefix) {\n"
                              "        String local = prefix;\n"
                              "        return local;\n"
                              "    }\n"
                              "    static class Part {\n"
                              "        int size() { return 2; }\n"
                              "    }\n"
                              "}\n";

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// "string:tokenType" of each token of a list answer, joined by ';'; "empty" for no answer.
std::string ListText(const VARIANT& value)
{
    // Only an object can be a list, so a value of another type goes in as null and ends as
    // "empty". A list without items gives an empty string instead, which keeps "no answer" and
    // "nothing in it" apart.
    auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(value.vt == VT_DISPATCH ? value.pdispVal : nullptr));
    if (!list) return "empty";
    std::string text;
    // Entries that are not tokens are passed over without a trace in the text.
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto* token = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(list->GetAt(i)->pdispVal)))
            text += (i ? ";" : "") + U8(token->m_strString) + ":" + U8(token->m_strTokenType);
    return text;
}

// "key=value" of an association answer, with the tokens of its info list; "empty" for none.
std::string AssociationText(const Outcome& out)
{
    auto* a = dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(out.Object()));
    if (!a) return "empty";
    // A value that cannot be read as text falls back to an empty string, so the key and the equals
    // sign still come out.
    std::string text = U8(a->KeyText()) + "=" + vesk::Utf16ToUtf8(StringFromVariant(a->Value(), u""));
    // The info list is added only if the answer has one, as for a package: "com.acme=list
    // Helper:class;User:class".
    if (a->Info().vt == VT_DISPATCH) text += " " + ListText(a->Info());
    return text;
}

class JavaUtilitiesTest : public EditorScriptFixture {
protected:
    void SetUp() override
    {
        EditorScriptFixture::SetUp();
        // The new object's first reference is the one kept in java_, since FALSE adds none.
        // TearDown gives it back before the fixture below takes down its own state.
        java_ = (new CXJavaUtilities)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        java_->Release();
        EditorScriptFixture::TearDown();
    }
    // Puts the text on disk only. Open is what brings a source into an editor, so a test can have
    // a class that exists as a file and is not being edited.
    void Write(const std::string& name, const std::string& text) { JavaFixtures::Write(Path(name), text); }
    // Scripts see the object under the name Java. The parts a script adds to `out` come back as
    // one string, joined by '|'.
    std::string Run(const char16_t* language, const std::u16string& code) { return EditorScriptFixture::Run(language, u"Java", java_, code); }
    // Calls the member directly, without a script engine, for answers and errors that are easier
    // to examine as variants.
    Outcome Call(const char16_t* member, std::vector<VARIANT> args) { return dispatch_calls::Call(java_, member, std::move(args)); }
    std::u16string W(const std::string& name) const { return vesk::Utf8ToUtf16(Path(name)); }
    // A List of the given paths (below the test's folder), as a script argument.
    VARIANT Paths(std::initializer_list<const char*> names)
    {
        // The paths are made absolute but need not exist; one test passes a folder "elsewhere"
        // that is never created. The list's first reference travels in the variant, so callers do
        // not release it.
        auto* list = new CXList;
        for (const char* name : names) list->AddString(WidePath(name));
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        v.pdispVal = list->GetIDispatch(FALSE);
        return v;
    }

    IDispatch* java_ = nullptr;
};

TEST_F(JavaUtilitiesTest, ParseGivesScriptsTheOutlineOfTheEditorsSource)
{
    ASSERT_TRUE(Open("src/com/acme/Tool.java", kTool));
    // Two outlines of one text: the first call asks for fields with its third argument, the second
    // leaves the optional arguments out. The '|' between them comes from the two addTail calls.
    const std::string outline = Run(u"JScript", JScriptOutlineFunction(false) +
                                                   u"var root = Java.parse(editor, false, true);\n"
                                                   u"out.addTail(root.tokenType + ' [' + root.attributes + ']\\n' + Outline(root, ''));\n"
                                                   u"out.addTail(Outline(Java.parse(editor), ''));\n");
    // Each line is type, name, line and, in brackets, attributes. The modifiers in the source give
    // the numbers: public 4, private 16, static 32 and none 0, and a returnType repeats those of
    // its method. This part is common to both outlines. At class level it holds six entries, and
    // with the field count in front that makes the 7 children VBScript counts, with the
    // constructor at index 1.
    const std::string members = "  constructor 'Tool' 4 [4]\n"
                                "    parameterType 'int' 4 [undefined]\n"
                                "    parameterName 'start' 4 [undefined]\n"
                                "  end of constructor '' 6 [undefined]\n"
                                "  method 'name' 7 [4]\n"
                                "    returnType 'String' 7 [4]\n"
                                "    parameterType 'String' 7 [undefined]\n"
                                "    parameterName 'prefix' 7 [undefined]\n"
                                "    field 'local' 8 [0]\n"
                                "  end of method '' 10 [undefined]\n"
                                "  class 'Part' 11 [32]\n"
                                "    method 'size' 12 [0]\n"
                                "      returnType 'int' 12 [0]\n"
                                "    end of method '' 12 [undefined]\n"
                                "  end of class '' 13 [undefined]\n"
                                "end of class '' 14 [undefined]\n";
    // Without fields the class's field goes; locals stay under their method.
    EXPECT_EQ(outline, "file [0]\n"
                       "class 'Tool' 2 [4]\n"
                       "  field 'count' 3 [16]\n" +
                           members + "|class 'Tool' 2 [4]\n" + members);

    // VBScript walks the same tree.
    EXPECT_EQ(Run(u"VBScript", u"Set root = Java.parse(editor, False, True)\n"
                               u"Set cls = root.childList.item(0)\n"
                               u"out.addTail cls.tokenType & \" \" & cls.string & \" \" & cls.childList.count\n"
                               u"out.addTail cls.childList.item(1).string & \" \" & cls.childList.item(1).lineIndex\n"),
              "class Tool 7|Tool 4");
}

TEST_F(JavaUtilitiesTest, FactorsNameTheFileAndItsTypesInFull)
{
    // Unlike parse, which names the class 'Tool', getFactors puts the package in front, and its
    // root carries the path of the file instead of no name.
    ASSERT_TRUE(Open("src/com/acme/Tool.java", kTool));
    EXPECT_EQ(Run(u"JScript", u"var root = Java.getFactors(editor);\n"
                              u"var cls = root.childList.item(0);\n"
                              u"out.addTail(root.tokenType + ' ' + (root.string == editor.path) + ' ' + cls.tokenType + ' ' + cls.string);\n"),
              "file true class com.acme.Tool");
}

TEST_F(JavaUtilitiesTest, ParseAnswersNothingForNoSourceAndMarksErrors)
{
    // Spaces, a tab and line ends are no source, so there is no root at all, not even an empty
    // one. A null and a string in place of the editor get the same quiet answer and raise no
    // script error.
    ASSERT_TRUE(Open("Blank.java", " \n\t\n"));
    EXPECT_EQ(Run(u"JScript", u"out.addTail(typeof Java.parse(editor, true, true));\n"
                              u"out.addTail(typeof Java.parse(null));\n"
                              u"out.addTail(typeof Java.parse('not an editor'));\n"),
              "undefined|undefined|undefined");
    // The parameter list is never closed. The class is still found, and the root's attributes are
    // -1 where an intact source gives 0, so a script can use the outline and still tell that it is
    // incomplete.
    ASSERT_TRUE(Open("Broken.java", "class Broken {\n  void f( {\n}\n"));
    // The outline of a damaged text still comes, marked by the root's value.
    EXPECT_EQ(Run(u"JScript", u"var root = Java.parse(editor);\n"
                              u"out.addTail(root.attributes + ' ' + root.childList.item(0).string);\n"),
              "-1 Broken");
}

TEST_F(JavaUtilitiesTest, VariableTypesByNameAndBeforeACaret)
{
    // Helper is written to disk and never opened, so its members can be known only by finding and
    // reading this second source file.
    Write("src/com/acme/Helper.java", "package com.acme;\n"
                                      "public class Helper {\n"
                                      "    public Helper next;\n"
                                      "    public Helper partner() { return this; }\n"
                                      "}\n");
    // The lines ending in a dot are left incomplete on purpose, as they are while someone is
    // typing. The caret positions further down point just behind those dots.
    ASSERT_TRUE(Open("src/com/acme/User.java", "package com.acme;\n"
                                               "public class User {\n"
                                               "    private Helper helper;\n"
                                               "    private int total;\n"
                                               "    void run() {\n"
                                               "        helper.partner().\n"
                                               "        int n = com.acme.\n"
                                               "        Object o = helper.partner().next.\n"
                                               "    }\n"
                                               "}\n"));
    // key and value of the association each call answers, or "empty".
    const std::u16string show = u"function Show(a) { return a ? a.key + '=' + a.value : 'empty'; }\n";
    // The key is the type and the value tells what was found. A class type comes back with its
    // package although the source says just Helper. An unknown name still gives an association,
    // with "error" as its value, while an empty name or a missing editor gives nothing, so a
    // script has to test for both.
    EXPECT_EQ(Run(u"JScript", show + u"out.addTail(Show(Java.getVariableType(editor, 'total')));\n"
                                     u"out.addTail(Show(Java.getVariableType(editor, 'helper')));\n"
                                     u"out.addTail(Show(Java.getVariableType(editor, 'nobody')));\n"
                                     u"out.addTail(Show(Java.getVariableType(editor, '')));\n"
                                     u"out.addTail(Show(Java.getVariableType(null, 'total')));\n"),
              "int=member|com.acme.Helper=member|Syntax error=error|empty|empty");
    // VBScript tells an association from no answer with IsObject, because an empty result cannot
    // be asked for a key.
    EXPECT_EQ(Run(u"VBScript", u"Function Show(a)\n"
                               u"  If IsObject(a) Then Show = a.key & \"=\" & a.value Else Show = \"empty\"\n"
                               u"End Function\n"
                               u"out.addTail Show(Java.getVariableType(editor, \"total\"))\n"
                               u"out.addTail Show(Java.getVariableType(editor, \"nobody\"))\n"),
              "int=member|Syntax error=error");

    // The expression before a caret (an empty range): a call's result
    // through the other source file, a field of it, the object a method is
    // called on when asked, and the classes of a package.
    auto before = [&](int line, int column, bool ownerOfMethod) {
        auto* range = new CXRange;
        // Start and end are equal, which makes the range a caret with nothing selected. Lines and
        // columns count from 0.
        range->m_nStartLine = range->m_nEndLine = line;
        range->m_nStartChar = range->m_nEndChar = column;
        const std::string text =
            AssociationText(Call(u"getVariableType", {Obj(editor_), Obj(range->GetIDispatch(FALSE)), Str(u""), Str(u""), Str(u""),
                                                      dispatch_calls::Bool(ownerOfMethod)}));
        // The call is finished and the answer already turned into text, so the range is no longer
        // needed.
        range->ExternalRelease();
        return text;
    };
    struct Case {
        int line, column;
        bool ownerOfMethod;
        const char* answer;
    } cases[] = {
        {5, 25, false, "com.acme.Helper=member"},
        {7, 41, false, "com.acme.Helper=member"},
        {6, 25, false, "com.acme=list Helper:class;User:class"},
        {0, 0, false, "No variable found to lookup.=error"},
    };
    // The position is added to the failure text, since the first two rows expect the same answer.
    for (const Case& c : cases) EXPECT_EQ(before(c.line, c.column, c.ownerOfMethod), c.answer) << c.line << ":" << c.column;
}

TEST_F(JavaUtilitiesTest, ClassMembersFromTheSourceElseFromTheClassFile)
{
    // The source is on disk as well as in the editor because javac reads it from there in the
    // second half of the test.
    Write("src/com/acme/Tool.java", kTool);
    ASSERT_TRUE(Open("src/com/acme/Tool.java", kTool));
    const std::u16string join = u"function Join(l) { var s = ''; for (var i = 0; l && i < l.count; i++) "
                                u"s += (i ? ';' : '') + l.item(i).string + ':' + l.item(i).tokenType; return s; }\n";
    // The fourth argument selects what is listed and how. With all five bits the parameters appear
    // with type and name; with 2 alone the field and the constructor disappear and the method's
    // parentheses are empty. The superclass comes first in both lists. A class that cannot be
    // found gives undefined and not an empty list.
    EXPECT_EQ(Run(u"JScript", join + u"out.addTail(Join(Java.getClassMembers(editor, 'com.acme.Tool', 0xFFF, 1 | 2 | 4 | 8 | 16)));\n"
                                     u"out.addTail(Join(Java.getClassMembers(editor, 'com.acme.Tool', 0xFFF, 2)));\n"
                                     u"out.addTail(typeof Java.getClassMembers(editor, 'Nothing', 0xFFF, 3));\n"),
              " superclass java.lang.Object:super;count : int:field;Tool(int start):constructor;name(String prefix) : String:method|"
              " superclass java.lang.Object:super;name() : String:method|undefined");
    // The count of 2 includes the superclass entry, so the method is at index 1.
    EXPECT_EQ(Run(u"VBScript", u"Set l = Java.getClassMembers(editor, \"com.acme.Tool\", &HFFF, 2)\n"
                               u"out.addTail l.count & \" \" & l.item(1).string\n"),
              "2 name() : String");

    // The checks against the editor's source have already run by now, so without javac only the
    // class file half is skipped.
    if (!JavaFixtures::Compile(Path("src"), Path("classes"), "", "com/acme/Tool.java")) GTEST_SKIP() << "javac is not installed";
    // Another editor, which does not hold the class: its class file answers.
    ASSERT_TRUE(Open("Other.java", "class Other {}\n"));
    // editor_ now stands for Other.java, so the class has to come from the folder given in the
    // last argument, where the compiler put its output.
    auto members = [&](const char16_t* className, long options) {
        Outcome out = Call(u"getClassMembers", {Obj(editor_), Str(className), Int(0xFFF), Int(options), Str(u""), Str(u""), Str(u""), Paths({"classes"})});
        return ListText(out.value);
    };
    // A class file keeps types under their full names, so String becomes java.lang.String, and the
    // parameters are listed by type without the names the source gave them.
    EXPECT_EQ(members(u"com.acme.Tool", 1 | 2 | 4), " superclass java.lang.Object:super;count : int:field;Tool(int):constructor;name(java.lang.String) : java.lang.String:method");
    // Compiled inner classes have files of their own, and the dollar sign is part of the name to
    // ask for.
    EXPECT_EQ(members(u"com.acme.Tool$Part", 2), " superclass java.lang.Object:super;size() : int:method");
    EXPECT_EQ(members(u"com.acme.Missing", 3), "empty");
}

TEST_F(JavaUtilitiesTest, WhatFilesDeclareAndWhereClassesLie)
{
    // Three layouts to tell apart: a class in folders that match its package, one without a
    // package, and one whose extension is in capitals and whose package does not match its folder.
    Write("src/com/acme/Tool.java", kTool);
    Write("src/Loose.java", "class Loose {}\n");
    Write("src/Upper.JAVA", "package up;\nclass Upper {}\n");
    // Many of the rows below need the compiled files, so without javac the whole test is skipped
    // and not just a part of it.
    if (!JavaFixtures::Compile(Path("src"), Path("out"), "", "com/acme/Tool.java Loose.java")) GTEST_SKIP() << "javac is not installed";
    // Keeps three outcomes apart: a script error, no value at all and an empty string. The table
    // relies on the difference, as a source without a package answers "" while a class name that
    // cannot be given answers "empty".
    auto text = [](const Outcome& out) {
        if (!out.error.empty()) return "error: " + vesk::Utf16ToUtf8(out.error);
        return out.value.vt == VT_EMPTY ? std::string("empty") : vesk::Utf16ToUtf8(out.Text());
    };
    // getClassPath answers the folder where the package begins: out/com/acme/Tool.class in package
    // com.acme loses two folders and gives "out", and a class without a package gives its own
    // folder. The file in capitals has no class name but does have a class path. For a missing
    // file the two members differ as well, one answering empty and the other "".
    struct Case {
        const char16_t* member;
        std::string file;
        std::string answer;
    } cases[] = {
        {u"getClassName", "src/com/acme/Tool.java", "com.acme.Tool"},
        {u"getClassName", "src/Loose.java", "Loose"},
        {u"getClassName", "out/com/acme/Tool$Part.class", "com.acme.Tool$Part"},
        {u"getClassName", "src/Upper.JAVA", "empty"},
        {u"getClassName", "src/missing.java", "empty"},
        {u"getPackageName", "src/com/acme/Tool.java", "com.acme"},
        {u"getPackageName", "out/com/acme/Tool.class", "com.acme"},
        {u"getPackageName", "out/Loose.class", ""},
        {u"getPackageName", "src/Loose.java", ""},
        {u"getClassPath", "out/com/acme/Tool.class", Path("out")},
        {u"getClassPath", "src/com/acme/Tool.java", Path("src")},
        {u"getClassPath", "src/Loose.java", Path("src")},
        {u"getClassPath", "src/Upper.JAVA", Path("src")},
        {u"getClassPath", "src/missing.java", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(text(Call(c.member, {Str(W(c.file))})), c.answer) << vesk::Utf16ToUtf8(c.member) << " " << c.file;
    // A File object stands for its path.
    auto* file = new CXFile(WidePath("src/com/acme/Tool.java"));
    // Same question and same answer as the first row of the table, asked with an object in place
    // of the string.
    EXPECT_EQ(text(Call(u"getClassName", {Obj(file->GetIDispatch(FALSE))})), "com.acme.Tool");
    file->ExternalRelease();

    // The source of a class in the given folders; an inner class is looked
    // for under its own name.
    Outcome source = Call(u"getClassSourcePath", {Str(u"com.acme.Tool"), Str(u""), Paths({"elsewhere", "src"})});
    // The folder "elsewhere" does not exist and is passed over, so the search goes on to the next
    // entry. The answer is a File object and not a string, hence the cast.
    auto* found = dynamic_cast<CXFile*>(CCmdTarget::FromIDispatch(source.Object()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(U8(found->m_strPath), Path("src") + "/com/acme/Tool.java");
    // The folder is the right one and is given as a plain string this time, but no source file is
    // named after the inner class, so there is no answer.
    EXPECT_EQ(Call(u"getClassSourcePath", {Str(u"com.acme.Tool$Part"), Str(W("src")), Str(u"")}).value.vt, VT_EMPTY);

    // The answer is the bare file name without a folder, and for an inner class it is the file of
    // the class around it. The folder is given as a List here and as a plain string in the next
    // call, which finds nothing.
    EXPECT_EQ(text(Call(u"getSourcefileName", {Str(u"com.acme.Tool$Part"), Paths({"out"})})), "Tool.java");
    EXPECT_EQ(text(Call(u"getSourcefileName", {Str(u"com.acme.Tool"), Str(W("out"))})), "");

    // Which compiled class holds a line of the source (1-based lines): the
    // inner class's method, the outer class's constructor, no method at all.
    auto classFor = [&](long line, const char* package, VARIANT classPath) {
        // The association's key is the class and its value a boolean, so "=found" means success
        // with no class named. "none" would mean that no association came back at all, which none
        // of the calls below expects.
        Outcome out = Call(u"getClassnameForSource", {Int(line), Str(W("src/com/acme/Tool.java")), Str(vesk::Utf8ToUtf16(package)), classPath});
        auto* a = dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(out.Object()));
        return a ? U8(a->KeyText()) + "=" + (a->Value().vt == VT_BOOL && a->Value().boolVal ? "found" : "not found") : std::string("none");
    };
    EXPECT_EQ(classFor(13, "com.acme", Paths({"out"})), "com.acme.Tool$Part=found");
    EXPECT_EQ(classFor(6, "com.acme", Paths({"out"})), "com.acme.Tool=found");
    EXPECT_EQ(classFor(2, "com.acme", Paths({"out"})), "=found");
    // A package that does not match the compiled classes ends the search without a result, even
    // though the folder and the line are the ones that worked above.
    EXPECT_EQ(classFor(6, "org.other", Paths({"out"})), "=not found");
    EXPECT_EQ(classFor(6, "com.acme", Str(W("out"))), "=not found");
}

TEST_F(JavaUtilitiesTest, MembersThisVersionDoesNotOfferRaiseScriptErrors)
{
    // The arguments are variants that are handed on to the call, so each row is good for one use.
    struct Case {
        const char16_t* member;
        std::vector<VARIANT> args;
        const char* error;
    };
    std::vector<Case> cases;
    // With no arguments at all the message names the parameter by number, counted from 1, and the
    // member as a script would write it.
    cases.push_back({u"getClassName", {}, "Invalid parameter 1 in call to Java.getClassName()"});
    cases.push_back({u"getClassPath", {}, "Invalid parameter 1 in call to Java.getClassPath()"});
    // The VM message comes although the arguments are well formed, so it is the VM that has not
    // been started that stops these members and not their parameters.
    for (const char16_t* member : {u"loadClass", u"unloadClass", u"runJDKStaticMainMethod"})
        cases.push_back({member, {Str(u"a.B")},
                         "Internal Java VM for scripting not started. To start set [Java] AllowJavaScripts=1 in the .ini file."});
    cases.push_back({u"runJDKStaticObjectMethod", {Str(u"a.B"), Str(u"m")},
                     "Internal Java VM for scripting not started. To start set [Java] AllowJavaScripts=1 in the .ini file."});
    // The path of the cleanup script is refused before the debugger matters. The last test in this
    // file passes one that exists, and there no error is raised.
    cases.push_back({u"newJDKDebugger", {Str(u"jdb"), Str(u"Main"), Str(u"no/such/cleanup.script")},
                     "Invalid onCleanupHandlerPath in call to newJDKDebugger"});
    for (Case& c : cases) {
        // Moves the arguments out of the table, which is why the loop takes its rows by a
        // reference that is not const.
        Outcome out = Call(c.member, std::move(c.args));
        EXPECT_EQ(vesk::Utf16ToUtf8(out.error), c.error) << vesk::Utf16ToUtf8(c.member);
        // The same error code for all of them, so a script can tell the cases apart by the text
        // only.
        EXPECT_EQ(out.code, 1000) << vesk::Utf16ToUtf8(c.member);
    }
    // The object's own type name, which differs from the name Java that scripts use for it.
    EXPECT_EQ(vesk::Utf16ToUtf8(Call(u"type", {}).Text()), "JavaUtilities");
}

// The debug mode members make and remove the VM debugger's registry key,
// under the VM's key that the JDK found on the search path stands in for.
TEST_F(JavaUtilitiesTest, DebugModeMembersMakeAndRemoveTheVmDebugKey)
{
    // Declared first and so destroyed last: the environment variables that point into this folder
    // are put back before the folder itself goes.
    TempFolder config("javadebugkey");
    ScopedEnv configHome("VESK_CONFIG_HOME", config.Path());
    const std::filesystem::path bin = std::filesystem::path(config.Path()) / "jdk/bin";
    std::filesystem::create_directories(bin);
    JavaFixtures::Write(bin / "java", "#!/bin/sh\n");
    // The search path holds nothing but that folder, so a JDK installed on the machine cannot be
    // found in its place and change the result.
    ScopedEnv path("PATH", bin.string());
    ScopedEnv javaHome("JAVA_HOME", nullptr);
    // Comes after the environment is set, so that the registry this test works with starts out
    // under the temporary configuration folder and not with what earlier tests left in memory.
    vesk::ResetRegistryForTests();
    auto debugKeyExists = [] {
        HKEY key = nullptr;
        // Opening never creates a key, unlike RegCreateKeyEx, so the check can run before and
        // after the members without changing what it looks for.
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Java VM\\Debug", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        // A key that was opened has to be closed, or its handle would stay open while the next
        // member deletes the key.
        RegCloseKey(key);
        return true;
    };
    EXPECT_TRUE(Call(u"setMSJDebugMode", {}).Bool());
    EXPECT_TRUE(debugKeyExists());
    EXPECT_TRUE(Call(u"clearMSJDebugMode", {}).Bool());
    EXPECT_FALSE(debugKeyExists());
    // Drops this test's registry state while the variables still point to the temporary folder, so
    // nothing of it is carried into the next test.
    vesk::ResetRegistryForTests();
}

// A debugger whose jdb does not start is of no use to the script: the
// member answers nothing, and raises nothing.
TEST_F(JavaUtilitiesTest, NewJDKDebuggerWithoutJdbAnswersNothing)
{
    // The cleanup script has to exist, since a wrong path there raises an error of its own. With
    // it in place, the jdb that cannot be started is the only thing left to fail.
    Write("cleanup.script", "!!script\n!!/script\n");
    Outcome out = Call(u"newJDKDebugger", {Str(u"/no/such/folder/jdb"), Str(u"jdb Main"), Str(W("cleanup.script"))});
    // Code 0 means no script error. The script learns of the failure from the empty result alone
    // and has to test for it before using the debugger.
    EXPECT_EQ(out.code, 0) << vesk::Utf16ToUtf8(out.error);
    EXPECT_EQ(out.value.vt, VT_EMPTY);
}

} // namespace
