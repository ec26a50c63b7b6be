/*
 * Keeps the one table of colour elements, looked up by lower-cased name, and decides when an
 * element is made, replaced or freed. GetSyntaxColor finds an element or makes it, with
 * DefaultSyntaxColor supplying the values of a new one. An element replaced or removed goes to a
 * retired list instead of being deleted, since pointers to it may still be held; ClearSyntaxColors
 * frees both the table and that list. Two cached pointers, to plain text and the window
 * background, are reset whenever an element leaves the table, and the next request fills them
 * again.
 */
#include "editor/lines/SyntaxColors.h"

#include "editor/lines/CSyntaxColorItem.h"
#include "platform/base/collections.h"
#include "platform/gdi/SurfaceDC.h"

#include <algorithm>
#include <vector>

namespace {

// The typeBits matter only when the element has to be made; one already in the scheme keeps its
// own colour and bits.
struct Builtin {
    const char16_t* name;
    const char16_t* displayName;
    DWORD typeBits;
};

// Made sure of after every load, in this order.
constexpr Builtin kBuiltins[] = {
    {u"line numbers", u"line numbers", 0x20000},
    {u"error", u"error", 0},
    {u"data", u"data", 64},
    {u"de-emphasis", u"de-emphasis", 64},
    {u"$controls text", u"controls text", 0x80000},
    {u"$workspace text", u"workspace text", 0x100000},
    {u"plain text", u"plain text", 0},
    {u"comment", u"comment", 0x20000},
    {u"line comment", u"line comment", 0x400000},
    {u"quoted string", u"quoted string", 0x8000},
    {u"background margin", u"background margin", 0x10000000},
    {u"background window", u"background window", 0x78000000},
    {u"background current line", u"background current line", 0x80000000},
    {u"background current tab", u"background current tab", 0x80000000},
    {u"background script block", u"background script block", 0x40000000},
    {u"background server block", u"background server block", 0x1000000},
    {u"background block", u"background block", 0x200000},
    {u"background bookmark", u"background bookmark", 0x40000000},
};

struct Scheme {
    CMapStringToPtr map{50};
    // Elements replaced under their name: still referred to by colour ranges.
    std::vector<CSyntaxColorItem*> retired;
    // Not owned: a map has to be unregistered before it goes, because replacing or removing an
    // element walks each map listed here.
    std::vector<CMapStringToPtr*> keywordMaps;
    CSyntaxColorItem* plainText = nullptr;
    CSyntaxColorItem* backgroundWindow = nullptr;

    Scheme() { map.InitHashTable(199); }
    // ClearSyntaxColors reaches this object again through TheScheme(), which works because the
    // members are destroyed only after this body has run.
    ~Scheme() { ClearSyntaxColors(); }
};

Scheme& TheScheme()
{
    static Scheme scheme;
    return scheme;
}

CString KeyOf(LPCTSTR name)
{
    CString key(name ? name : u"");
    key.MakeLower();
    return key;
}

// Must run when an element leaves the map, or SyntaxPlainText and SyntaxBackgroundWindow would go
// on returning the one that was replaced, removed or deleted.
void ForgetDirectReferences()
{
    Scheme& s = TheScheme();
    s.plainText = nullptr;
    s.backgroundWindow = nullptr;
}

} // namespace

bool g_bStyleOn = true;

CMapStringToPtr& SyntaxColorMap() { return TheScheme().map; }

// Cases match the whole value, not single bits: 0x78000000 gives the window colour, while
// 0x40000000 alone gives 0xC8FFFF. Some types share their stored bits, so 256 is stored as 0x3F80
// and 0x8000 as 0xC000. Bits without a case give 0xFF0000 and stored 0. Either result pointer may
// be null.
void DefaultSyntaxColor(DWORD bits, COLORREF* color, DWORD* stored)
{
    const COLORREF text = vesk::gdi::SysColor(COLOR_WINDOWTEXT);
    COLORREF c = 0xFF0000;
    DWORD s = 0;
    switch (bits) {
    case 0: c = text; s = 0; break;
    case 1: c = 0xFF0000; s = 1; break;
    case 2: c = 0x000080; s = 2; break;
    case 4: c = 0x800000; s = 4; break;
    case 8: c = 0x800080; s = 8; break;
    case 16: c = 0x008080; s = 16; break;
    case 32: c = 0x400080; s = 32; break;
    case 64: c = 0x808080; s = 64; break;
    case 128: c = 0x000080; s = 128; break;
    case 256: case 512: case 1024: case 2048: case 4096: case 8192: c = 0xFF0000; s = 0x3F80; break;
    case 0x4000: case 0x8000: c = 0x0000FF; s = 0xC000; break;
    case 0x20000: c = 0x008000; s = 0x20000; break;
    case 0x80000: case 0x100000: c = text; s = bits; break;
    case 0x200000: c = 0x00FFFF; s = 0x200000; break;
    case 0x400000: c = 0x008000; s = 0x400000; break;
    case 0x800000: c = 0xFF0000; s = 0x800000; break;
    case 0x1000000: c = 0xCFC8FF; s = 0x1000000; break;
    case 0x10000000: c = 0xE8E8E8; s = 0x10000000; break;
    case 0x20000000: case 0x40000000: c = 0xC8FFFF; s = bits; break;
    case 0x78000000: c = vesk::gdi::SysColor(COLOR_WINDOW); s = 0x78000000; break;
    case 0x80000000: c = 0xFAFAC8; s = 0x80000000; break;
    default: break;
    }
    if (color) *color = c;
    if (stored) *stored = s;
}

CSyntaxColorItem* FindSyntaxColor(LPCTSTR name)
{
    void* value = nullptr;
    if (!TheScheme().map.Lookup(KeyOf(name), value) || !value) return nullptr;
    // Whatever asks for an element (a keyword map, a script, a painter)
    // uses it, so the Colors dialog offers it like one a language made.
    auto* item = static_cast<CSyntaxColorItem*>(value);
    item->m_nRegistered = 1;
    return item;
}

CSyntaxColorItem* GetSyntaxColor(DWORD typeBits, LPCTSTR name, LPCTSTR displayName)
{
    const CString key = KeyOf(name);
    void* value = nullptr;
    // An existing element keeps its colour and type bits whatever typeBits asks for. That lets
    // EnsureBuiltinSyntaxColors run after a load without undoing the colours read.
    if (TheScheme().map.Lookup(key, value) && value) {
        auto* item = static_cast<CSyntaxColorItem*>(value);
        item->m_strDisplayName = displayName ? displayName : u"";
        item->m_nRegistered = 1;
        return item;
    }
    COLORREF color = 0;
    DWORD stored = 0;
    DefaultSyntaxColor(typeBits, &color, &stored);
    auto* item = new CSyntaxColorItem(name ? name : u"", displayName ? displayName : u"", color, stored);
    item->m_nRegistered = 1;
    TheScheme().map.SetAt(key, item);
    return item;
}

void SetSyntaxColor(CSyntaxColorItem* element, LPCTSTR name)
{
    Scheme& s = TheScheme();
    const CString key = KeyOf(name);
    void* value = nullptr;
    s.map.Lookup(key, value);
    auto* old = static_cast<CSyntaxColorItem*>(value);
    // Putting an element back under its own name must not retire it, as it would then be both in
    // use and on the retired list.
    if (old == element) return;
    s.map.SetAt(key, element);
    if (!old) return;
    // Keyword maps and colour ranges point at the old element: keyword maps
    // move to the new one, colour ranges keep a live element until re-coloured.
    for (CMapStringToPtr* keywords : s.keywordMaps) {
        for (auto* pair = keywords->PGetFirstAssoc(); pair; pair = keywords->PGetNextAssoc(pair)) {
            if (pair->value == old) pair->value = element;
        }
    }
    s.retired.push_back(old);
    ForgetDirectReferences();
}

int RemoveUnregisteredSyntaxColors()
{
    Scheme& s = TheScheme();
    // Collected first and removed in a second pass, since removing an entry during the walk would
    // take away the association the walk stands on. The keyword maps below are handled the same
    // way.
    std::vector<std::pair<CString, CSyntaxColorItem*>> doomed;
    for (auto* pair = s.map.PGetFirstAssoc(); pair; pair = s.map.PGetNextAssoc(pair)) {
        auto* item = static_cast<CSyntaxColorItem*>(pair->value);
        if (item && !item->m_nRegistered) doomed.emplace_back(pair->key, item);
    }
    for (auto& [key, item] : doomed) {
        s.map.RemoveKey(key);
        for (CMapStringToPtr* keywords : s.keywordMaps) {
            std::vector<CString> stale;
            for (auto* pair = keywords->PGetFirstAssoc(); pair; pair = keywords->PGetNextAssoc(pair))
                if (pair->value == item) stale.push_back(pair->key);
            for (const CString& keyword : stale) keywords->RemoveKey(keyword);
        }
        s.retired.push_back(item);
    }
    if (!doomed.empty()) ForgetDirectReferences();
    return static_cast<int>(doomed.size());
}

void ClearSyntaxColors()
{
    Scheme& s = TheScheme();
    std::vector<CSyntaxColorItem*> doomed;
    for (auto* pair = s.map.PGetFirstAssoc(); pair; pair = s.map.PGetNextAssoc(pair)) {
        if (pair->value) doomed.push_back(static_cast<CSyntaxColorItem*>(pair->value));
    }
    s.map.RemoveAll();
    doomed.insert(doomed.end(), s.retired.begin(), s.retired.end());
    s.retired.clear();
    // The same element can stand under two names, or be in the map and retired at once; sorting
    // brings equal pointers together so that unique leaves one of each and none is deleted twice.
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (CSyntaxColorItem* item : doomed) delete item;
    ForgetDirectReferences();
}

void EnsureBuiltinSyntaxColors()
{
    for (const Builtin& b : kBuiltins) GetSyntaxColor(b.typeBits, b.name, b.displayName);
    Scheme& s = TheScheme();
    s.plainText = FindSyntaxColor(u"plain text");
    s.backgroundWindow = FindSyntaxColor(u"background window");
}

CSyntaxColorItem* SyntaxPlainText()
{
    Scheme& s = TheScheme();
    if (!s.plainText) EnsureBuiltinSyntaxColors();
    return s.plainText;
}

CSyntaxColorItem* SyntaxBackgroundWindow()
{
    Scheme& s = TheScheme();
    if (!s.backgroundWindow) EnsureBuiltinSyntaxColors();
    return s.backgroundWindow;
}

void RegisterKeywordMap(CMapStringToPtr* map)
{
    auto& maps = TheScheme().keywordMaps;
    // Registrations are not counted: a map is listed once however often it is registered, and one
    // UnregisterKeywordMap takes it out.
    if (map && std::find(maps.begin(), maps.end(), map) == maps.end()) maps.push_back(map);
}

void UnregisterKeywordMap(CMapStringToPtr* map)
{
    auto& maps = TheScheme().keywordMaps;
    maps.erase(std::remove(maps.begin(), maps.end(), map), maps.end());
}
