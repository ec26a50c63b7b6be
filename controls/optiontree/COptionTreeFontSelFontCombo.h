// The face list of the option tree's font dialog: owner-drawn, each face
// with its font record and, for TrueType faces, a small mark.
#pragma once

#include "platform/mfc/CComboBox.h"

#include <memory>
#include <vector>

struct OptionTreeFaceRecord {
    DWORD fontType = 0; // as the font enumeration reports it
    LOGFONT font{};
};

class COptionTreeFontSelFontCombo : public CComboBox {
    DECLARE_DYNAMIC(COptionTreeFontSelFontCombo)
public:
    COptionTreeFontSelFontCombo() = default;
    ~COptionTreeFontSelFontCombo() override;

    // Adds a face with its record; the combo keeps the record.
    int AddFace(const LOGFONT& font, DWORD fontType);
    const OptionTreeFaceRecord* GetFace(int index) const;
    // Empties the list and frees the records.
    void RemoveAll();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

private:
    void MakeMark();

    std::vector<std::unique_ptr<OptionTreeFaceRecord>> m_records;
    HBITMAP m_mark = nullptr;
    HBITMAP m_markMask = nullptr;
};
