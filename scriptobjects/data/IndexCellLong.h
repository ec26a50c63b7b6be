// A 4-byte integer cell: stored in place, never through a reference.
#pragma once

#include "scriptobjects/data/IndexCell.h"

class IndexCellLong : public IndexCell {
public:
    explicit IndexCellLong(int value = 0) : m_value(value) {}
    int Kind() const override { return kLong; }
    bool StoredByReference() const override { return false; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    void Clear() override { m_value = 0; }
    int m_value;
};
