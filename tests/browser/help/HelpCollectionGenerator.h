// Help collections for the tests and the benchmark: help pages and the
// index files that name them, written through the program's own index
// file object.
#pragma once

#include "browser/help/HelpKeywords.h"
#include "platform/base/CString.h"
#include "scriptobjects/data/CXIndexFile.h"
#include "scriptobjects/data/IndexCellArray.h"
#include "scriptobjects/data/IndexCellAssociation.h"
#include "scriptobjects/data/IndexCellList.h"
#include "scriptobjects/data/IndexCellLong.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellReference.h"
#include "scriptobjects/data/IndexCellString.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace helpgen {

struct Item {
    std::u16string label;                       // may hold U+0001 n U+0002
    std::variant<long, std::u16string> location; // a file number or "<n>#..."
};

// A node of the "Content" tree: a book (a label and its nodes) or a topic
// (an index into "Items").
struct ContentNode {
    std::u16string book;
    std::vector<ContentNode> nodes;
    // Zero or more makes the node a topic, and `book` and `nodes` are then ignored; a negative
    // value makes it a book. "Items" holds the keywords' items first, in map order, and then
    // `extraItems`: after one keyword with one item, the first extra item is number 1.
    long item = -1;
};

struct IndexSpec {
    std::u16string title;
    std::u16string url;  // empty: no "URL"
    std::u16string book; // empty: no "Book"
    // False leaves out "SortedKeywords" alone; "Keywords" and the items are still written.
    bool sortedKeywords = true;
    // keyword -> items
    std::map<std::u16string, std::vector<Item>> keywords;
    // Page names below `url`. The file number in an item's location is a position in this list,
    // counted from 0.
    std::vector<std::u16string> files;
    // The n in an item's label is a position in this list, counted from 0: with "zero", "String"
    // here, a label of "class " and a marked 1 reads "class String".
    std::vector<std::u16string> labels;
    // Written as "Content" when not empty.
    std::vector<ContentNode> contents;
    // Items beyond those of the keywords (topics only the contents name).
    std::vector<Item> extraItems;
};


// Strings, lists and associations that go into a list, map or array slot are wrapped in a
// reference first. Numbers, and the values handed to SetProperty, are stored directly.
inline IndexCell* Ref(IndexCell* cell) { return IndexCell::New<IndexCellReference>(cell); }
inline IndexCell* Str(const std::u16string& s) { return IndexCell::New<IndexCellString>(s); }

// Calls itself for the nodes of each book, so the cells nest as deep as the tree. A book without
// nodes still gets its own, empty list.
inline IndexCellList* ContentList(const std::vector<ContentNode>& nodes)
{
    auto* list = IndexCell::New<IndexCellList>();
    for (const ContentNode& node : nodes) {
        // The number is not compared with the count of items, so a test can write a topic that
        // names no item.
        if (node.item >= 0) list->Items().push_back(IndexCell::New<IndexCellLong>(static_cast<int>(node.item)));
        else list->Items().push_back(Ref(IndexCell::New<IndexCellAssociation>(Str(node.book), Ref(ContentList(node.nodes)))));
    }
    return list;
}

inline IndexCellArray* StringArray(const std::vector<std::u16string>& texts)
{
    // Made at its full size and filled by position, since files and labels are referred to by
    // their place in the array.
    auto* array = IndexCell::New<IndexCellArray>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) array->Slots()[i] = Ref(Str(texts[i]));
    return array;
}

// Writes the index file at `path` (replacing one there). True when written.
inline bool WriteIndex(const std::filesystem::path& path, const IndexSpec& spec)
{
    // A missing file is no error here; a removal that fails throws.
    std::filesystem::remove(path);
    auto* file = new CXIndexFile;
    const CString name = CString(path.u16string().c_str());
    bool ok = file->CreateIndex(name);
    if (ok) {
        file->SetProperty(u"Title", Str(spec.title));
        if (!spec.url.empty()) file->SetProperty(u"URL", Str(spec.url));
        if (!spec.book.empty()) file->SetProperty(u"Book", Str(spec.book));
        std::vector<std::u16string> sorted;
        for (const auto& [keyword, items] : spec.keywords) sorted.push_back(keyword);
        // The map orders keywords by code unit, which puts "Print" before "apple"; CompareKeywords
        // puts "apple" first. Keywords that compare equal, such as "Print" and "print", keep their
        // map order because the sort is stable.
        std::stable_sort(sorted.begin(), sorted.end(), [](const std::u16string& a, const std::u16string& b) {
            return help::CompareKeywords(a, b) < 0;
        });
        if (spec.sortedKeywords) file->SetProperty(u"SortedKeywords", StringArray(sorted));
        auto* keywords = IndexCell::New<IndexCellMap>();
        // Points into `spec`, which stays unchanged for the whole call. An item's position here is
        // its number in the file.
        std::vector<const Item*> all;
        // Numbers the items while listing them: with one item under "List" and three under
        // "String", the lists hold 0 and 1, 2, 3. The number has to be taken before the item is
        // appended.
        for (const auto& [keyword, items] : spec.keywords) {
            auto* list = IndexCell::New<IndexCellList>();
            for (const Item& item : items) {
                list->Items().push_back(IndexCell::New<IndexCellLong>(static_cast<int>(all.size())));
                all.push_back(&item);
            }
            keywords->Set(keyword, Ref(list));
        }
        file->SetProperty(u"Keywords", keywords);
        // Comes after the keywords so that their numbers, already written into the lists, stay
        // right.
        for (const Item& extra : spec.extraItems) all.push_back(&extra);
        if (!spec.contents.empty()) file->SetProperty(u"Content", ContentList(spec.contents));
        // Sized only now, when the extra items are in as well.
        auto* itemArray = IndexCell::New<IndexCellArray>(all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            IndexCell* second = std::holds_alternative<long>(all[i]->location)
                                    ? static_cast<IndexCell*>(IndexCell::New<IndexCellLong>(
                                          static_cast<int>(std::get<long>(all[i]->location))))
                                    : Str(std::get<std::u16string>(all[i]->location));
            itemArray->Slots()[i] = Ref(IndexCell::New<IndexCellAssociation>(Str(all[i]->label), second));
        }
        file->SetProperty(u"Items", itemArray);
        file->SetProperty(u"Files", StringArray(spec.files));
        file->SetProperty(u"Labels", StringArray(spec.labels));
        ok = file->Save();
    }
    // Reached on failure too, so the file object is given up on both paths.
    file->ExternalRelease();
    return ok;
}

// A generated collection of `indexes` index files over `pages` pages (in
// `folder`/pages), `keywordsPerPage` keywords each; keyword k of page p is
// "<word p>_<k>" so that every keyword is unique and spread over the alphabet.
inline std::u16string GeneratedKeyword(int page, int k)
{
    static const char* const kStems[] = {"string", "print", "abacus", "robert", "table", "window", "object",
                                         "zebra",  "match", "quiet",  "vector", "yield", "number", "label"};
    // The stem varies the first letter, while page and k make the keyword unique: page 3 with k 2
    // gives (21 + 2) % 14 = 9, hence "quiet_3_2". The 14 must match the number of stems.
    std::string word = std::string(kStems[(page * 7 + k) % 14]) + "_" + std::to_string(page) + "_" + std::to_string(k);
    // Widens char by char, which is right only while the stems are ASCII.
    return std::u16string(word.begin(), word.end());
}

// Needs `indexes` above zero, as it divides by it. Stops at the first index file that cannot be
// written and leaves the earlier ones in place.
inline bool WriteGeneratedCollection(const std::filesystem::path& folder, int pages, int keywordsPerPage, int indexes)
{
    std::filesystem::create_directories(folder / "pages");
    for (int p = 0; p < pages; ++p) {
        std::ofstream page(folder / "pages" / ("page" + std::to_string(p) + ".html"));
        page << "<html><head><title>Page " << p << "</title></head><body><h1>Page " << p << "</h1>";
        for (int k = 0; k < keywordsPerPage; ++k) {
            const std::u16string w = GeneratedKeyword(p, k);
            page << "<p><a name=\"k" << k << "\">" << std::string(w.begin(), w.end()) << "</a> explains the topic.</p>";
        }
        page << "</body></html>\n";
    }
    // Rounded up so that no page is left over: 10 pages in 3 indexes give 4, 4 and 2. With 5 pages
    // in 4 indexes the last one gets no pages but is still written.
    const int perIndex = (pages + indexes - 1) / indexes;
    for (int i = 0; i < indexes; ++i) {
        IndexSpec spec;
        const std::string title = "Generated " + std::to_string(i);
        spec.title.assign(title.begin(), title.end());
        spec.url = (folder / "pages").u16string();
        for (int p = i * perIndex; p < std::min(pages, (i + 1) * perIndex); ++p) {
            const std::string name = "page" + std::to_string(p) + ".html";
            spec.files.emplace_back(name.begin(), name.end());
            // Position within this index's own files, not the page number: with 4 pages per index,
            // page 5 is file 1 of the second index.
            const long fileNo = static_cast<long>(spec.files.size() - 1);
            for (int k = 0; k < keywordsPerPage; ++k) {
                // The escape ends before "k" because that is no hex digit; an anchor name starting
                // with a to f would be drawn into it. The name has to match the one written into
                // the page above.
                const std::string anchor = std::to_string(fileNo) + "#\x03k" + std::to_string(k);
                spec.keywords[GeneratedKeyword(p, k)].push_back({GeneratedKeyword(p, k), std::u16string(anchor.begin(), anchor.end())});
            }
        }
        if (!WriteIndex(folder / ("generated" + std::to_string(i) + ".index"), spec)) return false;
    }
    return true;
}

} // namespace helpgen
