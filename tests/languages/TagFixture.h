// Documents of each language on a headless tag host, with the colour scheme's
// elements and small keyword maps, and a compact view of a line's colours.
#pragma once

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "platform/base/collections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline CSyntaxColorItem* Element(LPCTSTR name)
{
    CSyntaxColorItem* e = FindSyntaxColor(name);
    if (!e) e = GetSyntaxColor(0, name, name);
    return e;
}

inline void AddKeywords(CMapStringToPtr& map, std::initializer_list<const char16_t*> words, LPCTSTR element)
{
    for (const char16_t* w : words) map.SetAt(w, Element(element));
}

// One letter per character: p plain, k keyword, t type, c comment,
// l line comment, s quoted string, a attribute, e error, x XML tag,
// v velocity keywords, h html tag, u css/other ('?' for an unknown element).
inline std::string Letters(const CTagHost& host, int line)
{
    std::string out;
    for (const CString& name : host.ElementsOf(line)) {
        CString lower = name;
        lower.MakeLower();
        const std::u16string n = static_cast<LPCTSTR>(lower);
        char ch = '?';
        if (n.empty()) ch = '-';
        else if (n == u"plain text") ch = 'p';
        else if (n == u"keywords") ch = 'k';
        else if (n == u"types") ch = 't';
        else if (n == u"comment") ch = 'c';
        else if (n == u"line comment") ch = 'l';
        else if (n == u"quoted string") ch = 's';
        else if (n == u"attribute") ch = 'a';
        else if (n == u"error") ch = 'e';
        else if (n == u"xml tag") ch = 'x';
        else if (n == u"velocity keywords") ch = 'v';
        else if (n == u"html tags") ch = 'h';
        else if (n == u"css") ch = 'u';
        out += ch;
    }
    return out;
}

class TagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureBuiltinSyntaxColors();
        Element(u"keywords");
        Element(u"types");
        Element(u"attribute");
        Element(u"html tags");
        Element(u"css");
        Element(u"velocity keywords");
        RefreshTagColors();
    }

    std::unique_ptr<CTagHost> Open(const std::u16string& text, CLangTag* head)
    {
        auto host = std::make_unique<CTagHost>();
        host->LoadText(text);
        host->SetHeadTag(head);
        return host;
    }
};

// A text of lines whose tags a test links itself into the chain under a
// generic head tag.
class LinkedTagsTest : public TagTest {
protected:
    void OpenLines(const std::u16string& text)
    {
        host = Open(text, new CLangTag(nullptr, 0, TAG_GENERIC, 0));
        head = host->GetRootTag();
        context.pView = static_cast<ITagView*>(host.get());
    }
    CLangTag* Make(int line, int column, DWORD type, bool opener = true)
    {
        auto* tag = new CLangTag(host->m_lines.GetLine(line), column, type, -1);
        tag->m_bStart = opener;
        context.pLine = tag->m_pLine;
        LinkTag(tag, head, context);
        return tag;
    }
    std::unique_ptr<CTagHost> host;
    CLangTag* head = nullptr;
    ScanContext context;
};
