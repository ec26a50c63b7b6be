// A key cell and a value cell, written in place (never as references).
#pragma once

#include "scriptobjects/data/IndexCell.h"

class IndexCellAssociation : public IndexCell {
public:
    IndexCellAssociation(IndexCell* key = nullptr, IndexCell* value = nullptr) : m_key(key), m_value(value) {}
    ~IndexCellAssociation() override { Clear(); }
    int Kind() const override { return kAssociation; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void LoadAll(CXIndexFile& file) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    bool Writable() const override;
    void Clear() override;
    IndexCell* m_key;
    IndexCell* m_value;
};
