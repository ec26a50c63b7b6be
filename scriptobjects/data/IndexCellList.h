// A list of cells, in order.
#pragma once

#include "scriptobjects/data/IndexCell.h"

#include <vector>

// Holds child cells in file order and owns them: a pointer pushed through Items() is destroyed by
// Clear or with the list, so nothing else may own it.
class IndexCellList : public IndexCell {
public:
    IndexCellList() : m_items(new std::vector<IndexCell*>) {}
    ~IndexCellList() override;
    int Kind() const override { return kList; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void LoadAll(CXIndexFile& file) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    void Clear() override;
    std::vector<IndexCell*>& Items() { return *m_items; }

private:
    std::vector<IndexCell*>* m_items;
};
