/*
 * Merges the sorted keywords of index files into one order and turns its entries into help
 * targets. Load opens the files, sorts them by title and fills m_master from MasterIndex.bin or by
 * Merge; it must run first, since an entry packs a file's place in m_files with a keyword's place
 * in that file. SetActiveSubset narrows the order to one file, FirstPositionNotLess and
 * LookupKeyword search it, and AddEntryTargets follows an entry through the file's cells to labels
 * and locations. m_cellLock guards the resolving of cells, because a search thread may read
 * keywords while the window does.
 */
#include "browser/help/HelpIndexCollection.h"

#include "app/shared/CXMapFile.h"
#include "browser/help/HelpKeywords.h"
#include "browser/help/HelpTargetText.h"
#include "browser/help/MasterIndexCache.h"
#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/base/path.h"
#include "platform/base/wintime.h"
#include "platform/com/oleauto.h"
#include "scriptobjects/data/CXIndexFile.h"
#include "scriptobjects/data/IndexCellArray.h"
#include "scriptobjects/data/IndexCellAssociation.h"
#include "scriptobjects/data/IndexCellList.h"
#include "scriptobjects/data/IndexCellLong.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellString.h"

#include <algorithm>
#include <queue>

namespace {

const IndexCellString* AsString(IndexCell* cell)
{
    return cell && cell->Kind() == IndexCell::kString ? static_cast<IndexCellString*>(cell) : nullptr;
}

bool StringProperty(CXIndexFile& file, const char16_t* name, std::u16string& text)
{
    const IndexCellString* cell = AsString(file.FindAndResolve(name));
    if (!cell) return false;
    text = cell->Text();
    return true;
}

IndexCellArray* ArrayProperty(CXIndexFile& file, const char16_t* name)
{
    IndexCell* cell = file.FindAndResolve(name);
    return cell && cell->Kind() == IndexCell::kArray ? static_cast<IndexCellArray*>(cell) : nullptr;
}

// Reads a string slot after checking its bounds, so an index taken from file data can be passed in
// as it is. On failure text keeps its former value.
bool StringAt(IndexCellArray* array, CXIndexFile& file, long index, std::u16string& text)
{
    if (!array || index < 0 || static_cast<size_t>(index) >= array->Slots().size()) return false;
    const IndexCellString* cell = AsString(IndexCell::ResolveCell(array->Slots()[index], file));
    if (!cell) return false;
    text = cell->Text();
    return true;
}

std::string Native(const CString& path)
{
    std::string native;
    return vesk::ResolvePath(std::u16string(path.View()), native) ? native : std::string();
}

// An index file that is switched on, with the write time that Load compares with that of the
// cache.
struct Found {
    CString path;
    FILETIME written{};
};

} // namespace

HelpIndexCollection::~HelpIndexCollection()
{
    for (File& file : m_files)
        if (file.index) file.index->ExternalRelease();
}

void HelpIndexCollection::Load(const LoadOptions& options)
{
    const auto output = [&](const CString& line) {
        if (options.output) options.output(line);
    };
    const CString cachePath = options.dataFolder + u"/MasterIndex.bin";
    FILETIME cacheTime{};
    // The cache is stale when MasterIndex.bin does not exist or a usable index file was written
    // after it. An equal time counts as fresh.
    bool stale = true;
    {
        WIN32_FIND_DATA data{};
        HANDLE find = ::FindFirstFile(cachePath, &data);
        if (find != INVALID_HANDLE_VALUE) {
            cacheTime = data.ftLastWriteTime;
            stale = false;
            ::FindClose(find);
        }
    }

    // The active files: every listed name is noted in ActiveHelpIndexes.map
    // (new ones switched on); names no longer listed leave it.
    std::vector<Found> kept;
    CXMapFile* active = OpenMapFile(options.dataFolder + u"/ActiveHelpIndexes.map", true);
    // Starts with the keys of the map; names met in the folder are struck out, and what remains is
    // removed at the end.
    std::vector<CString> unseen;
    if (active) {
        POSITION position = active->GetStartPosition();
        CString key, text;
        while (position && active->GetNextString(position, key, text)) unseen.push_back(key);
    }
    {
        WIN32_FIND_DATA data{};
        HANDLE find = ::FindFirstFile(options.indexFolder + u"/*.index", &data);
        for (bool more = find != INVALID_HANDLE_VALUE; more; more = ::FindNextFile(find, &data)) {
            const CString name = data.cFileName;
            // Names skipped here and just below are not struck out of unseen, so a switch stored
            // for them is removed from the map.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.IsEmpty() || name[0] == u'.') continue;
            if (options.ignoreHidden && (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)) continue;
            if (name.Find(u"_sp") >= 0 || name.Find(u"_jp") >= 0) continue;
            bool on = true;
            // GetBool fails for a name that has no stored switch, and such a file starts switched
            // on. One stored as off is not loaded but keeps its entry, because the erase below
            // runs for it too.
            if (active && !active->GetBool(name, on)) {
                on = true;
                active->SetBool(true, name);
            }
            if (on) kept.push_back({options.indexFolder + u"/" + name, data.ftLastWriteTime});
            std::erase_if(unseen, [&](const CString& key) { return key == name; });
        }
        if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
    }
    if (active) {
        for (const CString& key : unseen) active->Remove(key);
        active->Save();
        active->Release();
    }

    std::vector<File> files;
    for (const Found& found : kept) {
        File file;
        file.path = std::u16string(found.path.View());
        file.index = new CXIndexFile;
        // A file must open and have a Title string; otherwise it is reported and left out, and
        // loading goes on.
        if (!file.index->OpenIndex(found.path) || !StringProperty(*file.index, u"Title", file.title)) {
            file.index->ExternalRelease();
            output(u"Index file: " + found.path + u" not valid.\r\n");
            continue;
        }
        if (!StringProperty(*file.index, u"URL", file.url)) file.url = u"undefined";
        StringProperty(*file.index, u"Book", file.book);
        file.index->m_strTitle = file.title.c_str();
        file.index->m_strUrl = file.url.c_str();
        file.sorted = ArrayProperty(*file.index, u"SortedKeywords");
        const size_t count = file.sorted ? file.sorted->Slots().size() : 0;
        // A keyword's place has to fit into the packed entry beside the file number, so a file
        // with too many is refused whole.
        if (count >= help::kMaxKeywordsPerFile) {
            file.index->ExternalRelease();
            output(u"Index file: " + found.path + u" not valid.\r\n");
            continue;
        }
        file.keywordCount = static_cast<uint32_t>(count);
        if (!stale && ::CompareFileTime(&cacheTime, &found.written) < 0) stale = true;
        files.push_back(std::move(file));
    }
    // The place in this order plus 1 is the file number in the entries, so it must be settled
    // before a cache is read or a merge made. The stable sort leaves files of equal title in the
    // order they were found.
    std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
        return help::CompareKeywords(a.title, b.title) < 0;
    });
    while (files.size() > help::kMaxIndexFiles) {
        output(CString(u"Index file: ") + files.back().path.c_str() + u" not loaded: more than 255 index files.\r\n");
        files.back().index->ExternalRelease();
        files.pop_back();
    }
    m_files = std::move(files);

    std::vector<uint32_t> counts;
    for (const File& file : m_files) counts.push_back(file.keywordCount);
    const std::string nativeCache = Native(cachePath);
    // Read is given the keyword count of each file in file-number order. When the cache is not
    // used, for whatever reason, the order is merged and, if the path resolved, written anew.
    m_merged = stale || nativeCache.empty() || !MasterIndexCache::Read(nativeCache, counts, m_master);
    if (m_merged) {
        Merge();
        if (!nativeCache.empty()) MasterIndexCache::Write(nativeCache, m_master);
    }
    m_subsetOrder.clear();
    // File numbers may have changed, so a subset chosen before the load no longer applies.
    m_subset = 0;
}

bool HelpIndexCollection::KeywordText(const File& file, uint32_t index, std::u16string& text) const
{
    std::lock_guard lock(m_cellLock);
    return StringAt(file.sorted, *file.index, static_cast<long>(index), text);
}

// Merges the files through a heap that holds at most one cursor for each file, at its next
// keyword. It relies on each file's own list being sorted by CompareKeywords. With file 1 holding
// apple and cat and file 2 holding bat, the order is the header, 1:0, 2:0, 1:1 and a closing 0.
void HelpIndexCollection::Merge()
{
    struct Cursor {
        unsigned fileNumber;
        uint32_t position;
        std::u16string keyword;
    };
    // A priority_queue puts the greatest element on top, so the comparison is reversed to get the
    // smallest keyword. Equal keywords of different files come out in no fixed order.
    const auto later = [](const Cursor& a, const Cursor& b) { return help::CompareKeywords(a.keyword, b.keyword) > 0; };
    std::priority_queue<Cursor, std::vector<Cursor>, decltype(later)> heap(later);
    size_t total = 0;
    for (unsigned f = 0; f < m_files.size(); ++f) {
        total += m_files[f].keywordCount;
        Cursor cursor{f + 1, 0, {}};
        if (m_files[f].keywordCount && KeywordText(m_files[f], 0, cursor.keyword)) heap.push(std::move(cursor));
    }
    m_master.clear();
    // The 2 extra words are the header at the front and the 0 at the end, so entries start at
    // position 1.
    m_master.reserve(total + 2);
    m_master.push_back(help::kOrderHeader);
    // A keyword cell that is not a string ends its file's run; its entries
    // and those after it are still written so that the order names every
    // keyword slot once (readers skip what is not a string).
    std::vector<uint32_t> stopped;
    while (!heap.empty()) {
        Cursor cursor = heap.top();
        heap.pop();
        m_master.push_back(help::MakeEntry(cursor.fileNumber, cursor.position));
        const File& file = m_files[cursor.fileNumber - 1];
        if (++cursor.position < file.keywordCount) {
            if (KeywordText(file, cursor.position, cursor.keyword)) {
                heap.push(std::move(cursor));
            } else {
                // With 5 keywords and slot 2 not a string, slots 0 and 1 are merged and 2, 3 and 4
                // are put aside.
                for (uint32_t p = cursor.position; p < file.keywordCount; ++p)
                    stopped.push_back(help::MakeEntry(cursor.fileNumber, p));
            }
        }
    }
    // Files whose first keyword is not a string never entered the heap, so their slots are added
    // here.
    for (unsigned f = 0; f < m_files.size(); ++f) {
        std::u16string first;
        if (m_files[f].keywordCount && !KeywordText(m_files[f], 0, first))
            for (uint32_t p = 0; p < m_files[f].keywordCount; ++p) stopped.push_back(help::MakeEntry(f + 1, p));
    }
    m_master.insert(m_master.end(), stopped.begin(), stopped.end());
    m_master.push_back(0);
}

void HelpIndexCollection::SetActiveSubset(int subset)
{
    // Subset 0 stands for the whole set of files, and a number out of range is turned into it.
    if (subset < 0 || subset > static_cast<int>(m_files.size())) subset = 0;
    m_subset = subset;
    m_subsetOrder.clear();
    if (subset == 0) return;
    m_subsetOrder.push_back(help::kOrderHeader);
    // The loop leaves out the header and the closing 0. Filtering keeps the sorted order, which
    // FirstPositionNotLess needs.
    for (size_t i = 1; i + 1 < m_master.size(); ++i)
        if (IsEntryValid(m_master[i]) && help::EntryFile(m_master[i]) == static_cast<unsigned>(subset))
            m_subsetOrder.push_back(m_master[i]);
    m_subsetOrder.push_back(0);
}

bool HelpIndexCollection::IsEntryValid(uint32_t entry) const
{
    // The first test must stay first: it covers the file number that the second uses to index
    // m_files.
    return help::EntryWordIsPlausible(entry, FileCount()) &&
           help::EntryIndex(entry) < m_files[help::EntryFile(entry) - 1].keywordCount;
}

bool HelpIndexCollection::IsEntryInSubset(uint32_t entry) const
{
    return help::EntryWordIsPlausible(entry, FileCount()) &&
           (m_subset == 0 || help::EntryFile(entry) == static_cast<unsigned>(m_subset));
}

bool HelpIndexCollection::GetEntryText(uint32_t entry, std::u16string& text) const
{
    return IsEntryValid(entry) && KeywordText(m_files[help::EntryFile(entry) - 1], help::EntryIndex(entry), text);
}

std::u16string HelpIndexCollection::HelpPathOf(const File& file) const
{
    std::u16string path;
    if (CXMapFile* paths = OpenMapFile(u"HelpPaths.map", false)) {
        VARIANT value;
        VariantInit(&value);
        if (paths->GetValue(file.title.c_str(), value) && V_VT(&value) == VT_BSTR && V_BSTR(&value))
            path.assign(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
        VariantClear(&value);
        paths->Release();
    }
    // Without a help path of its own the file's URL serves, as the load
    // would store it: a location without a folder could never be opened.
    if (path.empty()) path = file.url;
    if (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
    return path;
}

bool HelpIndexCollection::AddKeywordTargets(uint32_t entry, std::vector<Target>& targets) const
{
    return IsEntryInSubset(entry) && AddEntryTargets(entry, targets);
}

// Goes from the entry to its keyword, from there through the Keywords map to a list of numbers,
// and with each number into the Items array. Numbers that are out of range or give no target are
// passed over; the result tells whether at least one target was added.
bool HelpIndexCollection::AddEntryTargets(uint32_t entry, std::vector<Target>& targets) const
{
    std::u16string keyword;
    if (!GetEntryText(entry, keyword)) return false;
    const File& file = m_files[help::EntryFile(entry) - 1];
    CXIndexFile& index = *file.index;
    // BuildTarget locks m_cellLock again while it is held here, so the lock has to be recursive.
    std::lock_guard lock(m_cellLock);
    IndexCell* keywords = index.FindAndResolve(u"Keywords");
    if (!keywords || keywords->Kind() != IndexCell::kMap) return false;
    IndexCell* list = IndexCell::ResolveCell(static_cast<IndexCellMap*>(keywords)->Find(keyword), index);
    if (!list || list->Kind() != IndexCell::kList) return false;
    IndexCellArray* items = ArrayProperty(index, u"Items");
    if (!items) return false;

    const size_t before = targets.size();
    for (IndexCell* cell : static_cast<IndexCellList*>(list)->Items()) {
        IndexCell* number = IndexCell::ResolveCell(cell, index);
        if (!number || number->Kind() != IndexCell::kLong) continue;
        const int i = static_cast<IndexCellLong*>(number)->m_value;
        if (i < 0 || static_cast<size_t>(i) >= items->Slots().size()) continue;
        Target target;
        if (BuildTarget(file, IndexCell::ResolveCell(items->Slots()[i], index), target))
            targets.push_back(std::move(target));
    }
    return targets.size() > before;
}

// The item pairs a label text with a number or a string from which the location is made. The
// lookups given to source refer to local variables and so must not outlive this call. The target
// may be partly filled when the result is false.
bool HelpIndexCollection::BuildTarget(const File& file, IndexCell* item, Target& target) const
{
    std::lock_guard lock(m_cellLock);
    CXIndexFile& index = *file.index;
    if (!item || item->Kind() != IndexCell::kAssociation) return false;
    IndexCellArray* fileNames = ArrayProperty(index, u"Files");
    IndexCellArray* labels = ArrayProperty(index, u"Labels");
    if (!fileNames || !labels) return false;
    auto* pair = static_cast<IndexCellAssociation*>(item);
    const IndexCellString* text = AsString(IndexCell::ResolveCell(pair->m_key, index));
    IndexCell* second = IndexCell::ResolveCell(pair->m_value, index);
    if (!text || !second) return false;
    std::variant<long, std::u16string> where;
    if (second->Kind() == IndexCell::kLong) where = static_cast<long>(static_cast<IndexCellLong*>(second)->m_value);
    else if (const IndexCellString* s = AsString(second)) where = s->Text();
    else return false;
    help::TargetSource source;
    source.title = file.title;
    source.book = file.book;
    source.helpPath = HelpPathOf(file);
    source.label = [&](long i, std::u16string& out) { return StringAt(labels, index, i, out); };
    source.file = [&](long i, std::u16string& out) { return StringAt(fileNames, index, i, out); };
    // The label comes first because the location is built with it.
    target.label = help::BuildTargetLabel(source, text->Text());
    if (!help::BuildTargetLocation(source, where, target.label, target.location)) return false;
    return !target.label.empty() && !target.location.empty();
}

bool HelpIndexCollection::ItemTarget(unsigned fileNumber, long item, Target& target) const
{
    // File numbers start at 1, as in the entries, while item numbers start at 0; ReadContents
    // supplies such item numbers.
    if (fileNumber < 1 || fileNumber > FileCount() || item < 0) return false;
    const File& file = m_files[fileNumber - 1];
    std::lock_guard lock(m_cellLock);
    IndexCellArray* items = ArrayProperty(*file.index, u"Items");
    if (!items || static_cast<size_t>(item) >= items->Slots().size()) return false;
    return BuildTarget(file, IndexCell::ResolveCell(items->Slots()[item], *file.index), target);
}

// Reads one level of the contents tree: the top for a null book, otherwise the children pointer of
// a node returned earlier. That node must come from the same file number, since its cells are
// resolved against this file's index, and the file must still be loaded.
std::vector<HelpIndexCollection::ContentNode> HelpIndexCollection::ReadContents(unsigned fileNumber,
                                                                                const void* book) const
{
    std::vector<ContentNode> nodes;
    if (fileNumber < 1 || fileNumber > FileCount()) return nodes;
    const File& file = m_files[fileNumber - 1];
    CXIndexFile& index = *file.index;
    std::lock_guard lock(m_cellLock);
    IndexCell* list = book ? const_cast<IndexCell*>(static_cast<const IndexCell*>(book))
                           : index.FindAndResolve(u"Content");
    if (!list || list->Kind() != IndexCell::kList) return nodes;
    IndexCellArray* items = ArrayProperty(index, u"Items");
    IndexCellArray* labels = ArrayProperty(index, u"Labels");
    // Node labels fill in their label references, without the book's name.
    help::TargetSource source;
    source.label = [&](long i, std::u16string& out) { return StringAt(labels, index, i, out); };
    for (IndexCell* cell : static_cast<IndexCellList*>(list)->Items()) {
        IndexCell* node = IndexCell::ResolveCell(cell, index);
        if (!node) continue;
        if (node->Kind() == IndexCell::kAssociation) {
            auto* pair = static_cast<IndexCellAssociation*>(node);
            const IndexCellString* label = AsString(IndexCell::ResolveCell(pair->m_key, index));
            IndexCell* children = IndexCell::ResolveCell(pair->m_value, index);
            // A node with children gets the item number -1; a leaf, added further down, has null
            // children and its index in Items, which ItemTarget accepts.
            if (label && children && children->Kind() == IndexCell::kList)
                nodes.push_back({help::BuildTargetLabel(source, label->Text()), children, -1});
        } else if (node->Kind() == IndexCell::kLong && items) {
            const int i = static_cast<IndexCellLong*>(node)->m_value;
            if (i < 0 || static_cast<size_t>(i) >= items->Slots().size()) continue;
            IndexCell* item = IndexCell::ResolveCell(items->Slots()[i], index);
            if (!item || item->Kind() != IndexCell::kAssociation) continue;
            const IndexCellString* label =
                AsString(IndexCell::ResolveCell(static_cast<IndexCellAssociation*>(item)->m_key, index));
            if (label) nodes.push_back({help::BuildTargetLabel(source, label->Text()), nullptr, i});
        }
    }
    return nodes;
}

bool HelpIndexCollection::HasContents(const void* book) const
{
    std::lock_guard lock(m_cellLock);
    const auto* list = static_cast<const IndexCell*>(book);
    return list && list->Kind() == IndexCell::kList &&
           !static_cast<IndexCellList*>(const_cast<IndexCell*>(list))->Items().empty();
}

// Finds by halving the first position whose keyword is not less than the text. With apple, bat and
// cat at 1 to 3, the text bar tests position 2, then 1, and gives 2; dog gives 4, one past the
// last entry, so a caller has to check the position before using it.
int HelpIndexCollection::FirstPositionNotLess(std::u16string_view text) const
{
    const std::vector<uint32_t>& order = SubsetOrder();
    int low = 1, high = SubsetEntryCount() + 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        std::u16string keyword;
        if (!GetEntryText(order[middle], keyword)) keyword.clear();
        if (help::CompareKeywords(keyword, text) < 0) low = middle + 1;
        else high = middle;
    }
    return low;
}

std::vector<HelpIndexCollection::Target> HelpIndexCollection::LookupKeyword(std::u16string_view keyword) const
{
    std::vector<Target> targets;
    const std::vector<uint32_t>& order = SubsetOrder();
    const int count = SubsetEntryCount();
    // Equal keywords stand next to each other in the order, so the walk ends at the first
    // different one; entries whose text cannot be read are stepped over.
    for (int p = FirstPositionNotLess(keyword); p <= count; ++p) {
        std::u16string text;
        if (!GetEntryText(order[p], text)) continue;
        if (help::CompareKeywords(text, keyword) != 0) break;
        AddKeywordTargets(order[p], targets);
    }
    return targets;
}

// Brings HelpPaths.map into line with the loaded titles: a missing title gets the file's URL, a
// title already there keeps its value, even an edited one, and titles no longer loaded are
// removed.
void HelpIndexCollection::UpdateHelpPaths() const
{
    CXMapFile* paths = OpenMapFile(u"HelpPaths.map", false);
    if (!paths) return;
    std::vector<CString> unseen;
    POSITION position = paths->GetStartPosition();
    CString key, text;
    while (position && paths->GetNextString(position, key, text)) unseen.push_back(key);
    for (const File& file : m_files) {
        const CString title = file.title.c_str();
        std::erase_if(unseen, [&](const CString& k) { return k == title; });
        VARIANT value;
        VariantInit(&value);
        if (!paths->GetValue(title, value)) {
            VARIANT url;
            VariantInit(&url);
            V_VT(&url) = VT_BSTR;
            V_BSTR(&url) = SysAllocString(file.url.c_str());
            paths->Add(title, &url);
            VariantClear(&url);
        }
        VariantClear(&value);
    }
    for (const CString& k : unseen) paths->Remove(k);
    paths->Save();
    paths->Release();
}
