// The help index collection: every active "*.index" file of the index
// folder, their sorted keyword lists merged into one order (cached between
// runs in the data folder's MasterIndex.bin), and the way from a keyword to
// the help targets (label and location) it names.
//
// Load runs once, on the loader thread, before anything else reads the
// collection; afterwards the order and the file list do not change, and
// the reads of keyword cells (on the user-interface and search threads)
// share one lock.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CXIndexFile;
class IndexCell;
class IndexCellArray;

class HelpIndexCollection {
public:
    struct Target {
        std::u16string label, location;
    };
    struct LoadOptions {
        CString indexFolder;
        CString dataFolder;
        bool ignoreHidden = true;
        // One line for the output panel (a problem with an index file).
        std::function<void(const CString&)> output;
    };

    HelpIndexCollection() = default;
    ~HelpIndexCollection();
    HelpIndexCollection(const HelpIndexCollection&) = delete;
    HelpIndexCollection& operator=(const HelpIndexCollection&) = delete;

    // Opens the active index files, numbers them by title and reads the
    // merged order from the cache, or merges and writes the cache.
    void Load(const LoadOptions& options);
    // Whether the last Load merged (true) or used the cache.
    bool Merged() const { return m_merged; }

    unsigned FileCount() const { return static_cast<unsigned>(m_files.size()); }
    // Title of file number 1..FileCount().
    const std::u16string& FileTitle(unsigned number) const { return m_files[number - 1].title; }

    // The orders: header word, entries, closing word.
    const std::vector<uint32_t>& MasterOrder() const { return m_master; }
    const std::vector<uint32_t>& SubsetOrder() const { return m_subsetOrder.empty() ? m_master : m_subsetOrder; }
    int SubsetEntryCount() const { return static_cast<int>(SubsetOrder().size()) - 2; }

    // 0 the entire collection, k file number k alone. A value that names
    // no loaded file selects the entire collection.
    int ActiveSubset() const { return m_subset; }
    void SetActiveSubset(int subset);

    // An entry names a keyword string of a loaded file.
    bool IsEntryValid(uint32_t entry) const;
    bool IsEntryInSubset(uint32_t entry) const;
    bool GetEntryText(uint32_t entry, std::u16string& text) const;
    // Appends the targets of the entry's keyword when the entry is valid
    // and in the active subset; true when any was appended.
    bool AddKeywordTargets(uint32_t entry, std::vector<Target>& targets) const;
    // The same whatever the active subset (for a reader that chose its
    // entries from an order it copied).
    bool AddEntryTargets(uint32_t entry, std::vector<Target>& targets) const;

    // The first position (1..count) of the subset order whose keyword is
    // not less than the text; count + 1 when none is.
    int FirstPositionNotLess(std::u16string_view text) const;
    // Every target of the keyword in the active subset.
    std::vector<Target> LookupKeyword(std::u16string_view keyword) const;

    // One node of a file's "Content" tree: a book (its own list of nodes)
    // or a topic (an entry of "Items").
    struct ContentNode {
        std::u16string label;
        const void* book = nullptr; // the book's list, null for a topic
        long item = -1;             // the topic's item
    };
    // The nodes of a book (null: the file's "Content" list itself).
    std::vector<ContentNode> ReadContents(unsigned fileNumber, const void* book) const;
    // Whether a book holds any node (its tree shows an expand button).
    bool HasContents(const void* book) const;
    // The target of one item of a file: its label and location.
    bool ItemTarget(unsigned fileNumber, long item, Target& target) const;

    // Brings HelpPaths.map in line with the loaded files: titles missing
    // from it get the file's URL, titles of files no longer loaded leave.
    void UpdateHelpPaths() const;

private:
    struct File {
        CXIndexFile* index = nullptr;
        IndexCellArray* sorted = nullptr;
        std::u16string title, url, book, path;
        uint32_t keywordCount = 0;
    };
    bool KeywordText(const File& file, uint32_t index, std::u16string& text) const;
    void Merge();
    std::u16string HelpPathOf(const File& file) const;
    // The target of an item cell (an association); false when it builds none.
    bool BuildTarget(const File& file, IndexCell* item, Target& target) const;

    std::vector<File> m_files;
    std::vector<uint32_t> m_master{0xFFFF0001u, 0};
    std::vector<uint32_t> m_subsetOrder; // empty while the entire collection is active
    int m_subset = 0;
    bool m_merged = false;
    mutable std::recursive_mutex m_cellLock;
};
