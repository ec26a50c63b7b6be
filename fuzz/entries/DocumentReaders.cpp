// The document open road: a file's bytes decoded in the code page the
// document chooses, split into lines, with the folding shape (.lines) and
// named properties (.prop) kept for the file; and the keyword lists the
// colouring reads from the tools folder.
#include "fuzz/FuzzEntries.h"

#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "app/shell/AppFolders.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CSourceDoc.h"
#include "editor/document/TextEncoding.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/lines/SyntaxColors.h"

#include "platform/base/collections.h"
#include "platform/base/utf.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::fuzz {

namespace {

// The code pages a document may be opened in, the program's own numbers
// for the forms without a byte-order mark among them.
constexpr std::array<int, 12> kDocumentCodePages = {65001, CP_UTF8_BOM, CP_UTF16LE_NOBOM, CP_UTF16BE_NOBOM,
                                                    CP_UTF16LE, CP_UTF16BE, 1252, 1251, 437, 932, 936, 0};

// The path of the document the entries open, and the auxiliary files the
// program keeps for it (the map is loaded once).
const CString& DocumentPath()
{
    static const CString path = [] {
        SetUpOnce();
        LoadAuxInfoMap();
        return CString(Utf8ToUtf16(WriteInput("document.txt", nullptr, 0)).c_str());
    }();
    return path;
}

CString AuxFile(LPCTSTR extension)
{
    CString name;
    if (!FindAuxFile(extension, DocumentPath(), name, true)) std::abort();
    return name;
}

void WriteFile(const CString& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(Utf16ToUtf8(static_cast<LPCTSTR>(path)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Every line the document built, walked to its end: the text and its length
// must agree with the line count.
void WalkLines(const CSourceDoc& doc)
{
    int count = 0;
    for (CLineData* line = doc.GetLine(0); line; line = line->NextInDocument()) {
        if (line->m_nLength < 0) std::abort();
        if (line->m_nLength > 0 && !line->m_pText) std::abort();
        ++count;
    }
    if (count < 1) std::abort();
}

// What the stream decoder makes of the bytes, fed in pieces of the sizes the
// seed gives, must be what one call makes of them all.
void CompareDecoders(int codePage, const std::uint8_t* data, std::size_t size, unsigned seed)
{
    if (!StreamDecoder::Handles(codePage)) return;
    DecodedText whole, pieces;
    if (!DecodeBytes(codePage, data, size, whole)) return;
    StreamDecoder decoder;
    if (!decoder.Begin(codePage, size, pieces)) return;
    std::string carry;
    std::size_t at = 0;
    for (;;) {
        const std::size_t piece = 1 + (seed % 7);
        seed = seed * 1103515245u + 12345u;
        const std::size_t take = std::min(piece, size - at);
        carry.append(reinterpret_cast<const char*>(data + at), take);
        at += take;
        const bool last = at == size;
        const std::size_t used = decoder.Feed(reinterpret_cast<const BYTE*>(carry.data()), carry.size(), last);
        if (used > carry.size()) std::abort();
        carry.erase(0, used);
        if (last) break;
    }
    decoder.Finish();
    if (decoder.Failed()) return;
    if (pieces.length != whole.length || pieces.lossy != whole.lossy) std::abort();
    if (whole.length > 0 &&
        std::memcmp(pieces.text.get(), whole.text.get(), static_cast<std::size_t>(whole.length) * sizeof(char16_t)) != 0)
        std::abort();
}

} // namespace

int DocumentOpen(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the default code page and the answer to the
    // question whether text that looks like UTF-16 opens as such; the rest
    // is the file.
    if (size < 1) return 0;
    const CString& path = DocumentPath();
    const int codePage = kDocumentCodePages[(data[0] & 0x7F) % kDocumentCodePages.size()];
    const int answer = data[0] & 0x80 ? IDNO : IDYES;
    AppServices::SetMessageBoxHandler([answer](const CString&, UINT) { return answer; });
    const int saved = g_defaultCodePage;
    g_defaultCodePage = codePage ? codePage : 65001;
    WriteFile(path, data + 1, size - 1);
    {
        CSourceDoc doc;
        if (doc.OpenFile(path, false)) WalkLines(doc);
        doc.DeleteContents();
    }
    CompareDecoders(g_defaultCodePage, data + 1, size - 1, data[0]);
    // The code page the document chose is remembered for the file; forget it.
    SetFileCodePage(g_defaultCodePage, path, false);
    g_defaultCodePage = saved;
    AppServices::SetMessageBoxHandler(nullptr);
    return 0;
}

int LinesFile(const std::uint8_t* data, std::size_t size)
{
    // The folding file of a small nested text, applied as the text loads.
    const CString& path = DocumentPath();
    static const std::string text =
        "class A {\n  void f() {\n    if (x) {\n      y();\n    }\n  }\n  int g;\n}\n\nclass B {\n  /* c\n  */\n}\n";
    WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    WriteFile(AuxFile(u".lines"), data, size);
    CSourceDoc doc;
    if (doc.OpenFile(path, false)) WalkLines(doc);
    doc.DeleteContents();
    return 0;
}

int PropFile(const std::uint8_t* data, std::size_t size)
{
    // The named properties of a document, read back as the document opens,
    // then written again as it is saved.
    const CString& path = DocumentPath();
    const CString prop = AuxFile(u".prop");
    WriteFile(prop, data, size);
    CSourceDoc doc;
    ReadPropFile(&doc, path);
    WritePropFile(&doc, path);
    // What was written reads back.
    CSourceDoc again;
    ReadPropFile(&again, path);
    if (again.m_properties.GetCount() != doc.m_properties.GetCount()) std::abort();
    return 0;
}

int KeywordFiles(const std::uint8_t* data, std::size_t size)
{
    // One language's keyword file and the HTML tag names.
    static const std::filesystem::path tools = [] {
        SetUpOnce();
        const std::filesystem::path folder = std::filesystem::path(WriteInput("tools-marker", nullptr, 0)).parent_path() / "tools";
        std::filesystem::create_directories(folder / "Data/Keywords/fuzz");
        std::filesystem::create_directories(folder / "Data/Keywords/html");
        g_toolsPath = Utf8ToUtf16(folder.string()).c_str();
        return folder;
    }();
    for (const char* name : {"Data/Keywords/fuzz/keywords.data", "Data/Keywords/html/html tags.data"}) {
        std::ofstream out(tools / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CMapStringToPtr keywords, tags;
    LoadKeywordFiles(&keywords, u"fuzz", (size & 1) != 0);
    LoadHtmlTagNames(&tags, &tags);
    for (POSITION pos = keywords.GetStartPosition(); pos;) {
        CString key;
        void* element = nullptr;
        keywords.GetNextAssoc(pos, key, element);
        if (key.IsEmpty() || !element) std::abort();
    }
    UnregisterKeywordMap(&keywords);
    return 0;
}

} // namespace vesk::fuzz
