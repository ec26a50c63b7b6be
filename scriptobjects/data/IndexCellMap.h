// Cells by string key. Lookups by key are what index files are read for,
// so the table is sized to the count it is read with.
#pragma once

#include "scriptobjects/data/IndexCell.h"

#include <string>
#include <unordered_map>

class IndexCellMap : public IndexCell {
public:
    using Entries = std::unordered_map<std::u16string, IndexCell*>;
    IndexCellMap() : m_entries(new Entries) {}
    ~IndexCellMap() override;
    int Kind() const override { return kMap; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void LoadAll(CXIndexFile& file) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    void Clear() override;
    Entries& GetEntries() { return *m_entries; }
    // Stores the cell under the key, destroying one stored before.
    void Set(const std::u16string& key, IndexCell* cell);
    IndexCell* Find(const std::u16string& key) const;

private:
    Entries* m_entries;
};
