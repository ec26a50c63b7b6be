// The "XML" script object: element and attribute lookups from a DTD file a
// script names and from the DTD a document declares in its DOCTYPE, against
// a real editor view on the headless display.
#include "scriptobjects/data/CXHtmlUtilities.h"

#include "tests/editor/view/SourceEditFixture.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "editor/view/LanguageEditViews.h"
#include "editor/view/ScriptEditRequest.h"
#include "editor/view/TagListRequest.h"
#include "platform/base/utf.h"

#include <chrono>
#include <filesystem>
#include <vector>

using dispatch_calls::Call;
using dispatch_calls::Int;
using dispatch_calls::Obj;
using dispatch_calls::Outcome;
using dispatch_calls::Str;
using Tokens = std::vector<std::string>;

namespace {

// The strings of the tokens of a list result; {"<empty>"} for no value.
Tokens TokensOf(const Outcome& out)
{
    // No value and an empty list are different answers. VT_EMPTY becomes the one-entry marker
    // "<empty>", while a list object without items falls through to the loop and gives an empty
    // vector, so a test can tell the two apart.
    if (out.value.vt == VT_EMPTY) return {"<empty>"};
    auto* list = dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(out.Object()));
    if (!list) return {"<not a list>"};
    Tokens texts;
    // Order and duplicates are kept as the list has them, so comparisons against the result also
    // check the sorting. An item that is not a token shows up as "?" instead of shortening the
    // result.
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* token = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(list->GetAt(i)->pdispVal));
        texts.push_back(token ? vesk::Utf16ToUtf8(token->m_strString.View()) : "?");
    }
    return texts;
}

// What TokensOf returns for a call without a value. Do not swap it for Tokens{}, which stands for
// a list object that holds nothing.
const Tokens kEmpty{"<empty>"};

// Holds the script object under test and the Editor object of the document shown last. Both are
// raw COM pointers that the fixture releases itself, and editor_ stays null until a test opens a
// document and asks the view for it.
class HtmlUtilitiesTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        // GetIDispatch(FALSE) adds no reference, so xml_ takes over the one the object was created
        // with, and the single Release in TearDown balances it.
        xml_ = (new CXHtmlUtilities)->GetIDispatch(FALSE);
    }
    void TearDown() override
    {
        // The editor belongs to a view of the base fixture, so its reference is given back before
        // the base TearDown runs. The null check covers tests that open no document.
        if (editor_) editor_->Release();
        editor_ = nullptr;
        xml_->Release();
        SourceEditFixture::TearDown();
    }
    // A document shown in a view, and the view's Editor object.
    bool Open(const std::string& name, const std::string& text)
    {
        // One test may open many documents in turn, as the DOCTYPE cases do. The previous editor
        // is released and its frame closed first, and the null keeps TearDown from releasing it a
        // second time if ShowFile fails.
        if (editor_) editor_->Release();
        editor_ = nullptr;
        CloseFrame();
        if (!ShowFile(name, text, RUNTIME_CLASS(CSourceEdit))) return false;
        // As the program's open does: the document knows its file.
        doc_->SetPathName(WidePath(name), FALSE);
        // The view writes the Editor pointer through the LPARAM. Success needs both a nonzero
        // reply and a pointer that was filled in, so callers can pass editor_ on after
        // ASSERT_TRUE(Open(...)).
        return ::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)) &&
               editor_;
    }
    // With the default empty dtd the answer comes from the DTD that the open document declares; a
    // path makes the call read that file instead.
    Tokens Children(const std::u16string& tag, const std::u16string& dtd = u"")
    {
        return TokensOf(Call(xml_, u"getChildTags", {Obj(editor_), Str(tag), Str(dtd)}));
    }
    Tokens Attributes(const std::u16string& tag, const std::u16string& dtd = u"")
    {
        return TokensOf(Call(xml_, u"getTagAttributes", {Obj(editor_), Str(tag), Str(dtd)}));
    }
    std::u16string Wide(const std::string& path) { return vesk::Utf8ToUtf16(path); }

    // Owned from SetUp to TearDown.
    IDispatch* xml_ = nullptr;
    // Owned reference to the Editor of the current view, replaced on each Open.
    IDispatch* editor_ = nullptr;
};

// Each declaration serves a case of the first test: a single child, text mixed with elements,
// names reached through the %inline; entity, an EMPTY element, enumerated and CDATA attributes,
// and "--" comments between attributes.
constexpr const char* kDtd =
    "<!-- a small HTML-like type -->\n"
    "<!ENTITY % inline \"em | strong\">\n"
    "<!ELEMENT ul (li)+>\n"
    "<!ELEMENT p (#PCDATA|em|strong)*>\n"
    "<!ELEMENT q (%inline;)*>\n"
    "<!ELEMENT br EMPTY>\n"
    "<!ATTLIST img align (top|bottom) #IMPLIED alt CDATA #REQUIRED>\n"
    "<!ATTLIST a -- where it goes -- href CDATA #IMPLIED -- how -- rel (next|prev) \"next\">\n";

TEST_F(HtmlUtilitiesTest, ANamedDtdAnswersChildrenAndAttributes)
{
    // This document has no DOCTYPE, so what the cases get back can come only from the named file.
    ASSERT_TRUE(Open("page.xml", "<p/>\n"));
    WriteBytes(Path("types.dtd"), kDtd);
    const std::u16string dtd = Wide(Path("types.dtd"));
    // Child names carry a leading "<", and an attribute gives one name="value" entry per
    // enumerated value, sorted: align (top|bottom) is expected as bottom, then top. A CDATA
    // attribute gives a single entry with an empty value, and the default "next" does not keep
    // "prev" out of the list.
    struct Case {
        const char* what;
        bool children;
        std::u16string tag;
        Tokens expected;
    } cases[] = {
        {"one child", true, u"ul", {"<li"}},
        {"text and children, sorted", true, u"p", {"<em", "<strong"}},
        {"an entity's names without the angle bracket", true, u"q", {"em", "strong"}},
        {"an empty element has no entry", true, u"br", kEmpty},
        {"an undeclared element", true, u"table", kEmpty},
        {"names are compared exactly", true, u"UL", kEmpty},
        {"enumerated and plain attributes", false, u"img", {"align=\"bottom\"", "align=\"top\"", "alt=\"\""}},
        {"comments between attributes", false, u"a", {"href=\"\"", "rel=\"next\"", "rel=\"prev\""}},
        {"no attribute list", false, u"ul", kEmpty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.children ? Children(c.tag, dtd) : Attributes(c.tag, dtd), c.expected) << c.what;

    // The lists are the cached ones: the same object answers twice.
    Outcome first = Call(xml_, u"getChildTags", {Obj(editor_), Str(u"ul"), Str(dtd)});
    Outcome second = Call(xml_, u"getChildTags", {Obj(editor_), Str(u"ul"), Str(dtd)});
    // Compares object identity, not contents: a list rebuilt with the same tokens would fail here.
    EXPECT_EQ(first.Object(), second.Object());
}

TEST_F(HtmlUtilitiesTest, BadInputGivesEmptyAnswersWithoutHarm)
{
    ASSERT_TRUE(Open("page.xml", "<p/>\n"));
    // A DTD that ends inside a name group, inside a quoted default and in a comment.
    WriteBytes(Path("cut.dtd"), "<!ELEMENT ok (a|b)>\n<!ATTLIST ok k (x|y) \"x\">\n<!ELEMENT cut (c|d");
    // The quote opens after the name group is complete, so both values of v are still expected
    // although the default runs to the end of the file.
    WriteBytes(Path("cut2.dtd"), "<!ATTLIST z v (1|2) \"unterminated");
    WriteBytes(Path("cut3.dtd"), "<!ELEMENT w -- a comment that never ends");
    // The three names come to 120 + 1 + 120 + 1 + 60 = 302 characters before the test folder is
    // added, so the total passes 300 while each single name stays short enough for a file system.
    const std::string deep = Path(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(60, 'f'));
    // Only the parent folders are made; the last name, the run of 'f', is the DTD file itself.
    std::filesystem::create_directories(std::filesystem::path(deep).parent_path());
    WriteBytes(deep, "<!ELEMENT deep (x)>");
    ASSERT_GE(deep.size(), 300u);
    // 10 << 20 is 10,485,760 UTF-16 units. The same string serves once as a tag name and once as a
    // path, and both must come back without a value.
    const std::u16string huge(10u << 20, u'n');
    // Here the path varies per case along with the tag. A cut file still answers with what was
    // read up to the cut: "(c|d" without its closing bracket gives "<c" and "<d".
    struct Case {
        const char* what;
        bool children;
        std::u16string tag;
        std::u16string dtd;
        Tokens expected;
    } cases[] = {
        {"declarations before the cut", true, u"ok", Wide(Path("cut.dtd")), {"<a", "<b"}},
        {"the cut element keeps what was read", true, u"cut", Wide(Path("cut.dtd")), {"<c", "<d"}},
        {"attributes before the cut", false, u"ok", Wide(Path("cut.dtd")), {"k=\"x\"", "k=\"y\""}},
        {"a default that never closes", false, u"z", Wide(Path("cut2.dtd")), {"v=\"1\"", "v=\"2\""}},
        {"a comment that never ends", true, u"w", Wide(Path("cut3.dtd")), kEmpty},
        {"a missing file", true, u"ok", Wide(Path("missing.dtd")), kEmpty},
        {"a folder", true, u"ok", Wide(Path("")), kEmpty},
        {"a path over 300 characters", true, u"deep", Wide(deep), {"<x"}},
        {"a missing path over 300 characters", true, u"deep", Wide(deep + "x"), kEmpty},
        {"a 10 MB tag name", true, huge, Wide(Path("cut.dtd")), kEmpty},
        {"a 10 MB path", true, u"ok", huge, kEmpty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.children ? Children(c.tag, c.dtd) : Attributes(c.tag, c.dtd), c.expected) << c.what;
}

TEST_F(HtmlUtilitiesTest, EveryMemberWantsAnEditorFirst)
{
    WriteBytes(Path("types.dtd"), kDtd);
    struct Case {
        const char16_t* member;
        std::vector<VARIANT> args;
    };
    // No document is opened, so editor_ is null and the first argument is wrong in a different way
    // each time: a string, a number, none at all, and a string again. The DTD arguments name a
    // real file, so the error can only be about parameter 1.
    std::vector<Case> cases;
    cases.push_back({u"getChildTags", {Str(u"p"), Str(u"p"), Str(Wide(Path("types.dtd")))}});
    cases.push_back({u"getTagAttributes", {Int(3), Str(u"img"), Str(Wide(Path("types.dtd")))}});
    cases.push_back({u"getTags", {}});
    cases.push_back({u"getTagContainer", {Str(u"x")}});
    for (Case& c : cases) {
        // A std::u16string copy of the name, because the expected message below is built with +,
        // which cannot join a literal to a bare char16_t pointer.
        const std::u16string member = c.member;
        Outcome out = Call(xml_, c.member, std::move(c.args));
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION) << vesk::Utf16ToUtf8(member);
        // Scripts see this number and the exact wording below, so changing either breaks the test.
        EXPECT_EQ(out.code, 1000) << vesk::Utf16ToUtf8(member);
        EXPECT_EQ(out.error, u"Invalid parameter 1 in call to " + member + u". Expected Editor object.");
    }
    // No "type" member.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"type")};
    DISPID id = 0;
    // Any result but S_OK will do, as the point is that the name gets no dispatch id.
    EXPECT_NE(xml_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
}

TEST_F(HtmlUtilitiesTest, ADocumentsDoctypeNamesItsDtd)
{
    std::filesystem::create_directories(Path("dtd"));
    WriteBytes(Path("dtd/book.dtd"), "<!ELEMENT book (chapter|title)*>\n<!ATTLIST chapter n CDATA #IMPLIED>\n");
    // The subset deliberately disagrees with book.dtd so that the answer shows which source was
    // used. For book the file says chapter and title, the subset preface; for chapter the file has
    // attribute n, the subset kind; extra exists only in the subset.
    const std::string subset = " [\n  <!ELEMENT book (preface)>\n  <!ELEMENT extra (x)>\n"
                               "  <!ATTLIST chapter kind (long|short) #IMPLIED>\n]";
    // The doctype text is placed on its own line after the XML declaration, and an empty string
    // leaves a document without a DOCTYPE. Lookups go first to the external file for children but
    // first to the subset for attributes.
    struct Case {
        const char* what;
        std::string doctype;
        std::u16string tag;
        bool children;
        Tokens expected;
    } cases[] = {
        {"a system literal next to the document", "<!DOCTYPE book SYSTEM \"dtd/book.dtd\">", u"book", true,
         {"<chapter", "<title"}},
        {"a public identifier and its system literal", "<!DOCTYPE book PUBLIC \"-//x//y\" 'dtd/book.dtd'>", u"book",
         true, {"<chapter", "<title"}},
        {"keywords in any case, over lines", "<!doctype book\n  system\n  \"dtd/book.dtd\">", u"chapter", false,
         {"n=\"\""}},
        {"a comment before the identifier", "<!DOCTYPE book -- note -- SYSTEM \"dtd/book.dtd\">", u"book", true,
         {"<chapter", "<title"}},
        {"children: the external DTD first", "<!DOCTYPE book SYSTEM \"dtd/book.dtd\"" + subset + ">", u"book", true,
         {"<chapter", "<title"}},
        {"children only the subset declares", "<!DOCTYPE book SYSTEM \"dtd/book.dtd\"" + subset + ">", u"extra",
         true, {"<x"}},
        {"attributes: the internal subset first", "<!DOCTYPE book SYSTEM \"dtd/book.dtd\"" + subset + ">",
         u"chapter", false, {"kind=\"long\"", "kind=\"short\""}},
        {"a subset alone", "<!DOCTYPE book" + subset + ">", u"book", true, {"<preface"}},
        {"a missing DTD file", "<!DOCTYPE book SYSTEM \"dtd/none.dtd\">", u"book", true, kEmpty},
        {"no external identifier", "<!DOCTYPE html>", u"book", true, kEmpty},
        {"a DOCTYPE that never closes", "<!DOCTYPE book SYSTEM \"dtd/book.dtd", u"book", true, kEmpty},
        {"no DOCTYPE", "", u"book", true, kEmpty},
    };
    for (const Case& c : cases) {
        // The document must open before the lookup, as editor_ is null after a failed Open; hence
        // ASSERT, which ends the test at the first failure. The body has no quotes, so in the case
        // with the unclosed literal nothing later in the text can close it.
        ASSERT_TRUE(Open("book.xml", "<?xml version=\"1.0\"?>\n" + c.doctype + "\n<book>\n</book>\n")) << c.what;
        EXPECT_EQ(c.children ? Children(c.tag) : Attributes(c.tag), c.expected) << c.what;
    }
}

// A document whose folder is not known resolves no relative DTD name: in
// particular not against the root of the file system.
TEST_F(HtmlUtilitiesTest, ARelativeDtdNeedsTheDocumentsFolder)
{
    WriteBytes(Path("rooted.dtd"), "<!ELEMENT r (a)>");
    // For example, "/tmp/t/rooted.dtd" becomes "tmp/t/rooted.dtd". Joined to an empty folder and a
    // slash, that would name the existing file again and wrongly give "<a".
    const std::string fromRoot = Path("rooted.dtd").substr(1); // names the file only when read from "/"
    ASSERT_EQ(Path("rooted.dtd")[0], '/');
    const std::string doc = "<!DOCTYPE r SYSTEM \"" + fromRoot + "\">\n<r/>\n";
    // A path too long for the view to hand over.
    const std::string deep = std::string(150, 'g') + "/" + std::string(150, 'h') + "/r.xml";
    // 150 + 1 + 150 characters of folders plus "/r.xml" make 307 before the test folder is added,
    // which is beyond MAX_PATH (260). The folders are made before Open asks for a file in them.
    std::filesystem::create_directories(std::filesystem::path(Path(deep)).parent_path());
    ASSERT_GT(Path(deep).size(), size_t(MAX_PATH));
    // The open itself has to succeed, otherwise the empty answer below would say nothing about how
    // the DTD name is resolved.
    ASSERT_TRUE(Open(deep, doc));
    EXPECT_EQ(Children(u"r"), kEmpty);
}

TEST_F(HtmlUtilitiesTest, ADocumentsDtdIsReadAgainAfterItChanges)
{
    WriteBytes(Path("changing.dtd"), "<!ELEMENT r (a)>");
    ASSERT_TRUE(Open("r.xml", "<!DOCTYPE r SYSTEM \"changing.dtd\">\n<r/>\n"));
    // The outcome is kept, not just its tokens, because the same list is read again after the file
    // has changed.
    Outcome before = Call(xml_, u"getChildTags", {Obj(editor_), Str(u"r"), Str(u"")});
    EXPECT_EQ(TokensOf(before), Tokens({"<a"}));

    WriteBytes(Path("changing.dtd"), "<!ELEMENT r (b|c)>");
    // A same-second rewrite must count as a change: the time moves on.
    std::filesystem::last_write_time(Path("changing.dtd"),
                                     std::filesystem::last_write_time(Path("changing.dtd")) + std::chrono::seconds(5));
    // The xml object is the same as before the rewrite, so the new names show that the cached
    // entry was dropped and the file parsed again.
    EXPECT_EQ(Children(u"r"), Tokens({"<b", "<c"}));
    // The list handed out before the change is still whole.
    EXPECT_EQ(TokensOf(before), Tokens({"<a"}));
    // An unchanged file answers from the cache.
    Outcome again = Call(xml_, u"getChildTags", {Obj(editor_), Str(u"r"), Str(u"")});
    Outcome third = Call(xml_, u"getChildTags", {Obj(editor_), Str(u"r"), Str(u"")});
    // Same object means the second call did not rebuild the list; the timestamp check must not
    // turn every call into a reload.
    EXPECT_EQ(again.Object(), third.Object());
}

// The view lists the tags of its language's tag model in document order,
// each with the line's text from its column; the XML object keeps only
// those that begin with '<'.
TEST_F(HtmlUtilitiesTest, TheViewListsItsTagModelAndOnlyAngleTagsCount)
{
    // The same text as the file below, split by line, so that a tag's text can be checked as the
    // rest of its line from its column. Change both together.
    const std::vector<std::u16string> lines = {u"class A {", u"  String s = \"<b>\"; /* c */", u"}"};
    ASSERT_TRUE(ShowFile("A.java", "class A {\n  String s = \"<b>\"; /* c */\n}\n", RUNTIME_CLASS(CJavaSourceEdit)));
    TagListRequest request;
    // The view fills the request's tag list during this synchronous message and answers 1.
    ASSERT_EQ(::SendMessage(view_->m_hWnd, UM_EDITOR_LIST_TAGS, 0, reinterpret_cast<LPARAM>(&request)), 1);
    ASSERT_FALSE(request.tags.empty());
    bool sawString = false;
    int previousLine = 0, previousColumn = -1;
    for (const ListedTag& tag : request.tags) {
        // The bounds are asserted because the line is used as an index right after; an EXPECT
        // would go on and read outside the vector.
        ASSERT_GE(tag.line, 0);
        ASSERT_LT(tag.line, static_cast<int>(lines.size()));
        EXPECT_EQ(std::u16string(tag.text.View()), lines[size_t(tag.line)].substr(size_t(tag.column)));
        EXPECT_TRUE(tag.line > previousLine || (tag.line == previousLine && tag.column >= previousColumn))
            << "out of document order at " << tag.line << ":" << tag.column;
        previousLine = tag.line;
        previousColumn = tag.column;
        if (tag.line == 1 && tag.column == 13) sawString = true;
    }
    EXPECT_TRUE(sawString) << "the string's tag is missing";

    // ShowFile was called directly to choose the Java view, which Open does not allow, so the
    // Editor is fetched here.
    ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)));
    Outcome tags = Call(xml_, u"getTags", {Obj(editor_)});
    ASSERT_NE(tags.Object(), nullptr);
    // The view has tags, but none begins with "<", so the result is a list object with no items. A
    // call without a value would give "<empty>" and fail.
    EXPECT_EQ(TokensOf(tags), Tokens{});
}

// The element that holds a position: inside a start tag's text it answers
// "attributes" with the tag's range; between tags, "tags" with the range of
// the enclosing start tag; end tags count against the elements they close.
TEST_F(HtmlUtilitiesTest, TheContainerOfAPositionIsTheElementAroundIt)
{
    ASSERT_TRUE(ShowFile("Page.html",
                         "<html>\n<body>\n<p class=\"x\">one <b>two</b> three</p>\n<br/>\n</body>\n</html>\n",
                         RUNTIME_CLASS(CHtmlEdit)));
    ASSERT_TRUE(::SendMessage(view_->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor_)));
    struct Case {
        const char* what;
        int line, column;
        std::string answer; // key name start-line,start-char-end-line,end-char; "-" for none
    } cases[] = {
        {"inside a start tag's attributes", 2, 5, "attributes p 2,0-2,12"},
        {"text of an element", 2, 14, "tags p 2,0-2,12"},
        {"text of a nested element", 2, 21, "tags b 2,17-2,19"},
        {"inside an end tag", 2, 24, "attributes /b 2,23-2,26"},
        {"text after a closed child", 2, 30, "tags p 2,0-2,12"},
        {"inside an empty element: its partner is the \"/>\"", 3, 2, "attributes br 3,0-3,3"},
        {"at the start of an end tag: the element before it", 4, 0, "tags body 1,0-1,5"},
        {"just before the first tag", 0, 0, "-"},
        {"a line past the end", 99, 0, "-"},
    };
    for (const Case& c : cases) {
        // Start and end are equal, so the range is a plain caret position.
        auto* range = new CXRange(c.line, c.column, c.line, c.column);
        Outcome out = Call(xml_, u"getTagContainer", {Obj(editor_), Obj(range->GetIDispatch(FALSE))});
        // Drops the reference from new; GetIDispatch(FALSE) added none of its own.
        range->ExternalRelease();
        std::string got = "-";
        // An association carries three things: the key says "attributes" or "tags", the value is
        // the tag name, and the info is the range. Without one, got stays "-".
        if (auto* found = dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(out.Object()))) {
            auto* where = dynamic_cast<CXRange*>(
                CCmdTarget::FromIDispatch(found->Info().vt == VT_DISPATCH ? found->Info().pdispVal : nullptr));
            got = vesk::Utf16ToUtf8(found->KeyText().View()) + " " +
                  (found->Value().vt == VT_BSTR ? vesk::Utf16ToUtf8(found->Value().bstrVal) : std::string("?"));
            if (where)
                got += " " + std::to_string(where->m_nStartLine) + "," + std::to_string(where->m_nStartChar) + "-" +
                       std::to_string(where->m_nEndLine) + "," + std::to_string(where->m_nEndChar);
        }
        EXPECT_EQ(got, c.answer) << c.what;
    }
    // Not a range, or a view without a language: nothing.
    EXPECT_EQ(Call(xml_, u"getTagContainer", {Obj(editor_), Str(u"2,5")}).value.vt, VT_EMPTY);
    // Open releases the HTML view's Editor before it shows this file. The text looks like markup,
    // but CSourceEdit brings no language, so position 0,4 inside "text" has no container.
    ASSERT_TRUE(Open("plain.txt", "<p>text</p>\n"));
    auto* range = new CXRange(0, 4, 0, 4);
    EXPECT_EQ(Call(xml_, u"getTagContainer", {Obj(editor_), Obj(range->GetIDispatch(FALSE))}).value.vt, VT_EMPTY);
    range->ExternalRelease();
}

TEST(DoctypeTextTest, TheDeclarationRunsToItsOwnClosingBracket)
{
    // A ">" inside quotes or inside the [...] subset does not end the declaration. The result
    // keeps the original spelling of the keyword, and it is empty when the closing ">" is not
    // found.
    struct Case {
        std::u16string text;
        std::u16string doctype;
    } cases[] = {
        {u"<?xml?><!DOCTYPE a SYSTEM \"x>y.dtd\"><a>", u"<!DOCTYPE a SYSTEM \"x>y.dtd\">"},
        {u"<!DOCTYPE a [<!ELEMENT a (b)>]><a>", u"<!DOCTYPE a [<!ELEMENT a (b)>]>"},
        {u"<!doctype a>", u"<!doctype a>"},
        {u"<!DOCTYPE a [<!ELEMENT a (b)>", u""},
        {u"<!DOCTYPE a SYSTEM \"never", u""},
        {u"<a><b/></a>", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXHtmlUtilities::FindDoctype(c.text), c.doctype) << vesk::Utf16ToUtf8(c.text);

    // After PUBLIC come two literals, and the second is the system one. The subset is returned
    // without its brackets.
    const DoctypeParts parts = CXHtmlUtilities::ParseDoctype(u"<!DOCTYPE a PUBLIC \"p\" \"s.dtd\" [x]>");
    EXPECT_EQ(parts.systemLiteral, u"s.dtd");
    EXPECT_TRUE(parts.hasSubset);
    EXPECT_EQ(parts.internalSubset, u"x");
    // ParseDoctype by itself accepts a literal without its closing quote and returns what is
    // there, whereas FindDoctype gives an empty text for such a declaration.
    const DoctypeParts cut = CXHtmlUtilities::ParseDoctype(u"<!DOCTYPE a SYSTEM \"s.dtd");
    EXPECT_EQ(cut.systemLiteral, u"s.dtd");
    EXPECT_FALSE(cut.hasSubset);
}

} // namespace

namespace {

TEST(TagNameTest, NamesAreReadFromTheTagsText)
{
    // The "<" must be the very first character, so "text <b>" has no name. The name keeps a
    // leading "/", "!", "?" or "%" and runs to a space or ">", with ":", ".", "-", "_" and ";"
    // counted as part of it: "<x:y.z-w_v;a b" gives "x:y.z-w_v;a".
    struct Case {
        std::u16string text;
        std::u16string name;
    } cases[] = {
        {u"<table border=1>", u"table"},  {u"</TD>", u"/TD"},          {u"<x:y.z-w_v;a b", u"x:y.z-w_v;a"},
        {u"<%= value %>", u"%="},         {u"<%@ page %>", u"%@"},      {u"<?xml version", u"?xml"},
        {u"<!DOCTYPE html>", u"!DOCTYPE"}, {u"<!-- c -->", u"!--"},     {u"<!", u"!"},
        {u"<", u""},                      {u"text <b>", u""},          {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXHtmlUtilities::TagName(c.text), c.name) << vesk::Utf16ToUtf8(c.text);
}

} // namespace
