// Reading document type definitions into token lists: elements with their
// children, entities used anywhere, attribute values, SGML comments inside
// declarations, and texts that end inside a declaration.
#include "scriptobjects/data/DtdDeclarations.h"

#include "app/shared/CXList.h"
#include "app/shared/CXToken.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/DtdFileCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Feeds small definitions to DtdDeclarations and compares the token lists stored under keys such
// as "element:ul", "att:img" or "%e;". The first test scans texts held in memory, each with its
// own map. The second goes through LookupDtdDeclaration with a file on disk, where maps are kept
// by path between calls. Both use one helper that turns a CXList into plain strings, and a null
// list becomes an empty vector there, so a missing key fails as a comparison and not as a crash.
std::vector<std::string> Texts(const CXList* list)
{
    std::vector<std::string> out;
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const VARIANT* item = list->GetAt(i);
        // The list holds IDispatch pointers, and FromIDispatch leads back to the C++ object
        // without adding a reference. An item that is not a CXToken shows as "?" and so fails the
        // comparison.
        auto* token = dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(item->pdispVal));
        out.push_back(token ? vesk::Utf16ToUtf8(token->m_strString.View()) : "?");
    }
    return out;
}

using Tokens = std::vector<std::string>;

TEST(DtdDeclarationsTest, DeclarationsBecomeSortedTokenLists)
{
    // Children are stored with a leading "<" and sorted, whereas "element$:ALL" keeps the order of
    // declaration. An attribute gives one token for each allowed value: align (top|bottom) becomes
    // align="bottom" and align="top", while a plain type such as CDATA gives alt="". Names that
    // come from an entity keep the entity's form, so "em | strong" yields "em" without the "<".
    struct Case {
        const char* what;
        std::u16string dtd;
        std::u16string key;
        Tokens tokens; // empty: nothing stored
    } cases[] = {
        {"one child", u"<!ELEMENT ul (li)+>", u"element:ul", {"<li"}},
        {"text and children", u"<!ELEMENT p (#PCDATA|em|strong)*>", u"element:p", {"<em", "<strong"}},
        {"an empty element has no children", u"<!ELEMENT br EMPTY>", u"element:br", {}},
        {"every element in order", u"<!ELEMENT z EMPTY><!ELEMENT a ANY>", u"element$:ALL", {"<z", "<a"}},
        {"any content", u"<!ELEMENT a ANY>", u"element:a", {"$ANY"}},
        {"an entity declared after its use", u"<!ELEMENT p (%inline;)*><!ENTITY % inline \"em | strong\">",
         u"element:p", {"em", "strong"}},
        {"nested groups", u"<!ELEMENT t (caption?, (col|colgroup)*, tr+)>", u"element:t",
         {"<caption", "<col", "<colgroup", "<tr"}},
        {"enumerated and plain attributes", u"<!ATTLIST img align (top|bottom) #IMPLIED alt CDATA #REQUIRED>",
         u"att:img", {"align=\"bottom\"", "align=\"top\"", "alt=\"\""}},
        {"fixed and default values are not recorded",
         u"<!ATTLIST a x CDATA #FIXED \"fixed\" y (1|2) \"2\" z NMTOKEN #IMPLIED>", u"att:a",
         {"x=\"\"", "y=\"1\"", "y=\"2\"", "z=\"\""}},
        {"values from an entity", u"<!ENTITY % sizes \"(s|m)\"><!ATTLIST b size %sizes; #IMPLIED>", u"att:b",
         {"size=\"m\"", "size=\"s\""}},
        {"notations", u"<!ATTLIST c kind NOTATION (gif|png) #REQUIRED>", u"att:c", {"kind=\"gif\"", "kind=\"png\""}},
        {"comments inside declarations are skipped",
         u"<!ATTLIST d -- a note (x|y) -- e (1|2) #IMPLIED>", u"att:d", {"e=\"1\"", "e=\"2\""}},
        {"a general entity", u"<!ENTITY amp \"a b\">", u"&amp;", {"a"}},
        {"a later declaration replaces", u"<!ELEMENT q (a)><!ELEMENT q (b)>", u"element:q", {"<b"}},
        {"a model cut short", u"<!ELEMENT r (a|b", u"element:r", {"<a", "<b"}},
        {"an attribute list cut short", u"<!ATTLIST s k (v|w", u"att:s", {"k=\"v\"", "k=\"w\""}},
        {"an entity cut short", u"<!ENTITY % e \"x | y", u"%e;", {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh map for each case keeps declarations of earlier cases out, which matters as
        // names such as "a" and "p" recur.
        DtdDeclarations map;
        map.Scan(c.dtd);
        const CXList* list = map.Find(c.key);
        // An element declared EMPTY must have no list at all; a list without items would fail
        // here.
        if (c.tokens.empty()) EXPECT_EQ(list, nullptr);
        else EXPECT_EQ(Texts(list), c.tokens);
    }
    // Texts that end anywhere inside a declaration end the reading, nothing more.
    const std::u16string whole = u"<!ENTITY % e \"(a|b)\"><!ELEMENT x (%e;|c)*><!ATTLIST x y (%e;) 'a'>";
    // The cuts run from the empty text to the whole one, so each possible break is tried, also
    // inside "%e;" and inside quotes. Nothing is compared: the test is that Scan returns every
    // time.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        DtdDeclarations map;
        map.Scan(whole.substr(0, cut));
    }
}

TEST(DtdDeclarationsTest, AFileIsReadOnceByItsPath)
{
    // The folder name is new on each run, so a map kept for this path cannot come from another
    // test in the same process.
    char pattern[] = "/tmp/vesk-dtd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string path = root + "/Page.dtd";
    std::ofstream(path) << "<!ELEMENT page (head, body)>\n<!ELEMENT head EMPTY>\n";
    const CString asGiven(vesk::Utf8ToUtf16(path).c_str());
    // The file names head before body; the list comes back sorted.
    CXList* children = LookupDtdDeclaration(asGiven, u"element:page");
    EXPECT_EQ(Texts(children), (Tokens{"<body", "<head"}));
    // A later change of the file is not noticed: the map read first stays.
    std::ofstream(path) << "<!ELEMENT page (other)>\n";
    // The pointers are compared, not the texts: the very same list must come back. A second
    // reading would give "<other" instead.
    EXPECT_EQ(LookupDtdDeclaration(asGiven, u"element:page"), children);
    // An unknown key in a known file and, in the next line, a file that does not exist both answer
    // null.
    EXPECT_EQ(LookupDtdDeclaration(asGiven, u"element:none"), nullptr);
    EXPECT_EQ(LookupDtdDeclaration(CString(vesk::Utf8ToUtf16(root + "/none.dtd").c_str()), u"element:page"), nullptr);
    std::filesystem::remove_all(root);
}

} // namespace
