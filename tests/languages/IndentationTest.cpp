// Smart indentation: each line of correctly indented text gets back the level
// it already has, in Java, JavaScript and VBScript.
#include "tests/languages/TagFixture.h"

#include <sstream>

namespace {

// Asks the host for the indentation level of each non-blank line of a well indented sample and
// compares it with the level the line already has, so the sample text is its own expected result.
// Each test opens its sample through OpenIndented, sets any further options on the host, and
// expects Compare to return an empty string. The options go on after the text and head tag are in
// place and before Compare runs, because Compare reads the levels straight from the host.
class IndentationTest : public TagTest {
protected:
    // The lines whose computed level differs from their own.
    static std::string Compare(CTagHost& host)
    {
        std::ostringstream out;
        for (int l = 0; l < host.LineCount(); ++l) {
            const std::u16string text = host.LineText(l);
            // A blank line has no level of its own. Without this skip, npos would become -1 as an
            // int, and -1 / 4 is 0, so the line would be held to level 0.
            if (text.find_first_not_of(u' ') == std::u16string::npos) continue;
            // The division truncates: 12 spaces give level 3, but 6 spaces give 1. Samples
            // therefore need indents in multiples of four spaces; a leading tab is not a space and
            // would count as level 0.
            const int own = static_cast<int>(text.find_first_not_of(u' ')) / 4;
            const int level = host.SmartIndentLevel(l);
            if (level != own) out << "line " << l << ": " << level << " for " << own << "\n";
        }
        return out.str();
    }
    std::unique_ptr<CTagHost> OpenIndented(const std::u16string& text, CLangTag* head)
    {
        auto host = Open(text, head);
        host->m_bIndentSpaces = true;
        // Has to agree with the 4 that Compare divides by.
        host->m_nIndentSize = 4;
        host->m_nTabSize = 4;
        return host;
    }
};

// Case labels stand level with their switch here: "case 1:" has 8 spaces, level 2, and its body
// 12, level 3. A sample with the labels one level deeper needs m_bIndentCaseLabel, as in the next
// test but one.
const std::u16string kJavaSwitch =
    u"class A {\n"
    u"    void f(int a) {\n"
    u"        int x = a +\n"
    u"            a;\n"
    u"        switch (a) {\n"
    u"        case 1:\n"
    u"            x = 2;\n"
    u"            break;\n"
    u"        default:\n"
    u"            x = 3;\n"
    u"        }\n"
    u"        if (a > 0)\n"
    u"            x = 4;\n"
    u"        else {\n"
    u"            x = 5;\n"
    u"        }\n"
    u"    }\n"
    u"    static class Inner<T> {\n"
    u"        @Deprecated T get() { return null; }\n"
    u"        @Override\n"
    u"            public String toString() { return \"\"; }\n"
    u"    }\n"
    u"}\n";

// The tags know braces, parentheses, semicolons, commas and statement
// keywords only: an annotation alone on its line is an unfinished statement,
// so the declaration under it is a continuation line.
TEST_F(IndentationTest, JavaAbsolute)
{
    auto host = OpenIndented(kJavaSwitch, MakeJavaHeadTag());
    // JavaRelative runs the same text with mode 2, so both modes have to arrive at the same
    // levels.
    host->m_nAutoIndent = 3;
    EXPECT_EQ(Compare(*host), "");
}

TEST_F(IndentationTest, JavaAbsoluteWithCaseLabelsIndented)
{
    // The labels sit at level 3 and their bodies at 4, and the brace that closes the switch has to
    // drop two levels at once, back to 2.
    const std::u16string text =
        u"class A {\n"
        u"    void f(int a) {\n"
        u"        switch (a) {\n"
        u"            case 1:\n"
        u"                a = 2;\n"
        u"        }\n"
        u"    }\n"
        u"}\n";
    auto host = OpenIndented(text, MakeJavaHeadTag());
    host->m_nAutoIndent = 3;
    host->m_bIndentCaseLabel = true;
    EXPECT_EQ(Compare(*host), "");
}

TEST_F(IndentationTest, JavaRelative)
{
    auto host = OpenIndented(kJavaSwitch, MakeJavaHeadTag());
    host->m_nAutoIndent = 2;
    EXPECT_EQ(Compare(*host), "");
}

TEST_F(IndentationTest, JavaScriptStatementNesting)
{
    // Some lines are traps: the semicolons in the for head must not end the statement, the lone
    // quote in the regular expression must not open a string, and "@if (x)" must not indent the
    // line under it as "if (a)" does.
    const std::u16string text =
        u"function f(a) {\n"
        u"    var x = 1;\n"
        u"    if (a)\n"
        u"        x = 2;\n"
        u"    x = a +\n"
        u"        3;\n"
        u"    for (i = 0; i < n; i++)\n"
        u"        x++;\n"
        u"    while (x) {\n"
        u"        x = x / 2;\n"
        u"    }\n"
        u"    var r = /a\"b/;\n"
        u"    switch (a) {\n"
        u"    case 1:\n"
        u"        x = 1;\n"
        u"    default:\n"
        u"        x = 2;\n"
        u"    }\n"
        u"    @if (x)\n"
        u"    return x;\n"
        u"}\n";
    auto host = OpenIndented(text, MakeJavaScriptHeadTag());
    EXPECT_EQ(Compare(*host), "");
}

TEST_F(IndentationTest, VBScriptStatementNesting)
{
    // "If x Then y = 4" is complete on its line, so the next line stays at level 1, while a Then
    // followed only by a comment opens a block. The two lines continued with an underscore both
    // sit at level 2 instead of stepping deeper, and "t = 1" returns to 1.
    const std::u16string text =
        u"Public Sub Foo()\n"
        u"    If x Then\n"
        u"        y = 1\n"
        u"    ElseIf z Then\n"
        u"        y = 2\n"
        u"    Else\n"
        u"        y = 3\n"
        u"    End If\n"
        u"    If x Then y = 4\n"
        u"    If x Then ' note\n"
        u"        y = 5\n"
        u"    End If\n"
        u"    Select Case a\n"
        u"    Case 1\n"
        u"        b = 1\n"
        u"    Case 2\n"
        u"        b = 2\n"
        u"    End Select\n"
        u"    Set p = q\n"
        u"    s = \"a\" & _\n"
        u"        \"b\" & _\n"
        u"        \"c\"\n"
        u"    t = 1\n"
        u"    Do While t\n"
        u"        t = t - 1\n"
        u"    Loop\n"
        u"End Sub\n"
        u"Private Function G()\n"
        u"    G = 1\n"
        u"End Function\n";
    auto host = OpenIndented(text, MakeVBScriptHeadTag());
    EXPECT_EQ(Compare(*host), "");
}

TEST_F(IndentationTest, VBScriptCaseLabelsIndented)
{
    const std::u16string text =
        u"Select Case a\n"
        u"    Case 1\n"
        u"        b = 1\n"
        u"    Case 2\n"
        u"        b = 2\n"
        u"End Select\n";
    auto host = OpenIndented(text, MakeVBScriptHeadTag());
    host->m_bIndentCaseLabel = true;
    // The option changed after OpenIndented had set the head tag, so the text is coloured again
    // before the levels are read.
    host->ColorAll();
    EXPECT_EQ(Compare(*host), "");
}

} // namespace
