// The spelling engine library on Hunspell. Main dictionaries are Hunspell
// ".aff"/".dic" pairs named by the main lexicon files (the stem of
// "en_US.clx" names en_US); user dictionaries are UTF-8 word lists, one word
// a line. Words arrive in the ANSI code page and are converted to each
// dictionary's own encoding.
#include "platform/spell/SpellingEngineApi.h"

#include <hunspell/hunspell.hxx>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Keeps one process-wide engine behind a mutex and serves a C call table from it. The path and
// file setters only record configuration; SSCE_GetSid turns that into loaded dictionaries and open
// user lexicons, and calls that take a session number do no work until it has succeeded. Words are
// held as UTF-8 and converted again for each Hunspell dictionary. Checking a word consults change
// entries first, then the ignore options, then the dictionaries and lexicons. Words added to a
// lexicon are also given to Hunspell, so the two must be kept in step when a lexicon closes.
#define SPELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace spell_api;

// One open user dictionary. A change entry does not make its word known, and only words are
// written to the file, so changes last no longer than the lexicon stays open.
struct Lexicon {
    std::string path;                          // empty: kept in memory only
    std::set<std::string> words;               // UTF-8
    std::map<std::string, std::string> changes; // UTF-8 word -> replacement
};

// The exported calls hold the lock while they use this state, and the helpers taking an Engine&
// rely on that. The mutex is not recursive, so a helper must not call an exported function that
// locks.
struct Engine {
    std::mutex lock;
    std::string iniFile, userPath, mainPath;
    std::vector<std::string> userFiles, mainFiles;
    bool autoCorrect = false;
    std::vector<std::unique_ptr<Hunspell>> dictionaries;
    // Ordered by number: when several lexicons hold a change for the same word, SSCE_CheckWord
    // uses the one with the lowest number.
    std::map<int16_t, Lexicon> lexicons;
    // Goes on counting when a session is rebuilt, so a new lexicon does not take the number of one
    // just dropped.
    int16_t nextLex = 1;
    bool session = false;
    // Words given to Hunspell at run time (it did not know them before).
    std::set<std::string> runtimeWords;
    std::vector<std::string> sessionConfig;
    // Options outlive a session: SSCE_GetSid does not reset them when it rebuilds.
    std::map<uint32_t, int32_t> options{{kOptionCaseSensitive, 1}};
};

Engine& E()
{
    // Goes with the library when it is unloaded.
    static Engine engine;
    return engine;
}

// Cuts at commas, trims spaces around each piece and drops empty pieces: "a.clx, ,b.clx" gives two
// names. Null gives an empty list.
std::vector<std::string> SplitList(const char* text)
{
    std::vector<std::string> out;
    std::string piece;
    for (const char* p = text ? text : ""; ; ++p) {
        // The terminator takes the same branch as a comma, so the last piece is stored before the
        // loop ends.
        if (*p == ',' || !*p) {
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            std::size_t b = piece.find_first_not_of(' ');
            if (b != std::string::npos) out.push_back(piece.substr(b));
            piece.clear();
            if (!*p) break;
        } else {
            piece += *p;
        }
    }
    return out;
}

// Backslashes are turned round in the folder only; the name is used as it stands. An empty folder
// leaves the name relative to the current directory.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    std::string f = folder;
    for (char& c : f) if (c == '\\') c = '/';
    return f.back() == '/' ? f + name : f + "/" + name;
}

// Null becomes an empty path, which SSCE_CreateLex takes as a lexicon without a file.
std::string NativeFile(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p) if (c == '\\') c = '/';
    return p;
}

bool IsFile(const std::string& p)
{
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The narrow encoding of the process: UTF-8 under a plain locale.
std::string AnsiCharset()
{
    // A null locale only queries the current one and changes nothing.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (!current || !std::strcmp(current, "C") || !std::strcmp(current, "POSIX")) return "UTF-8";
    const std::string set = nl_langinfo(CODESET);
    // "ANSI_X3.4-1968" is the C library's name for plain ASCII; since UTF-8 contains ASCII,
    // widening to it leaves such text unchanged.
    return set.empty() || set == "ANSI_X3.4-1968" ? "UTF-8" : set;
}

// Compares names without case, hyphens and underscores: "utf8" and "UTF-8" both become "UTF8",
// which spares Convert an iconv call.
bool SameCharset(const std::string& a, const std::string& b)
{
    auto norm = [](std::string s) {
        std::string o;
        for (char c : s) if (c != '-' && c != '_') o += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return o;
    };
    return norm(a) == norm(b);
}

// Converts; false when the text has no form in the target encoding.
bool Convert(const std::string& text, const std::string& from, const std::string& to, std::string& out)
{
    // Text already in the target encoding is copied as it is, without a check that it is well
    // formed.
    if (SameCharset(from, to)) {
        out = text;
        return true;
    }
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == iconv_t(-1)) return false;
    // Four output bytes for each input byte plus a little; if that were too small, iconv would
    // fail and the word would be refused rather than cut.
    std::string result(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outp = result.data();
    std::size_t outLeft = result.size();
    // Only -1 is failure, and out then stays untouched; a positive count of inexact conversions
    // passes as success.
    const bool ok = iconv(cd, &in, &inLeft, &outp, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!ok) return false;
    result.resize(result.size() - outLeft);
    out = std::move(result);
    return true;
}

std::string DictCharset(Hunspell& h)
{
    const std::string& e = h.get_dict_encoding();
    return e.empty() ? "ISO-8859-1" : e;
}

// A ".dic" file starts with its approximate word count; anything else is
// not a dictionary Hunspell can read.
bool LooksLikeDictionary(const std::string& aff, const std::string& dic)
{
    if (!IsFile(aff) || !IsFile(dic)) return false;
    std::ifstream in(dic, std::ios::binary);
    std::string first;
    if (!std::getline(in, first)) return false;
    // Drops a UTF-8 byte order mark, which would otherwise fail the digit test below.
    if (first.size() >= 3 && static_cast<unsigned char>(first[0]) == 0xEF) first.erase(0, 3);
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t')) first.pop_back();
    if (first.empty()) return false;
    // Only digits may remain: "49568" passes, "49568 words" does not.
    for (char c : first)
        if (c < '0' || c > '9') return false;
    return true;
}

// For each named file the configured folder is tried before the system one, and the first usable
// pair wins. A name with no usable pair is skipped; SSCE_GetSid fails only when none was loaded.
void LoadMainDictionaries(Engine& e)
{
    for (const std::string& file : e.mainFiles) {
        const std::size_t dot = file.rfind('.');
        const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
        for (const std::string& folder : {e.mainPath, std::string("/usr/share/hunspell")}) {
            const std::string aff = Join(folder, stem + ".aff");
            const std::string dic = Join(folder, stem + ".dic");
            if (!LooksLikeDictionary(aff, dic)) continue;
            e.dictionaries.push_back(std::make_unique<Hunspell>(aff.c_str(), dic.c_str()));
            break;
        }
    }
}

// Main dictionaries must be loaded before this is called, since it asks them whether the word is
// already known.
void AddWordToDictionaries(Engine& e, const std::string& utf8)
{
    if (e.runtimeWords.count(utf8)) return;
    for (auto& h : e.dictionaries) {
        std::string w;
        // A word some dictionary accepts is not recorded as a run-time word, so closing a lexicon
        // later cannot take it out of that dictionary.
        if (Convert(utf8, "UTF-8", DictCharset(*h), w) && h->spell(w)) return;
    }
    e.runtimeWords.insert(utf8);
    for (auto& h : e.dictionaries) {
        std::string w;
        if (Convert(utf8, "UTF-8", DictCharset(*h), w)) h->add(w);
    }
}

// Takes back a word given at run time that no open lexicon holds any more;
// the words of the main dictionaries stay.
void RemoveWordFromDictionaries(Engine& e, const std::string& utf8)
{
    // The closing lexicon must already be gone from the map, or its own copy would keep the word.
    // A word in lexicons 2 and 3 stays when 2 closes and goes when 3 does.
    if (!e.runtimeWords.count(utf8)) return;
    for (const auto& [id, lex] : e.lexicons)
        if (lex.words.count(utf8)) return;
    e.runtimeWords.erase(utf8);
    for (auto& h : e.dictionaries) {
        std::string w;
        if (Convert(utf8, "UTF-8", DictCharset(*h), w)) h->remove(w);
    }
}

// A word list: one word a line, in UTF-8; blank lines and lines starting
// with '#' are left out.
std::set<std::string> ReadWordList(const std::string& path)
{
    // A file that cannot be read gives an empty set, and repeated lines collapse into one word.
    std::set<std::string> words;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // Only trailing blanks were trimmed, so a line with a space before '#' still counts as a
        // word.
        if (line.empty() || line[0] == '#') continue;
        words.insert(line);
    }
    return words;
}

bool Known(Engine& e, const std::string& utf8)
{
    for (auto& h : e.dictionaries) {
        std::string w;
        if (Convert(utf8, "UTF-8", DictCharset(*h), w) && h->spell(w)) return true;
    }
    // Needed for lexicon words that have no form in a dictionary's encoding and so never reached
    // Hunspell.
    for (auto& [id, lex] : e.lexicons)
        if (lex.words.count(utf8)) return true;
    return false;
}

// The case shape of a word: 0 plain, else the mixed-case bit.
int MixedCase(const std::string& utf8)
{
    bool lowerSeen = false, upperAfterFirst = false;
    const bool firstUpper = !utf8.empty() && std::isupper(static_cast<unsigned char>(utf8[0]));
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (std::islower(c)) lowerSeen = true;
        else if (i > 0 && std::isupper(c)) upperAfterFirst = true;
    }
    // "eBook" gives kMixedCaseLower and "DeLuxe" kMixedCaseUpper; "USA" has no lower case and
    // "Word" no later capital, so both give 0.
    if (!lowerSeen || !upperAfterFirst) return 0;
    return firstUpper ? kMixedCaseUpper : kMixedCaseLower;
}

bool HasDigit(const std::string& s)
{
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

// At least one capital is required: "A1" qualifies, "42" does not.
bool AllCaps(const std::string& s)
{
    bool any = false;
    for (unsigned char c : s) {
        if (std::islower(c)) return false;
        if (std::isupper(c)) any = true;
    }
    return any;
}

// A capital first and none after it: "Paris" and "A" qualify, "NATO" does not.
bool Capitalized(const std::string& s)
{
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// There is a single session and its number is 1, also after a rebuild.
bool ValidSession(Engine& e, int16_t sid) { return e.session && sid == 1; }

} // namespace

SPELL_EXPORT void SSCE_SetIniFile(const char* path)
{
    std::lock_guard g(E().lock);
    E().iniFile = NativeFile(path);
}

SPELL_EXPORT void SSCE_SetAutoCorrect(int on)
{
    std::lock_guard g(E().lock);
    E().autoCorrect = on != 0;
}

SPELL_EXPORT int SSCE_GetAutoCorrect()
{
    std::lock_guard g(E().lock);
    return E().autoCorrect ? 1 : 0;
}

SPELL_EXPORT void SSCE_SetUserLexPath(const char* path)
{
    std::lock_guard g(E().lock);
    E().userPath = NativeFile(path);
}

SPELL_EXPORT void SSCE_SetUserLexFiles(const char* files)
{
    std::lock_guard g(E().lock);
    E().userFiles = SplitList(files);
}

// Only recorded here: an open session keeps its dictionaries until the next SSCE_GetSid sees the
// difference.
SPELL_EXPORT void SSCE_SetMainLexPath(const char* path)
{
    std::lock_guard g(E().lock);
    E().mainPath = NativeFile(path);
}

SPELL_EXPORT void SSCE_SetMainLexFiles(const char* files)
{
    std::lock_guard g(E().lock);
    E().mainFiles = SplitList(files);
}

// Accepted without effect; the two dialog calls below answer -1, as the other calls do on failure.
SPELL_EXPORT void SSCE_SetHelpFile(const char*) {}
SPELL_EXPORT void SSCE_SetSelUserLexFile(const char*) {}
SPELL_EXPORT int16_t SSCE_OptionsDlg(void*) { return -1; }
SPELL_EXPORT int16_t SSCE_EditLexDlg(void*) { return -1; }

// The session: the main dictionaries and the user dictionaries named so
// far. Negative when no main dictionary can be read.
SPELL_EXPORT int16_t SSCE_GetSid()
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    // Named dictionaries that changed since make a new session.
    const std::vector<std::string> config = [&] {
        std::vector<std::string> c{e.mainPath, e.userPath};
        c.insert(c.end(), e.mainFiles.begin(), e.mainFiles.end());
        // Marks where the main files end, so moving a name from one list to the other counts as a
        // change: "a b |" differs from "a | b".
        c.push_back("|");
        c.insert(c.end(), e.userFiles.begin(), e.userFiles.end());
        return c;
    }();
    // An unchanged configuration keeps the session, including lexicons opened and words added
    // since.
    if (e.session && config == e.sessionConfig) return 1;
    // Cleared first, so a failed load leaves no valid session and the next call tries again. A
    // rebuild drops every lexicon, including those kept in memory only.
    e.session = false;
    e.dictionaries.clear();
    e.lexicons.clear();
    e.runtimeWords.clear();
    e.sessionConfig = config;
    LoadMainDictionaries(e);
    if (e.dictionaries.empty()) return -1;
    e.session = true;
    // Runs after the main dictionaries are loaded, so that AddWordToDictionaries can tell which
    // words they know. A missing user file is skipped and uses up no number.
    for (const std::string& f : e.userFiles) {
        const std::string path = Join(e.userPath, f);
        if (!IsFile(path)) continue;
        Lexicon lex;
        lex.path = path;
        lex.words = ReadWordList(path);
        for (const auto& w : lex.words) AddWordToDictionaries(e, w);
        e.lexicons.emplace(e.nextLex++, std::move(lex));
    }
    return 1;
}

// Takes no lock of its own: SSCE_GetSid locks, and locking twice would deadlock.
SPELL_EXPORT int16_t SSCE_OpenSession() { return SSCE_GetSid(); }

SPELL_EXPORT int16_t SSCE_CreateLex(int16_t sid, const char* path, int32_t)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid)) return -1;
    Lexicon lex;
    lex.path = NativeFile(path);
    if (!lex.path.empty() && !IsFile(lex.path)) {
        // Append mode creates the missing file without cutting one that has appeared in the
        // meantime.
        std::ofstream create(lex.path, std::ios::binary | std::ios::app);
        if (!create) return -1;
    }
    if (!lex.path.empty()) {
        // Already open under another number: the same dictionary.
        for (auto& [id, open] : e.lexicons)
            if (open.path == lex.path) return id;
        lex.words = ReadWordList(lex.path);
        for (const auto& w : lex.words) AddWordToDictionaries(e, w);
    }
    // Each call with an empty path reaches this point and gets a separate in-memory lexicon.
    const int16_t id = e.nextLex++;
    e.lexicons.emplace(id, std::move(lex));
    return id;
}

// Unlike SSCE_CreateLex, this neither creates a missing file nor accepts an empty path; both give
// -1.
SPELL_EXPORT int16_t SSCE_OpenLex(int16_t sid, const char* path, int32_t)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid)) return -1;
    const std::string file = NativeFile(path);
    if (!IsFile(file)) return -1;
    // Opening the same path again returns the same number and nothing is counted, so a single
    // SSCE_CloseLex closes it for all its users.
    for (auto& [id, open] : e.lexicons)
        if (open.path == file) return id;
    Lexicon lex;
    lex.path = file;
    lex.words = ReadWordList(file);
    for (const auto& w : lex.words) AddWordToDictionaries(e, w);
    const int16_t id = e.nextLex++;
    e.lexicons.emplace(id, std::move(lex));
    return id;
}

SPELL_EXPORT int16_t SSCE_CloseLex(int16_t sid, int16_t lexId)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid)) return -1;
    auto it = e.lexicons.find(lexId);
    if (it == e.lexicons.end()) return -1;
    // The words are moved out and the entry erased before the loop, because
    // RemoveWordFromDictionaries keeps words that an open lexicon still holds. The file itself is
    // left alone.
    const std::set<std::string> words = std::move(it->second.words);
    e.lexicons.erase(it);
    for (const auto& w : words) RemoveWordFromDictionaries(e, w);
    return 0;
}

SPELL_EXPORT int16_t SSCE_AddToLex(int16_t sid, int16_t lexId, const char* word, int16_t action, const char* other)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid) || !word || !*word) return -1;
    auto it = e.lexicons.find(lexId);
    if (it == e.lexicons.end()) return -1;
    std::string utf8, replacement;
    if (!Convert(word, AnsiCharset(), "UTF-8", utf8)) return -1;
    Lexicon& lex = it->second;
    // A change is kept apart from the words and replaces an earlier one for the same word; a null
    // replacement is stored as empty. Other actions all add the word.
    if (action == kActionChange) {
        if (!Convert(other ? other : "", AnsiCharset(), "UTF-8", replacement)) return -1;
        lex.changes[utf8] = replacement;
        return 0;
    }
    // A word already in the lexicon succeeds at once, so the file does not get a second line for
    // it.
    if (!lex.words.insert(utf8).second) return 0;
    AddWordToDictionaries(e, utf8);
    if (!lex.path.empty()) {
        std::ofstream out(lex.path, std::ios::binary | std::ios::app);
        out << utf8 << '\n';
    }
    return 0;
}

SPELL_EXPORT int16_t SSCE_CheckWord(int16_t sid, const char* word, char* replacement, int16_t size)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    // Emptied before any return, so the caller finds a terminated string whatever the result.
    if (replacement && size > 0) replacement[0] = '\0';
    if (!ValidSession(e, sid) || !word || !*word) return 0;
    std::string utf8;
    if (!Convert(word, AnsiCharset(), "UTF-8", utf8)) return kUnknownWord;
    // Change entries come before the ignore options and the dictionaries, so even a correctly
    // spelled word is reported when it has one; the result is 1 | 2 = 3.
    for (auto& [id, lex] : e.lexicons) {
        auto c = lex.changes.find(utf8);
        if (c == lex.changes.end()) continue;
        std::string narrow;
        if (replacement && size > 0 && Convert(c->second, "UTF-8", AnsiCharset(), narrow)) {
            // A long replacement is cut to fit: with size 4, "their" arrives as "the".
            std::strncpy(replacement, narrow.c_str(), size - 1);
            replacement[size - 1] = '\0';
        }
        return kUnknownWord | kChangeEntry;
    }
    // An option that was never set counts as off.
    const auto opt = [&](uint32_t o) { auto f = e.options.find(o); return f != e.options.end() && f->second; };
    if (opt(kOptionIgnoreAllCaps) && AllCaps(utf8)) return 0;
    if (opt(kOptionIgnoreCapitalized) && Capitalized(utf8)) return 0;
    if (opt(kOptionIgnoreWithNumbers) && HasDigit(utf8)) return 0;
    const int mixed = MixedCase(utf8);
    if (mixed && opt(kOptionIgnoreMixedCase)) return 0;
    if (Known(e, utf8)) return 0;
    // The case bit is added only for unknown words: an unknown "eBook" gives 1 | 16 = 17.
    return kUnknownWord | mixed;
}

SPELL_EXPORT int16_t SSCE_Suggest(int16_t sid, const char* word, int16_t, char* suggestions, int32_t size,
                                  int16_t* scores, int16_t scoreCount)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (suggestions && size > 0) suggestions[0] = '\0';
    // The list needs room for at least one character or terminator besides its closing zero byte.
    if (!ValidSession(e, sid) || !word || !*word || !suggestions || size < 2) return -1;
    std::string utf8;
    if (!Convert(word, AnsiCharset(), "UTF-8", utf8)) return -1;
    std::vector<std::string> found;
    for (auto& h : e.dictionaries) {
        std::string w;
        if (!Convert(utf8, "UTF-8", DictCharset(*h), w)) continue;
        for (const std::string& s : h->suggest(w)) {
            std::string back;
            if (Convert(s, DictCharset(*h), "UTF-8", back)) found.push_back(back);
        }
    }
    // Hunspell's order stands; the scores fall from 99 by one a place.
    int32_t used = 0;
    int n = 0;
    for (const std::string& s : found) {
        // scoreCount limits the number of suggestions even when scores is null.
        if (n >= scoreCount) break;
        std::string narrow;
        if (!Convert(s, "UTF-8", AnsiCharset(), narrow)) continue;
        // The 2 covers the word's own terminator and the one ending the list. With size 10, "cat"
        // moves used to 4, then "coat" needs 4 + 4 + 2 = 10 and just fits.
        if (used + static_cast<int32_t>(narrow.size()) + 2 > size) break;
        std::memcpy(suggestions + used, narrow.c_str(), narrow.size() + 1);
        used += static_cast<int32_t>(narrow.size()) + 1;
        if (scores) scores[n] = static_cast<int16_t>(99 - n);
        ++n;
    }
    // An empty string ends the packed list; with no suggestions it is the whole list.
    suggestions[used] = '\0';
    if (scores)
        for (int i = n; i < scoreCount; ++i) scores[i] = 0;
    return 0;
}

SPELL_EXPORT int32_t SSCE_SetOption(int16_t sid, uint32_t option, uint32_t value)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid)) return -1;
    // Indexing creates a missing option as 0, so the first change of an unset option returns 0.
    const int32_t old = e.options[option];
    e.options[option] = static_cast<int32_t>(value);
    return old;
}

SPELL_EXPORT int32_t SSCE_GetOption(int16_t sid, uint32_t option)
{
    Engine& e = E();
    std::lock_guard g(e.lock);
    if (!ValidSession(e, sid)) return -1;
    auto f = e.options.find(option);
    return f == e.options.end() ? 0 : f->second;
}
