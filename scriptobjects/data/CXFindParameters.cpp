/*
 * Keeps the find and replace settings in one shared object, made on first use, that the editors
 * and the scripts read and change. m_lock guards the fields, and the notify scripts run after it
 * is released. The regular expression is compiled on demand from the text and the flags and
 * dropped or replaced when they change. At the start the settings come from FindParameters.bin, or
 * from the profile when that file is missing or damaged; saving goes through a temporary file.
 * Store and Load must agree on the order of the fields.
 */
#include "scriptobjects/data/CXFindParameters.h"

#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shared/UnreadableDataFile.h"
#include "app/shell/AppFolders.h"
#include "app/shell/StartUp.h"
#include "editor/search/CBoostRegexInfo.h"
#include "platform/base/collections.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CWinApp.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scriptobjects/data/CXFindData.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXFindParameters, CCmdTarget)

BEGIN_DISPATCH_MAP(CXFindParameters, CCmdTarget)
    DISP_PROPERTY_EX(CXFindParameters, "maxFindHistoryCount", GetMaxFindHistoryCount, SetMaxFindHistoryCount, VT_I4)
    DISP_PROPERTY_EX(CXFindParameters, "maxReplaceHistoryCount", GetMaxReplaceHistoryCount, SetMaxReplaceHistoryCount,
                     VT_I4)
    DISP_PROPERTY_EX(CXFindParameters, "maxFileTypeHistoryCount", GetMaxFileTypeHistoryCount,
                     SetMaxFileTypeHistoryCount, VT_I4)
    DISP_PROPERTY_EX(CXFindParameters, "maxSearchPathHistoryCount", GetMaxSearchPathHistoryCount,
                     SetMaxSearchPathHistoryCount, VT_I4)
    DISP_PROPERTY_EX(CXFindParameters, "wholeWord", GetWholeWord, SetWholeWord, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "regularExpression", GetRegularExpression, SetRegularExpressionMember, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "caseSensitive", GetCaseSensitive, SetCaseSensitive, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "findWhat", GetFindWhat, SetFindWhatMember, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "replaceWith", GetReplaceWith, SetReplaceWithMember, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "findHistoryList", GetFindHistoryList, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY_EX(CXFindParameters, "replaceHistoryList", GetReplaceHistoryList, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY_EX(CXFindParameters, "fileTypeHistoryList", GetFileTypeHistoryList, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY_EX(CXFindParameters, "searchPathHistoryList", GetSearchPathHistoryList, SetNotSupported, VT_VARIANT)
    DISP_PROPERTY_EX(CXFindParameters, "searchPath", GetSearchPath, SetSearchPath, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "fileTypes", GetFileTypes, SetFileTypesMember, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "searchSubFolders", GetSearchSubFolders, SetSearchSubFolders, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "searchDown", GetSearchDown, SetSearchDown, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "Output", GetOutput, SetOutput, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "searchInProject", GetSearchInProject, SetSearchInProject, VT_BOOL)
    DISP_PROPERTY_EX(CXFindParameters, "replaceValue", GetReplaceValue, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXFindParameters, "smartReplace", GetSmartReplace, SetSmartReplace, VT_BOOL)
    DISP_FUNCTION(CXFindParameters, "updateHistory", UpdateHistory, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXFindParameters, "updateFindWhat", UpdateFindWhat, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXFindParameters, "updateReplaceWith", UpdateReplaceWith, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXFindParameters, "getFindData", GetFindData, VT_VARIANT, VTS_NONE)
    DISP_PROPERTY_EX(CXFindParameters, "fileNamesOnly", GetFileNamesOnly, SetFileNamesOnly, VT_BOOL)
END_DISPATCH_MAP()

namespace {

// The version Store writes and the highest Load accepts. Load expects searchInProject from version
// 2, smartReplace from 3, the named folders from 4 and fileNamesOnly from 5; a further field needs
// a higher number and its own test there.
constexpr int kFileVersion = 5;
// A smaller history limit counts as this one, both in the setters and in TrimHistory.
constexpr int kLeastHistoryLimit = 4;

const char16_t kFindWhatScript[] = u"/EventHandlers/Updates/onUpdateFindWhat.script";
const char16_t kReplaceWithScript[] = u"/EventHandlers/Updates/onUpdateReplaceWith.script";
const char16_t kFileTypesScript[] = u"/EventHandlers/Updates/onUpdateFindFileTypes.script";
const char16_t kSearchPlacesScript[] = u"/EventHandlers/Updates/onUpdateFindSearchPlaces.script";

// An equal item (case aside) goes; the text, cut as the dialog's field would
// hold it, comes first.
void MoveToFront(std::vector<CString>& history, const CString& fullText)
{
    // The cut copy is compared, so two long texts that differ only past the cut count as one item.
    // Being a copy, it also outlasts the erase if the caller passed an item of this very history.
    const CString text = CXFindParameters::FieldText(fullText);
    // With the history {foo, Bar} and the text "bar" the result is {bar, foo}: the newest spelling
    // replaces the older one.
    history.erase(std::remove_if(history.begin(), history.end(),
                                 [&](const CString& item) { return item.CompareNoCase(text) == 0; }),
                  history.end());
    history.insert(history.begin(), text);
}

// The value of a hexadecimal digit in either case, or -1 for any other character, which
// ExpandEscapes uses to stop.
int HexValue(TCHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Each thread keeps a share of the last expression it was handed.
thread_local std::shared_ptr<CRegexInfo> t_pinnedRegex;

// --- The file's bytes ------------------------------------------------------------------------

class Writer {
public:
    void Int(int32_t value)
    {
        // Unsigned, so that negative values shift cleanly. The lowest byte goes first: 5 becomes
        // 05 00 00 00.
        const auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Word(uint16_t value)
    {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    // Writes neither a length nor an end mark; the caller must have written the count before.
    void Units(const CString& text)
    {
        for (int i = 0; i < text.GetLength(); ++i) Word(static_cast<uint16_t>(text[i]));
    }
    // A byte count, then UTF-16LE.
    void Counted(const CString& text)
    {
        // The count is in bytes, not characters: "ab" is written as 4, then 61 00 62 00.
        Int(text.GetLength() * 2);
        Units(text);
    }
    // A string item in the stored-value form: its type, byte count and text.
    void StringItem(const CString& text)
    {
        // The type and the byte count take six bytes even for an empty text, which is the least
        // size Load passes to Count for a history item.
        Word(VT_BSTR);
        Counted(text);
    }
    // The framework's Unicode string form.
    void ArchiveString(const CString& text)
    {
        // The mark comes out as FF FE FF, as words are stored low byte first. "ab" becomes FF FE
        // FF 02 61 00 62 00, with the length in characters this time.
        bytes.push_back(0xFF);
        Word(0xFFFE);
        const auto length = static_cast<uint32_t>(text.GetLength());
        // 0xFF itself announces a wider length, so a text of 255 characters already takes the word
        // form. One of 300 is written as FF FE FF FF 2C 01 and its text.
        if (length < 0xFF) {
            bytes.push_back(static_cast<uint8_t>(length));
        } else if (length < 0xFFFE) {
            bytes.push_back(0xFF);
            Word(static_cast<uint16_t>(length));
        } else {
            // From 65534 characters on, the word 0xFFFF announces a 32-bit length; 0xFFFE is left
            // out of the word form because it marks Unicode text.
            bytes.push_back(0xFF);
            Word(0xFFFF);
            Int(static_cast<int32_t>(length));
        }
        Units(text);
    }
    std::vector<uint8_t> bytes;
};

// Every read checks the bytes left; a read past the end fails and the
// reader stays failed.
class Reader {
public:
    // Null data counts as no bytes, so the first read fails instead of following the pointer.
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    bool Int(int32_t& value)
    {
        if (!Need(4)) return false;
        uint32_t v = 0;
        // Widened to unsigned before the shift: a byte of 0x80 or more moved up by 24 would not
        // fit a signed int.
        for (int i = 0; i < 4; ++i) v |= uint32_t(m_data[m_at + i]) << (8 * i);
        m_at += 4;
        value = static_cast<int32_t>(v);
        return true;
    }
    bool Word(uint16_t& value)
    {
        if (!Need(2)) return false;
        value = static_cast<uint16_t>(m_data[m_at] | (m_data[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool Byte(uint8_t& value)
    {
        if (!Need(1)) return false;
        value = m_data[m_at++];
        return true;
    }
    bool Units(size_t count, CString& text)
    {
        // Compared by division first, so that count * 2 cannot overflow. Need still has to run for
        // a count of 0, which passes the first test even on a failed reader.
        if (count > Left() / 2 || !Need(count * 2)) return false;
        std::u16string units(count, u'\0');
        for (size_t i = 0; i < count; ++i)
            units[i] = static_cast<char16_t>(m_data[m_at + 2 * i] | (m_data[m_at + 2 * i + 1] << 8));
        m_at += count * 2;
        text = CString(std::u16string_view(units));
        return true;
    }
    bool Counted(CString& text)
    {
        int32_t bytes = 0;
        // A negative count or half a UTF-16 unit can only be damage, so the reader fails for good.
        if (!Int(bytes) || bytes < 0 || bytes % 2 != 0) return Fail();
        return Units(static_cast<size_t>(bytes) / 2, text);
    }
    bool StringItem(CString& text)
    {
        uint16_t type = 0;
        // Only text is ever stored in a history.
        if (!Word(type) || type != VT_BSTR) return Fail();
        return Counted(text);
    }
    // Reads more forms than Writer makes: besides the Unicode form also one with a byte per
    // character and no mark. The bytes FF FE FF 02 set `wide` and a length of 2, while a first
    // byte of 02 alone means two one-byte characters.
    bool ArchiveString(CString& text)
    {
        uint8_t first = 0;
        if (!Byte(first)) return false;
        bool wide = false;
        uint32_t length = first;
        if (first == 0xFF) {
            uint16_t word = 0;
            if (!Word(word)) return false;
            if (word == 0xFFFE) {
                wide = true;
                uint8_t small = 0;
                if (!Byte(small)) return false;
                length = small;
                if (small == 0xFF) {
                    if (!Word(word)) return false;
                    length = word;
                }
            } else {
                length = word;
            }
            // Both forms get here with a word length; 0xFFFF says that the true length follows in
            // 32 bits.
            if (length == 0xFFFF) {
                int32_t big = 0;
                if (!Int(big) || big < 0) return Fail();
                length = static_cast<uint32_t>(big);
            }
        }
        if (wide) return Units(length, text);
        // Checked before the loop, so a damaged length cannot make it run past the data. Each byte
        // becomes the character of the same code, with no code page applied.
        if (length > Left()) return Fail();
        std::u16string chars;
        for (uint32_t i = 0; i < length; ++i) chars += static_cast<char16_t>(m_data[m_at + i]);
        m_at += length;
        text = CString(std::u16string_view(chars));
        return true;
    }
    // A count of items of at least `least` bytes each that the bytes left can hold.
    bool Count(int32_t& count, size_t least)
    {
        // Bounds the caller's loop before it starts: with 600 bytes left and items of at least 6,
        // a count above 100 is refused.
        if (!Int(count) || count < 0 || static_cast<size_t>(count) > Left() / least) return Fail();
        return true;
    }
    // Nothing is left after a failure, so Count and Units refuse further items as well.
    size_t Left() const { return m_failed ? 0 : m_size - m_at; }

private:
    bool Need(size_t n)
    {
        // m_at stays at or below m_size, so the subtraction cannot wrap; writing it as m_at + n >
        // m_size could overflow for a huge n.
        if (m_failed || n > m_size - m_at) return Fail();
        return true;
    }
    // Returns false so that a reading method can fail and leave in one statement.
    bool Fail()
    {
        m_failed = true;
        return false;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_failed = false;
};

// A path that does not exist, or whose attributes cannot be read, is no folder.
bool IsFolder(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Set once, inside the call_once of GetFindParameters. OnFinalRelease compares with it to know the
// shared object.
CXFindParameters* g_findParameters = nullptr;
std::once_flag g_findParametersMade;

CString FindParametersPath()
{
    // Trailing separators of either kind go before the name is joined. An empty data path would
    // give a file in the root, so the callers test g_dataPath first.
    CString path = g_dataPath;
    while (!path.IsEmpty() && (path.Right(1) == u"/" || path.Right(1) == u"\\")) path = path.Left(path.GetLength() - 1);
    return path + u"/FindParameters.bin";
}

} // namespace

CXFindParameters::CXFindParameters() { EnableAutomation(); }
CXFindParameters::~CXFindParameters() = default;

void CXFindParameters::OnFinalRelease()
{
    // The base class would delete the object at the last release. The shared one must survive
    // that, as the editors hold it by plain pointer and not by reference; another instance is
    // deleted as usual.
    if (this != g_findParameters) CCmdTarget::OnFinalRelease();
}

// Gives the kept expression while the text and both flags still match it, and otherwise compiles a
// new one. The caller gets a share of its own, so a later change of the settings does not take the
// expression away during a search.
std::shared_ptr<CRegexInfo> CXFindParameters::GetRegexShared()
{
    std::lock_guard lock(m_lock);
    // Plain text and an empty pattern have no expression; a kept one goes too, so that HasRegex
    // agrees.
    if (!regularExpression || findWhat.IsEmpty()) {
        m_regex.reset();
        return nullptr;
    }
    // The cast relies on m_regex holding nothing but what CreateBoostRegexInfo made below. Another
    // kind of expression stored there would break it.
    if (auto* kept = static_cast<CBoostRegexInfo*>(m_regex.get())) {
        // Whole word is a rule of the search, not of the pattern: a change
        // of it alone still needs an expression that applies it.
        if (kept->Pattern() == findWhat && kept->IsMatchCase() == caseSensitive && kept->IsWholeWord() == wholeWord)
            return m_regex;
        m_regex.reset();
    }
    m_regex.reset(CreateBoostRegexInfo(findWhat, caseSensitive, wholeWord));
    return m_regex;
}

// For callers that want a plain pointer. It stays valid until the same thread calls this again,
// because the thread's pin then moves to the newer expression; whoever needs it longer should take
// GetRegexShared.
CRegexInfo* CXFindParameters::GetRegex()
{
    t_pinnedRegex = GetRegexShared();
    return t_pinnedRegex.get();
}

// Tells whether an expression is kept right now and compiles none. After a change of the pattern
// it answers false until GetRegexShared has run again.
bool CXFindParameters::HasRegex() const
{
    std::lock_guard lock(m_lock);
    return m_regex != nullptr;
}

void CXFindParameters::DropRegex()
{
    // Declared before the lock, so it is destroyed after it: if this was the last share, the
    // expression is freed with m_lock already released.
    std::shared_ptr<CRegexInfo> old;
    std::lock_guard lock(m_lock);
    old.swap(m_regex);
}

void CXFindParameters::SetFindWhat(const CString& text)
{
    {
        std::lock_guard lock(m_lock);
        // An empty or unchanged text is ignored altogether: the kept expression stays and no
        // script runs. SetFindWhatMember, the script's way in, takes both.
        if (text.IsEmpty() || text == findWhat) return;
        findWhat = text;
        m_regex.reset();
    }
    // Runs outside the block because the script may read or set these properties, and their
    // methods take m_lock themselves.
    RunNotifyScriptString(kFindWhatScript, text);
}

void CXFindParameters::SetReplaceWith(const CString& text)
{
    {
        std::lock_guard lock(m_lock);
        // An empty text is accepted here, unlike in SetFindWhat: replacing with nothing is a valid
        // wish.
        if (text == replaceWith) return;
        replaceWith = text;
        // Set under the same lock as replaceWith, so no reader meets a new text with the old
        // expansion.
        replaceValue = ExpandEscapes(text);
    }
    RunNotifyScriptString(kReplaceWithScript, text);
}

void CXFindParameters::SetFileTypes(const CString& text)
{
    {
        std::lock_guard lock(m_lock);
        if (text.IsEmpty() || text == fileTypes) return;
        fileTypes = text;
    }
    RunNotifyScriptString(kFileTypesScript, text);
}

// Stores the text as given, while the script's SetSearchPath first turns it into a named path.
void CXFindParameters::SetSearchPlaces(const CString& text)
{
    {
        std::lock_guard lock(m_lock);
        if (text.IsEmpty() || text == searchPath) return;
        searchPath = text;
    }
    RunNotifyScriptString(kSearchPlacesScript, text);
}

void CXFindParameters::SetMatchCase(bool on)
{
    std::lock_guard lock(m_lock);
    // Only a real change costs the compiled expression. Whole word needs no such step, as
    // GetRegexShared compares it with the kept one.
    if (on != caseSensitive) m_regex.reset();
    caseSensitive = on;
}

void CXFindParameters::SetRegularExpression(bool on)
{
    std::lock_guard lock(m_lock);
    if (on != regularExpression) m_regex.reset();
    regularExpression = on;
}

CString CXFindParameters::FieldText(const CString& text)
{
    if (text.GetLength() <= kFieldLength) return text;
    // When the last unit kept would be the first half of a surrogate pair, it goes as well, since
    // its other half is cut off. With a limit of 10 and a pair at indexes 9 and 10, nine units
    // remain.
    const bool pairCut = text[kFieldLength - 1] >= 0xD800 && text[kFieldLength - 1] <= 0xDBFF;
    return text.Left(pairCut ? kFieldLength - 1 : kFieldLength);
}

void CXFindParameters::TrimHistory(std::vector<CString>& history, int limit)
{
    // Histories run newest first, so shortening drops the oldest. A limit of 0, 2 or a negative
    // number still keeps four items.
    const size_t keep = static_cast<size_t>(std::max(limit, kLeastHistoryLimit));
    if (history.size() > keep) history.resize(keep);
}

// Puts the current texts at the front of their histories and remembers the flags, which
// UpdateHistory passes in again later. The history of search places is not touched. It takes
// m_lock, so callers must not hold it.
void CXFindParameters::AddToHistories(unsigned long flags)
{
    std::lock_guard lock(m_lock);
    findFlags = flags;
    if (!findWhat.IsEmpty()) MoveToFront(findHistory, findWhat);
    TrimHistory(findHistory, maxFindHistoryCount);
    // Kept even when empty, unlike the other two texts, since an empty replacement is a real
    // choice.
    MoveToFront(replaceHistory, replaceWith);
    TrimHistory(replaceHistory, maxReplaceHistoryCount);
    if (!fileTypes.IsEmpty()) MoveToFront(fileTypeHistory, fileTypes);
    TrimHistory(fileTypeHistory, maxFileTypeHistoryCount);
}

// Works in one pass from left to right, and what it has written is not read again: two backslashes
// and an n give one backslash and an n, not a line break.
CString CXFindParameters::ExpandEscapes(const CString& text)
{
    CString out;
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        const TCHAR c = text[i];
        // A backslash at the very end has nothing to combine with and stays.
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const TCHAR next = text[i + 1];
        if (next == u'\\') {
            out += u'\\';
            ++i;
        } else if (next == u'n') {
            out += u'\n';
            ++i;
        } else if (next == u't') {
            out += u'\t';
            ++i;
        } else if (next == u'{') {
            // \{hex}: at most four characters before the brace, read as far
            // as they are hexadecimal digits. Anything longer, or no closing
            // brace, keeps the backslash as an ordinary character.
            int close = -1;
            // The digits can stand at i + 2 to i + 5, so the brace is at i + 6 at the latest. In
            // \{0041} at i = 0 it is found at index 7 only if a fifth digit were there; with four
            // it stands at 6.
            for (int j = i + 2; j < n && j <= i + 6; ++j)
                if (text[j] == u'}') {
                    close = j;
                    break;
                }
            if (close < 0) {
                // Only the backslash is written here; the brace and what follows pass through the
                // loop as ordinary characters.
                out += c;
                continue;
            }
            unsigned value = 0;
            // \{41} gives 4 * 16 + 1 = 65, an "A". \{4g} stops at the g and gives the character of
            // code 4.
            for (int j = i + 2; j < close && HexValue(text[j]) >= 0; ++j) value = value * 16 + HexValue(text[j]);
            // No number (or 0): a character of code 0 would end the text
            // wherever it is handed on as a string, so it stays as written.
            if (value == 0) {
                out += c;
                continue;
            }
            // Four digits reach 0xFFFF at most, so the value fits one UTF-16 unit.
            out += static_cast<TCHAR>(value);
            // Moves to the brace; the loop's own step then passes it.
            i = close;
        } else {
            // An unknown escape keeps its backslash, and the next turn copies the character after
            // it: \d stays \d.
            out += c;
        }
    }
    return out;
}

// --- FindParameters.bin -----------------------------------------------------------------------

std::vector<uint8_t> CXFindParameters::Store() const
{
    std::lock_guard lock(m_lock);
    Writer w;
    // The order of the writes is the file's layout: version, eight flags, four texts, four limits,
    // the output, four histories, named folders. Load reads in the same order, with nothing in the
    // file to tell one field from the next, so both must change together.
    w.Int(kFileVersion);
    for (bool flag : {searchDown, wholeWord, caseSensitive, regularExpression, searchSubFolders, searchInProject,
                      smartReplace, fileNamesOnly})
        w.Int(flag ? 1 : 0);
    for (const CString* text : {&findWhat, &replaceWith, &searchPath, &fileTypes}) w.Counted(*text);
    for (int limit : {maxFindHistoryCount, maxReplaceHistoryCount, maxFileTypeHistoryCount, maxSearchPathHistoryCount})
        w.Int(limit);
    w.Counted(output);
    for (const auto* history : {&findHistory, &replaceHistory, &fileTypeHistory, &searchPathHistory}) {
        w.Int(static_cast<int32_t>(history->size()));
        for (const CString& item : *history) w.StringItem(item);
    }
    CStringList names;
    ListNamedDirectories(names);
    w.Int(static_cast<int32_t>(names.GetCount()));
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        const CString name = names.GetNext(pos);
        // Stored as name?path, with the path expanded. Load splits the entry at the first question
        // mark.
        w.ArchiveString(name + u"?" + ExpandNamedPath(name, 0));
    }
    // A member of a local object is not moved by itself on return; without std::move the whole
    // buffer would be copied.
    return std::move(w.bytes);
}

// Fills the fields while it reads, so a false result may leave some of them changed; LoadFromFile
// then loads the profile over them. History items are added to what is there, so the histories
// should be empty on entry.
bool CXFindParameters::Load(const uint8_t* data, size_t size)
{
    Reader r(data, size);
    int32_t fileVersion = 0;
    // Anything but a version this program wrote is not this file.
    if (!r.Int(fileVersion) || fileVersion < 1 || fileVersion > kFileVersion) return false;
    // A unique_lock, because it has to be released before the named folders are registered.
    std::unique_lock lock(m_lock);
    // Decides below which fields to expect, and later in AddNamedFoldersToPlaces whether the
    // history of places needs its names.
    version = fileVersion;
    auto flag = [&](bool& field) {
        int32_t value = 0;
        if (!r.Int(value)) return false;
        field = value != 0;
        return true;
    };
    auto text = [&](CString& field) {
        CString value;
        if (!r.Counted(value)) return false;
        if (!value.IsEmpty()) field = value; // an empty text leaves the field as it was
        return true;
    };
    // The fields are read from left to right and the first failure ends the chain, so the order of
    // the terms matters.
    if (!flag(searchDown) || !flag(wholeWord) || !flag(caseSensitive) || !flag(regularExpression) ||
        !flag(searchSubFolders))
        return false;
    // A field the file's version did not have yet is not read and keeps its value. A version 2
    // file holds searchInProject, but neither smartReplace nor fileNamesOnly.
    if (version >= 2 && !flag(searchInProject)) return false;
    if (version >= 3 && !flag(smartReplace)) return false;
    if (version >= 5 && !flag(fileNamesOnly)) return false;
    // The flags have changed and the pattern is about to, so an expression compiled before no
    // longer fits.
    m_regex.reset();
    if (!text(findWhat) || !text(replaceWith)) return false;
    // The expansion is not in the file; it is worked out from the text again.
    replaceValue = ExpandEscapes(replaceWith);
    if (!text(searchPath) || !text(fileTypes)) return false;
    // Taken as they stand, without the least limit; TrimHistory applies that one when it next cuts
    // a history.
    for (int* limit : {&maxFindHistoryCount, &maxReplaceHistoryCount, &maxFileTypeHistoryCount,
                       &maxSearchPathHistoryCount}) {
        int32_t value = 0;
        if (!r.Int(value)) return false;
        *limit = value;
    }
    if (!text(output)) return false;
    for (auto* history : {&findHistory, &replaceHistory, &fileTypeHistory, &searchPathHistory}) {
        int32_t count = 0;
        // Each item takes at least its type and byte count.
        if (!r.Count(count, 6)) return false;
        for (int32_t i = 0; i < count; ++i) {
            CString item;
            if (!r.StringItem(item)) return false;
            // Drops a place whose folder is gone, but keeps items starting with @ or $, which are
            // not plain paths to look up. The item has been read in full by now, so skipping it
            // does not shift the ones after it.
            if (history == &searchPathHistory && !item.IsEmpty() && item[0] != u'@' && item[0] != u'$' &&
                !IsFolder(item))
                continue;
            // A file written before items were cut may hold longer ones.
            history->push_back(FieldText(item));
        }
    }
    if (version >= 4) {
        int32_t count = 0;
        // The shortest archive string, an empty one without the Unicode mark, takes a single byte.
        if (!r.Count(count, 1)) return false;
        std::vector<std::pair<CString, CString>> named;
        for (int32_t i = 0; i < count; ++i) {
            CString entry;
            // Leaves the loop instead of the method: the names read so far are still registered,
            // and the comparison of counts at the end reports the damage.
            if (!r.ArchiveString(entry)) break;
            const int mark = entry.Find(u'?');
            // For "@Name?C:\Dir" the mark is at 5: the @ is skipped, four characters give "Name",
            // and the path starts at 6. An entry with no mark, or with nothing before it, is left
            // out and so makes the result false.
            if (mark > 0) named.emplace_back(entry.Mid(entry[0] == u'@' ? 1 : 0, mark - (entry[0] == u'@' ? 1 : 0)),
                                             entry.Mid(mark + 1));
        }
        lock.unlock();
        // Outside the lock: registering looks at the file system.
        for (const auto& [name, path] : named) SetNamedDirectory(name, path, 0);
        if (!named.empty()) RegisterNamedFolders();
        // True only when each announced entry was read and could be split.
        return named.size() == static_cast<size_t>(count);
    }
    return true;
}

// Reads the settings from the application's profile. Without an application object every value is
// its fallback. The histories are replaced here, not added to, so it can follow a Load that failed
// halfway.
void CXFindParameters::LoadFromProfile()
{
    CWinApp* app = AfxGetApp();
    const auto number = [app](LPCTSTR key, int fallback) {
        return app ? static_cast<int>(app->GetProfileInt(u"FindParameters", key, fallback)) : fallback;
    };
    const auto text = [app](LPCTSTR section, LPCTSTR key, LPCTSTR fallback) {
        return app ? app->GetProfileString(section, key, fallback) : CString(fallback);
    };
    const auto history = [&](LPCTSTR section, bool folders) {
        std::vector<CString> items;
        const int count = app ? static_cast<int>(app->GetProfileInt(section, u"Count", 0)) : 0;
        // Items lie under the keys "0", "1" and so on. The second bound keeps a senseless Count
        // from running the loop for long.
        for (int i = 0; i < count && i < 1000; ++i) {
            CString key;
            key.Format(u"%d", i);
            const CString item = text(section, key, u"");
            // A missing key reads as an empty text and is passed over, so gaps in the numbering do
            // no harm. Places must still exist as folders.
            if (item.IsEmpty() || (folders && !IsFolder(item))) continue;
            items.push_back(item);
        }
        return items;
    };
    std::lock_guard lock(m_lock);
    searchDown = number(u"Down", 1) != 0;
    wholeWord = number(u"WholeWord", 0) != 0;
    searchSubFolders = number(u"SubFolders", 1) != 0;
    smartReplace = number(u"SmartReplace", 0) != 0;
    fileNamesOnly = number(u"FileNamesOnly", 0) != 0;
    regularExpression = number(u"RegularExpression", 0) != 0;
    caseSensitive = number(u"Case", 1) != 0;
    output = text(u"FindParameters", u"Output", u"");
    findWhat = text(u"FindParameters", u"FindWhat", u"");
    replaceWith = text(u"FindParameters", u"ReplaceWith", u"");
    replaceValue = ExpandEscapes(replaceWith);
    searchPath = text(u"FindParameters", u"SearchPath", u"");
    fileTypes = text(u"FindParameters", u"FileTypes", u"*.*");
    maxFindHistoryCount = number(u"maxFindHistoryCount", 20);
    maxReplaceHistoryCount = number(u"maxReplaceHistoryCount", 20);
    maxFileTypeHistoryCount = number(u"maxFileTypeHistoryCount", 20);
    findHistory = history(u"FindHistory", false);
    replaceHistory = history(u"ReplaceHistory", false);
    fileTypeHistory = history(u"FileTypeHistory", false);
    searchPathHistory = history(u"SearchPathHistory", true);
    m_regex.reset();
    // A place that names nothing becomes the projects folder.
    if (searchPath != u"$" && searchPath != u"@" && ::GetFileAttributes(searchPath) == INVALID_FILE_ATTRIBUTES)
        searchPath = ToNamedPath(g_myProjectsPath);
    // The fallback is 20, so a 0 was really stored. The flags, the file types, the output and the
    // limits then go back to their defaults, while the find and replace texts and the histories
    // stay as read.
    if (maxFindHistoryCount == 0) {
        searchDown = caseSensitive = searchSubFolders = true;
        wholeWord = regularExpression = searchInProject = fileNamesOnly = smartReplace = false;
        if (::GetFileAttributes(searchPath) == INVALID_FILE_ATTRIBUTES) searchPath = g_installPath;
        fileTypes = u"*.*";
        output.Empty();
        maxFindHistoryCount = maxReplaceHistoryCount = maxFileTypeHistoryCount = 20;
    }
}

// False means that the file could not be opened. A damaged file still answers true, after the
// profile has stood in for it.
bool CXFindParameters::LoadFromFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        // No file yet: the settings of older versions, or the defaults.
        LoadFromProfile();
        AddNamedFoldersToPlaces();
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        // Far more than any real settings file: the rest would be damage.
        constexpr ULONGLONG kLargest = 64u << 20;
        bytes.resize(static_cast<size_t>(std::min(file.GetLength(), kLargest)));
        // Read may deliver fewer bytes than asked for; the buffer shrinks to what came, so that
        // Load does not take the filler for data.
        bytes.resize(bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    } catch (CException* e) {
        e->Delete();
    }
    file.Close();
    // An empty file fails as well, since not even the version can be read.
    if (!Load(bytes.data(), bytes.size())) {
        // What was read before the damage is not trusted: the settings come
        // as when there is no file, and the file goes aside unwritten.
        LoadFromProfile();
        {
            std::lock_guard lock(m_lock);
            // Load may have put the damaged file's version here.
            version = kFileVersion;
            // LoadFromProfile does not set this limit, so a value out of the damaged file would
            // otherwise remain.
            maxSearchPathHistoryCount = 20;
        }
        SetUnreadableDataFileAside(path, u"the default find settings are used");
    }
    AddNamedFoldersToPlaces();
    return true;
}

void CXFindParameters::AddNamedFoldersToPlaces()
{
    std::lock_guard lock(m_lock);
    // From version 4 on, the stored history is kept as it is unless it is empty. Older ones get
    // their paths turned into names and the named folders added.
    if (version >= 4 && !searchPathHistory.empty()) return;
    for (CString& item : searchPathHistory) {
        const CString named = ToNamedPath(item);
        // A path with no named form stays as it was.
        if (named.Left(1) == u"@") item = named;
    }
    CStringList names;
    ListNamedDirectories(names);
    // Each name goes to the front, so the last one listed ends up first: A, B and an old place X
    // give B, A, X. A name already there moves instead of appearing twice.
    for (POSITION pos = names.GetHeadPosition(); pos;) MoveToFront(searchPathHistory, names.GetNext(pos));
}

bool CXFindParameters::SaveToFile(const CString& path) const
{
    // Store takes the lock and gives it back, so the slow work on the file holds up no other user
    // of the settings.
    const std::vector<uint8_t> bytes = Store();
    // The old file stays until the new one is complete.
    const CString temp = path + u".~save";
    CFile file;
    bool written = false;
    if (file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        try {
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            // Closed inside the try block, because closing can fail too and the temporary file
            // must not count as complete then.
            file.Close();
            written = true;
        } catch (CException* e) {
            e->Delete();
            // Unlike Close, this does not throw; the handle has to be gone before the temporary
            // file can be deleted.
            file.Abort();
        }
    }
    // The old file is replaced only after a complete write. A failed open, write or move all end
    // below, where the temporary file is removed and a line goes to the log.
    if (written && ::MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING)) return true;
    ::DeleteFile(temp);
    CString line;
    line.Format(u"Warning: Cannot write %s; it was left as it was.\n", path.GetString());
    AppendToLogFile(line);
    return false;
}

// --- Script members ------------------------------------------------------------------------

BSTR CXFindParameters::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"FindParameters");
}

// The lock lasts until the text has been copied into the returned string, so another thread cannot
// change the field halfway.
#define LOCKED_TEXT(field) \
    std::lock_guard lock(m_lock); \
    return AllocBstr(field.GetString())

BSTR CXFindParameters::GetFindWhat() { LOCKED_TEXT(findWhat); }
BSTR CXFindParameters::GetReplaceWith() { LOCKED_TEXT(replaceWith); }
BSTR CXFindParameters::GetReplaceValue() { LOCKED_TEXT(replaceValue); }
BSTR CXFindParameters::GetFileTypes() { LOCKED_TEXT(fileTypes); }
BSTR CXFindParameters::GetOutput() { LOCKED_TEXT(output); }
#undef LOCKED_TEXT

// Null counts as an empty text. The expression is dropped even when the text is the same.
void CXFindParameters::SetFindWhatMember(LPCTSTR text)
{
    const CString value = text ? text : u"";
    {
        std::lock_guard lock(m_lock);
        m_regex.reset();
        findWhat = value;
    }
    // Every assignment tells the script, also of an unchanged text.
    RunNotifyScriptString(kFindWhatScript, value);
}

void CXFindParameters::SetReplaceWithMember(LPCTSTR text)
{
    const CString value = text ? text : u"";
    {
        std::lock_guard lock(m_lock);
        replaceWith = value;
        replaceValue = ExpandEscapes(value);
    }
    RunNotifyScriptString(kReplaceWithScript, value);
}

// Sets the text as the property does but runs no script, so the update script can correct the text
// without starting itself again.
void CXFindParameters::UpdateFindWhat(LPCTSTR text)
{
    std::lock_guard lock(m_lock);
    m_regex.reset();
    findWhat = text ? text : u"";
}

// The counterpart for the replacement, likewise without a script; the expansion is renewed with
// it.
void CXFindParameters::UpdateReplaceWith(LPCTSTR text)
{
    std::lock_guard lock(m_lock);
    replaceWith = text ? text : u"";
    replaceValue = ExpandEscapes(replaceWith);
}

// Scripts get a real path for a named place, as long as it exists; otherwise they get the stored
// text, name and all. The text is copied first so that the file system is asked outside the lock.
BSTR CXFindParameters::GetSearchPath()
{
    CString stored;
    {
        std::lock_guard lock(m_lock);
        stored = searchPath;
    }
    if (stored.Left(1) == u"@") {
        const CString expanded = ExpandNamedPath(stored, 0);
        if (::GetFileAttributes(expanded) != INVALID_FILE_ATTRIBUTES) return AllocBstr(expanded.GetString());
    }
    return AllocBstr(stored.GetString());
}

void CXFindParameters::SetSearchPath(LPCTSTR text)
{
    // Worked out before the lock is taken. GetSearchPath turns the name back into a path.
    const CString named = ToNamedPath(text ? text : u"");
    std::lock_guard lock(m_lock);
    searchPath = named;
}

// Unlike SetFileTypes it accepts an empty text and runs no script.
void CXFindParameters::SetFileTypesMember(LPCTSTR text)
{
    std::lock_guard lock(m_lock);
    fileTypes = text ? text : u"";
}

void CXFindParameters::SetOutput(LPCTSTR text)
{
    std::lock_guard lock(m_lock);
    output = text ? text : u"";
}

void CXFindParameters::SetMaxFindHistoryCount(long count)
{
    std::lock_guard lock(m_lock);
    // A count of 0 or less becomes 4. The history is cut at once: going from 20 to 5 drops all but
    // the five newest items.
    maxFindHistoryCount = std::max(static_cast<int>(count), kLeastHistoryLimit);
    TrimHistory(findHistory, maxFindHistoryCount);
}

void CXFindParameters::SetMaxReplaceHistoryCount(long count)
{
    std::lock_guard lock(m_lock);
    maxReplaceHistoryCount = std::max(static_cast<int>(count), kLeastHistoryLimit);
    TrimHistory(replaceHistory, maxReplaceHistoryCount);
}

void CXFindParameters::SetMaxFileTypeHistoryCount(long count)
{
    std::lock_guard lock(m_lock);
    maxFileTypeHistoryCount = std::max(static_cast<int>(count), kLeastHistoryLimit);
    TrimHistory(fileTypeHistory, maxFileTypeHistoryCount);
}

// The list is a copy, so later searches do not change a list a script already holds, nor does the
// script change the history through it.
VARIANT CXFindParameters::HistoryList(const std::vector<CString>& history)
{
    // A list of the items as they stand (newest first).
    auto* list = new CXList;
    {
        // The history comes in by reference and is first read here, under the lock.
        std::lock_guard lock(m_lock);
        for (const CString& item : history) list->AddString(item);
    }
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_DISPATCH;
    out.pdispVal = list->GetIDispatch(FALSE); // the creator's reference passes to the value
    return out;
}

VARIANT CXFindParameters::GetFindHistoryList() { return HistoryList(findHistory); }
VARIANT CXFindParameters::GetReplaceHistoryList() { return HistoryList(replaceHistory); }
VARIANT CXFindParameters::GetFileTypeHistoryList() { return HistoryList(fileTypeHistory); }
VARIANT CXFindParameters::GetSearchPathHistoryList() { return HistoryList(searchPathHistory); }

void CXFindParameters::UpdateHistory()
{
    {
        // In a block of its own, because AddToHistories takes m_lock again.
        std::lock_guard lock(m_lock);
        // GetFindData reports no match from here on until a search sets it again.
        lastFound = false;
    }
    AddToHistories(findFlags);
}

// A snapshot of the settings and of the last match; the object does not follow later changes. Its
// start position stays at 0, 0.
VARIANT CXFindParameters::GetFindData()
{
    auto* data = new CXFindData;
    {
        std::lock_guard lock(m_lock);
        data->key = findWhat;
        data->found = lastFound;
        data->matchStart = lastMatchStart;
        data->matchEnd = lastMatchEnd;
        data->searchDown = searchDown;
        data->caseSensitive = caseSensitive;
        data->wholeWord = wholeWord;
        data->replaceWith = replaceWith;
        data->replaceValue = replaceValue;
        // Tells whether an expression is kept, not whether the setting is on. The expression
        // itself is not passed on: GetSubRange asks the shared object for it.
        data->regularExpression = m_regex != nullptr;
    }
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_DISPATCH;
    out.pdispVal = data->GetIDispatch(FALSE);
    return out;
}

CXFindParameters* GetFindParameters()
{
    // Reachable for the whole run: the script global and the editors share it.
    std::call_once(g_findParametersMade, [] { g_findParameters = new CXFindParameters; });
    return g_findParameters;
}

void StartFindParameters()
{
    CXFindParameters* parameters = GetFindParameters();
    // Without a data folder (a start that set none up) there is no file to read.
    if (!g_dataPath.IsEmpty()) parameters->LoadFromFile(FindParametersPath());
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    // No reference is added: the creator's one goes to the script global. When the global lets go
    // of it, OnFinalRelease keeps the object alive for the editors.
    object.pdispVal = parameters->GetIDispatch(FALSE);
    SetScriptGlobal(u"FindParameters", object);
}

void SaveFindParameters()
{
    // Without a data folder nothing is written, as nothing was read at the start.
    if (!g_dataPath.IsEmpty()) GetFindParameters()->SaveToFile(FindParametersPath());
}

namespace {
// The editors reach this module through GetFindParameters, so it is always
// part of the program: it hands the script host its start and save.
const bool kLifecycleSet = [] {
    // Runs while the program's globals are being initialised, so it merely hands over two function
    // addresses and makes no find parameters yet.
    SetFindParametersLifecycle(&StartFindParameters, &SaveFindParameters);
    return true;
}();
} // namespace

bool g_bAutoUpdateFindWhat = true;
