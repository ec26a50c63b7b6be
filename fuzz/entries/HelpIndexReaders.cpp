// The help index collection over any bytes: an index file of those bytes
// beside a well-formed one, with a cache made of the same bytes; and the
// search's wild-card and Soundex matchers over any keyword and pattern.
#include "fuzz/FuzzEntries.h"

#include "app/shell/AppFolders.h"
#include "browser/help/HelpIndexCollection.h"
#include "browser/help/HelpKeywords.h"
#include "platform/base/utf.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::fuzz {

int HelpIndexFiles(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(WriteInput("help-index-input", nullptr, 0)).parent_path() / "help-index";
    fs::remove_all(folder);
    fs::create_directories(folder / "docs");
    fs::create_directories(folder / "data");
    // The input as an index file, and its bytes again as the cache: the
    // cache must be refused unless it names every keyword once.
    std::ofstream(folder / "docs" / "input.index", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(folder / "data" / "MasterIndex.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::last_write_time(folder / "data" / "MasterIndex.bin",
                        fs::last_write_time(folder / "docs" / "input.index") + std::chrono::seconds(5));
    HelpIndexCollection collection;
    HelpIndexCollection::LoadOptions options;
    options.indexFolder = vesk::Utf8ToUtf16((folder / "docs").string()).c_str();
    options.dataFolder = vesk::Utf8ToUtf16((folder / "data").string()).c_str();
    collection.Load(options);
    const auto& order = collection.MasterOrder();
    if (order.size() < 2 || order.front() != help::kOrderHeader || order.back() != 0) std::abort();
    for (int p = 1; p <= collection.SubsetEntryCount(); ++p) {
        std::u16string keyword;
        std::vector<HelpIndexCollection::Target> targets;
        if (collection.GetEntryText(order[p], keyword)) collection.LookupKeyword(keyword);
        collection.AddKeywordTargets(order[p], targets);
    }
    collection.SetActiveSubset(1);
    collection.FirstPositionNotLess(u"m");
    return 0;
}

int HelpMatchers(const std::uint8_t* data, std::size_t size)
{
    // Bytes taken as characters: the pattern up to the first 0, then the keyword.
    const std::u16string text(data, data + size);
    const size_t split = text.find(u'\0');
    const std::u16string pattern = text.substr(0, split);
    const std::u16string keyword = split == std::u16string::npos ? pattern : text.substr(split + 1);
    const bool matched = help::WildcardMatch(keyword, pattern);
    // '*' before any pattern cannot take a match away; "*" matches anything.
    if (matched && !help::WildcardMatch(keyword, u"*" + pattern)) std::abort();
    if (!help::WildcardMatch(keyword, u"*")) std::abort();
    const std::u16string key = help::SoundexKey(keyword);
    if (key.size() > 4) std::abort();
    if (!key.empty() && help::SoundexKey(keyword) != key) std::abort();
    return 0;
}

} // namespace vesk::fuzz
