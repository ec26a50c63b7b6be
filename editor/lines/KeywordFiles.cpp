/*
 * Turns the keyword files on disk into map entries and finds the scripts and files that belong to
 * a keyword. LoadKeywordFiles lists a language's folder, gives each readable file one colour
 * element and maps the file's words to it; LoadHtmlTagNames maps names to a single handler. The
 * two context-menu functions build a path from an element's display name, test that the file
 * exists and pass it to a hook function.
 */
#include "editor/lines/KeywordFiles.h"

#include "app/shell/AppFolders.h"
#include "app/shared/CodePages.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/EditorAppHooks.h"
#include "platform/base/codepage.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/base/wstring.h"

#include <string>
#include <vector>

namespace {

bool NoScript(const CString&) { return false; }
void NoDocument(const CString&) {}

// Longer keywords and tag names are cut to this length, not skipped.
constexpr int kMaxKeyword = 259;

CString KeywordsFolder() { return g_toolsPath + u"/Data/Keywords/"; }

bool FileExists(const CString& path)
{
    const DWORD attributes = GetFileAttributes(path);
    // A folder of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char chunk[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    // False when a read failed partway; `bytes` may then hold just the beginning of the file, so
    // callers must test the result.
    return ok;
}

// A byte taken as the character of the same code: the C0 and C1 controls
// and DEL separate keywords.
bool IsControlByte(unsigned char b) { return b < 0x20 || (b >= 0x7F && b <= 0x9F); }

} // namespace

// The hooks start out pointing at functions that do nothing, so the callers below make their calls
// without a null test.
bool (*g_pfnEditorRunDoCommand)(const CString& scriptPath) = NoScript;
bool (*g_pfnEditorRunRecordedCommand)(const CString& scriptPath) = NoScript;
void (*g_pfnEditorOpenDocument)(const CString& path) = NoDocument;

void LoadKeywordFiles(CMapStringToPtr* keywords, LPCTSTR language, bool caseSensitive)
{
    if (!keywords || !language || !*language) return;
    RegisterKeywordMap(keywords);
    const CString folder = KeywordsFolder() + language;
    std::vector<CString> ordinary;
    std::vector<CString> reserved;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(folder + u"/*.data", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // In a do-while loop, continue goes on to the FindNextFile test, so the listing still
            // advances.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            CString name(found.cFileName);
            (name.Find(u"reserved") >= 0 ? reserved : ordinary).push_back(name);
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    // The ordinary files in reverse listing order, then the reserved ones.
    std::vector<CString> order(ordinary.rbegin(), ordinary.rend());
    // The order decides duplicates: SetAt replaces an earlier value, so a keyword also found in a
    // reserved file ends up with that file's element. Files listed as a, b, reserved are loaded as
    // b, a, reserved.
    order.insert(order.end(), reserved.begin(), reserved.end());

    DWORD bit = 1;
    for (const CString& name : order) {
        std::string bytes;
        // Skipped before the type bit advances, so an unreadable file uses up no bit.
        if (!ReadWholeFile(folder + u"/" + name, bytes)) continue;
        const int dot = name.ReverseFind(u'.');
        const CString title = dot >= 0 ? name.Left(dot) : name;
        CSyntaxColorItem* element = GetSyntaxColor(bit, CString(language) + u" " + title, CString(language) + u"\\" + title);
        // The bits run 1, 2, 4, 8, 16, 32 and then begin again, so a seventh file shares bit 1
        // with the first.
        bit = bit >= 32 ? 1 : bit * 2;
        std::u16string keyword;
        auto enter = [&] {
            // Neighbouring separators, such as CR LF, reach this with nothing collected.
            if (keyword.empty()) return;
            CString key{std::u16string_view(keyword)};
            // The keys are then lower case, so a look-up has to lower its word as well.
            if (!caseSensitive) key.MakeLower();
            keywords->SetAt(key, element);
            keyword.clear();
        };
        for (unsigned char b : bytes) {
            if (IsControlByte(b)) {
                enter();
            } else if (keyword.size() < kMaxKeyword) {
                keyword.push_back(static_cast<char16_t>(b));
            }
        }
        // The last keyword may end with the file instead of a separator.
        enter();
    }
}

void LoadHtmlTagNames(CMapStringToPtr* tagNames, void* defaultHandler)
{
    if (!tagNames) return;
    std::string bytes;
    if (!ReadWholeFile(KeywordsFolder() + u"html/html tags.data", bytes)) return;
    const UINT codePage = static_cast<UINT>(g_defaultCodePage);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        // At most 259 bytes of a line are kept, but `start` moves past the whole line, so the tail
        // is not taken for another name.
        std::string line = bytes.substr(start, std::min<size_t>(end - start, kMaxKeyword));
        start = end + 1;
        // Cut at the first control character (the CR of a CR LF line end among them).
        size_t cut = 0;
        while (cut < line.size() && static_cast<unsigned char>(line[cut]) >= 0x20) ++cut;
        line.resize(cut);
        if (line.empty()) continue;
        WCHAR wide[kMaxKeyword + 1];
        // With an explicit length no terminator is written, which is why `n` goes along with the
        // buffer below.
        const int n = MultiByteToWideChar(codePage, 0, line.data(), static_cast<int>(line.size()), wide, kMaxKeyword);
        if (n <= 0) continue;
        tagNames->SetAt(CString(wide, n), defaultHandler);
    }
}

int RunKeywordContextScript(LPCTSTR keyword, const CSyntaxColorItem* element)
{
    if (!element) return 0;
    // Only letters, digits and white space reach the file name.
    CString word;
    // A null keyword leaves the word empty.
    for (LPCTSTR p = keyword; p && *p && word.GetLength() < 260; ++p)
        if (IsCharAlphaNumeric(*p) || iswspace(*p)) word += *p;
    const CString folder = g_toolsPath + u"/EventHandlers/Keywords/" + element->m_strDisplayName;
    const CString specific = folder + u"/on" + word + u".script";
    const CString general = folder + u"/onKeywordContext.script";
    // The script of the word itself goes before the general one: for "while" that is
    // onwhile.script, then onKeywordContext.script.
    const CString* script = FileExists(specific) ? &specific : FileExists(general) ? &general : nullptr;
    if (!script) return 0;
    g_pfnEditorRunDoCommand(*script);
    // Tells that a script was found and handed to the hook; the hook's own result is not passed
    // on.
    return 1;
}

void OpenKeywordFile(const CSyntaxColorItem* element)
{
    if (!element) return;
    const CString path = KeywordsFolder() + element->m_strDisplayName + u".data";
    if (FileExists(path)) g_pfnEditorOpenDocument(path);
}
