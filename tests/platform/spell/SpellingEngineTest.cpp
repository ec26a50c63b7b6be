// The spelling engine library on Hunspell, loaded as the program loads it
// (LoadLibrary of "SSCE5332.DLL" finding libSSCE5332.so) with a small fixture
// dictionary: word results and their bits, suggestions and their scores,
// user and temporary dictionaries, conversion between the ANSI code page and
// a dictionary in another encoding, and dictionaries it cannot read.
#include "platform/base/module.h"
#include "platform/base/utf.h"
#include "platform/spell/SpellingEngineApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace spell_api;

namespace {

// The library as the build leaves it: bin/Ide/Lib beside the tests folder.
fs::path LibraryFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/Ide/Lib"; }

void Write(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SpellingEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-spell.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // A UTF-8 dictionary and one in ISO 8859-1 that holds "café".
        Write(root_ / "main/test.aff", "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n");
        Write(root_ / "main/test.dic", "8\nhello\nworld\nvalue\nget\nbrown\nfox\nquick\nthe\n");
        Write(root_ / "latin/latin.aff", "SET ISO8859-1\nTRY eao\n");
        Write(root_ / "latin/latin.dic", std::string("1\ncaf\xE9\n"));
    }
    void TearDown() override
    {
        if (module_) ::FreeLibrary(module_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Loads the library afresh (a fresh engine) and starts a session on the
    // main dictionary file of `folder`; the session number.
    int Start(const char* folder = "main", const char* files = "test.clx")
    {
        const std::u16string name = vesk::Utf8ToUtf16((LibraryFolder() / "SSCE5332.DLL").string());
        module_ = ::LoadLibrary(name.c_str());
        if (!module_) return -100;
        Bind(setMainLexPath_, "SSCE_SetMainLexPath");
        Bind(setMainLexFiles_, "SSCE_SetMainLexFiles");
        Bind(setUserLexPath_, "SSCE_SetUserLexPath");
        Bind(setUserLexFiles_, "SSCE_SetUserLexFiles");
        Bind(getSid_, "SSCE_GetSid");
        Bind(check_, "SSCE_CheckWord");
        Bind(suggest_, "SSCE_Suggest");
        Bind(createLex_, "SSCE_CreateLex");
        Bind(openLex_, "SSCE_OpenLex");
        Bind(closeLex_, "SSCE_CloseLex");
        Bind(addToLex_, "SSCE_AddToLex");
        Bind(setOption_, "SSCE_SetOption");
        if (!getSid_ || !check_) return -101;
        setUserLexPath_((root_ / "user").c_str());
        setUserLexFiles_("User.tlx");
        setMainLexPath_((root_ / folder).c_str());
        setMainLexFiles_(files);
        return sid_ = getSid_();
    }
    template <typename F> void Bind(F& slot, const char* name)
    {
        slot = reinterpret_cast<F>(::GetProcAddress(module_, name));
        EXPECT_NE(slot, nullptr) << name;
    }
    int Check(const char* word, std::string* replacement = nullptr)
    {
        char buffer[82] = {};
        const int r = check_(sid_, word, buffer, 81);
        if (replacement) *replacement = buffer;
        return r;
    }
    std::vector<std::pair<std::string, int>> Suggest(const char* word)
    {
        std::vector<char> buffer(1700);
        int16_t scores[20] = {};
        std::vector<std::pair<std::string, int>> out;
        if (suggest_(sid_, word, 100, buffer.data(), 1700, scores, 20) != 0) return out;
        std::size_t at = 0;
        for (int i = 0; i < 20 && buffer[at]; ++i) {
            out.emplace_back(buffer.data() + at, scores[i]);
            at += out.back().first.size() + 1;
        }
        return out;
    }

    fs::path root_;
    HMODULE module_ = nullptr;
    int16_t sid_ = -1;
    SetPathFn setMainLexPath_ = nullptr, setMainLexFiles_ = nullptr, setUserLexPath_ = nullptr,
              setUserLexFiles_ = nullptr;
    GetSidFn getSid_ = nullptr;
    CheckWordFn check_ = nullptr;
    SuggestFn suggest_ = nullptr;
    CreateLexFn createLex_ = nullptr;
    OpenLexFn openLex_ = nullptr;
    CloseLexFn closeLex_ = nullptr;
    AddToLexFn addToLex_ = nullptr;
    SetOptionFn setOption_ = nullptr;
};

} // namespace

TEST_F(SpellingEngineTest, TheLayerFindsTheLibraryByItsWindowsName)
{
    // "SSCE5332.DLL" under its folder is libSSCE5332.so there.
    ASSERT_TRUE(fs::exists(LibraryFolder() / "libSSCE5332.so"));
    ASSERT_GE(Start(), 0);
    EXPECT_NE(::GetProcAddress(module_, "SSCE_GetSid"), nullptr);
    EXPECT_EQ(::GetProcAddress(module_, "SSCE_NoSuchCall"), nullptr);
}

TEST_F(SpellingEngineTest, WordResultsCarryTheUnknownAndMixedCaseBits)
{
    ASSERT_GE(Start(), 0);
    struct Case {
        const char* word;
        int result;
    } const cases[] = {
        {"hello", 0},
        {"Hello", 0},                                  // a capital first letter is still the word
        {"helo", kUnknownWord},
        {"getValue", kUnknownWord | kMixedCaseLower},  // joined words are not in the dictionary
        {"GetValue", kUnknownWord | kMixedCaseUpper},
        {"HELLO", 0},
        {"zzzz", kUnknownWord},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.word), c.result) << c.word;
}

TEST_F(SpellingEngineTest, SuggestionsComeInHunspellsOrderScoredAboveSeventyAtMostTwenty)
{
    ASSERT_GE(Start(), 0);
    const auto list = Suggest("helo");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().first, "hello");
    EXPECT_LE(list.size(), 20u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_GT(list[i].second, 70);
        if (i) EXPECT_LT(list[i].second, list[i - 1].second);
    }
    EXPECT_TRUE(Suggest("qqqqqqqq").empty());
}

TEST_F(SpellingEngineTest, TheUserDictionaryIsAUtf8WordListThatAddsWords)
{
    // Words of a user dictionary named before the session count at once;
    // comments and blank lines are not words.
    Write(root_ / "user/User.tlx", "# my words\n\nveskpro\nnaïveté\n");
    ASSERT_GE(Start(), 0);
    EXPECT_EQ(Check("veskpro"), 0);
    EXPECT_EQ(Check("na\xC3\xAFvet\xC3\xA9"), 0);
    EXPECT_EQ(Check("#"), kUnknownWord);

    const int16_t lex = openLex_(sid_, (root_ / "user/User.tlx").c_str(), 0);
    ASSERT_GE(lex, 0);
    EXPECT_EQ(Check("brwn"), kUnknownWord);
    EXPECT_EQ(addToLex_(sid_, lex, "brwn", kActionIgnore, ""), 0);
    EXPECT_EQ(Check("brwn"), 0);
    EXPECT_EQ(Read(root_ / "user/User.tlx"), "# my words\n\nveskpro\nnaïveté\nbrwn\n");
    // A word added twice is written once.
    addToLex_(sid_, lex, "brwn", kActionIgnore, "");
    EXPECT_EQ(Read(root_ / "user/User.tlx"), "# my words\n\nveskpro\nnaïveté\nbrwn\n");
}

TEST_F(SpellingEngineTest, TheTemporaryDictionaryIgnoresAndChangesUntilItCloses)
{
    ASSERT_GE(Start(), 0);
    const int16_t temp = createLex_(sid_, "", 30840);
    ASSERT_GE(temp, 0);
    addToLex_(sid_, temp, "helo", kActionChange, "hello");
    addToLex_(sid_, temp, "wrld", kActionIgnore, "");
    std::string replacement;
    EXPECT_EQ(Check("helo", &replacement), kUnknownWord | kChangeEntry);
    EXPECT_EQ(replacement, "hello");
    EXPECT_EQ(Check("wrld"), 0);
    EXPECT_EQ(closeLex_(sid_, temp), 0);
    EXPECT_EQ(Check("helo", &replacement), kUnknownWord);
    EXPECT_EQ(replacement, "");
    EXPECT_EQ(Check("wrld"), kUnknownWord);
    // A word of the main dictionary stays known after an ignore list with it closes.
    const int16_t again = createLex_(sid_, "", 30840);
    addToLex_(sid_, again, "hello", kActionIgnore, "");
    closeLex_(sid_, again);
    EXPECT_EQ(Check("hello"), 0);
}

TEST_F(SpellingEngineTest, WordsAreConvertedToTheDictionarysOwnEncoding)
{
    // The process's ANSI code page is UTF-8 here; the dictionary is Latin-1.
    ASSERT_GE(Start("latin", "latin.clx"), 0);
    EXPECT_EQ(Check("caf\xC3\xA9"), 0);
    EXPECT_EQ(Check("cafe"), kUnknownWord);
    const auto list = Suggest("cafe");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().first, "caf\xC3\xA9");
}

TEST_F(SpellingEngineTest, OptionsIgnoreWordsByTheirShape)
{
    ASSERT_GE(Start(), 0);
    struct Case {
        unsigned option;
        const char* word;
    } const cases[] = {
        {kOptionIgnoreAllCaps, "ZZZQ"},
        {kOptionIgnoreCapitalized, "Zzzq"},
        {kOptionIgnoreWithNumbers, "zz9q"},
        {kOptionIgnoreMixedCase, "zzZq"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(Check(c.word) & kUnknownWord, 0) << c.word;
        setOption_(sid_, c.option, 1);
        EXPECT_EQ(Check(c.word), 0) << c.word;
        setOption_(sid_, c.option, 0);
    }
}

TEST_F(SpellingEngineTest, DictionariesItCannotReadGiveNoSession)
{
    struct Case {
        const char* name;
        const char* aff;
        const char* dic; // null: no file
    } const cases[] = {
        {"no dictionary at all", nullptr, nullptr},
        {"a word list without its count", "SET UTF-8\n", "hello\nworld\n"},
        {"binary garbage", "\x01\x02\xFF", "\xFF\xFE\x00\x01garbage"},
        {"an empty dictionary file", "SET UTF-8\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "bad");
        fs::create_directories(root_ / "bad");
        if (c.aff) Write(root_ / "bad/broken.aff", c.aff);
        if (c.dic) Write(root_ / "bad/broken.dic", c.dic);
        // Not the system's dictionary of the same name either.
        EXPECT_LT(Start("bad", "broken.clx"), 0);
        char buffer[82] = {};
        EXPECT_EQ(check_(sid_, "hello", buffer, 81), 0); // no session: nothing checked
        ::FreeLibrary(module_);
        module_ = nullptr;
    }
}
