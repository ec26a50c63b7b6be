/*
 * Answers script questions about markup in an editor: which tag holds a position, which tags the
 * text has, and what a DTD declares as attributes or children of a tag. Both DTD questions run
 * through one lookup, which uses a DTD path given by the script or else reads the document's
 * DOCTYPE, splits it, scans the internal subset afresh and takes the external file from a cache of
 * readings. That cache is shared between calls and guarded by one lock. Text and tag positions
 * come from messages sent to the editor window, so questions that need the window give an empty
 * VARIANT without one.
 */
#include "scriptobjects/data/CXHtmlUtilities.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/search/SpencerRegexEngine.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/TagContainerRequest.h"
#include "editor/view/TagListRequest.h"
#include "languages/html/MarkupTagName.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wintime.h"
#include "platform/com/oleauto.h"
#include "platform/win/winuser.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/data/DtdDeclarations.h"
#include "scriptobjects/data/DtdDownload.h"
#include "scriptobjects/data/DtdFileCache.h"

#include <cstdlib>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(CXHtmlUtilities, CCmdTarget)

namespace {

// The DTD files documents declare, by resolved path; never destroyed, so
// lists handed out stay valid to the very end.
std::mutex g_documentLock;
// Read and changed only under g_documentLock. Keys are compared character by character, so two
// spellings of one path make two entries.
auto* g_documentDtds = new std::map<std::u16string, std::unique_ptr<DtdDeclarations>>;

bool IsSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
bool IsAlnum(char16_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

// Skips white space and "--" ... "--" comments (an unclosed comment runs to
// the end of the text).
void SkipSpaceAndComment(const std::u16string& t, size_t& i)
{
    // White space and comments may alternate, so the loop starts over after each comment and ends
    // only where neither follows.
    for (;;) {
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i + 1 < t.size() && t[i] == u'-' && t[i + 1] == u'-') {
            // The search starts behind the opening dashes, or they would be taken for their own
            // end. For "----" at 0 it finds 2 and goes on at 4.
            const size_t end = t.find(u"--", i + 2);
            i = end == std::u16string::npos ? t.size() : end + 2;
            continue;
        }
        return;
    }
}

// A quoted literal at `i` (its first character is its delimiter): the
// content, up to the next delimiter or the end of the text.
std::u16string Literal(const std::u16string& t, size_t& i)
{
    // The caller checks that a quote stands at `i`, since whatever character is there becomes the
    // delimiter. On "a.dtd"> with its quotes the result is a.dtd and `i` ends on the >. Without a
    // closing quote the rest of the text is taken and `i` ends at the size.
    if (i >= t.size()) return {};
    const char16_t quote = t[i++];
    const size_t end = t.find(quote, i);
    const size_t stop = end == std::u16string::npos ? t.size() : end;
    std::u16string value = t.substr(i, stop - i);
    i = end == std::u16string::npos ? t.size() : end + 1;
    return value;
}

// Folds only the letters a to z, so the outcome does not depend on the locale. Both texts must end
// together: a piece cut short by the end of the text, such as <!DOC, does not equal <!DOCTYPE.
bool EqualsNoCase(const std::u16string& a, const char16_t* b)
{
    size_t k = 0;
    for (; k < a.size() && b[k]; ++k) {
        char16_t x = a[k], y = b[k];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return false;
    }
    return k == a.size() && !b[k];
}

// An optional argument left out by the script arrives as VT_ERROR, and a script variable may
// arrive as a reference to another VARIANT, hence the recursion.
bool NoValue(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR || V_VT(&v) == VT_NULL ||
           (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal && NoValue(*v.pvarVal));
}

CString StringArg(const VARIANT& v)
{
    // A missing value and one that cannot be converted both give an empty text, which the callers
    // treat as "not given". A number is converted: 5 becomes "5".
    if (NoValue(v)) return CString();
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BSTR))) return CString();
    CString text(out.bstrVal ? out.bstrVal : u"");
    VariantClear(&out);
    return text;
}

// A null list leaves the result VT_EMPTY, which is how scripts see "nothing declared". The
// caller's own reference is not used up and must still be released where it has one.
VARIANT ListResult(CXList* list)
{
    VARIANT result;
    VariantInit(&result);
    if (list) {
        V_VT(&result) = VT_DISPATCH;
        V_DISPATCH(&result) = list->GetIDispatch(TRUE); // shared with the cache: one more reference
    }
    return result;
}

// Fails for a missing file and for a folder, and leaves `out` untouched then.
bool WriteTime(const CString& path, FILETIME& out)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesEx(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    out = data.ftLastWriteTime;
    return true;
}

// The document's DOCTYPE text, read from the editor window in blocks of
// lines until the declaration closes, the root element begins or the text
// ends.
std::u16string DocumentDoctype(HWND window)
{
    const long lines = static_cast<long>(::SendMessage(window, UM_EDITOR_GET_LINE_COUNT, 0, 0));
    std::u16string text;
    constexpr long kBlock = 256;
    for (long first = 0; first < lines; first += kBlock) {
        TextRangeRequest request;
        request.startLine = first;
        request.startChar = 0;
        // The last block may be shorter: with 600 lines the blocks are 0 to 255, 256 to 511 and
        // 512 to 599.
        const long last = std::min(lines, first + kBlock) - 1;
        request.endLine = last;
        request.endChar = 32000;
        LineOutlineInfo outline;
        request.outline = &outline;
        if (!::SendMessage(window, UM_EDITOR_GET_TEXT, 0, reinterpret_cast<LPARAM>(&request))) break;
        text += request.text.View();
        // Blocks are joined with a line break, or the last word of one would run into the first
        // word of the next. The text grows from block to block, so a declaration that spans two
        // blocks is found whole.
        if (last + 1 < lines) text += u'\n';
        std::u16string found = CXHtmlUtilities::FindDoctype(text);
        if (!found.empty()) return found;
        // A start tag of an element before any DOCTYPE: the document has none.
        const size_t open = text.find(u"<!DOCTYPE");
        // Only a < directly followed by a letter or digit counts as a start tag, so <?xml and <!--
        // do not end the reading by themselves. Once <!DOCTYPE is in the text but not yet closed,
        // this test is left out and the next block is added.
        if (open == std::u16string::npos)
            for (size_t i = text.find(u'<'); i != std::u16string::npos && i + 1 < text.size(); i = text.find(u'<', i + 1))
                if (IsAlnum(text[i + 1])) return {};
    }
    return {};
}

} // namespace

// MFC hands out an IDispatch only for objects that have enabled automation, so this must come
// before any script use.
CXHtmlUtilities::CXHtmlUtilities() { EnableAutomation(); }

// MFC builds each call from the VTS lists, so they must agree with the parameter types of the
// methods; the compiler does not check this.
BEGIN_DISPATCH_MAP(CXHtmlUtilities, CCmdTarget)
    DISP_FUNCTION(CXHtmlUtilities, "getTagContainer", GetTagContainer, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXHtmlUtilities, "getTagAttributes", GetTagAttributes, VT_VARIANT, VTS_VARIANT VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXHtmlUtilities, "getChildTags", GetChildTags, VT_VARIANT, VTS_VARIANT VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXHtmlUtilities, "getTags", GetTags, VT_VARIANT, VTS_VARIANT VTS_VARIANT)
END_DISPATCH_MAP()

std::u16string CXHtmlUtilities::FindDoctype(const std::u16string& text)
{
    size_t start = std::u16string::npos;
    // Other declarations and comments also begin with <!, so each one is compared over nine
    // characters, the length of <!DOCTYPE, until one fits.
    for (size_t i = text.find(u"<!"); i != std::u16string::npos; i = text.find(u"<!", i + 2))
        if (EqualsNoCase(text.substr(i, 9), u"<!DOCTYPE")) {
            start = i;
            break;
        }
    if (start == std::u16string::npos) return {};
    size_t i = start + 9;
    while (i < text.size()) {
        const char16_t c = text[i];
        // Quoted literals and the bracketed subset are jumped over as a whole, because a > inside
        // them does not close the declaration. In <!DOCTYPE a [<!ELEMENT a (b)>]> the first > lies
        // within the brackets and the second one ends the result.
        if (c == u'"' || c == u'\'') {
            const size_t end = text.find(c, i + 1);
            // An open quote or bracket gives the same empty result as no DOCTYPE at all;
            // DocumentDoctype can then add more lines and ask again.
            if (end == std::u16string::npos) return {};
            i = end + 1;
        } else if (c == u'[') {
            const size_t end = text.find(u']', i + 1);
            if (end == std::u16string::npos) return {};
            i = end + 1;
        } else if (c == u'>') {
            return text.substr(start, i + 1 - start);
        } else {
            ++i;
        }
    }
    return {};
}

// Walks once from left to right with `i` as the only position, so the order of the steps is the
// order of the declaration: keyword, root name, SYSTEM or PUBLIC, literals, subset. A part that is
// absent is passed without moving `i` beyond white space and comments.
DoctypeParts CXHtmlUtilities::ParseDoctype(const std::u16string& t)
{
    DoctypeParts parts;
    size_t i = 0;
    while (i < t.size() && !IsSpace(t[i])) ++i;
    SkipSpaceAndComment(t, i);
    auto nameChar = [](char16_t c) {
        return IsAlnum(c) || c == u'%' || c == u'&' || c == u'-' || c == u'.' || c == u':' || c == u';' || c == u'_';
    };
    while (i < t.size() && nameChar(t[i])) ++i; // the root name
    SkipSpaceAndComment(t, i);
    const size_t wordStart = i;
    while (i < t.size() && IsAlnum(t[i])) ++i;
    // The word is empty when the subset follows the root name directly, as in <!DOCTYPE a [ and
    // then neither branch below is taken.
    const std::u16string word = t.substr(wordStart, i - wordStart);
    auto quoted = [&](size_t at) { return at < t.size() && (t[at] == u'"' || t[at] == u'\''); };
    if (EqualsNoCase(word, u"SYSTEM")) {
        SkipSpaceAndComment(t, i);
        if (quoted(i)) parts.systemLiteral = Literal(t, i);
    } else if (EqualsNoCase(word, u"PUBLIC")) {
        SkipSpaceAndComment(t, i);
        // The public identifier is read only to move `i` past it. When no second literal follows,
        // systemLiteral stays empty and no external file is looked up.
        if (quoted(i)) Literal(t, i);
        SkipSpaceAndComment(t, i);
        if (quoted(i)) parts.systemLiteral = Literal(t, i);
    }
    SkipSpaceAndComment(t, i);
    if (i < t.size() && t[i] == u'[') {
        const size_t end = t.find(u']', i + 1);
        const size_t stop = end == std::u16string::npos ? t.size() : end;
        // The brackets themselves are left out: with [ at 10 and ] at 15, the four characters 11
        // to 14 are taken. An unclosed subset runs to the end of the text.
        parts.internalSubset = t.substr(i + 1, stop - i - 1);
        parts.hasSubset = true;
    }
    return parts;
}

// Returns a list with a reference added for the caller, who must release it, or null when the file
// cannot be read or does not declare the key.
CXList* CXHtmlUtilities::DocumentDeclaration(const CString& path, const std::u16string& key)
{
    FILETIME written{};
    if (!WriteTime(path, written)) return nullptr;
    const std::u16string cacheKey(path.View());
    std::lock_guard lock(g_documentLock);
    auto& slot = (*g_documentDtds)[cacheKey];
    // Only a later write time causes a new reading. The time was taken before the file is read, so
    // a change made during the reading shows as later at the next call.
    if (!slot || CompareFileTime(&written, &slot->m_fileTime) > 0) {
        // A new reading replaces the keys of the old one; lists handed out
        // before keep their own references.
        auto fresh = std::make_unique<DtdDeclarations>();
        if (!ReadDtdFile(path, *fresh)) {
            // The [] above has made an empty entry for a path not seen before; it is removed
            // again. An earlier reading stays with its old time, so the next call tries the file
            // once more. `slot` must not be used after the erase.
            if (!slot) g_documentDtds->erase(cacheKey);
            return nullptr;
        }
        fresh->m_fileTime = written;
        slot = std::move(fresh);
    }
    CXList* list = slot->Find(key);
    // The reference is taken while the lock is held; otherwise another thread could replace the
    // reading and free the list first.
    if (list) list->ExternalAddRef();
    return list;
}

// A given dtdPath settles the question alone, and the document is not read. Otherwise subsetFirst
// decides which list wins when both the subset and the external file have the key; the other one
// serves only when the first has none.
VARIANT CXHtmlUtilities::Lookup(const VARIANT& editorArg, const char16_t* member, const std::u16string& key,
                                const VARIANT& dtdPath, bool subsetFirst)
{
    auto* editor = static_cast<CXEditor*>(GetObjectParam(editorArg, u"1", member, RUNTIME_CLASS(CXEditor)));
    const CString path = StringArg(dtdPath);
    if (!path.IsEmpty()) return ListResult(LookupDtdDeclaration(path, key));

    const HWND window = editor->Window();
    if (!window) return ListResult(nullptr);
    const std::u16string doctype = DocumentDoctype(window);
    if (doctype.empty()) return ListResult(nullptr);
    const DoctypeParts parts = ParseDoctype(doctype);

    DtdDeclarations subset;
    if (parts.hasSubset) subset.Scan(parts.internalSubset);

    CXList* external = nullptr;
    if (!parts.systemLiteral.empty()) {
        CString resolved;
        const CString literal(parts.systemLiteral.c_str());
        // Comparing four characters without regard to case takes in https and HTTP as well.
        if (EqualsNoCase(parts.systemLiteral.substr(0, 4), u"http")) {
            CString folder = g_dataPath;
            if (!folder.IsEmpty() && folder.Right(1) != u"\\" && folder.Right(1) != u"/") folder += u"\\";
            resolved = folder + DtdLocalName(literal);
            // The download runs only while no local copy exists. Its outcome needs no test here:
            // if the file is still missing, DocumentDeclaration finds no write time and returns
            // null.
            if (::GetFileAttributes(resolved) == INVALID_FILE_ATTRIBUTES) DownloadDtd(literal, resolved);
        } else {
            // Without the document's folder (a new document, or a path the
            // view cannot hand over) a relative name names no file: it must
            // not be taken from the root of the file system.
            CString folder;
            if (GetFolderPart(editor->GetPathName(), folder)) GetFullPath(literal, resolved, folder);
        }
        if (!resolved.IsEmpty()) external = DocumentDeclaration(resolved, key);
    }
    CXList* inSubset = subset.Find(key);
    CXList* chosen = subsetFirst ? (inSubset ? inSubset : external) : (external ? external : inSubset);
    // The reference added here outlives the call's own subset map.
    VARIANT result = ListResult(chosen);
    // Gives back the reference from DocumentDeclaration, whether or not that list was chosen. It
    // comes after ListResult, which has by then added the script's own.
    if (external) external->ExternalRelease();
    return result;
}

VARIANT CXHtmlUtilities::GetTagAttributes(const VARIANT& editor, LPCTSTR tagName, const VARIANT& dtdPath)
{
    // For the tag "table" the key is "att:table"; the name goes in as the script wrote it. The
    // document's own subset wins over the external file here, unlike in GetChildTags.
    return Lookup(editor, u"getTagAttributes", u"att:" + std::u16string(tagName ? tagName : u""), dtdPath, true);
}

VARIANT CXHtmlUtilities::GetChildTags(const VARIANT& editor, LPCTSTR tagName, const VARIANT& dtdPath)
{
    return Lookup(editor, u"getChildTags", u"element:" + std::u16string(tagName ? tagName : u""), dtdPath, false);
}

VARIANT CXHtmlUtilities::GetTagContainer(const VARIANT& editorArg, const VARIANT& rangeArg)
{
    auto* editor =
        static_cast<CXEditor*>(GetObjectParam(editorArg, u"1", u"getTagContainer", RUNTIME_CLASS(CXEditor)));
    VARIANT result;
    VariantInit(&result);
    auto* range = static_cast<CXRange*>(VariantToObject(rangeArg, RUNTIME_CLASS(CXRange)));
    const HWND window = editor->Window();
    // An argument that is no range, an editor without a window and a position without a tag all
    // give an empty result instead of an error.
    if (!range || !window) return result;
    TagContainerRequest request;
    request.line = static_cast<int>(range->m_nStartLine);
    request.column = static_cast<int>(range->m_nStartChar);
    if (!::SendMessage(window, UM_EDITOR_TAG_CONTAINER, 0, reinterpret_cast<LPARAM>(&request))) return result;

    auto* where = new CXRange;
    where->m_nStartLine = request.tagLine;
    where->m_nStartChar = request.tagColumn;
    bool inStartTag = true;
    if (request.hasPartner) {
        where->m_nEndLine = request.partnerLine;
        where->m_nEndChar = request.partnerColumn;
        inStartTag = request.line < request.partnerLine
            || (request.line == request.partnerLine && request.column <= request.partnerColumn);
    } else {
        where->m_nEndLine = request.tagLine;
        where->m_nEndChar = request.tagColumn;
    }
    const std::u16string name = TagName(std::u16string(request.text.View()));
    auto* container = new CXAssociation;
    container->SetStrings(inStartTag ? u"attributes" : u"tags", CString(name.c_str()));
    // The range is handed over before the reference from `new` is released; the other way round
    // the release would destroy it first.
    container->SetInfoObject(where);
    where->ExternalRelease();
    V_VT(&result) = VT_DISPATCH;
    // FALSE adds no reference: the one from `new` passes to the VARIANT and so to the script.
    // ListResult passes TRUE because its lists have other holders.
    V_DISPATCH(&result) = container->GetIDispatch(FALSE);
    return result;
}

std::u16string CXHtmlUtilities::TagName(const std::u16string& t) { return MarkupTagName(t); }

VARIANT CXHtmlUtilities::GetTags(const VARIANT& editorArg, const VARIANT& pattern)
{
    auto* editor = static_cast<CXEditor*>(GetObjectParam(editorArg, u"1", u"getTags", RUNTIME_CLASS(CXEditor)));
    VARIANT result;
    VariantInit(&result);
    const HWND window = editor->Window();
    if (!window) return result;
    const CString patternText = StringArg(pattern);
    RegProgram* program = nullptr;
    // A pattern that does not compile gives an empty VARIANT, while an empty pattern leaves
    // `program` null and lists tags of every name.
    if (!patternText.IsEmpty() && !(program = RegComp(patternText, true))) return result;
    TagListRequest request;
    ::SendMessage(window, UM_EDITOR_LIST_TAGS, 0, reinterpret_cast<LPARAM>(&request));
    auto* list = new CXList;
    int lastLine = -1, lastColumn = -1;
    for (const ListedTag& tag : request.tags) {
        const std::u16string text(tag.text.View());
        if (text.empty() || text[0] != u'<') continue;
        // Compares with the last tag added, so two entries in a row at 3:5 give one token. An
        // entry the pattern rejected does not change the remembered position.
        if (tag.line == lastLine && tag.column == lastColumn) continue;
        const std::u16string name = TagName(text);
        if (program) {
            std::u16string lower = name;
            // The pattern is matched against a lower-case copy; the token keeps the name as it
            // came from TagName.
            for (char16_t& c : lower) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
            if (!RegExecAt(lower.c_str(), program)) continue;
        }
        auto* token = new CXToken;
        token->m_strString = CString(name.c_str());
        token->m_nLineIndex = tag.line;
        token->m_nCharIndex = tag.column;
        list->AddObject(token->GetIDispatch(FALSE), false);
        lastLine = tag.line;
        lastColumn = tag.column;
    }
    // Every path after RegComp succeeded comes through here, and free does nothing for the null of
    // an empty pattern. An early return added to the loop would have to free the program too.
    std::free(program);
    // When no tag fits, the script still gets a list, with no items, and can tell this from the
    // empty result of a bad pattern.
    V_VT(&result) = VT_DISPATCH;
    V_DISPATCH(&result) = list->GetIDispatch(FALSE);
    return result;
}
