// The Java parser against a sink that records every call: what each
// construct reports, recovery from errors (one per error, to the end of the
// text), the limits of names, stacks and the value pool, and sinks that stop.
#include "languages/java/JavaClassData.h"
#include "languages/java/JavaKeywordsToTokens.h"
#include "languages/java/JavaParse.h"
#include "languages/java/ParseTables.h"

#include "platform/base/utf.h"
#include "tests/languages/java/RecordingSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// Turns the enum keyword on for one test.
struct EnumKeyword {
    // The keyword table has to be loaded again after the flag changes, otherwise the scanner would
    // go on with the earlier set of words.
    EnumKeyword(bool on = true) : was(g_bJavaEnumKeyword)
    {
        g_bJavaEnumKeyword = on;
        JavaKeywordsToTokens::LoadKeywords();
    }
    // The same order as in the constructor: first the flag, then the reload, so later tests see
    // the keywords they started with.
    ~EnumKeyword()
    {
        g_bJavaEnumKeyword = was;
        JavaKeywordsToTokens::LoadKeywords();
    }
    bool was;
};

struct Parsed {
    int result;
    std::string calls;
};

// Runs one parse and returns its result with the recorded calls joined into one string. With types
// false the OnType calls are not recorded, which keeps expected strings short where types don't
// matter. The strings are copied out before the sink is destroyed.
Parsed Parse(const std::string& source, bool references = false, bool types = true)
{
    RecordingSink sink(U(source), references);
    sink.recordTypes = types;
    const int result = ParseJavaSource(sink);
    return {result, sink.Joined()};
}

// Compares the complete call sequence, so order counts too. An anonymous class in an initialiser
// is reported before the field that it initialises, because the field is reported once its
// initialiser has been parsed.
TEST(JavaParserTest, ReportsEachDeclarationAsTheSinkExpectsIt)
{
    // Two of the sources below use enum as a keyword, so it must be on before the first parse.
    EnumKeyword enums;
    struct Case {
        const char* source;
        const char* calls;
    } cases[] = {
        {"", "OnSyntaxError 0 line 1"},
        {"class A {\n  int a, b;\n  void f() {\n  }\n}",
         "BeginClass A - 0 []; OnType int; AddField a int 0; AddField b int 0; AddMethod 0 void f{} -; EndMethod 4:2; EndClass 5:0"},
        {"class A { public static void main(final String... args) throws A, B { } }",
         "BeginClass A - 0 []; OnType String; AddMethod 36 void main{String...,args} A, B; EndMethod 1:70; EndClass 1:72"},
        {"class A { Runnable r = new Runnable() { public void run() {} }; }",
         "BeginClass A - 0 []; OnType Runnable; BeginAnonymousClass 'r [Runnable-0]' Runnable; AddMethod 4 void run{} -; EndMethod 1:59; "
         "EndAnonymousClass 1:61; AddField r Runnable 0; EndClass 1:64"},
        {"class A { void f() { g(new Object() {}); } }",
         "BeginClass A - 0 []; AddMethod 0 void f{} -; BeginAnonymousClass ' [Object-0]' Object; EndAnonymousClass 1:37; EndMethod 1:41; EndClass 1:43"},
        {"public enum E { X, Y }", "BeginClass E - -2147483644 []; EndClass 1:21"},
        {"enum E implements I, J { X; int v; }", "BeginClass E - -2147483648 [I,J]; OnType int; AddField v int 0; EndClass 1:35"},
        {"public @interface T { int v() default 1; }", "BeginInterface T 1028 []; OnType int; EndInterface 1:41"},
        {"class A { @Deprecated protected int x; }", "BeginClass A - 0 []; OnType int; AddField x int 1032; EndClass 1:39"},
        {"package p.q; import java.util.*; import static java.lang.Math.max; import a.B; import static a.C.*; class A {}",
         "SetPackage p.q; AddImportOnDemand java.util; AddImport java.lang.Math.max; AddImport a.B; AddImportOnDemand a.C; BeginClass A - 0 []; EndClass 1:109"},
        {"abstract class A<T> extends p.B<T> implements I<T>, q.J { A(int x, String[] y[]) throws E {} }",
         "BeginClass A p.B 1 [I,q.J]; OnType int; OnType String[]; AddConstructor 0 A int{x,String[],y[]} E; EndConstructor 1:91; EndClass 1:93"},
        {"interface I extends J, K { int[] f(long a)[]; }",
         "BeginInterface I 0 [J,K]; OnType int[]; OnType long; AddMethod 0 int[] f[]{long,a} -; EndMethod 1:44; EndInterface 1:46"},
        {"class A { void f() { for (int i = 0, j; ; ) {} try {} catch (final E e) {} } }",
         "BeginClass A - 0 []; AddMethod 0 void f{} -; OnType int; AddLocalVariable i int 0; AddLocalVariable j int 0; OnType E; "
         "AddLocalVariable e E 0; EndMethod 1:75; EndClass 1:77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Parsed p = Parse(c.source);
        // An error the parser recovers from still gives 0, as the empty source shows: it reports a
        // syntax error and returns 0.
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.calls, c.calls);
    }
}

TEST(JavaParserTest, ReportsNamesAndCallsToSinksThatWantReferences)
{
    struct Case {
        const char* statement;
        // The order follows the parse, not always the text: in "m[i]" the index i is reported
        // before the array m, while in an assignment the left side comes first.
        const char* calls;
    } cases[] = {
        {"a.b.c = x;", "OnName a.b.c; OnName x"},
        {"Object o = Outer.this;", "OnName Outer.this; AddLocalVariable o Object 0"},
        {"s = int[].class.getName();", "OnName s; OnMethodCall int[].class.getName -"},
        {"s = void.class.getName();", "OnName s; OnMethodCall void.class.getName -"},
        {"x = Collections.<String>emptyList();", "OnName x; OnMethodCall Collections.emptyList -"},
        {"super.run(1, 2);", "OnMethodCall .run "}, // the first argument, a literal, has no name
        {"this.f.g();", "OnName this.f; OnMethodCall this.g -"}, // a field access passes on its left side
        {"y = super.f;", "OnName y; OnName .f"},
        {"a.assert();", "OnMethodCall a.assert -"},
        {"v = m[i];", "OnName v; OnName i; OnName m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Types are left out of the record, so the expected calls hold just names, method calls
        // and the declared variable.
        Parsed p = Parse(std::string("class A { void f() { ") + c.statement + " } }", true, false);
        EXPECT_EQ(p.result, 0);
        // The text before the statement is 21 characters long and one space follows the statement,
        // so the method's brace is at column 22 plus the length and the class's brace two further
        // on. For "a.b.c = x;", 10 characters, these are 32 and 34.
        EXPECT_EQ(p.calls, std::string("BeginClass A - 0 []; AddMethod 0 void f{} -; ") + c.calls + "; EndMethod 1:" +
                               std::to_string(22 + std::strlen(c.statement)) + "; EndClass 1:" + std::to_string(24 + std::strlen(c.statement)));
    }
}

TEST(JavaParserTest, AcceptsTheLanguageOfItsGrammar)
{
    const char* sources[] = {
        "class A { void f() { if (a) if (b) x(); else y(); } }",
        "class A { Object o = Outer.this; Class c = int[][].class; Class v = void.class; }",
        "class A { void f() { assert x > 0 : \"m\"; assert y; a.assert(); } }",
        "class A { void f() { for (String s : list) {} for (;;) break; for (i = 0;;) {} for (; i < 1;) {} for (;; i++) {} "
        "for (int i = 0; i < 2; i++, j--) {} for (i = 0; ; i++) {} for (; i < 3; i++) continue; } }",
        "@Pkg(\"x\") package p; @interface Ann { int a() default 1; String[] b() default {\"x\", \"y\"}; }",
        "class A { @Ann(a = 1, b = {\"x\"}) @Single(2) @Marker void f() {} }",
        "class A<T extends Number & Comparable<T>> { <U extends T> U f(java.util.List<? extends U> l, Map<String, ? super T> m) { return null; } }",
        "class A { void f() { label: while (x) { do { x = y ? 1 : 2; } while (false); } switch (k) { case 1: case 2: f(); break; default: } } }",
        "class A { A() { this(1); } A(int x) { super(); } class B { B() { outer().super(); } } }",
        "class A { static { x = new int[] {1, 2}; y = new String[3][]; z = outer.new Inner(); } { } }",
        "class A { void f() { synchronized (this) { throw new E(); } int x = (int) y + (String) z; List<String> l = (List<String>) o; x >>>= 2; } }",
        "enum E { A(1) { void f() {} }, B; E(int x) {} }",
    };
    // Needed for the last source, which declares an enum with a class body on a constant.
    EnumKeyword enums;
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        Parsed p = Parse(source);
        EXPECT_EQ(p.result, 0);
        // The result alone can't show acceptance, since a recovered error also returns 0; the
        // record must hold no error call.
        EXPECT_EQ(p.calls.find("OnSyntaxError"), std::string::npos) << p.calls;
    }
}

TEST(JavaParserTest, RecoversOncePerErrorAndGoesOnToTheEnd)
{
    const char* source = "class A {\n void f() { int x = 1; x = ) ] ) ] ) ] ) ] ) ] ) ] ; }\n void g() {}\n}";
    Parsed p = Parse(source);
    EXPECT_EQ(p.result, 0);
    // A second parse with a sink kept in hand, because Parse returns the joined text and Count
    // needs the sink.
    RecordingSink sink(U(source));
    ParseJavaSource(sink);
    EXPECT_EQ(sink.Count("OnSyntaxError 0"), 1) << p.calls;
    // The number after OnSyntaxError tells the two kinds apart: 0 for an error that was recovered
    // from, 1 for a parse that was given up.
    EXPECT_EQ(sink.Count("OnSyntaxError 1"), 0);
    EXPECT_NE(p.calls.find("AddMethod 0 void g{} -"), std::string::npos) << p.calls;
    EXPECT_NE(p.calls.find("EndClass 4:0"), std::string::npos) << p.calls;
}

TEST(JavaParserTest, KeepsNamesBelow260CharactersAndThePoolBounded)
{
    const std::string longName(300, 'N'), longest(259, 'L');
    Parsed p = Parse("class " + longName + " {} class " + longest + " {}", false, false);
    // A name of 300 characters becomes empty, but its class is still reported; 259 characters are
    // kept whole. The first closing brace is at 6 + 300 + 2 = 308, the second at 318 + 259 = 577.
    EXPECT_EQ(p.calls, "BeginClass  - 0 []; EndClass 1:308; BeginClass " + longest + " - 0 []; EndClass 1:" + std::to_string(318 + 259));

    // A qualified name that would pass 259 characters keeps its first part.
    p = Parse("class A extends " + longest + ".B {}", false, false);
    // Compares a prefix: "BeginClass A " has 13 characters, the superclass name 259, and " 0 " the
    // last 3.
    EXPECT_EQ(p.calls.substr(0, 13 + 259 + 3), "BeginClass A " + longest + " 0 ");

    // 1,200 parameters: the pool runs dry, the rest are dropped; the next method's pool is whole again.
    std::string params;
    for (int i = 0; i < 1200; ++i) params += (i ? ", int p" : "int p") + std::to_string(i);
    RecordingSink sink(U("class A { void f(" + params + ") {} void g(int a, long b) {} }"));
    // Without this the OnType calls would shift the fixed indexes into the calls used below.
    sink.recordTypes = false;
    EXPECT_EQ(ParseJavaSource(sink), 0);
    // An ASSERT rather than an EXPECT, because the lines after it index the recorded calls.
    ASSERT_EQ(sink.Count("AddMethod"), 2);
    // Builds the text that the call would have if no parameter were dropped; the recorded one must
    // be a prefix of it.
    std::string all = "AddMethod 0 void f{";
    for (int i = 0; i < 1200; ++i) all += (i ? ",int,p" : "int,p") + std::to_string(i);
    // The calls are BeginClass at 0, AddMethod f at 1, EndMethod at 2 and AddMethod g at 3.
    const std::string& big = sink.calls[1];
    // The length of the record without its closing "} -", which is where the parameter list was
    // cut.
    const size_t kept = big.size() - std::string("} -").size();
    EXPECT_EQ(big.substr(kept), "} -");
    EXPECT_EQ(all.substr(0, kept), big.substr(0, kept));
    // If a name were cut short, say p12 left from p123, the next character here would be the digit
    // 3 instead of a comma.
    EXPECT_EQ(all[kept], ',') << "whole parameters are kept";
    // Each parameter is a type and a name, so n of them contain 2n - 1 commas; 900 or more means
    // at least 451 parameters were kept.
    EXPECT_GE(std::count(big.begin(), big.end(), ','), 900) << "the pool's records are used";
    EXPECT_EQ(sink.calls[3], "AddMethod 0 void g{int,a,long,b} -");
}

TEST(JavaParserTest, AbandonsAParseThatOutgrowsItsStacks)
{
    for (int depth : {400, 1000, 50000}) {
        SCOPED_TRACE(depth);
        // Every open parenthesis stays on the parser's stack until its partner is read, so the
        // depth sets the stack size needed. 400 must fit; 1000 and 50000 must not.
        RecordingSink sink(U("class A { int x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "; }"));
        EXPECT_EQ(ParseJavaSource(sink), depth == 400 ? 0 : 1);
        // The error with 1 is the last call, so no EndClass follows an abandoned parse and a sink
        // can't count on one.
        if (depth != 400) EXPECT_EQ(sink.calls.back(), "OnSyntaxError 1 line 1");
    }
}

TEST(JavaParserTest, ASinkThatAnswersFalseStopsTheParseAtOnce)
{
    RecordingSink sink(U("class A { int x; void f() {} } class B {}"));
    // The refusal comes from the very first declaration. The call itself is recorded, then nothing
    // else: neither the members of A nor class B.
    sink.beginClassAnswer = 0;
    // A sink's refusal ends with 0, unlike an abandoned parse, which ends with 1.
    EXPECT_EQ(ParseJavaSource(sink), 0);
    EXPECT_EQ(sink.Joined(), "BeginClass A - 0 []");
}

TEST(JavaParserTest, BadTextEndsWithZeroOrOneAndNeverReadsPastTheText)
{
    std::u16string binary;
    // The remainder plus 1 lies between 1 and 0xD7FF, so the text contains neither a NUL, which
    // would end it early, nor a surrogate. The first two values are 1 and 7920.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char16_t>((i * 7919) % 0xD7FF + 1);
    // The odd characters are appended through the count and character constructor, since a NUL
    // inside a literal would end the string there.
    const std::u16string sources[] = {
        binary,
        U("class A { String s = \"") + std::u16string(1, 0x1A) + U("\"; }"),
        U("class A {") + std::u16string(1, 0x1A) + U(" void f() {} }"),
        U("class A { void f() { int x = 1; ") + std::u16string(10 * 1024 * 1024, u'a') + U(" } }"),
        U("class A { /* unterminated"),
        U("class A { char c = '"),
        U("}}}}{{{{"),
        U("class A { void f() {") + std::u16string(1, 0) + U(" } } class B {}"), // the text ends at a NUL
    };
    for (const std::u16string& source : sources) {
        RecordingSink sink(source);
        const int result = ParseJavaSource(sink);
        // Either result is accepted; the point is that each parse returns at all, including the
        // one with an identifier of over ten million characters.
        EXPECT_TRUE(result == 0 || result == 1);
    }
}

TEST(JavaParserTest, ActionsAreNumberedAsTheGrammarIsWritten)
{
    // The driver relies on these facts of the generated tables.
    const ParseTables& t = JavaGrammarTables();
    EXPECT_EQ(t.nrules, 554);
    EXPECT_EQ(t.nnts, 180);
    // Goes from a rule number to the symbol on the rule's left side, and from there to the
    // symbol's name.
    auto left = [&](int rule) { return std::string(t.tname[t.r1[rule]]); };
    // Rule 1 is the start rule; the grammar's 553 productions follow in order.
    EXPECT_EQ(left(1), "$accept");
    // Production n of the grammar is rule n + 1, so the first is rule 2 and the last, production
    // 553, is rule 554. A production inserted in the middle would shift all later action numbers.
    EXPECT_EQ(left(2), "Literal");
    EXPECT_EQ(left(554), "SingleElementAnnotation");
    // The number of symbols on the right side of the last rule.
    EXPECT_EQ(t.r2[554], 5);
    EXPECT_EQ(std::string(t.tname[1]), "error");
    // Token code 256 maps to symbol 1, the one named "error" above, and a code far beyond the
    // tokens maps to symbol 2.
    EXPECT_EQ(t.Symbol(256), 1);
    EXPECT_EQ(t.Symbol(100000), 2);
}

} // namespace
