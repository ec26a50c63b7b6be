// The language readers: every language's tag scan over any text, the Java
// parser as the outline, resolvers and completion run it, compiled class
// files and the archives that hold them.
#include "fuzz/FuzzEntries.h"
#include "fuzz/entries/FuzzTokenTree.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/java/ArchiveClasses.h"
#include "languages/java/CClassFile.h"
#include "languages/java/JavaParseClassData.h"
#include "languages/java/JavaParseForMembers.h"
#include "languages/java/JavaParseForStats.h"
#include "languages/java/JavaParseForVariable.h"
#include "languages/java/Zip.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"

#include "platform/base/utf.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace vesk::fuzz {

namespace {

std::u16string TextOf(const std::uint8_t* data, std::size_t size)
{
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

// The head tag of a language the first byte picks, as the program's
// language types make them.
CLangTag* HeadTag(std::uint8_t pick)
{
    static const LanguageSettings generic = [] {
        LanguageSettings s;
        s.blockCommentOpen = u"(*";
        s.blockCommentClose = u"*)";
        s.nestedComments = true;
        s.lineComment = u"--";
        s.singleQuotes = true;
        s.multiLineStrings = true;
        return s;
    }();
    switch (pick % 10) {
    case 0: return MakeJavaHeadTag();
    case 1: return MakeJavaScriptHeadTag();
    case 2: return MakeVBScriptHeadTag();
    case 3: return MakeHtmlPageTag(true, true, 0, u"#$", 2);
    case 4: return MakeHtmlPageTag(false, false, 0x1, u"", 0);
    case 5: return MakeTexHeadTag();
    case 6: return MakeScriptFileHeadTag();
    case 7: return MakeVrmlHeadTag();
    case 8: return MakeGenericHeadTag(generic);
    default: return MakeHtmlPageTag(false, true, 0x3, u"%", 1);
    }
}

// Every line's colour ranges cover the line exactly.
void CheckColours(CTagHost& host)
{
    host.ColorAll();
    for (int l = 0; l < host.LineCount(); ++l) {
        CLineData* line = host.m_lines.GetLine(l);
        if (line->ColorRangeTotal() != line->m_nLength) std::abort();
    }
}

} // namespace

int TagScan(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the language, the second where an edit goes.
    if (size < 2) return 0;
    static const bool ready = [] {
        EnsureBuiltinSyntaxColors();
        RefreshTagColors();
        return true;
    }();
    (void)ready;
    CTagHost host;
    host.LoadText(TextOf(data + 2, size - 2));
    host.SetHeadTag(HeadTag(data[0]));
    CheckColours(host);
    const int lines = host.LineCount();
    for (int l = 0; l < lines; l += std::max(1, lines / 5)) host.SmartIndentLevel(l, '}');
    // An edit inside whatever construct stands there, and one that joins lines.
    const int at = data[1] % std::max(1, lines);
    host.InsertText(at, 0, u"*/\"-->\n<%");
    CheckColours(host);
    if (host.LineCount() > 1) host.DeleteText(0, 0, std::min(host.m_lines.GetLine(0)->m_nLength, 3));
    CheckColours(host);
    return 0;
}

int JavaParser(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = TextOf(data, size);
    {
        FuzzTokenTree tree;
        JavaParseClassData sink(u"", tree, text, 1, 1);
        const int result = ParseJavaSource(sink);
        if (result != 0 && result != 1) std::abort();
        CString outline;
        sink.GetResult(outline);
    }
    {
        // A variable asked for where the text's middle line is.
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n') / 2);
        JavaParseForVariable sink(u"", u"x", line, 4, text, {}, {});
        ParseJavaSource(sink);
        int isType = 0, notFound = 0, isMethod = 0;
        sink.GetResolvedType(isType, notFound, isMethod);
    }
    {
        FuzzTokenTree tree;
        JavaParseForMembers::Options options;
        options.excludeMask = 0;
        options.parameterNames = true;
        options.includeThrows = true;
        JavaParseForMembers sink(u"A", text, options, tree, tree.MakeToken(u"", 0, 0, u"list"), {}, {});
        ParseJavaSource(sink);
    }
    {
        FuzzTokenTree tree;
        JavaParseForStats sink(u"/src/A.java", tree, text, {}, {});
        ParseJavaSource(sink);
        CString result;
        sink.GetResult(result);
    }
    return 0;
}

namespace {

// Everything the program asks of a loaded class file.
void AskClass(const CClassFile& file)
{
    if (!file.IsLoaded()) return;
    file.GetClassName();
    file.GetPackage();
    file.GetSuperclassName();
    file.GetInterfaceNames();
    file.GetSourceFile();
    for (int i = -1; i <= file.constantPoolCount; ++i) {
        const std::u16string text = file.GetText(i);
        CClassFile::DescriptorType(text);
        CClassFile::SignatureText(text, (i & 1) != 0);
    }
    std::u16string type;
    int isMethod = 0;
    file.FindMemberType(u"x", type, isMethod);
    file.FindMemberType(u"<init>", type, isMethod);
    std::u16string name;
    for (int line : {0, 1, 7, 65535}) file.FindMethodLine(line, name);
    FuzzTokenTree tree;
    file.ListMembers(0, 0, true, true, true, tree, tree.MakeToken(u"", 0, 0, u"list"));
}

} // namespace

int ClassFile(const std::uint8_t* data, std::size_t size)
{
    CClassFile file;
    file.LoadFromBytes(data, size);
    AskClass(file);
    return 0;
}

int ZipArchive(const std::uint8_t* data, std::size_t size)
{
    // An archive on a class path: its directory, its packages, and the class
    // files in it.
    const std::string path = WriteInput("input.jar", data, size);
    std::unique_ptr<Zip> archive = Zip::Open(CString(Utf8ToUtf16(path).c_str()));
    if (!archive) return 0;
    std::map<std::u16string, int> found;
    GetMatchedClasses(*archive, u"", found, true);
    GetMatchedClasses(*archive, u"java/lang", found, false);
    const std::vector<std::string> names = archive->EntriesBeginningWith("");
    if (names.size() != static_cast<std::size_t>(archive->GetEntryCount())) std::abort();
    int read = 0;
    for (const std::string& name : names) {
        if (++read > 8) break;
        const std::u16string wide = Utf8ToUtf16(name);
        archive->ContainsEntry(wide.c_str());
        CClassFile file;
        file.LoadFromArchiveEntry(*archive, wide.c_str());
        AskClass(file);
    }
    return 0;
}

} // namespace vesk::fuzz
