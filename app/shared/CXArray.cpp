/*
 * Implements a script array as a vector of pointers to heap-allocated VARIANTs, with null for an
 * empty slot. Script calls copy values in and out, so the array alone frees what its slots point
 * to. Sorting rearranges the pointers through a scratch vector of equal length and copies no
 * values. Loading appends the stored records to the slots already there.
 */
#include "app/shared/CXArray.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/ValueComparison.h"

#include "platform/mfc/CArchive.h"
#include "platform/com/DispatchTable.h"
#include "platform/mfc/CException.h"

IMPLEMENT_SERIAL(CXArray, CCmdTarget, 1)

BEGIN_DISPATCH_MAP(CXArray, CCmdTarget)
    DISP_PROPERTY_EX(CXArray, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXArray, "size", GetSizeMember, SetSizeMember, VT_I4)
    DISP_FUNCTION(CXArray, "getAt", GetAt, VT_VARIANT, VTS_I4)
    DISP_FUNCTION_OPTIONAL(CXArray, "setAt", SetAt, VT_EMPTY, VTS_I4 VTS_VARIANT, 1)
    DISP_FUNCTION(CXArray, "removeAll", RemoveAll, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXArray, "append", Append, VT_I4, VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXArray, "sort", Sort, VT_EMPTY, VTS_VARIANT, 1)
END_DISPATCH_MAP()

namespace {

// Returns an allocation the caller must store or free. An omitted optional argument arrives as the
// error DISP_E_PARAMNOTFOUND and becomes an empty value; VariantCopyInd also resolves by-reference
// arguments, so no slot depends on the caller's variables.
VARIANT* NewItem(const VARIANT& value)
{
    auto* item = new VARIANT;
    VariantInit(item);
    const bool missing = V_VT(&value) == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
    if (!missing && FAILED(VariantCopyInd(item, &value))) {
        delete item;
        AfxThrowMemoryException();
    }
    return item;
}

void FreeItem(VARIANT* item)
{
    if (!item) return;
    VariantClear(item);
    delete item;
}

} // namespace

CXArray::CXArray() { EnableAutomation(); }

CXArray::CXArray(int growBy) : m_growBy(growBy > 0 ? growBy : 100) { EnableAutomation(); }

CXArray::~CXArray() { RemoveAll(); }

BSTR CXArray::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Array");
}

void CXArray::Resize(std::size_t size)
{
    // The vector holds raw pointers, so the slots about to be cut off must be freed first. When
    // the array grows, this loop does not run.
    for (std::size_t i = size; i < m_items.size(); ++i) FreeItem(m_items[i]);
    try {
        // Reserves spare room beyond the request: size 5 on a new array with a growBy of 100
        // reserves 105 slots.
        if (size > m_items.capacity()) m_items.reserve(size + static_cast<std::size_t>(m_growBy));
        m_items.resize(size, nullptr);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

bool CXArray::GetItem(int index, VARIANT& value) const
{
    if (index < 0 || index >= GetSize() || !m_items[index]) return false;
    // Overwrites the target without clearing it, so the caller must not pass a value that still
    // owns something.
    VariantInit(&value);
    VariantCopy(&value, m_items[index]);
    return true;
}

void CXArray::SetSizeMember(long size) { Resize(size > 0 ? static_cast<std::size_t>(size) : 0); }

VARIANT CXArray::GetAt(long index)
{
    VARIANT out;
    VariantInit(&out);
    GetItem(static_cast<int>(index), out);
    return out;
}

void CXArray::SetAt(long index, const VARIANT& value)
{
    if (index < 0) throw DispatchException::FromSCode(E_INVALIDARG, u"Invalid argument.");
    // The copy is made before the array changes: a failure leaves the slots as they were, and a
    // value that lives in the replaced slot is copied before it is freed.
    VARIANT* item = NewItem(value);
    try {
        if (static_cast<std::size_t>(index) >= m_items.size()) Resize(static_cast<std::size_t>(index) + 1);
    } catch (...) {
        FreeItem(item);
        throw;
    }
    FreeItem(m_items[index]);
    m_items[index] = item;
}

void CXArray::RemoveAll()
{
    for (VARIANT* item : m_items) FreeItem(item);
    m_items.clear();
}

long CXArray::Append(const VARIANT& value)
{
    VARIANT* item = NewItem(value);
    try {
        if (m_items.size() == m_items.capacity()) m_items.reserve(m_items.size() + static_cast<std::size_t>(m_growBy));
        m_items.push_back(item);
    } catch (const std::bad_alloc&) {
        FreeItem(item);
        AfxThrowMemoryException();
    }
    return static_cast<long>(m_items.size() - 1);
}

void CXArray::Sort(const VARIANT& compare)
{
    if (m_items.size() < 2) return;
    IDispatch* function = VariantToDispatch(compare);
    // Holds the compare function for the whole sort, since its own calls could drop the script's
    // last reference to it. Both ways out release it.
    if (function) function->AddRef();
    m_scratch.assign(m_items.size(), nullptr);
    try {
        MergeSort(0, GetSize() - 1, function);
    } catch (...) {
        m_scratch.clear();
        if (function) function->Release();
        throw;
    }
    m_scratch.clear();
    if (function) function->Release();
}

// Left half into the scratch as it is, right half reversed, then filled from
// both ends; ties take the right-hand item.
void CXArray::MergeSort(int l, int r, IDispatch* compare)
{
    if (r <= l) return;
    const int m = (l + r) / 2;
    MergeSort(l, m, compare);
    MergeSort(m + 1, r, compare);
    for (int k = l; k <= m; ++k) m_scratch[k] = m_items[k];
    // With l = 0, m = 1 and r = 3, items 2 and 3 go to scratch slots 3 and 2. The largest items of
    // both halves then meet in the middle, so a half that runs out needs no bounds test: its index
    // moves on to the other half's largest item.
    for (int k = m + 1; k <= r; ++k) m_scratch[r + m + 1 - k] = m_items[k];
    int i = l, j = r, k = l;
    try {
        for (; k <= r; ++k) {
            const VARIANT empty{};
            const VARIANT& x = m_scratch[i] ? *m_scratch[i] : empty;
            const VARIANT& y = m_scratch[j] ? *m_scratch[j] : empty;
            const int order = compare ? CallCompareFunction(compare, x, y, true) : CompareArrayItems(x, y);
            if (order < 0) m_items[k] = m_scratch[i++];
            else m_items[k] = m_scratch[j--];
        }
    } catch (...) {
        // A failed compare call ends the sort; the slots still hold every item once.
        while (k <= r) m_items[k++] = i <= m ? m_scratch[i++] : m_scratch[j--];
        throw;
    }
}

void CXArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << 1;
        ar << static_cast<int>(m_items.size());
        const VARIANT empty{};
        // An empty slot is written as an empty value, so that the record count matches the slot
        // count.
        for (VARIANT* item : m_items) WriteVariant(item ? *item : empty, ar);
        return;
    }
    ObjectsReadScope scope(ar);
    int version = 0;
    ar >> version;
    if (version > 1) return;
    unsigned count = 0;
    ar >> count;
    // Read one record at a time: a count past the data ends at the data's end.
    for (unsigned i = 0; i < count; ++i) {
        VARIANT value;
        VariantInit(&value);
        ReadVariant(ar, value, scope.Table());
        // Hands the contents over bit for bit; the new item owns them, so the local value must not
        // be cleared as well.
        auto* item = new VARIANT(value);
        try {
            m_items.push_back(item);
        } catch (...) {
            FreeItem(item);
            throw;
        }
    }
}
