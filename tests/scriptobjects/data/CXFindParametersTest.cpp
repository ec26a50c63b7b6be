// The find settings: their file (bytes, versions, damage), histories,
// replace-text escapes, the script members, and the compiled expression
// shared between a search and a script that changes the find text.
#include "scriptobjects/data/CXFindParameters.h"

#include "tests/app/shared/ScriptValueCalls.h"

#include "app/shared/CXList.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/AppFolders.h"
#include "editor/search/CRegexInfo.h"
#include "platform/base/collections.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXFindData.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// Owns one settings object that is not the program's.
struct Parameters {
    // The object lives on the heap because its life ends with ExternalRelease and not with delete.
    // Copying this struct would release it twice, so the tests pass it around by reference or not
    // at all.
    Parameters() : p(new CXFindParameters) {}
    ~Parameters() { p->ExternalRelease(); }
    CXFindParameters* operator->() const { return p; }
    CXFindParameters& operator*() const { return *p; }
    CXFindParameters* p;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Lowest byte first, as the file stores it: 5 becomes 05 00 00 00. The value is made unsigned
// before the shift so that negative numbers give their plain bit pattern.
void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// The count is in bytes, not characters, and no terminator follows: "ab" is 4, then 61 00 62 00.
void PutCounted(std::vector<uint8_t>& out, std::u16string_view text)
{
    PutInt(out, static_cast<int32_t>(text.size() * 2));
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
}

// The settings file ends with the named folders, which differ between machines. The tests can work
// out their number but don't spell out the entries.
int NamedFolderCount()
{
    CStringList names;
    ListNamedDirectories(names);
    return static_cast<int>(names.GetCount());
}

} // namespace

TEST(FindParametersFile, WritesVersionFiveInItsFieldOrder)
{
    Parameters p;
    // What isn't set here is expected as the constructor left it: the other flags 0, the other
    // texts empty and the four limits 20.
    p->searchDown = true;
    p->caseSensitive = true;
    p->fileNamesOnly = true;
    p->findWhat = u"ab";
    p->output = u"O";
    p->findHistory = {u"ab"};
    // One empty item, which is not the same as an empty history: it is stored as a count of 1 and
    // an item without text.
    p->replaceHistory = {u""};
    // The expected bytes are put together by hand. A round trip alone would not notice if Store
    // and Load changed their order together, and settings files already on disk would become
    // unreadable.
    std::vector<uint8_t> want;
    PutInt(want, 5);
    for (int flag : {1, 0, 1, 0, 0, 0, 0, 1}) PutInt(want, flag); // down, word, case, regex, sub, project, smart, names
    PutCounted(want, u"ab");
    for (int i = 0; i < 3; ++i) PutInt(want, 0); // replace text, place, file types: empty
    // The four history limits.
    for (int i = 0; i < 4; ++i) PutInt(want, 20);
    PutCounted(want, u"O");
    // The find history: one text item (type 8, byte count, UTF-16LE).
    PutInt(want, 1);
    for (int b : {8, 0, 4, 0, 0, 0, int('a'), 0, int('b'), 0}) want.push_back(static_cast<uint8_t>(b));
    // The replace history: one empty item.
    PutInt(want, 1);
    for (int b : {8, 0, 0, 0, 0, 0}) want.push_back(static_cast<uint8_t>(b));
    // The two histories left empty, for file types and for places, are just a count of 0 each.
    PutInt(want, 0);
    PutInt(want, 0);
    PutInt(want, NamedFolderCount());
    const std::vector<uint8_t> got = p->Store();
    // Checked with ASSERT because the next line cuts want.size() bytes out of got and would run
    // past the end of a shorter result.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
    // Without named folders nothing may follow the count, so the sizes must match exactly.
    if (NamedFolderCount() == 0) EXPECT_EQ(got.size(), want.size());
}

TEST(FindParametersFile, RoundTripRestoresEveryFieldAndHistoryInOrder)
{
    Parameters a;
    a->searchDown = false;
    a->wholeWord = true;
    a->caseSensitive = true;
    a->regularExpression = true;
    a->searchSubFolders = true;
    a->searchInProject = true;
    a->smartReplace = true;
    a->fileNamesOnly = true;
    a->findWhat = u"f\u00e9nd";
    // The text holds a backslash and a t. The layout has no place for the expanded form, so
    // replaceValue, checked below with a real tab, must be worked out again on loading.
    a->replaceWith = u"r\\tx";
    a->searchPath = u"$Open";
    a->fileTypes = u"*.java;*.txt";
    // Four different limits, so that two fields read in the wrong order would show.
    a->maxFindHistoryCount = 7;
    a->maxReplaceHistoryCount = 8;
    a->maxFileTypeHistoryCount = 9;
    a->maxSearchPathHistoryCount = 10;
    a->output = u"Find In Files 2";
    a->findHistory = {u"one", u"two", u"three"};
    a->replaceHistory = {u"", u"r"};
    a->fileTypeHistory = {u"*.c"};
    a->searchPathHistory = {u"@Tools", u"$Open"};
    const std::vector<uint8_t> bytes = a->Store();
    Parameters b;
    ASSERT_TRUE(b->Load(bytes.data(), bytes.size()));
    // Comparing the stored bytes covers all stored fields at once. The single checks after it
    // catch a field that Store itself leaves out, which would be missing from both sides.
    EXPECT_EQ(b->Store(), bytes);
    EXPECT_EQ(b->version, 5);
    EXPECT_FALSE(b->searchDown);
    EXPECT_TRUE(b->wholeWord && b->caseSensitive && b->regularExpression && b->searchSubFolders &&
                b->searchInProject && b->smartReplace && b->fileNamesOnly);
    EXPECT_EQ(b->findWhat, CString(u"f\u00e9nd"));
    EXPECT_EQ(b->replaceValue, CString(u"r\tx"));
    EXPECT_EQ(b->maxSearchPathHistoryCount, 10);
    EXPECT_EQ(b->findHistory, a->findHistory);
    EXPECT_EQ(b->replaceHistory, a->replaceHistory);
    EXPECT_EQ(b->searchPathHistory, a->searchPathHistory);
}

TEST(FindParametersFile, AVersionThreeFileKeepsTheFieldsItLacks)
{
    std::vector<uint8_t> bytes;
    PutInt(bytes, 3);
    // Seven flags: version 5 has an eighth, for file names only, and reading one here would take
    // the length of the find text for a flag.
    for (int flag : {1, 1, 0, 0, 1, 1, 1}) PutInt(bytes, flag); // down, word, case, regex, sub, project, smart
    PutCounted(bytes, u"old");
    PutCounted(bytes, u"new");
    PutCounted(bytes, u"");
    PutCounted(bytes, u"*.txt");
    for (int i = 0; i < 4; ++i) PutInt(bytes, 12);
    PutCounted(bytes, u"");
    PutInt(bytes, 2);
    for (const char16_t* item : {u"old", u"older"}) {
        bytes.push_back(8);
        bytes.push_back(0);
        PutCounted(bytes, item);
    }
    // The other three histories, all empty. The version 3 data ends here, without the count of
    // named folders that version 5 adds.
    for (int i = 0; i < 3; ++i) PutInt(bytes, 0);
    Parameters p;
    // Values set before loading, so that a field left alone can be told from one reset to its
    // default.
    p->fileNamesOnly = true;
    p->searchPath = u"kept";
    p->output = u"Find In Files 3";
    ASSERT_TRUE(p->Load(bytes.data(), bytes.size()));
    // The object takes over the version number it read.
    EXPECT_EQ(p->version, 3);
    EXPECT_TRUE(p->smartReplace);
    EXPECT_TRUE(p->wholeWord);
    EXPECT_FALSE(p->caseSensitive);
    // Not in the file, or stored empty: as before.
    EXPECT_TRUE(p->fileNamesOnly);
    EXPECT_EQ(p->searchPath, CString(u"kept"));
    EXPECT_EQ(p->output, CString(u"Find In Files 3"));
    EXPECT_EQ(p->replaceWith, CString(u"new"));
    EXPECT_EQ(p->maxFindHistoryCount, 12);
    EXPECT_EQ(p->findHistory, (std::vector<CString>{u"old", u"older"}));
}

TEST(FindParametersFile, DamagedFilesStopTheReadWithoutHarm)
{
    Parameters good;
    good->findWhat = u"text";
    good->findHistory = {u"a", u"b"};
    // Version and eight flags take 9 * 4 = 36 bytes, and the byte count of the find text ends at
    // 40. The case cut at 42 therefore keeps one of the four characters of "text".
    const std::vector<uint8_t> valid = good->Store();
    std::vector<uint8_t> hugeCount(valid.begin(), valid.begin() + 4 * 9);
    PutCounted(hugeCount, u"seen");
    PutInt(hugeCount, 0x7ffffff0); // a byte count past the end
    std::vector<uint8_t> hugeHistory;
    PutInt(hugeHistory, 5);
    for (int i = 0; i < 8; ++i) PutInt(hugeHistory, 0);
    for (int i = 0; i < 4; ++i) PutInt(hugeHistory, 0);
    for (int i = 0; i < 4; ++i) PutInt(hugeHistory, 20);
    PutInt(hugeHistory, 0);
    // The count asks for 1073741824 items with no bytes left. The reader has to check it against
    // what remains before it makes room for them.
    PutInt(hugeHistory, 0x40000000); // more items than bytes
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool changes; // the fields before the damage are taken
    } cases[] = {
        {"empty", {}, false},
        {"garbage", Bytes({0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9}), false},
        {"a later version", Bytes({6, 0, 0, 0, 1, 0, 0, 0}), false},
        {"a negative version", Bytes({0xff, 0xff, 0xff, 0xff}), false},
        {"cut inside the find text", std::vector<uint8_t>(valid.begin(), valid.begin() + 42), true},
        {"a string longer than the file", hugeCount, true},
        {"a history longer than the file", hugeHistory, true},
        {"an odd byte count", [] {
             // The three bytes announced are all there, so the odd count is the one thing wrong:
             // UTF-16 text needs two bytes for each unit.
             std::vector<uint8_t> b;
             PutInt(b, 5);
             for (int i = 0; i < 8; ++i) PutInt(b, 0);
             PutInt(b, 3);
             b.push_back('x');
             b.push_back(0);
             b.push_back('y');
             return b;
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters p;
        p->findWhat = u"before";
        p->searchDown = false;
        p->wholeWord = true;
        // The state before the read, taken as bytes so that one comparison covers all stored
        // fields.
        const std::vector<uint8_t> before = p->Store();
        // For the empty case the pointer may be null with a size of 0, and Load must cope with
        // that.
        EXPECT_FALSE(p->Load(c.bytes.data(), c.bytes.size()));
        if (!c.changes) EXPECT_EQ(p->Store(), before);
        EXPECT_NE(p->findWhat, CString(u"text")); // no read reached the find text
    }
}

TEST(FindParametersFile, SavingReplacesTheFileWholeAndFailuresKeepIt)
{
    // Seed and process number keep test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("findparams-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const CString path(vesk::Utf8ToUtf16((dir / "FindParameters.bin").string()).c_str());
    {
        std::ofstream old(dir / "FindParameters.bin", std::ios::binary);
        old << std::string(5000, 'z'); // longer than what is written: nothing of it may stay
    }
    Parameters a;
    a->findWhat = u"saved";
    a->findHistory = {u"saved"};
    ASSERT_TRUE(a->SaveToFile(path));
    EXPECT_EQ(std::filesystem::file_size(dir / "FindParameters.bin"), a->Store().size());
    // No side file with this ending may be left next to the settings once the save is done.
    EXPECT_FALSE(std::filesystem::exists(dir / "FindParameters.bin.~save"));
    Parameters b;
    ASSERT_TRUE(b->LoadFromFile(path));
    EXPECT_EQ(b->findWhat, CString(u"saved"));
    EXPECT_EQ(b->findHistory, a->findHistory);
    // A folder that does not exist: false, nothing written.
    const CString nowhere(vesk::Utf8ToUtf16((dir / "none" / "FindParameters.bin").string()).c_str());
    EXPECT_FALSE(a->SaveToFile(nowhere));
    EXPECT_FALSE(b->LoadFromFile(nowhere));
    std::filesystem::remove_all(dir);
}

TEST(FindParametersFile, WithoutAFileTheFirstRunDefaultsHold)
{
    Parameters p;
    // Values that differ from the first-run defaults, so that the checks below show a real reset
    // and not what was there before.
    p->caseSensitive = false;
    p->searchSubFolders = false;
    p->fileTypes = u"";
    p->findWhat = u"gone";
    const auto missing = std::filesystem::temp_directory_path() / "no-such-folder-here" / "FindParameters.bin";
    // False here doesn't mean that nothing changed: without a file LoadFromFile puts all the
    // checked fields back to their defaults, and the find text "gone" is lost.
    EXPECT_FALSE(p->LoadFromFile(CString(vesk::Utf8ToUtf16(missing.string()).c_str())));
    EXPECT_TRUE(p->searchDown && p->caseSensitive && p->searchSubFolders);
    EXPECT_FALSE(p->wholeWord || p->regularExpression || p->smartReplace);
    EXPECT_EQ(p->fileTypes, CString(u"*.*"));
    EXPECT_EQ(p->findWhat, CString());
    EXPECT_EQ(p->maxFindHistoryCount, 20);
}

TEST(FindParametersHistories, AddingMovesToTheFrontAndTrimsToTheLimit)
{
    Parameters p;
    // Limits below 4 are raised to 4. After "e" the list is e, d, c, b, with "a" trimmed off; "B"
    // then replaces "b" and moves to the front.
    p->maxFindHistoryCount = 2; // counts as 4
    for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e", u"B"}) {
        p->findWhat = text;
        p->AddToHistories(0);
    }
    // "B" took the place of "b" (case aside); four kept.
    EXPECT_EQ(p->findHistory, (std::vector<CString>{u"B", u"e", u"d", u"c"}));
    // An empty find text is never added; an empty replace text is.
    p->findWhat = u"";
    p->AddToHistories(0);
    EXPECT_EQ(p->findHistory.front(), CString(u"B"));
    // The empty replace text was added on each of the seven calls, yet it stands there once, since
    // a repeated text moves to the front.
    EXPECT_EQ(p->replaceHistory, std::vector<CString>{CString()});
    p->fileTypes = u"*.txt";
    p->AddToHistories(0);
    // The earlier calls ran with empty file types and left no entry, so this is the only one.
    EXPECT_EQ(p->fileTypeHistory, std::vector<CString>{CString(u"*.txt")});
}

TEST(FindParametersHistories, ItemsKeepWhatTheFindFieldHoldsAndTheFileStaysSmall)
{
    // The length limit that the code itself uses, so the cases follow when it changes.
    const int field = CXFindParameters::kFieldLength;
    const CString line(std::u16string(2'000'000, u'x').c_str());
    // A pair of surrogates across the cut goes whole.
    CString paired(std::u16string(field - 1, u'a').c_str());
    paired += u"\U0001F600tail";
    struct Case {
        const char* what;
        CString text;
        CString kept;
    } const cases[] = {
        {"short", u"needle", u"needle"},
        {"exactly the field", line.Left(field), line.Left(field)},
        {"a long line", line, line.Left(field)},
        {"a pair at the cut", paired, paired.Left(field - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters p;
        p->findWhat = c.text;
        p->replaceWith = c.text;
        p->fileTypes = c.text;
        p->AddToHistories(0);
        EXPECT_EQ(p->findHistory.front(), c.kept);
        EXPECT_EQ(p->replaceHistory.front(), c.kept);
        EXPECT_EQ(p->fileTypeHistory.front(), c.kept);
    }
    // A file written with a long item reads back cut; what is stored again is small.
    Parameters a;
    // Set directly, past AddToHistories and its cut, so the file really holds the long item and
    // Load has to do the cutting.
    a->findHistory = {line, u"two"};
    const std::vector<uint8_t> bytes = a->Store();
    Parameters b;
    ASSERT_TRUE(b->Load(bytes.data(), bytes.size()));
    EXPECT_EQ(b->findHistory, (std::vector<CString>{line.Left(field), u"two"}));
    // The uncut item alone would take 4000000 bytes.
    EXPECT_LT(b->Store().size(), 64u * 1024u);
}

// The digits in braces are hexadecimal: \{41} is 0x41, the letter A. In \{4g} the reading stops at
// g, so the value is 4 and the rest up to the brace is dropped. Where no character results, the
// text stays exactly as typed. Backslashes are doubled in the rows because of the C++ literals.
TEST(FindParametersEscapes, ReplaceTextsExpand)
{
    struct Row {
        std::u16string text;
        std::u16string value;
    } rows[] = {
        {u"a\\{41}b\\n", u"aAb\n"},
        {u"\\{12345}", u"\\{12345}"},   // more than four characters: as written
        {u"\\{41", u"\\{41"},           // no closing brace
        {u"x\\\\y\\tz", u"x\\y\tz"},
        {u"\\q", u"\\q"},               // any other character follows the backslash
        {u"\\{4g}!", u"\x04!"},         // read as far as the digits go
        {u"\\{zz}!", u"\\{zz}!"},       // no digits: as written
        {u"end\\", u"end\\"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(std::u16string(CXFindParameters::ExpandEscapes(CString(r.text.c_str())).View()), r.value)
            << script_values::Narrow(r.text);
}

// Both scripts work on the same settings, one after the other, so the second finds what the first
// left behind. The backslash is halved twice, by C++ and by JScript, which leaves a\{42} as the
// replace text and aB as its value.
TEST(FindParametersScripts, ScriptsReadAndSteerTheSettings)
{
    Parameters p;
    p->findHistory = {u"older"};
    struct Case {
        const char16_t* language;
        std::u16string code;
    } cases[] = {
        {u"JScript", u"fp.findWhat = 'x+'; fp.replaceWith = 'a\\\\{42}'; fp.maxFindHistoryCount = 1;"
                     u" fp.regularExpression = true; fp.updateHistory();"
                     u" out.addTail(fp.type + ' ' + fp.replaceValue + ' ' + fp.maxFindHistoryCount + ' ' +"
                     u" fp.findHistoryList.getCount());"
                     u" var d = fp.getFindData(); out.addTail(d.type + ' ' + d.key + ' ' + d.found + ' ' + d.getReplaceValue());"},
        {u"VBScript", u"fp.updateFindWhat \"y\"\nfp.caseSensitive = True\nfp.fileNamesOnly = True\n"
                      u"out.addTail fp.findWhat & \" \" & CStr(fp.caseSensitive) & \" \" & CStr(fp.fileNamesOnly)\n"
                      u"out.addTail fp.findHistoryList.getCount()"},
    };
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        // A fresh list for each run. Its texts are copied out before the release, because the list
        // may be gone after it.
        auto* out = new CXList;
        script_values::ScriptRun run(c.language);
        run.Add(u"fp", p->GetIDispatch(FALSE));
        run.Add(u"out", out->GetIDispatch(FALSE));
        EXPECT_TRUE(run.Run(c.code)) << (run.errors.empty() ? "" : vesk::Utf16ToUtf8(run.errors.back()));
        for (POSITION pos = out->GetHeadPosition(); pos;) texts.push_back(vesk::Utf16ToUtf8(out->GetNextString(pos).View()));
        out->ExternalRelease();
    }
    // The limit of 1 reads back as 4, and the history counts x+ and older. In the second run the
    // count is still 2, since updateFindWhat changes the text but adds nothing to the history.
    EXPECT_EQ(texts, (std::vector<std::string>{"FindParameters aB 4 2", "FindData x+ false aB", "y True True", "2"}));
    EXPECT_EQ(p->findHistory, (std::vector<CString>{u"x+", u"older"}));
}

// One thread keeps swapping the find text while the other fetches the compiled expression and uses
// it. Nothing is compared: the test passes if each expression stays usable until its use is over.
TEST(FindParametersConcurrency, ASearchKeepsItsExpressionWhileAScriptChangesTheText)
{
    Parameters p;
    p->regularExpression = true;
    p->findWhat = u"a+";
    std::atomic<bool> stop{false};
    std::thread script([&] {
        for (int i = 0; !stop; ++i) {
            // The two texts alternate so that each update really changes the expression and the
            // compiled one can't simply be kept.
            const CString text = (i % 2) ? CString(u"b+") : CString(u"a+");
            p->UpdateFindWhat(text.GetString());
        }
    });
    for (int i = 0; i < 2000; ++i) {
        CRegexInfo* regex = p->GetRegex();
        // Used after the text may have changed: it must still be alive.
        if (regex) {
            TextPosition start, end;
            regex->GetSubMatch(0, &start, &end);
            (void)regex->CanMatchAcrossLines();
        }
    }
    stop = true;
    // The thread uses p and stop by reference, so it must have ended before they go out of scope.
    script.join();
}

namespace {

// Counts the update scripts' calls: they reach it as new ActiveXObject("VeskTest.FindUpdates").
class UpdateCounter : public DispatchObject {
public:
    UpdateCounter()
    {
        // Adds a script method Add that takes one text and returns nothing. The length comes from
        // SysStringLen, since a BSTR carries its own and may contain null characters.
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            std::lock_guard g(lock);
            seen.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    // Guards seen, both when a handler script adds to it and when the test reads it at the end.
    std::mutex lock;
    std::vector<std::string> seen;
};

constexpr CLSID kCounterClsid = {0x5a1b2c3d, 0x0002, 0x4e5f, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x78}};

} // namespace

TEST(FindParametersScripts, AssignmentsTellTheUpdateScriptsAndUpdateMembersDoNot)
{
    const auto tools = std::filesystem::temp_directory_path() / ("findupdates-" + std::to_string(::getpid()));
    std::filesystem::create_directories(tools / "EventHandlers" / "Updates");
    // The file is named after the event it handles. Each handler passes on its own name and the
    // text, for example "onUpdateFindWhat a", so the order across both events can be checked.
    for (const char* name : {"onUpdateFindWhat", "onUpdateReplaceWith"})
        std::ofstream(tools / "EventHandlers" / "Updates" / (std::string(name) + ".script"))
            << "!!script\nfunction OnNotify(text) { new ActiveXObject(\"VeskTest.FindUpdates\").Add(\"" << name
            << " \" + text); }\n!!/script\n";
    CoInitialize(nullptr);
    // The tools path is a global of the program and the update scripts are found below it. It has
    // to be put back before the folder is deleted.
    const CString savedTools = g_toolsPath;
    g_toolsPath = CString(vesk::Utf8ToUtf16(tools.string()).c_str());
    auto* counter = new UpdateCounter;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, ComRegisterClass(
                        kCounterClsid, u"VeskTest.FindUpdates",
                        [counter](IUnknown*, REFIID riid, void** ppv) { return counter->QueryInterface(riid, ppv); },
                        &cookie));
    {
        // Declared before the script run, so it is destroyed after it: the run uses the settings
        // until its end.
        Parameters p;
        script_values::ScriptRun run(u"JScript");
        run.Add(u"fp", p->GetIDispatch(FALSE));
        // Assigning 'a' twice tells the scripts twice, even though nothing changed the second
        // time. The two update members stay silent, and leave "b" and "s" as the current texts for
        // the setters below.
        EXPECT_TRUE(run.Run(u"fp.findWhat = 'a'; fp.findWhat = 'a'; fp.updateFindWhat('b'); fp.replaceWith = 'r';"
                            u" fp.updateReplaceWith('s');"));
        // The program's own setters tell only of a change.
        p->SetFindWhat(u"b");
        p->SetFindWhat(u"c");
        // The find text does change here, but the expected list has no entry for it: clearing the
        // text isn't announced.
        p->SetFindWhat(u"");
        p->SetReplaceWith(u"s");
        p->SetReplaceWith(u"t");
    }
    // The scripts kept for this thread are let go while the class they use is still registered and
    // COM is still running.
    ReleaseThreadScripts();
    ComRevokeClass(cookie);
    {
        std::lock_guard g(counter->lock);
        EXPECT_EQ(counter->seen, (std::vector<std::string>{"onUpdateFindWhat a", "onUpdateFindWhat a",
                                                            "onUpdateReplaceWith r", "onUpdateFindWhat c",
                                                            "onUpdateReplaceWith t"}));
    }
    // The test's own reference, given back only after the last look at seen.
    counter->Release();
    g_toolsPath = savedTools;
    CoUninitialize();
    std::filesystem::remove_all(tools);
}
