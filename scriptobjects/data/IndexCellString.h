// A string cell; the text is a heap copy the cell owns.
#pragma once

#include "scriptobjects/data/IndexCell.h"

#include <string>

class IndexCellString : public IndexCell {
public:
    IndexCellString() = default;
    explicit IndexCellString(const std::u16string& text) : m_text(new std::u16string(text)) {}
    ~IndexCellString() override { delete m_text; }
    int Kind() const override { return kString; }
    void Write(IndexWriter& out) override;
    bool Read(IndexStream& in) override;
    void ToValue(VARIANT& out, CXIndexFile& file) override;
    void Clear() override;
    const std::u16string& Text() const;

private:
    std::u16string* m_text = nullptr;
};
