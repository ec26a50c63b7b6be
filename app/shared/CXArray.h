// The script object "Array": an indexed, growable array of values that the
// array owns (copies in, copies out). Slots made by growing it hold an empty
// value. Its sort is a top-down merge sort whose ties take the right-hand
// item, so two equal items end up exchanged.
//
// Stored form: a version (4 bytes, 1), the slot count (4 bytes), then one
// VARIANT record per slot. A later version is read no further.
#pragma once

#include "app/shared/VariantArchive.h"

#include "platform/mfc/afxdisp.h"

#include <vector>

class CXArray : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXArray)
public:
    // One reference, held by the creator.
    CXArray();
    explicit CXArray(int growBy);
    ~CXArray() override;

    // A copy of the slot's value; false out of range or for an empty slot.
    bool GetItem(int index, VARIANT& value) const;
    int GetSize() const { return static_cast<int>(m_items.size()); }

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    // Script members.
    BSTR GetType();
    long GetSizeMember() { return GetSize(); }
    void SetSizeMember(long size);
    VARIANT GetAt(long index);
    void SetAt(long index, const VARIANT& value);
    void RemoveAll();
    long Append(const VARIANT& value);
    void Sort(const VARIANT& compare);
    DECLARE_DISPATCH_MAP()

private:
    void Resize(std::size_t size);
    void MergeSort(int l, int r, IDispatch* compare);

    std::vector<VARIANT*> m_items; // null: an empty slot
    std::vector<VARIANT*> m_scratch;
    int m_growBy = 100;
};
