// The C# parser, as the CSharp script object runs it over any text a script
// hands it: the outline, a variable's type and a class's members.
#include "fuzz/FuzzEntries.h"

#include "languages/csharp/CSharpParseClassData.h"
#include "languages/csharp/CSharpParseForMembers.h"
#include "languages/csharp/CSharpParseForVariable.h"
#include "languages/java/IJavaTokenTree.h"

#include "platform/base/utf.h"

#include <cstdlib>
#include <deque>
#include <string>

namespace vesk::fuzz {

namespace {

// Tokens in memory; a child must be a token this tree made.
class Tree : public IJavaTokenTree {
public:
    Token MakeToken(LPCTSTR string, int, int, LPCTSTR) override
    {
        if (!string) std::abort();
        m_tokens.emplace_back(string);
        return &m_tokens.back();
    }
    void SetAttributes(Token, int) override {}
    void AddChild(Token parent, Token child) override
    {
        if (!parent || !child || parent == child) std::abort();
    }

private:
    std::deque<std::u16string> m_tokens;
};

} // namespace

int CSharpParser(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        Tree tree;
        CSharpParseClassData sink(u"", tree, text, 0, 1);
        const int result = ParseCSharpSource(sink);
        if (result != 0 && result != 1) std::abort();
    }
    {
        CSharpParseForVariable sink(u"", 1 << 30, 0, text, u"x");
        ParseCSharpSource(sink);
        int asMember = 0, notFound = 0;
        sink.GetResolvedType(asMember, notFound);
    }
    {
        Tree tree;
        CSharpParseForMembers sink(text, -1, 0, 1, 1, 1, 1, 1, 0, tree, tree.MakeToken(u"", 0, 0, u"list"), u"A");
        ParseCSharpSource(sink);
    }
    return 0;
}

} // namespace vesk::fuzz
