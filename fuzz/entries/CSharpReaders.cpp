// The C# parser, as the CSharp script object runs it over any text a script
// hands it: the outline, a variable's type and a class's members.
#include "fuzz/FuzzEntries.h"
#include "fuzz/entries/FuzzTokenTree.h"

#include "languages/csharp/CSharpParseClassData.h"
#include "languages/csharp/CSharpParseForMembers.h"
#include "languages/csharp/CSharpParseForVariable.h"

#include "platform/base/utf.h"

#include <cstdlib>
#include <string>

namespace vesk::fuzz {

int CSharpParser(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    {
        FuzzTokenTree tree;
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
        FuzzTokenTree tree;
        CSharpParseForMembers sink(text, -1, 0, 1, 1, 1, 1, 1, 0, tree, tree.MakeToken(u"", 0, 0, u"list"), u"A");
        ParseCSharpSource(sink);
    }
    return 0;
}

} // namespace vesk::fuzz
