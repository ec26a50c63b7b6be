// A fixed number of slots, each a cell or empty (written as the kind byte 0).
#pragma once

#include "scriptobjects/data/IndexCell.h"

#include <vector>

class IndexCellArray : public IndexCell {
public:
    explicit IndexCellArray(size_t size = 0) : m_slots(new std::vector<IndexCell*>(size, nullptr)) {}
    ~IndexCellArray() override;
    int Kind() const override { return kArray; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void LoadAll(CXIndexFile& file) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    void Clear() override;
    std::vector<IndexCell*>& Slots() { return *m_slots; }

private:
    std::vector<IndexCell*>* m_slots;
};
