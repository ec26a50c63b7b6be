// The script object "List": an ordered list of values that the list owns.
// Every value put in is a copy (strings duplicated, object references
// counted) and every value handed out is again a copy. The program fills
// lists for scripts (the editor's keyword tokens, for one); scripts read
// `count`, `getCount()`, `item(index)`, `getHead()`, `getTail()` and the
// free `name`.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/afxdisp.h"

class CXList : public CCmdTarget {
    DECLARE_DYNAMIC(CXList)
public:
    // One reference, held by the creator.
    CXList();
    ~CXList() override;

    // Appends a copy of the value.
    void AddVariant(const VARIANT& value);
    void AddString(LPCTSTR text);
    // Appends the object as an item; `addRef` false hands the caller's reference over.
    void AddObject(IDispatch* object, bool addRef);
    int GetCount() const { return static_cast<int>(m_items.GetCount()); }
    // The item at a zero-based index (not a copy), null when out of range.
    const VARIANT* GetAt(int index) const;
    void RemoveAll();

    // Appends the text of every item of `list` whose text is not empty to
    // `out`; a value without a text form counts as empty.
    static void ToStringList(const CXList* list, CStringList& out);

    // Script members.
    BSTR GetType();
    long GetCountMember() { return GetCount(); }
    VARIANT Item(long index);
    VARIANT GetHead();
    VARIANT GetTail();
    CString m_strName;
    DECLARE_DISPATCH_MAP()

private:
    VARIANT CopyAt(int index) const;
    CPtrArray m_items; // heap VARIANTs
};
