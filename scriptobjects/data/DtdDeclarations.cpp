/*
 * Builds the token lists of a DTD by searching the text for declaration keywords and reading each
 * declaration found. Scan makes one pass per kind of declaration and hands a Reader to the
 * matching function, which moves it forward, fills a new CXList and gives that list to Store.
 * Entities come first because the element and attribute passes replace entity references with
 * tokens looked up in the same map. Reading is lenient: each loop moves on over characters it
 * cannot use, so damaged text yields fewer tokens but never stops the scan.
 */
#include "scriptobjects/data/DtdDeclarations.h"

#include "app/shared/CXList.h"
#include "app/shared/CXToken.h"

#include <cwctype>
#include <vector>

namespace {

// A declared element's key has ':' straight after "element", so the '$' here keeps this key from
// meeting one of them.
constexpr const char16_t* kAllElements = u"element$:ALL";

// One reading position in the text; every step stops at its end.
struct Reader {
    const std::u16string& text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    // Zero stands for the end, so comparing with a real character simply fails there. A NUL in the
    // text looks the same, which is why the loops also ask AtEnd.
    char16_t Peek(size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : 0; }
    bool IsSpace(char16_t c) const { return c && std::iswspace(static_cast<wint_t>(c)); }
    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(text[pos])) ++pos;
    }
    // White space and SGML comments ("--" ... "--") inside a declaration.
    void SkipSpaceAndComment()
    {
        for (;;) {
            SkipSpace();
            if (Peek() != u'-' || Peek(1) != u'-') return;
            // The search starts behind the opening dashes so that they cannot close the comment
            // themselves: for "--a--" at 0 the end is found at 3 and reading goes on at 5. An
            // unclosed comment takes the rest of the text.
            const size_t end = text.find(u"--", pos + 2);
            pos = end == std::u16string::npos ? text.size() : end + 2;
        }
    }
    static bool IsLetterOrDigit(char16_t c) { return c && std::iswalnum(static_cast<wint_t>(c)); }
    // A run of letters, digits and the `extra` characters.
    std::u16string Name(const char16_t* extra)
    {
        // The result is empty, and the position unchanged, when the first character does not
        // belong to a name. Callers rely on this to detect other input.
        const size_t start = pos;
        while (!AtEnd() && (IsLetterOrDigit(text[pos]) || std::u16string_view(extra).find(text[pos]) != std::u16string_view::npos))
            ++pos;
        return text.substr(start, pos - start);
    }
    // "(" names ")": names of letters, digits and # % - . : ; _, those
    // beginning with '#' dropped.
    std::vector<std::u16string> NameGroup()
    {
        std::vector<std::u16string> names;
        if (Peek() != u'(') return names;
        ++pos;
        while (!AtEnd() && text[pos] != u')') {
            // '%' and ';' count as name characters so that a reference such as "%name;" comes back
            // whole and the caller can look it up.
            const std::u16string name = Name(u"#%-.:;_");
            if (name.empty()) {
                ++pos; // anything else between names
                continue;
            }
            SkipSpace();
            if (Peek() == u'|') ++pos;
            if (name[0] != u'#') names.push_back(name);
        }
        if (Peek() == u')') ++pos;
        return names;
    }
    // The text between a delimiter (the first character) and its next occurrence.
    std::u16string Quoted()
    {
        if (AtEnd()) return {};
        // Whatever character stands here becomes the delimiter. Without a second one, the content
        // runs to the end of the text.
        const char16_t delimiter = text[pos++];
        const size_t end = text.find(delimiter, pos);
        const size_t stop = end == std::u16string::npos ? text.size() : end;
        std::u16string content = text.substr(pos, stop - pos);
        pos = end == std::u16string::npos ? text.size() : end + 1;
        return content;
    }
};

void AddToken(CXList& list, const std::u16string& text)
{
    auto* token = new CXToken;
    token->m_strString = CString(text.data(), static_cast<int>(text.size()));
    // GetIDispatch(FALSE) adds no reference, so the list is handed the one the token was created
    // with.
    list.AddObject(token->GetIDispatch(FALSE), false);
}

// Copies of the tokens of the entity stored under `key`; false when there is none.
bool AddEntityTokens(const DtdDeclarations& map, CXList& list, const std::u16string& key)
{
    const CXList* entity = map.Find(key);
    if (!entity) return false;
    for (int i = 0; i < entity->GetCount(); ++i) {
        const VARIANT* item = entity->GetAt(i);
        auto* token = item && item->vt == VT_DISPATCH
                          ? dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(item->pdispVal))
                          : nullptr;
        // Fresh tokens are made because Store may later release the entity's own list when its key
        // is declared again.
        if (token) AddToken(list, std::u16string(token->m_strString.View()));
    }
    return true;
}

// The texts of an entity's tokens, for attribute values.
std::vector<std::u16string> EntityTexts(const DtdDeclarations& map, const std::u16string& key)
{
    std::vector<std::u16string> texts;
    const CXList* entity = map.Find(key);
    for (int i = 0; entity && i < entity->GetCount(); ++i) {
        const VARIANT* item = entity->GetAt(i);
        auto* token = item && item->vt == VT_DISPATCH
                          ? dynamic_cast<CXToken*>(CCmdTarget::FromIDispatch(item->pdispVal))
                          : nullptr;
        if (token) texts.emplace_back(token->m_strString.View());
    }
    return texts;
}

bool StartsEntity(const std::u16string& name) { return !name.empty() && (name[0] == u'%' || name[0] == u'&'); }

bool EqualsNoCase(const std::u16string& a, const char16_t* b)
{
    const std::u16string_view other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(other[i]))) return false;
    return true;
}

// Reads one entity. For % font "TT | B" the key is "%font;" and the tokens are TT and B. An
// external entity has PUBLIC or SYSTEM where the quote would be, so its list stays empty and Store
// drops it.
void ReadEntity(Reader& in, DtdDeclarations& map)
{
    in.SkipSpace();
    std::u16string key = u"&";
    if (in.Peek() == u'%') {
        key = u"%";
        ++in.pos;
        in.SkipSpace();
    }
    // The key ends in ';' to match a reference exactly as it is written in the text.
    key += in.Name(u"-.:_") + u";";
    in.SkipSpace();
    auto* list = new CXList;
    const char16_t quote = in.Peek();
    if (quote == u'"' || quote == u'\'') {
        ++in.pos;
        in.SkipSpace();
        if (in.Peek() == u'(')
            for (const std::u16string& name : in.NameGroup()) AddToken(*list, name);
        while (!in.AtEnd() && in.Peek() != quote) {
            in.SkipSpace();
            // White space may lead straight to the closing quote. Without this break, the forced
            // step at the end of the loop would jump over the quote and reading would run on
            // beyond the value.
            if (in.Peek() == quote) break;
            const size_t start = in.pos;
            // Only the first name of each part between '|' counts: "a b | c" gives a and c.
            const std::u16string name = in.Name(u"%&-.:;_");
            // A reference inside a value is found only if its entity has been stored by now, so
            // here the order of declarations matters.
            if (StartsEntity(name)) AddEntityTokens(map, *list, name);
            else if (!name.empty()) AddToken(*list, name);
            // The rest up to the next '|' (taken), a line end or the quote.
            while (!in.AtEnd() && in.Peek() != quote && in.Peek() != u'|' && in.Peek() != u'\n' && in.Peek() != u'\r')
                ++in.pos;
            if (in.Peek() == u'|') ++in.pos;
            if (in.pos == start) ++in.pos;
        }
        if (in.Peek() == quote) ++in.pos;
    }
    map.Store(key, list);
}

// Adds the names of one parenthesised group, calling itself for inner groups. It stops on ')'
// without taking it, which is left to the caller, and on '>' so that an unclosed group cannot run
// into the next declaration. From "(head, (p | %block;)*)" come "<head", "<p" and the tokens of
// "%block;" unchanged.
void ReadContentModel(Reader& in, DtdDeclarations& map, CXList& list)
{
    ++in.pos; // "("
    while (!in.AtEnd() && in.Peek() != u')' && in.Peek() != u'>') {
        const size_t start = in.pos;
        in.SkipSpace();
        if (in.Peek() == u'(') {
            ReadContentModel(in, map, list);
            if (in.Peek() == u')') ++in.pos;
            in.SkipSpace();
        }
        // This is the occurrence mark of an inner group just closed; the one after a name is taken
        // further down.
        if (in.Peek() == u'*' || in.Peek() == u'+' || in.Peek() == u'?') ++in.pos;
        std::u16string name;
        // Name is not given these three characters here, so a leading one is taken by hand and can
        // only begin a name.
        if (in.Peek() == u'#' || in.Peek() == u'%' || in.Peek() == u'&') name = in.text.substr(in.pos++, 1);
        name += in.Name(u"-.:;_");
        if (StartsEntity(name)) AddEntityTokens(map, list, name);
        else if (!name.empty() && !EqualsNoCase(name, u"#PCDATA") && name[0] != u'#') AddToken(list, u"<" + name);
        in.SkipSpace();
        if (in.Peek() == u'*' || in.Peek() == u'+' || in.Peek() == u'?') ++in.pos;
        if (in.Peek() == u',') ++in.pos;
        if (in.Peek() == u'|') ++in.pos;
        if (in.pos == start) ++in.pos; // never stand still on a stray character
    }
}

// Reads one element and records it twice: its children under its own key, and its name in the list
// of all elements. A content word other than ANY, such as EMPTY, leaves the child list empty, so
// the element then appears only in the list of all.
void ReadElement(Reader& in, DtdDeclarations& map)
{
    in.SkipSpace();
    const std::u16string name = in.Name(u"-.:_");
    in.SkipSpaceAndComment();
    auto* list = new CXList;
    const std::u16string word = in.Name(u"%-.:;_");
    if (EqualsNoCase(word, u"ANY")) AddToken(*list, u"$ANY");
    else if (word.empty() && in.Peek() == u'(') ReadContentModel(in, map, *list);
    // Store may release the list, so it must not be used after this call.
    map.Store(u"element:" + name, list);
    if (CXList* all = map.Find(kAllElements)) {
        AddToken(*all, u"<" + name);
    } else {
        auto* first = new CXList;
        // The token has to go in before Store, which releases an empty list.
        AddToken(*first, u"<" + name);
        map.Store(kAllElements, first);
    }
}

// Reads attribute after attribute up to '>', each as name, type and default. For td, "align
// (left|right) #IMPLIED" gives align="left" and align="right", while "id CDATA #IMPLIED" gives
// id="".
void ReadAttributeList(Reader& in, DtdDeclarations& map)
{
    in.SkipSpace();
    const std::u16string element = in.Name(u"-.:_");
    in.SkipSpaceAndComment();
    auto* list = new CXList;
    while (!in.AtEnd() && in.Peek() != u'>') {
        const size_t start = in.pos;
        in.SkipSpace();
        const std::u16string attribute = in.Name(u"%&-.:;_");
        if (map.Find(attribute)) AddEntityTokens(map, *list, attribute);
        in.SkipSpaceAndComment();
        std::vector<std::u16string> values;
        if (in.Peek() == u'(') {
            values = in.NameGroup();
        } else {
            std::u16string word;
            if (in.Peek() == u'%') word = in.text.substr(in.pos++, 1);
            word += in.Name(u"-.;_");
            if (word == u"NOTATION") {
                in.SkipSpace();
                values = in.NameGroup();
            } else if (!word.empty() && word[0] == u'%') {
                // The reference is kept as a value and expanded below, giving one token for each
                // text of the entity; an entity not in the map gives none.
                values.push_back(word);
            } else {
                // One empty value makes the loop below run once, so an attribute without
                // enumerated values is still listed.
                values.emplace_back();
            }
        }
        if (in.Peek() == u')') ++in.pos;
        if (!attribute.empty() && !StartsEntity(attribute)) {
            for (const std::u16string& value : values) {
                if (StartsEntity(value)) {
                    for (const std::u16string& text : EntityTexts(map, value))
                        AddToken(*list, attribute + u"=\"" + text + u"\"");
                } else {
                    AddToken(*list, attribute + u"=\"" + value + u"\"");
                }
            }
        }
        in.SkipSpaceAndComment();
        // The default is read only to get past it. Left in place, its words would be taken for the
        // next attribute.
        if (in.Peek() == u'"' || in.Peek() == u'\'') {
            in.Quoted();
        } else if (in.Peek() == u'#') {
            ++in.pos;
            const std::u16string keyword = in.Name(u"");
            // FIXED is the one keyword followed by a value, which must be stepped over too.
            if (keyword == u"FIXED") {
                in.SkipSpace();
                in.Quoted();
            }
        }
        in.SkipSpaceAndComment();
        if (in.pos == start) ++in.pos;
    }
    map.Store(u"att:" + element, list);
}

} // namespace

DtdDeclarations::~DtdDeclarations() { Clear(); }

void DtdDeclarations::Clear()
{
    // Pointers obtained from Find are dead after this unless their holder added a reference.
    for (auto& [key, list] : m_lists) list->ExternalRelease();
    m_lists.clear();
}

CXList* DtdDeclarations::Find(const std::u16string& key) const
{
    const auto it = m_lists.find(key);
    return it == m_lists.end() ? nullptr : it->second;
}

// Takes over the caller's reference on every path. An empty list is released before the map is
// touched, so an earlier list under the same key survives it.
void DtdDeclarations::Store(const std::u16string& key, CXList* list)
{
    if (!list) return;
    if (list->GetCount() == 0) {
        list->ExternalRelease();
        return;
    }
    if (list->GetCount() > 1 && key != kAllElements) list->Sort();
    CXList*& slot = m_lists[key];
    // Storing the same list again must not release the reference the map keeps.
    if (slot && slot != list) slot->ExternalRelease();
    slot = list;
}

// Adds to what the map already holds, as nothing is cleared first. Keywords are matched in upper
// case only.
void DtdDeclarations::Scan(const std::u16string& text)
{
    struct Pass {
        const char16_t* keyword;
        void (*read)(Reader&, DtdDeclarations&);
    } passes[] = {{u"<!ENTITY", ReadEntity}, {u"<!ELEMENT", ReadElement}, {u"<!ATTLIST", ReadAttributeList}};
    for (const Pass& pass : passes) {
        // Each pass starts again at the beginning, and each search continues where the last
        // declaration's reader stopped.
        Reader in{text};
        const size_t length = std::char_traits<char16_t>::length(pass.keyword);
        for (size_t found; (found = text.find(pass.keyword, in.pos)) != std::u16string::npos;) {
            in.pos = found + length;
            pass.read(in, *this);
        }
    }
}
