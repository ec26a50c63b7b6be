// TeX, script files, VRML and generic languages defined by keyword files.
#include "editor/lines/KeywordFiles.h"
#include "app/shell/AppFolders.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/SyntaxColorExpression.h"
#include "languages/tags/SyntaxHookResult.h"
#include "tests/languages/TagFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Fills the Java, script-file and JavaScript keyword maps with a few words each. The maps are
// global, so each is emptied first to keep the result independent of the tests run before.
class DocumentTagsTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        g_javaKeywords.RemoveAll();
        AddKeywords(g_javaKeywords, {u"class", u"if", u"int"}, u"keywords");
        g_scriptFileJavaScriptKeywords.RemoveAll();
        g_scriptFileKeywords.RemoveAll();
        g_scriptFileKeywords.SetAt(u"script", Element(u"keywords"));
        AddKeywords(g_scriptFileJavaScriptKeywords, {u"function", u"var", u"if", u"class"}, u"keywords");
        g_javaScriptKeywords.RemoveAll();
        AddKeywords(g_javaScriptKeywords, {u"function", u"var", u"if", u"class"}, u"keywords");
    }
};

// "\\%" is a line break and a comment; "\%" is an escaped percent sign, no comment.
TEST_F(DocumentTagsTest, TexControlWordsAndComments)
{
    auto host = Open(u"\\section{A}\\label{b}\n\\\\% comment\ntext \\% not \\a1", MakeTexHeadTag());
    host->ColorAll();
    // The control word takes the backslash and the letters, and the braces with their argument
    // stay plain: eight a for \section, then three p for {A}.
    EXPECT_EQ(Letters(*host, 0), "aaaaaaaapppaaaaaappp");
    EXPECT_EQ(Letters(*host, 1), "pplllllllll");
    // A control word ends at the first character that is not a letter, so in \a1 the digit is
    // plain.
    EXPECT_EQ(Letters(*host, 2), "ppppppppppppaap");
    EXPECT_EQ(host->SmartIndentLevel(2), 0);
}

TEST_F(DocumentTagsTest, ScriptFileBlocksAreJavaScript)
{
    const std::u16string text =
        u"<!!Script language=\"JavaScript\">\n"
        u"!!Script\n"
        u"function f() {\n"
        u"    var x = 1;\n"
        u"}\n"
        u"!!/Script\n"
        u"after";
    auto host = Open(text, MakeScriptFileHeadTag());
    host->ColorAll();
    // Text outside the block is coloured as comment, and so are the marker lines themselves; the
    // lines between them get JavaScript colours.
    EXPECT_EQ(Letters(*host, 0), std::string(32, 'c'));
    EXPECT_EQ(Letters(*host, 1), "cccccccc");
    EXPECT_EQ(Letters(*host, 2), "kkkkkkkkpppppp");
    EXPECT_EQ(Letters(*host, 3), "ppppkkkppppppp");
    EXPECT_EQ(Letters(*host, 5), "ccccccccc");
    EXPECT_EQ(Letters(*host, 6), "ccccc");
    host->m_bIndentSpaces = true;
    // Levels count nesting steps, not columns: the body of f is at 1, and the closing brace is
    // back at 0.
    EXPECT_EQ(host->SmartIndentLevel(3), 1);
    EXPECT_EQ(host->SmartIndentLevel(4), 0);
}

// TeX and script-file head tags carry the Java and VRML type bits: no Java or
// VRML rule keyed on those bits acts on their text. Java-looking text in a
// TeX file gets no keyword colours, no statement structure and level 0; a
// script file's block indents by the JavaScript rules, as in a JavaScript
// document.
TEST_F(DocumentTagsTest, BorrowedTypeBitsStayInert)
{
    // The words class, if and int are in the Java map the fixture filled, so plain letters below
    // mean that the map was not consulted, not that it was empty.
    const std::u16string java = u"class A {\n    if (x) {\n        int y;\n    }\n}";
    auto tex = Open(java, MakeTexHeadTag());
    tex->ColorAll();
    // Confirms the premise: the TeX root does carry the Java type, so the checks below really
    // exercise a borrowed type.
    EXPECT_EQ(tex->GetRootTag()->GetType(), static_cast<DWORD>(TAG_JAVA));
    for (int l = 0; l < tex->LineCount(); ++l) {
        EXPECT_EQ(Letters(*tex, l), std::string(tex->LineText(l).size(), 'p')) << l;
        EXPECT_EQ(tex->m_lines.GetLine(l)->GetFirstTag(), nullptr) << l;
        EXPECT_EQ(tex->SmartIndentLevel(l), 0) << l;
    }
    const std::u16string js = u"function f() {\n    if (x) {\n        var y;\n    }\n}";
    auto script = Open(u"!!Script\n" + js + u"\n!!/Script", MakeScriptFileHeadTag());
    auto plain = Open(js, MakeJavaScriptHeadTag());
    script->m_bIndentSpaces = plain->m_bIndentSpaces = true;
    // The script file has one more line in front, its "!!Script" marker, so its line l + 1 matches
    // line l of the plain JavaScript document.
    for (int l = 0; l < plain->LineCount(); ++l) EXPECT_EQ(script->SmartIndentLevel(l + 1), plain->SmartIndentLevel(l)) << l;
    // Outside its blocks a script file is comment whose lines keep their
    // indentation: VRML's bracket indentation does not reach it.
    auto brackets = Open(u"Group {\n  children [\n    Shape { }\n  ]\n}", MakeScriptFileHeadTag());
    // The same premise for the other borrowed type: the root reports VRML, and the text has the
    // brackets that VRML would indent by.
    EXPECT_EQ(brackets->GetRootTag()->GetType(), static_cast<DWORD>(TAG_VRML));
    brackets->m_bIndentSpaces = true;
    brackets->m_nIndentSize = 2;
    brackets->ColorAll();
    for (int l = 0; l < brackets->LineCount(); ++l) {
        EXPECT_EQ(Letters(*brackets, l), std::string(brackets->LineText(l).size(), 'c')) << l;
        EXPECT_EQ(brackets->SmartIndentLevel(l), -1) << l;
    }
}

// Builds a small tools folder on disk and points g_toolsPath at it, so keyword files are found
// there. TearDown restores the path before it removes the folder; without that, later tests would
// look in a folder that is gone.
class VrmlTest : public TagTest {
protected:
    void SetUp() override
    {
        TagTest::SetUp();
        // Keyword files of the "vrml" and "javascript" folders under a tools folder.
        root = std::filesystem::temp_directory_path() / ("vesk-vrml-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Data/Keywords/vrml");
        std::filesystem::create_directories(root / "Data/Keywords/javascript");
        std::ofstream(root / "Data/Keywords/vrml/nodes.data") << "Transform\nShape\nchildren\n";
        std::ofstream(root / "Data/Keywords/javascript/words.data") << "function\nvar\n";
        const std::string path = root.string();
        savedTools = g_toolsPath;
        g_toolsPath = CString(std::u16string(path.begin(), path.end()).c_str());
        // Emptied so that the maps can be filled only by loading the files, which is what the
        // first test checks.
        g_vrmlKeywords.RemoveAll();
        g_vrmlScriptKeywords.RemoveAll();
    }
    void TearDown() override
    {
        g_toolsPath = savedTools;
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    CString savedTools;
};

TEST_F(VrmlTest, KeywordMapsLoadWhenADocumentIsSetUp)
{
    auto host = Open(u"Transform { children [ Shape { } ] } # note", MakeVrmlHeadTag());
    host->ColorAll();
    const std::string letters = Letters(*host, 0);
    // A "?" marks text coloured through the keyword files written in SetUp, as opposed to "p" for
    // plain.
    EXPECT_EQ(letters.substr(0, 9), "?????????") << "Transform coloured by the loaded map";
    EXPECT_NE(letters.substr(0, 9), "ppppppppp");
    EXPECT_EQ(letters.substr(letters.size() - 6), "llllll");
    EXPECT_FALSE(g_vrmlKeywords.IsEmpty());
    EXPECT_FALSE(g_vrmlScriptKeywords.IsEmpty());
}

TEST_F(VrmlTest, ScriptUrlNeedsTheSchemeAtTheStart)
{
    auto host = Open(u"url \"javascript: function f() { var a; }\"\nurl \"see javascript: here\"\n"
                     u"url \"vrmlscript: function f() { var a; }\"\nurl \"see vrmlscript: here\"",
        MakeVrmlHeadTag());
    host->ColorAll();
    for (int l : {0, 2}) {
        const std::string script = Letters(*host, l);
        EXPECT_EQ(script.substr(4, 11), "sssssssssss") << l;
        EXPECT_EQ(script.substr(17, 8), "????????") << l << ": function coloured as script";
        EXPECT_EQ(script.back(), 's') << l;
        // The closing quote of the script URL closes the string: the next line
        // is not string text.
        EXPECT_EQ(Letters(*host, l + 1), "pppp" + std::string(22, 's')) << l + 1;
    }
}

TEST_F(VrmlTest, IndentationFollowsBrackets)
{
    auto host = Open(u"Group {\n  children [\n    Shape { }\n  ]\n  # a { in a comment\n  \"a { in a string\"\n}", MakeVrmlHeadTag());
    host->m_bIndentSpaces = true;
    host->m_nIndentSize = 2;
    const int expected[] = {-1, 1, 2, 1, 1, 1, 0};
    for (int l = 0; l < host->LineCount(); ++l) EXPECT_EQ(host->SmartIndentLevel(l), expected[l]) << l;
}

// Derives from VrmlTest for its temporary tools folder, in which a test can add the keyword files
// of a language of its own.
class GenericTest : public VrmlTest {};

TEST_F(GenericTest, LanguageFromKeywordFiles)
{
    std::filesystem::create_directories(root / "Data/Keywords/mylang");
    std::ofstream(root / "Data/Keywords/mylang/statements.data") << "begin\nend\nloop\nend loop\n";
    CMapStringToPtr keywords;
    LoadKeywordFiles(&keywords, u"mylang", false);
    LanguageSettings settings;
    // The settings hold a pointer to the map, not a copy. The map is declared before the host, so
    // it is destroyed after it.
    settings.keywords = &keywords;
    settings.lineComment = u"--";
    settings.blockCommentOpen = u"{*";
    settings.blockCommentClose = u"*}";
    settings.doubleQuotes = true;
    settings.singleQuotes = true;
    // Lets a space be part of a keyword, so "end loop" is matched as one entry and its space is
    // coloured with it, eight characters in all.
    settings.extraKeywordChars = u" ";
    auto host = Open(u"begin \"s\\\"x\" 'c' -- rest\nend loop {* a\n b *} loop\nBEGIN", MakeGenericHeadTag(settings));
    host->ColorAll();
    EXPECT_EQ(Letters(*host, 0), "?????psssssspsssplllllll");
    EXPECT_EQ(Letters(*host, 1), "????????pcccc");
    // The block comment opened on the line before runs through its closing "*}", five characters,
    // and keywords are recognised again after it.
    EXPECT_EQ(Letters(*host, 2), "cccccp????");
    EXPECT_EQ(Letters(*host, 3), "ppppp") << "keys are as written: the file's words are lower case";
    // The map is a local variable, so it is unregistered before it goes out of scope.
    UnregisterKeywordMap(&keywords);
}

TEST_F(GenericTest, SyntaxColourExpressionsAndNoRules)
{
    LanguageSettings none;
    // With double quotes switched off and no other rules given, the quoted word is plain like the
    // rest.
    none.doubleQuotes = false;
    auto bare = Open(u"anything \"goes\" here", MakeGenericHeadTag(none));
    bare->ColorAll();
    EXPECT_EQ(Letters(*bare, 0), std::string(20, 'p'));
    LanguageSettings settings;
    settings.colorExpressions.push_back(std::make_shared<SyntaxColorExpression>(u"attribute", u"[0-9]+", 0, u""));
    settings.colorExpressions.push_back(std::make_shared<SyntaxColorExpression>(u"comment", u"#.*", 1, u""));
    // Not a valid expression, as its groups are left open. It must have no effect, and the two
    // before it must still work.
    settings.colorExpressions.push_back(std::make_shared<SyntaxColorExpression>(u"comment", u"(((", 0, u""));
    auto host = Open(u"# anchored\nx 12 # not at column 0", MakeGenericHeadTag(settings));
    host->ColorAll();
    EXPECT_EQ(Letters(*host, 0), std::string(10, 'c'));
    // The digit expression is applied along the whole line: it colours 12 and also the 0 at the
    // end.
    EXPECT_EQ(Letters(*host, 1), "ppaapppppppppppppppppa");
}

} // namespace

namespace {

struct HookCall {
    int calls = 0;
    CString matched;
};
// Global because the hook is installed as a plain function pointer and has no object to keep its
// counts in.
HookCall g_hook;

// Picks an answer by the matched text, one case for each behaviour under test. Text that fits no
// case gets a default result without spans.
SyntaxHookResult ColourHook(const CString&, int, int, const CString& matched, const CString&)
{
    ++g_hook.calls;
    g_hook.matched = matched;
    SyntaxHookResult r;
    if (matched == u"@@long") {
        r.kind = SyntaxHookResult::Association;
        r.spans.emplace_back(u"attribute", 100); // past the line's end: clipped
    } else if (matched == u"@@pair") {
        // Spans follow one another from the start of the match: two characters of comment, then
        // four of attribute, cover the six of "@@pair".
        r.kind = SyntaxHookResult::Array;
        r.spans.emplace_back(u"comment", 2);
        r.spans.emplace_back(u"attribute", 4);
    } else if (!matched.IsEmpty() && matched[0] >= 'A' && matched[0] <= 'Z') {
        r.kind = SyntaxHookResult::Association;
        r.spans.emplace_back(u"comment", matched.GetLength());
    } else if (matched == u"@@none") {
        r.kind = SyntaxHookResult::Association;
        // No element has this name, so the span colours nothing and the word is left to the
        // keyword map.
        r.spans.emplace_back(u"no such element", 3);
    }
    return r;
}

// A special keyword expression hands its match to the type's
// "onSyntaxColor.script"; what the script leaves alone falls to the keyword map.
TEST_F(GenericTest, SpecialExpressionsAndTheColourHook)
{
    CMapStringToPtr keywords;
    // Without this entry a rejected hook result could not be told from plain text; with it,
    // "@@none" turns up as a keyword, "kkkkkk".
    keywords.SetAt(u"@@none", Element(u"keywords"));
    LanguageSettings settings;
    settings.keywords = &keywords;
    settings.expression1 = u"@@[a-z]+";
    settings.expression2 = u"[A-Z]+";
    // Applies to expression2 alone, so "@@long" is still found at column 2, after the "x ".
    settings.anchored2 = true;
    g_pfnSyntaxColorHook = ColourHook;
    g_hook = HookCall{};
    auto host = Open(u"x @@long tail\n@@pair rest\n@@none\nABC DEF\n  GHI", MakeGenericHeadTag(settings));
    host->ColorAll();
    // Taken out before the checks, so the global hook does not stay installed for later tests.
    g_pfnSyntaxColorHook = nullptr;
    // The span of 100 starts at column 2 and is cut at the end of the line, so it covers " tail"
    // as well: eleven a.
    EXPECT_EQ(Letters(*host, 0), "ppaaaaaaaaaaa");
    EXPECT_EQ(Letters(*host, 1), "ccaaaappppp");
    EXPECT_EQ(Letters(*host, 2), "kkkkkk");
    // The anchored expression is tried once, from column 0, while the cursor
    // has not passed the first non-blank character.
    EXPECT_EQ(Letters(*host, 3), "cccpppp");
    // The two leading blanks keep the anchored expression from matching at column 0, so GHI is not
    // offered to the hook as a match and stays plain.
    EXPECT_EQ(Letters(*host, 4), "ppppp");
    // A lower bound: "@@long", "@@pair" and "@@none" each need a call of their own.
    EXPECT_GE(g_hook.calls, 3);
}

} // namespace
