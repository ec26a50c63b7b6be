/*
 * Loads a spelling library at run time, looks up its functions by name and passes words,
 * dictionaries and options to it. LoadSpellingEngine has to run first: it fills the one Binding
 * that B() returns, and the word and option functions test its sid and the pointer they need
 * before calling the library. Text is UTF-16 on this side and ANSI on the engine's, with Narrow
 * and Wide converting between them. Options go from Spelling.ini into g_spellingOptions at loading
 * and back through SaveSpellingOptions.
 */
#include "editor/view/SpellingEngineBinding.h"

#include "app/shared/PathRoutines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/codepage.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/findfile.h"
#include "platform/base/module.h"
#include "platform/base/profile.h"
#include "platform/spell/SpellingEngineApi.h"

#include <cstdint>
#include <cstdlib>
#include <string>

SpellingOptions g_spellingOptions;

namespace {

using namespace spell_api;

// State of the one loaded engine. A function pointer is null when the library does not export that
// name, and the three ids are negative until the engine has given them out, so both need a test
// before use.
struct Binding {
    // Set at the first attempt, whether it succeeds or not, so a failed load is not tried again
    // until ResetSpellingEngine.
    bool loaded = false;
    HMODULE module = nullptr;
    SetPathFn setIniFile = nullptr, setUserLexPath = nullptr, setUserLexFiles = nullptr, setMainLexPath = nullptr,
              setMainLexFiles = nullptr;
    SetAutoCorrectFn setAutoCorrect = nullptr;
    GetAutoCorrectFn getAutoCorrect = nullptr;
    GetSidFn getSid = nullptr;
    CreateLexFn createLex = nullptr;
    OpenLexFn openLex = nullptr;
    CloseLexFn closeLex = nullptr;
    AddToLexFn addToLex = nullptr;
    CheckWordFn checkWord = nullptr;
    SuggestFn suggest = nullptr;
    SetOptionFn setOption = nullptr;
    GetOptionFn getOption = nullptr;
    int16_t sid = -1;
    // Obtained at the first AddToUserDictionary and then kept for later words.
    int16_t userLex = -1;
    int16_t tempLex = -1;
    CString problem;
    CString optionsProblem;
};

Binding& B()
{
    // Built at the first call, so it is ready whatever the order in which globals are initialised.
    static Binding binding;
    return binding;
}

CString IniPath() { return g_dataPath + u"/Spelling.ini"; }
CString UserFolder() { return g_dataPath + u"/User Dictionaries"; }
CString UserDictionaryPath() { return UserFolder() + u"/User.tlx"; }

// UTF-16 text in the ANSI code page.
std::string Narrow(LPCTSTR text, int length)
{
    if (!text || length <= 0) return {};
    // The first call only measures, since the byte count can exceed the character count in a
    // double-byte code page. The length is passed explicitly, so n includes no terminator.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}
std::string Narrow(const CString& s) { return Narrow(s, s.GetLength()); }

CString Wide(const char* text)
{
    if (!text || !*text) return {};
    // With length -1 the count includes the terminating zero: "cat" gives n = 4, and the resize
    // below cuts the result to 3. A count of 1 therefore means empty text.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return CString(out.c_str());
}

// The names of the files of a folder matching a mask, comma-separated.
CString ListFiles(const CString& folder, LPCTSTR mask, CString list)
{
    // Found names are added to the list passed in, so calls can be chained over several masks:
    // "a.tlx" passed in and b.clx found give "a.tlx,b.clx".
    WIN32_FIND_DATA fd{};
    HANDLE h = ::FindFirstFile(folder + u"/" + mask, &fd);
    if (h == INVALID_HANDLE_VALUE) return list;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next entry.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!list.IsEmpty()) list += u",";
        list += fd.cFileName;
    } while (::FindNextFile(h, &fd));
    ::FindClose(h);
    return list;
}

// A switch or number of "SpellOptions"; a value that is not a number in
// range keeps the default and is named in the options problem.
int ReadOption(LPCTSTR key, int defaultValue, int low, int high)
{
    char16_t buffer[64] = {};
    ::GetPrivateProfileString(u"SpellOptions", key, u"", buffer, 64, IniPath());
    std::u16string text(buffer);
    while (!text.empty() && text.back() == u' ') text.pop_back();
    // A missing or blank value takes the default silently; only text that is present but unusable
    // is reported.
    if (text.empty()) return defaultValue;
    std::size_t i = text[0] == u'-' ? 1 : 0;
    // A lone "-" has no digit after the sign and is refused, as is "12a".
    bool digits = i < text.size();
    for (std::size_t k = i; k < text.size(); ++k) digits = digits && text[k] >= u'0' && text[k] <= u'9';
    int value = 0;
    // At most seven characters are converted, which keeps atoi well inside the range of int.
    // "0000100" reads as 100, while "00000100" is refused for its length alone.
    if (digits && text.size() < 8) value = std::atoi(std::string(text.begin(), text.end()).c_str());
    if (!digits || text.size() >= 8 || value < low || value > high) {
        CString line;
        line.Format(u"The value \"%s\" of %s in Spelling.ini is not valid; %d is used instead.\n", text.c_str(), key,
                    defaultValue);
        // Messages are appended, so several bad keys are reported together, one line for each.
        B().optionsProblem += line;
        return defaultValue;
    }
    return value;
}

// F is deduced from the slot, so the address found is cast to that slot's own signature.
template <typename F> void Bind(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(::GetProcAddress(B().module, name));
}

} // namespace

bool LoadSpellingEngine()
{
    Binding& b = B();
    if (b.loaded) return b.sid >= 0;
    b.loaded = true;
    const CString library = g_installPath + u"/Ide/Lib/SSCE5332.DLL";
    b.module = ::LoadLibrary(library);
    if (!b.module) {
        b.problem = u"Spelling is not available: the spelling engine \"" + library + u"\" could not be loaded.";
        return false;
    }
    Bind(b.setIniFile, "SSCE_SetIniFile");
    Bind(b.setAutoCorrect, "SSCE_SetAutoCorrect");
    Bind(b.getAutoCorrect, "SSCE_GetAutoCorrect");
    Bind(b.setUserLexPath, "SSCE_SetUserLexPath");
    Bind(b.setUserLexFiles, "SSCE_SetUserLexFiles");
    Bind(b.setMainLexPath, "SSCE_SetMainLexPath");
    Bind(b.setMainLexFiles, "SSCE_SetMainLexFiles");
    Bind(b.getSid, "SSCE_GetSid");
    Bind(b.createLex, "SSCE_CreateLex");
    Bind(b.openLex, "SSCE_OpenLex");
    Bind(b.closeLex, "SSCE_CloseLex");
    Bind(b.addToLex, "SSCE_AddToLex");
    Bind(b.checkWord, "SSCE_CheckWord");
    Bind(b.suggest, "SSCE_Suggest");
    Bind(b.setOption, "SSCE_SetOption");
    Bind(b.getOption, "SSCE_GetOption");

    // Without this export Spelling.ini is not read here and g_spellingOptions keeps the values it
    // already had.
    if (b.setIniFile) {
        b.setIniFile(Narrow(IniPath()).c_str());
        SpellingOptions& o = g_spellingOptions;
        o.checkCode = ReadOption(u"CheckCode", 0, 0, 1);
        o.checkTags = ReadOption(u"CheckTags", 0, 0, 1);
        o.checkComments = ReadOption(u"CheckComments", 1, 0, 1);
        o.checkStrings = ReadOption(u"CheckStrings", 1, 0, 1);
        o.searchDepth = ReadOption(u"SearchDepth", 100, 1, 100);
        o.checkSubWords = ReadOption(u"CheckSubWords", 1, 0, 1);
        o.checkAllOpenDocuments = ReadOption(u"CheckAllOpenDocuments", 0, 0, 1);
        // This switch is read from the "SSCE User" section, not "SpellOptions", and any nonzero
        // number turns it on.
        const int autoCorrect =
            static_cast<int>(::GetPrivateProfileInt(u"SSCE User", u"AutoCorrect", 0, IniPath())) != 0;
        if (b.setAutoCorrect) b.setAutoCorrect(autoCorrect);
    }
    CString createPath;
    if (b.setUserLexPath) {
        b.setUserLexPath(Narrow(UserFolder()).c_str());
        CString list = ListFiles(UserFolder(), u"*.tlx", CString());
        // With no user dictionary present, User.tlx is named to the engine before the file exists.
        // createPath remembers that it has to be created, which must wait because createLex needs
        // a sid.
        if (list.IsEmpty()) {
            CreateDirectoryPath(UserFolder());
            list = u"User.tlx";
            createPath = UserDictionaryPath();
        }
        if (b.setUserLexFiles && !list.IsEmpty()) b.setUserLexFiles(Narrow(list).c_str());
    }
    if (b.setMainLexPath) {
        const CString folder = g_installPath + u"/Ide/Dictionaries";
        b.setMainLexPath(Narrow(folder).c_str());
        // The inner call runs first, so the .tlx names stand before the .clx names in the single
        // list.
        const CString list = ListFiles(folder, u"*.clx", ListFiles(folder, u"*.tlx", CString()));
        if (b.setMainLexFiles && !list.IsEmpty()) b.setMainLexFiles(Narrow(list).c_str());
    }
    // The handle is requested after the ini file, folders and file lists have been passed on. A
    // negative one is treated as a missing main dictionary.
    if (b.getSid) b.sid = b.getSid();
    if (b.sid < 0) {
        b.problem = u"Spelling is not available: no main dictionary in \"" + g_installPath +
                    u"/Ide/Dictionaries\" could be read.";
        return false;
    }
    if (b.createLex && !createPath.IsEmpty() && ::GetFileAttributes(createPath) == INVALID_FILE_ATTRIBUTES)
        b.createLex(b.sid, Narrow(createPath).c_str(), 30840);
    return true;
}

CString SpellingEngineProblem() { return B().problem; }
CString SpellingOptionsProblem() { return B().optionsProblem; }

void SaveSpellingOptions()
{
    // Without an engine the options in memory may be mere defaults, and writing them would replace
    // the user's settings in the file.
    if (!B().loaded || B().sid < 0) return;
    const SpellingOptions& o = g_spellingOptions;
    const std::pair<LPCTSTR, int> keys[] = {
        {u"CheckCode", o.checkCode},         {u"CheckTags", o.checkTags},
        {u"CheckComments", o.checkComments}, {u"CheckStrings", o.checkStrings},
        {u"SearchDepth", o.searchDepth},     {u"CheckSubWords", o.checkSubWords},
        {u"CheckAllOpenDocuments", o.checkAllOpenDocuments},
    };
    for (const auto& [key, value] : keys) {
        CString text;
        text.Format(u"%d", value);
        ::WritePrivateProfileString(u"SpellOptions", key, text, IniPath());
    }
}

int SpellCheckWord(LPCTSTR text, int length, CString& replacement)
{
    replacement.Empty();
    Binding& b = B();
    if (b.sid < 0 || !b.checkWord || length < 1 || length > 80) return 0;
    std::string word = Narrow(text, length);
    // Up to 80 characters can become more bytes than that in a double-byte code page, so the
    // narrowed word is capped.
    if (word.size() > 81) word.resize(81);
    // The size given to the engine is one less than the array, which keeps a final zero in reserve
    // for Wide.
    char buffer[82] = {};
    const int r = b.checkWord(b.sid, word.c_str(), buffer, 81);
    // The flag is tested only in positive results, because a negative code has high bits set and
    // could match by accident; -1 has them all.
    if (r == 2 || r == 4 || (r > 0 && (r & kChangeEntry))) replacement = Wide(buffer);
    return r;
}

void GetSpellingSuggestions(LPCTSTR text, int length, std::vector<CString>& list)
{
    Binding& b = B();
    if (b.sid < 0 || !b.suggest || length < 1 || length > 80) return;
    const std::string word = Narrow(text, length);
    std::string buffer(1701, '\0');
    int16_t scores[20] = {};
    if (b.suggest(b.sid, word.c_str(), static_cast<int16_t>(g_spellingOptions.searchDepth), buffer.data(), 1700,
                  scores, 20) != 0)
        return;
    // The buffer holds zero-terminated words one after another. For "cat" and "car", at goes 0, 4,
    // 8, and an empty word there ends the walk. Scores of 95, 80, 70, 90 yield two words, because
    // the first score not above 70 stops it. Results are appended to the caller's list, which is
    // not cleared.
    std::size_t at = 0;
    for (int i = 0; i < 20 && scores[i] > 70 && at < 1700 && buffer[at]; ++i) {
        list.push_back(Wide(buffer.c_str() + at));
        at += std::char_traits<char>::length(buffer.c_str() + at) + 1;
    }
}

void AddToUserDictionary(LPCTSTR word)
{
    Binding& b = B();
    if (b.sid < 0 || !b.createLex || !word || !*word) return;
    // If creating or opening gives a negative id, userLex stays negative and the next added word
    // tries again.
    if (b.userLex < 0) {
        const CString path = UserDictionaryPath();
        if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) b.userLex = b.createLex(b.sid, Narrow(path).c_str(), 30840);
        else if (b.openLex) b.userLex = b.openLex(b.sid, Narrow(path).c_str(), 0);
    }
    if (b.addToLex && b.userLex >= 0) b.addToLex(b.sid, b.userLex, Narrow(CString(word)).c_str(), kActionIgnore, "");
}

void AddToTemporaryDictionary(LPCTSTR word, LPCTSTR replacement)
{
    Binding& b = B();
    if (b.sid < 0 || !b.createLex || !word || !*word) return;
    // Created with the first word and shared by later ones until CloseTemporaryDictionary resets
    // the id; the next word after that starts a new dictionary.
    if (b.tempLex < 0) b.tempLex = b.createLex(b.sid, "", 30840);
    if (!b.addToLex || b.tempLex < 0) return;
    const bool change = replacement && *replacement;
    // The narrowed strings are temporaries that live until the end of this statement, so their
    // pointers hold for the duration of the call.
    b.addToLex(b.sid, b.tempLex, Narrow(CString(word)).c_str(), change ? kActionChange : kActionIgnore,
               change ? Narrow(CString(replacement)).c_str() : "");
}

void CloseTemporaryDictionary()
{
    Binding& b = B();
    if (b.sid >= 0 && b.closeLex && b.tempLex >= 0) b.closeLex(b.sid, b.tempLex);
    b.tempLex = -1;
}

void SetSpellAutoCorrect(bool on)
{
    if (B().sid >= 0 && B().setAutoCorrect) B().setAutoCorrect(on ? 1 : 0);
}

bool GetSpellAutoCorrect() { return B().sid >= 0 && B().getAutoCorrect && B().getAutoCorrect() != 0; }

void SetSpellOption(unsigned option, unsigned value)
{
    if (B().sid >= 0 && B().setOption) B().setOption(B().sid, option, value);
}

int GetSpellOption(unsigned option)
{
    if (B().sid < 0 || !B().getOption) return -1;
    return B().getOption(B().sid, option);
}

void ResetSpellingEngine()
{
    Binding& b = B();
    // The library is freed while its handle is still known: the assignment below drops the handle
    // and the function pointers into it, and clears loaded so that LoadSpellingEngine starts over.
    if (b.module) ::FreeLibrary(b.module);
    b = Binding();
    g_spellingOptions = SpellingOptions();
}
