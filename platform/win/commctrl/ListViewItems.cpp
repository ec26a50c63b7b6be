// The rows of a list view in blocks, with an index from lParam to row.
#include "platform/win/commctrl/ListViewState.h"

#include <algorithm>

namespace vesk::cc::lv {

namespace {
// Target fill of a block: reorder packs 256 rows into each, and insert splits a block once it
// holds 512, which is why twice this is reserved.
constexpr size_t kBlock = 256;
}

// Rows sit behind unique_ptr, so an Item keeps its address while rows shift inside a block or move
// to another.
struct ItemStore::Block {
    size_t index = 0;
    std::vector<std::unique_ptr<Item>> rows;
};

// How many rows carry an lParam, and one of them; with several, lookups walk.
struct ItemStore::Slot {
    Item* item = nullptr;
    size_t count = 0;
};

ItemStore::ItemStore() : byParam_(std::make_unique<std::unordered_map<LPARAM, Slot>>()) {}
ItemStore::~ItemStore() = default;

// Finds the first block that starts after i and steps back one. With starts 0, 256 and 400, row
// 300 lies in block 1 at offset 44. At least one block must exist.
size_t ItemStore::locate(size_t i, size_t* offset) const
{
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    size_t b = static_cast<size_t>(it - starts_.begin()) - 1;
    *offset = i - starts_[b];
    return b;
}

Item& ItemStore::operator[](size_t i)
{
    size_t off = 0;
    size_t b = locate(i, &off);
    return *blocks_[b]->rows[off];
}

const Item& ItemStore::operator[](size_t i) const
{
    size_t off = 0;
    size_t b = locate(i, &off);
    return *blocks_[b]->rows[off];
}

// Rebuilds start rows from fromBlock on; the start and row count of the block before it must
// already be right.
void ItemStore::renumber(size_t fromBlock)
{
    starts_.resize(blocks_.size());
    for (size_t b = fromBlock; b < blocks_.size(); ++b) {
        blocks_[b]->index = b;
        starts_[b] = b == 0 ? 0 : starts_[b - 1] + blocks_[b - 1]->rows.size();
    }
}

// Leaves the first half in place and moves the rest to a new block right after it, so 512 rows
// become 256 and 256.
void ItemStore::split(size_t b)
{
    auto fresh = std::make_unique<Block>();
    auto& rows = blocks_[b]->rows;
    const size_t half = rows.size() / 2;
    fresh->rows.reserve(kBlock * 2);
    for (size_t k = half; k < rows.size(); ++k) fresh->rows.push_back(std::move(rows[k]));
    rows.resize(half);
    blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1, std::move(fresh));
    renumber(b);
    // indexOf goes through row->block, so the moved rows must point at their new owner.
    for (auto& row : blocks_[b + 1]->rows) row->block = blocks_[b + 1].get();
}

void ItemStore::insert(size_t at, Item&& item)
{
    if (blocks_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        blocks_.back()->rows.reserve(kBlock * 2);
        renumber(0);
    }
    // A position at or past the end appends to the last block.
    size_t b = blocks_.size() - 1;
    size_t off = blocks_[b]->rows.size();
    if (at < count_) b = locate(at, &off);
    auto row = std::make_unique<Item>(std::move(item));
    row->block = blocks_[b].get();
    Item* raw = row.get();
    blocks_[b]->rows.insert(blocks_[b]->rows.begin() + static_cast<long>(off), std::move(row));
    ++count_;
    for (size_t k = b + 1; k < blocks_.size(); ++k) ++starts_[k];
    indexAdd(raw);
    if (blocks_[b]->rows.size() >= kBlock * 2) split(b);
}

void ItemStore::erase(size_t at)
{
    if (at >= count_) return;
    size_t off = 0;
    size_t b = locate(at, &off);
    auto& rows = blocks_[b]->rows;
    // The index reads the row's lParam, so this comes before the row is destroyed.
    indexRemove(rows[off].get());
    rows.erase(rows.begin() + static_cast<long>(off));
    --count_;
    // The last remaining block stays even when empty; insert can then reuse it with its start
    // still 0.
    if (rows.empty() && blocks_.size() > 1) {
        blocks_.erase(blocks_.begin() + static_cast<long>(b));
        renumber(b == 0 ? 0 : b - 1);
        return;
    }
    for (size_t k = b + 1; k < blocks_.size(); ++k) --starts_[k];
}

void ItemStore::clear()
{
    blocks_.clear();
    starts_.clear();
    count_ = 0;
    byParam_->clear();
}

void ItemStore::resize(size_t n, const Item& blank)
{
    while (count_ > n) erase(count_ - 1);
    while (count_ < n) {
        Item copy = blank;
        insert(count_, std::move(copy));
    }
}

void ItemStore::reorder(const std::vector<int>& order)
{
    // order[k] names the old row that lands at k. It must be a permutation, because each row
    // pointer is moved out once. The lParam index needs no update, as the items keep their
    // addresses.
    if (order.size() != count_) return;
    std::vector<std::unique_ptr<Item>> all;
    all.reserve(count_);
    for (auto& block : blocks_)
        for (auto& row : block->rows) all.push_back(std::move(row));
    blocks_.clear();
    const size_t n = count_;
    count_ = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k % kBlock == 0) {
            blocks_.push_back(std::make_unique<Block>());
            blocks_.back()->rows.reserve(kBlock * 2);
        }
        std::unique_ptr<Item>& row = all[static_cast<size_t>(order[k])];
        row->block = blocks_.back().get();
        blocks_.back()->rows.push_back(std::move(row));
        ++count_;
    }
    renumber(0);
}

void ItemStore::indexAdd(Item* item)
{
    Slot& slot = (*byParam_)[item->lParam];
    slot.item = item;
    ++slot.count;
}

void ItemStore::indexRemove(Item* item)
{
    auto it = byParam_->find(item->lParam);
    if (it == byParam_->end()) return;
    if (--it->second.count == 0) {
        byParam_->erase(it);
        return;
    }
    // The slot named the departing row, which is still in its block, so the search has to pass
    // over it.
    if (it->second.item == item) {
        // Another row with the same lParam stands in; lookups walk anyway.
        for (auto& block : blocks_)
            for (auto& row : block->rows)
                if (row.get() != item && row->lParam == item->lParam) {
                    it->second.item = row.get();
                    return;
                }
    }
}

void ItemStore::setParam(size_t i, LPARAM lParam)
{
    Item& item = (*this)[i];
    if (item.lParam == lParam) return;
    // Removal looks the row up by its old lParam and so must precede the assignment.
    indexRemove(&item);
    item.lParam = lParam;
    indexAdd(&item);
}

// Searches just the item's own block, then adds that block's start; count_ means not found.
size_t ItemStore::indexOf(const Item* item) const
{
    const Block& block = *static_cast<const Block*>(item->block);
    for (size_t k = 0; k < block.rows.size(); ++k)
        if (block.rows[k].get() == item) return starts_[block.index] + k;
    return count_;
}

// A unique lParam is answered through the index, and gives -1 if its row lies before from.
// Duplicates need the walk to find the first match at or after from.
int ItemStore::findParam(LPARAM lParam, size_t from) const
{
    auto it = byParam_->find(lParam);
    if (it == byParam_->end()) return -1;
    if (it->second.count == 1) {
        const size_t at = indexOf(it->second.item);
        return at < count_ && at >= from ? static_cast<int>(at) : -1;
    }
    for (size_t i = from; i < count_; ++i)
        if ((*this)[i].lParam == lParam) return static_cast<int>(i);
    return -1;
}

} // namespace vesk::cc::lv
