// The "CSharp" script object against real editor views on the headless
// display: the outline of a C# text, the type of a name, the members of a
// class, asked from JScript and VBScript; wrong arguments give empty answers.
#include "scriptobjects/data/CXCSharpUtilities.h"

#include "tests/scriptobjects/data/DispatchCalls.h"
#include "tests/scriptobjects/data/EditorScriptFixture.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/utf.h"

using dispatch_calls::Obj;
using dispatch_calls::Outcome;
using dispatch_calls::Str;

namespace {

// Runs the CSharp object's parse, getVariableType and getClassMembers on small C# texts opened in
// an editor view, and compares the flattened answers with exact strings. The fixture makes one
// object per test and hands it to the scripts under the name CSharp; they report through
// out.addTail, whose texts come back joined by '|'. One check calls the object through IDispatch
// straight from C++, to pass a caret position. Layout in the sources counts: moving a character
// shifts the expected positions.
constexpr const char* kShapes = "namespace N {\n"
                                "  public class A {\n"
                                "    int f;\n"
                                "    public A(int x) { }\n"
                                "    void M() { string s; }\n"
                                "    protected string Name(int n, bool upper) { return \"\"; }\n"
                                "  }\n"
                                "}\n";

class CSharpUtilitiesTest : public EditorScriptFixture {
protected:
    void SetUp() override
    {
        EditorScriptFixture::SetUp();
        // GetIDispatch(FALSE) adds no reference, so csharp_ holds the one the object was created
        // with, and TearDown gives back exactly that one.
        csharp_ = (new CXCSharpUtilities)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        // Given back while the base fixture is still up, the reverse of the order in SetUp.
        csharp_->Release();
        EditorScriptFixture::TearDown();
    }
    // Hides the base Run and fills in the name and the object, so a test passes only the language
    // and the code.
    std::string Run(const char16_t* language, const std::u16string& code) { return EditorScriptFixture::Run(language, u"CSharp", csharp_, code); }

    IDispatch* csharp_ = nullptr;
};

// The VBScript run counts 6 children of A: one constructor and two methods, each followed by its
// "end of" entry. With the field f it would be 7; the local s is nested under M and does not enter
// this count.
TEST_F(CSharpUtilitiesTest, ParseGivesTheOutlineOfClassesAndMembers)
{
    ASSERT_TRUE(Open("Shapes.cs", kShapes));
    EXPECT_EQ(Run(u"JScript", JScriptOutlineFunction(true) + u"var root = CSharp.parse(editor, false, true);\n"
                                                         u"out.addTail(root.tokenType + ' [' + root.attributes + ']\\n' + Outline(root, ''));\n"),
              "file [0]\n"
              "class 'A' 1:15 [2]\n"
              "  field 'f' 2:8 [0]\n"
              "  constructor 'A' 3:11 [2]\n"
              "    parameterType 'int' 3:17 [undefined]\n"
              "    parameterName 'x' 3:17 [undefined]\n"
              "  end of constructor '' 3:22 [undefined]\n"
              "  method 'M' 4:9 [0]\n"
              "    returnType 'void' 4:4 [0]\n"
              "    field 's' 4:22 [0]\n"
              "  end of method '' 4:25 [undefined]\n"
              "  method 'Name' 5:21 [4]\n"
              "    returnType 'string' 5:14 [4]\n"
              "    parameterType 'int' 5:30 [undefined]\n"
              "    parameterName 'n' 5:30 [undefined]\n"
              "    parameterType 'bool' 5:38 [undefined]\n"
              "    parameterName 'upper' 5:38 [undefined]\n"
              "  end of method '' 5:58 [undefined]\n"
              "end of class '' 6:2 [undefined]\n");
    // VBScript, without fields: the class's field goes, the local stays.
    EXPECT_EQ(Run(u"VBScript", u"Set cls = CSharp.parse(editor).childList.item(0)\n"
                               u"out.addTail cls.string & \" \" & cls.childList.count & \" \" & cls.childList.item(0).tokenType\n"),
              "A 6 constructor");
}

// C has to stay the last class, because x and builder are looked up without a position. The alias
// Txt shows a difference between two members: getVariableType resolves it to
// System.Text.StringBuilder, getClassMembers keeps the spelling of the source.
TEST_F(CSharpUtilitiesTest, VariableTypesAndClassMembers)
{
    // Names without a position are looked up in the last class.
    ASSERT_TRUE(Open("Shapes.cs", "using Txt = System.Text.StringBuilder;\n"
                                  "class D { public D(int n) { } }\n"
                                  "class C {\n"
                                  "  int x;\n"
                                  "  Txt builder;\n"
                                  "  public C() { }\n"
                                  "  public string Label(int width) { return \"\"; }\n"
                                  "  private static void Hidden() { }\n"
                                  "}\n"));
    // Show tells a missing answer ("empty") from an association with an error in it, and Join
    // accepts a null list as an empty text.
    const std::u16string show = u"function Show(a) { return a ? a.key + '=' + a.value : 'empty'; }\n"
                                u"function Join(l) { var s = ''; for (var i = 0; l && i < l.count; i++) "
                                u"s += (i ? ';' : '') + l.item(i).string + ':' + l.item(i).tokenType; return s; }\n";
    // The last mask picks what is listed: 1 fields, 2 methods, 4 constructors, 8 parameter types,
    // 16 parameter names. So 2 | 4 gives "Label()" with bare parentheses, and 4 | 8 gives "D(int)"
    // without the name n. An unknown class still answers with an implicit constructor, whereas an
    // unknown file gives a list of count 0.
    EXPECT_EQ(Run(u"JScript", show + u"out.addTail(Show(CSharp.getVariableType(editor, 'x')));\n"
                                     u"out.addTail(Show(CSharp.getVariableType(editor, 'builder')));\n"
                                     u"out.addTail(Show(CSharp.getVariableType(editor, 'nobody')));\n"
                                     u"out.addTail(Show(CSharp.getVariableType(null, 'x')));\n"
                                     // public (2) and private (16) members: fields, methods, constructors with parameter types and names.
                                     u"out.addTail(Join(CSharp.getClassMembers(editor, 'C', 2 | 16, 1 | 2 | 4 | 8 | 16)));\n"
                                     // Only public, excluding static (bit 16 of the second mask).
                                     u"out.addTail(Join(CSharp.getClassMembers(editor, 'C', 2 | (32 << 16), 2 | 4)));\n"
                                     // A class that declares a constructor has no implicit one; one that declares none has.
                                     u"out.addTail(Join(CSharp.getClassMembers(editor, 'D', 0xFFF, 4 | 8)));\n"
                                     u"out.addTail(Join(CSharp.getClassMembers(editor, 'Nothing', 0xFFF, 7)));\n"
                                     u"out.addTail(CSharp.getClassMembers(editor, 'C', 0xFFF, 7, 'missing.cs').count);\n"
                                     u"out.addTail(CSharp.addAssemblyList(null) ? 'true' : 'false');\n"),
              "System.Int32=member|System.Text.StringBuilder=member|Syntax error=error|empty|"
              "x : int:field;builder : Txt:field;C():constructor;Label(int width) : string:method;Hidden() : void:method|"
              "C():constructor;Label() : string:method|D(int):constructor|Nothing():constructor|0|true");
    EXPECT_EQ(Run(u"VBScript", u"Set a = CSharp.getVariableType(editor, \"x\")\n"
                               u"out.addTail a.key & \"=\" & a.value\n"),
              "System.Int32=member");

    // The name before a caret: its type when it is alone.
    auto* range = new CXRange;
    range->m_nStartLine = range->m_nEndLine = 5;
    range->m_nStartChar = range->m_nEndChar = 2;
    Outcome out = dispatch_calls::Call(csharp_, u"getVariableType", {Obj(editor_), Obj(range->GetIDispatch(FALSE)), Str(u""), Str(u"")});
    auto* a = dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(out.Object()));
    // Failing here stops the test before the null pointer is used below; the lookup that finds
    // nothing must still answer with an association, its message in the key.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(vesk::Utf16ToUtf8(a->KeyText().View()), "No variable found to lookup.");
    range->ExternalRelease();
}

} // namespace
