// The C# parser through a sink that records every call: what each kind of
// declaration reports, in which order and with which names, modifiers,
// parameters and positions; recovery from broken members and statements;
// the ends of a parse (accepted, stopped by the sink, abandoned).
#include "languages/csharp/CSharpParse.h"
#include "languages/java/ParseTables.h"

#include "platform/base/utf.h"
#include "tests/languages/csharp/CSharpRecordingSink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

struct Case {
    const char* text;
    const char* calls;
    int result = 0;
};

void Check(const Case& c)
{
    CSharpRecordingSink sink(U(c.text));
    EXPECT_EQ(ParseCSharpSource(sink), c.result) << c.text;
    EXPECT_EQ(sink.Joined(), c.calls) << c.text;
}

TEST(CSharpParserTest, Declarations)
{
    const Case cases[] = {
        // An empty text is an empty compilation unit.
        {"", ""},
        {"namespace A.B { class C { } }", "BeginNamespace A.B; BeginClass C 0 []; EndClass 1:26; EndNamespace"},
        {"namespace A { namespace B { } }; class C { };", "BeginNamespace A; BeginNamespace B; EndNamespace; EndNamespace; BeginClass C 0 []; EndClass 1:43"},
        {"using System;\nusing Col = System.Collections;\nclass C { }",
         "AddUsingNamespace System; AddUsingAlias Col System.Collections; BeginClass C 0 []; EndClass 3:10"},
        {"[Serializable] public sealed class C : Base, I.J { }", "BeginClass C 130 [Base,I.J]; EndClass 1:51"},
        {"struct S : I { int f; }", "BeginStruct S 0 [I]; AddField f int 0; EndStruct 1:22"},
        {"public interface I : J { void M(); int P { get; } }", "BeginInterface I 2 [J]; EndInterface 1:50"},
        {"class C { int a, b = 1, c; }", "BeginClass C 0 []; AddField a int 0; AddField b int 0; AddField c int 0; EndClass 1:27"},
        {"class C { public static readonly System.String s; }", "BeginClass C 0 []; AddField s System.String 2082; EndClass 1:50"},
        {"class C { int[,] m; byte* p; }", "BeginClass C 0 []; AddField m int 0; AddField p byte 0; EndClass 1:29"},
        {"class C { public void M(ref int x, params string[] rest) { } }",
         "BeginClass C 0 []; AddMethod 2 void M {ref int x,params string rest}; EndMethod 1:59; EndClass 1:61"},
        {"class C { abstract int F(out A.B b, [In] int c, [In] ref int d); }",
         "BeginClass C 0 []; AddMethod 512 int F {out A.B b,int c,ref int d}; EndMethod 1:63; EndClass 1:65"},
        {"class C { void M(__arglist) { } }", "BeginClass C 0 []; AddMethod 0 void M {}; EndMethod 1:30; EndClass 1:32"},
        {"class C {\n  protected internal C(int a) : base(a) { }\n  static C() { }\n}",
         "BeginClass C 0 []; AddConstructor 12 C {int a}; EndConstructor 2:42; AddConstructor 32 C -; EndConstructor 3:15; EndClass 4:0"},
        {"class C { public int P { get { return p; } set { p = value; } } }",
         "BeginClass C 0 []; AddField P int 2; EndClass 1:64"},
        {"class C { void M() { int a = 1, b; for (int i = 0; i < 2; i++) { } const int K = 1; } }",
         "BeginClass C 0 []; AddMethod 0 void M -; AddLocalVariable 'a' int 0; AddLocalVariable 'b' int 0; "
         "AddLocalVariable 'i' int 0; AddLocalVariable '' int 2048; EndMethod 1:84; EndClass 1:86"},
        // Members that report nothing.
        {"class C { const int K = 1; event E Changed; int this[int i] { get { return i; } }\n"
         "  public static C operator +(C a, C b) { return a; } ~C() { } delegate void D(); enum E { A, B = 2, } }",
         "BeginClass C 0 []; EndClass 2:102"},
        {"class Outer { class Inner { } }", "BeginClass Outer 0 []; BeginClass Inner 0 []; EndClass 1:28; EndClass 1:30"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(CSharpParserTest, ExpressionsAndStatements)
{
    // Casts, rank specifiers, pointers, the dangling else, unsafe code: all
    // accepted without a syntax error, each declaration reported once.
    const Case cases[] = {
        {"class C { void M() { object o = (int) x; } }", "BeginClass C 0 []; AddMethod 0 void M -; AddLocalVariable 'o' object 0; EndMethod 1:41; EndClass 1:43"},
        {"class C { void M() { o = (Foo.Bar) y; o = (a) + b; o = (a) as B; } }", "BeginClass C 0 []; AddMethod 0 void M -; EndMethod 1:65; EndClass 1:67"},
        {"class C { unsafe void M() { int* q = (int*) p; int** r = &q; *q = **r; } }",
         "BeginClass C 0 []; AddMethod 4096 void M -; AddLocalVariable 'q' int 0; AddLocalVariable 'r' int 0; EndMethod 1:71; EndClass 1:73"},
        {"class C { void M() { int[,] m = new int[2,3]; } }",
         "BeginClass C 0 []; AddMethod 0 void M -; AddLocalVariable 'm' int 0; EndMethod 1:46; EndClass 1:48"},
        // Bound to the inner if, the first else leaves the second to the outer one.
        {"class C { void M() { if (a) if (b) x(); else y(); else z(); } }", "BeginClass C 0 []; AddMethod 0 void M -; EndMethod 1:60; EndClass 1:62"},
        {"class C { void M() { switch (k) { case 1: break; default: goto case 1; } "
         "try { } catch (E e) { } catch { } finally { } foreach (string s in l) { } lock (this) { } using (R r = new R()) { } } }",
         "BeginClass C 0 []; AddMethod 0 void M -; AddLocalVariable 'r' R 0; EndMethod 1:189; EndClass 1:191"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(CSharpParserTest, ErrorsAreSkippedMemberByMember)
{
    const Case cases[] = {
        {"class C { int a; int = ; int b; }", "BeginClass C 0 []; AddField a int 0; OnSyntaxError 0 line 1; AddField b int 0; EndClass 1:32"},
        {"class C { void M() { x = ) ; int v; } }",
         "BeginClass C 0 []; AddMethod 0 void M -; OnSyntaxError 0 line 1; AddLocalVariable 'v' int 0; EndMethod 1:36; EndClass 1:38"},
        {"enum E { A, 1, B }", "OnSyntaxError 0 line 1"},
        // The end of the text while recovering abandons the parse.
        {"class C { void M() { x = ", "BeginClass C 0 []; AddMethod 0 void M -; OnSyntaxError 0 line 1; OnSyntaxError 1 line 1", 1},
    };
    for (const Case& c : cases) Check(c);
}

TEST(CSharpParserTest, IsResolvedIsAskedOncePerErrorAndNotObeyed)
{
    // The recording sink answers false; the error's position stays the token's.
    CSharpRecordingSink sink(u"class C { int = ; int b; int = ; }");
    EXPECT_EQ(ParseCSharpSource(sink), 0);
    EXPECT_EQ(sink.resolvedAsked, 2);
    EXPECT_EQ(sink.Count("OnSyntaxError 0"), 2);
    EXPECT_EQ(sink.Count("AddField b"), 1);
}

TEST(CSharpParserTest, TheSinkEndsTheParse)
{
    // A refusal stops at once, with nothing inside the class reported.
    CSharpRecordingSink refusing(u"class A { int f; } class B { }");
    refusing.beginClassAnswer = 0;
    EXPECT_EQ(ParseCSharpSource(refusing), 0);
    EXPECT_EQ(refusing.Joined(), "BeginClass A 0 []");

    // A false ContinueScan is the end of the text: "class A { }" and nothing more.
    CSharpRecordingSink stopping(u"class A { } class B { }");
    stopping.scanLimit = 4;
    EXPECT_EQ(ParseCSharpSource(stopping), 0);
    EXPECT_EQ(stopping.Joined(), "BeginClass A 0 []; EndClass 1:10");

    // A sink may parse again: the pool and stacks are taken afresh.
    CSharpRecordingSink twice(u"class C { void M(int a, int b) { } }");
    ParseCSharpSource(twice);
    ParseCSharpSource(twice);
    EXPECT_EQ(twice.Count("AddMethod 0 void M {int a,int b}"), 2);
}

TEST(CSharpParserTest, DeepNestingAbandonsAtTheStackLimit)
{
    for (int depth : {100, 1000, 50000}) {
        std::string text = "class C { void M() ";
        text += std::string(static_cast<size_t>(depth), '{') + std::string(static_cast<size_t>(depth), '}') + " }";
        CSharpRecordingSink sink(U(text));
        const int result = ParseCSharpSource(sink);
        EXPECT_EQ(result, depth > 400 ? 1 : 0) << depth;
        if (result == 1) {
            EXPECT_EQ(sink.calls.back(), "OnSyntaxError 1 line 1");
        }
    }
}

TEST(CSharpParserTest, LongNamesAreNotExtendedPastTheLimit)
{
    // 259 characters fit; a qualified name that would pass them keeps its head.
    const std::string a(200, 'a'), b(58, 'b'), c(60, 'c');
    CSharpRecordingSink sink(U("namespace " + a + "." + b + " { } namespace " + a + "." + c + " { } class " + std::string(300, 'd') + " { }"));
    ParseCSharpSource(sink);
    ASSERT_GE(sink.calls.size(), 5u);
    EXPECT_EQ(sink.calls[0], "BeginNamespace " + a + "." + b);
    EXPECT_EQ(sink.calls[2], "BeginNamespace " + a);
    // A token text of 260 characters or more is not taken at all.
    EXPECT_EQ(sink.calls[4], "BeginClass  0 []");
}

TEST(CSharpParserTest, TablesMatchTheGrammar)
{
    const ParseTables& t = CSharpGrammarTables();
    // 195 nonterminals and 523 productions, plus the start symbol and rule.
    EXPECT_EQ(t.nnts, 196);
    EXPECT_EQ(t.nrules, 524);
    EXPECT_EQ(t.Symbol(t_identifier), t.Symbol(343));
    EXPECT_NE(t.Symbol(t_identifier), 2);
    EXPECT_EQ(t.Symbol(100000), 2);
}

} // namespace

namespace {

TEST(CSharpParserTest, FilesUsingEveryConstructParseWithoutErrors)
{
    // The fuzz seeds cover the grammar (declarations of every kind,
    // statements, unsafe code, operators) and the lexer's odd corners.
    for (const char* name : {"program", "unsafe", "lexer"}) {
        std::ifstream in(std::string(VESK_SOURCE_DIR) + "/fuzz/corpus/csharp_parser/" + name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << name;
        CSharpRecordingSink sink(U(text));
        EXPECT_EQ(ParseCSharpSource(sink), 0) << name;
        EXPECT_EQ(sink.Count("OnSyntaxError"), 0) << name << "\n" << sink.Joined();
        EXPECT_EQ(sink.resolvedAsked, 0) << name;
    }
}

} // namespace
