// Where a value of a list, map or array lies in the file: the absolute
// offsets of its kind byte and of the byte after it (-1 until written or
// read), and the value itself once read.
#pragma once

#include "scriptobjects/data/IndexCell.h"

class IndexCellReference : public IndexCell {
public:
    explicit IndexCellReference(IndexCell* target = nullptr) : m_target(target) {}
    ~IndexCellReference() override { Destroy(m_target); }
    int Kind() const override { return kReference; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void LoadAll(CXIndexFile& file) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    IndexCell* Resolve(CXIndexFile& file) override;
    bool Writable() const override { return m_target && m_target->Writable(); }
    void Clear() override;
    int m_start = -1;
    int m_end = -1;
    IndexCell* m_target;
};
