/*
 * A doubly linked list of variants for program code and scripts. Nodes come from m_nodes and are
 * recycled through m_free; a linked node owns one heap VARIANT, which InsertNode takes in and
 * Unlink hands back. Scripts hold CXPosition objects, made by NewPosition, that carry a node and
 * its generation, so a position whose node was freed or reused is refused. Sorting and swapping
 * move items between nodes and leave the links alone. Program code walks with a plain POSITION,
 * which is the node pointer itself and carries no generation.
 */
#include "app/shared/CXList.h"

#include "app/shared/ObjectsReadScope.h"
#include "app/shared/ScriptMemberTables.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/shared/ValueComparison.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"

#include <utility>

// The schema number is stored with the class when an archive writes the list as an object.
// Serialize knows one layout only, so a change of layout needs a new number and a way to read the
// old one.
IMPLEMENT_SERIAL(CXList, CCmdTarget, 1)

const CLSID& CXList::ClassId()
{
    static const CLSID id = {0x79864CE1, 0x2761, 0x11D0, {0xA7, 0x74, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    return id;
}

// "type" and "count" name SetNotSupported as their setter, which makes them read-only; "name" is
// bound straight to m_strName and can be written.
BEGIN_DISPATCH_MAP(CXList, CCmdTarget)
    DISP_PROPERTY_EX(CXList, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY(CXList, "name", m_strName, VT_BSTR)
    DISP_PROPERTY_EX(CXList, "count", GetCountMember, SetNotSupported, VT_I4)
    DISP_FUNCTION(CXList, "getCount", GetCountMember, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXList, "getHeadPosition", GetHeadPositionMember, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXList, "getTailPosition", GetTailPositionMember, VT_DISPATCH, VTS_NONE)
    DISP_FUNCTION(CXList, "getNext", GetNextMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CXList, "getPrevious", GetPreviousMember, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION_OPTIONAL(CXList, "addTail", AddTail, VT_DISPATCH, VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXList, "addHead", AddHead, VT_DISPATCH, VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXList, "insertAfter", InsertAfter, VT_VARIANT, VTS_VARIANT VTS_VARIANT, 1)
    DISP_FUNCTION_OPTIONAL(CXList, "insertBefore", InsertBefore, VT_VARIANT, VTS_VARIANT VTS_VARIANT, 1)
    DISP_FUNCTION(CXList, "removeAll", RemoveAllMember, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXList, "getPosition", GetPosition, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CXList, "removeHead", RemoveHead, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXList, "removeTail", RemoveTail, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXList, "swap", Swap, VT_BOOL, VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXList, "removeAt", RemoveAt, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION_OPTIONAL(CXList, "getAt", GetAtMember, VT_VARIANT, VTS_VARIANT, 1)
    DISP_FUNCTION(CXList, "item", Item, VT_VARIANT, VTS_I4)
    DISP_FUNCTION_OPTIONAL(CXList, "sort", SortMember, VT_BOOL, VTS_VARIANT, 1)
    DISP_FUNCTION(CXList, "appendList", AppendList, VT_BOOL, VTS_VARIANT)
    DISP_FUNCTION(CXList, "getHead", GetHead, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXList, "getTail", GetTail, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION_OPTIONAL(CXList, "find", Find, VT_I4, VTS_BSTR VTS_VARIANT VTS_VARIANT, 2)
    DISP_FUNCTION_OPTIONAL(CXList, "filter", Filter, VT_DISPATCH, VTS_BSTR VTS_VARIANT VTS_VARIANT, 2)
    DISP_FUNCTION_OPTIONAL(CXList, "addTailUnique", AddTailUnique, VT_DISPATCH, VTS_VARIANT VTS_VARIANT, 2)
    DISP_FUNCTION_OPTIONAL(CXList, "addHeadUnique", AddHeadUnique, VT_DISPATCH, VTS_VARIANT VTS_VARIANT, 2)
    DISP_FUNCTION_OPTIONAL(CXList, "toString", ToString, VT_BSTR, VTS_VARIANT, 1)
END_DISPATCH_MAP()

namespace {

// Makes the heap copy that a node will own. VariantCopyInd follows a by-reference value to its
// content, so the item does not depend on the caller's variable. A copy that fails frees the new
// item and throws.
VARIANT* NewItem(const VARIANT& value)
{
    auto* item = new VARIANT;
    VariantInit(item);
    // A missing argument is stored as an empty value.
    const bool missing = V_VT(&value) == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
    if (!missing && FAILED(VariantCopyInd(item, &value))) {
        delete item;
        AfxThrowMemoryException();
    }
    return item;
}

VARIANT* NewStringItem(LPCTSTR text)
{
    auto* item = new VARIANT;
    VariantInit(item);
    SetVariantString(*item, text ? text : u"");
    return item;
}

void FreeItem(VARIANT* item)
{
    if (!item) return;
    VariantClear(item);
    delete item;
}

// The caller owns the result: a string is duplicated and an object gets a reference. A null item
// gives an empty value, which lets callers pass on the outcome of a failed lookup.
VARIANT Copy(const VARIANT* item)
{
    VARIANT out;
    VariantInit(&out);
    if (item) VariantCopy(&out, item);
    return out;
}

VARIANT Empty()
{
    VARIANT out;
    VariantInit(&out);
    return out;
}

CString TextOf(const VARIANT& item)
{
    const std::u16string text = StringFromVariant(item, u"");
    return CString(text.c_str(), static_cast<int>(text.size()));
}

// Automation passes an omitted optional argument as VT_ERROR with DISP_E_PARAMNOTFOUND; an
// explicitly empty value is treated the same here.
bool IsMissing(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || (V_VT(&v) == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

} // namespace

CXList::CXList() : m_positionOwner(std::make_shared<PositionOwner>(PositionOwner{this})) { EnableAutomation(); }

CXList::~CXList()
{
    // Positions share this owner record and may outlive the list. Clearing the pointer first tells
    // them that the list is gone, even while the items are still being freed.
    m_positionOwner->container = nullptr;
    RemoveAll();
}

BSTR CXList::GetType()
{
    // Reading the type has a side effect: the list is recorded as the last typed object.
    g_pLastTypedObject = this;
    return AllocBstr(u"List");
}

// --- Nodes ----------------------------------------------------------------------------------

CXList::Node* CXList::NewNode(VARIANT* item)
{
    Node* node;
    // A recycled node gets a new generation below, so positions that still point at it from its
    // earlier use no longer match.
    if (!m_free.empty()) {
        node = m_free.back();
        m_free.pop_back();
    } else {
        node = &m_nodes.emplace_back();
    }
    node->prev = node->next = nullptr;
    node->item = item;
    node->generation = m_nextGeneration++;
    return node;
}

// The node goes to m_free instead of the heap, so an old position can still compare generations
// with it. Generation 0 marks a free node, and HasPositionTarget accepts no position with that
// number. The item is not freed here; the caller must have taken it or freed it.
void CXList::FreeNode(Node* node)
{
    node->item = nullptr;
    node->prev = node->next = nullptr;
    node->generation = 0;
    m_free.push_back(node);
}

// Puts the item in front of `before`, or at the tail when `before` is null. Passing m_head
// therefore also works for an empty list: it is null, and the tail branch sets both ends. The item
// belongs to the list from the call on, so it is freed here when no node can be had.
CXList::Node* CXList::InsertNode(VARIANT* item, Node* before)
{
    Node* node;
    try {
        node = NewNode(item);
    } catch (...) {
        FreeItem(item);
        throw;
    }
    if (!before) {
        node->prev = m_tail;
        if (m_tail) m_tail->next = node;
        else m_head = node;
        m_tail = node;
    } else {
        node->next = before;
        node->prev = before->prev;
        if (before->prev) before->prev->next = node;
        else m_head = node;
        before->prev = node;
    }
    ++m_count;
    return node;
}

// Takes the node out, recycles it and hands its item to the caller, who must free it or pass it
// on. `node` must not be followed afterwards, since FreeNode has cleared its links.
VARIANT* CXList::Unlink(Node* node)
{
    if (node->prev) node->prev->next = node->next;
    else m_head = node->next;
    if (node->next) node->next->prev = node->prev;
    else m_tail = node->prev;
    --m_count;
    VARIANT* item = node->item;
    FreeNode(node);
    return item;
}

// Walks from the nearer end. With 10 items, index 2 takes two steps from the head, while index 7
// is not below 10 / 2 and takes two steps back from the tail at 9. An index out of range gives
// null.
CXList::Node* CXList::NodeAt(int index) const
{
    if (index < 0 || index >= m_count) return nullptr;
    Node* node;
    if (index < m_count / 2) {
        node = m_head;
        while (index-- > 0) node = node->next;
    } else {
        node = m_tail;
        for (int i = m_count - 1; i > index; --i) node = node->prev;
    }
    return node;
}

// A position is good only while its node carries the generation it was made with. If a node of
// generation 5 is freed and reused as 9, a position holding 5 is refused although the pointer is
// the same.
bool CXList::HasPositionTarget(const CXPosition& position) const
{
    auto* node = static_cast<const Node*>(position.Node());
    return node && position.Generation() != 0 && node->generation == position.Generation();
}

CXList::Node* CXList::PositionNode(const VARIANT& value, const char16_t* member) const
{
    auto* position = static_cast<CXPosition*>(GetObjectParam(value, u"1", member, RUNTIME_CLASS(CXPosition)));
    if (!position || !position->IsValidFor(this)) return nullptr;
    return static_cast<Node*>(position->Node());
}

// The new position's first reference passes to the caller, as GetIDispatch(FALSE) adds none. A
// null node is allowed: the position then carries generation 0 and has no target.
LPDISPATCH CXList::NewPosition(Node* node)
{
    auto* position = new CXPosition(m_positionOwner, node, node ? node->generation : 0);
    return position->GetIDispatch(FALSE);
}

// --- The program's own operations -------------------------------------------------------------------

VARIANT* CXList::AddVariant(const VARIANT& value)
{
    VARIANT* item = NewItem(value);
    InsertNode(item, nullptr);
    return item;
}

void CXList::AddString(LPCTSTR text) { InsertNode(NewStringItem(text), nullptr); }

void CXList::AddStringHead(LPCTSTR text) { InsertNode(NewStringItem(text), m_head); }

// With `addRef` false the list takes over the caller's reference; with true it takes one of its
// own. Either way the reference is released when the item is freed. A null object is stored as an
// empty value.
void CXList::AddObject(IDispatch* object, bool addRef)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (object) {
        item->vt = VT_DISPATCH;
        item->pdispVal = object;
        if (addRef) object->AddRef();
    }
    InsertNode(item, nullptr);
}

// Always takes over the caller's reference.
void CXList::AddObjectHead(IDispatch* object)
{
    auto* item = new VARIANT;
    VariantInit(item);
    if (object) {
        item->vt = VT_DISPATCH;
        item->pdispVal = object;
    }
    InsertNode(item, m_head);
}

void CXList::SetItemValue(POSITION position, const VARIANT& value)
{
    auto* node = reinterpret_cast<Node*>(position);
    if (!node) return;
    // The copy is made before the old item goes, so `value` may be that very item, and a failed
    // copy leaves the node unchanged.
    VARIANT* item = NewItem(value);
    FreeItem(node->item);
    node->item = item;
}

void CXList::SetItemString(POSITION position, LPCTSTR text)
{
    auto* node = reinterpret_cast<Node*>(position);
    if (!node) return;
    FreeItem(node->item);
    node->item = NewStringItem(text);
}

// Moves a text to the head of the list, or adds it there. Only the first match is removed, and the
// loop has to stop then, because the node's links are gone.
void CXList::AddStringHeadUnique(LPCTSTR text, bool ignoreCase)
{
    const CString wanted = text ? text : u"";
    for (Node* node = m_head; node; node = node->next) {
        const CString have = TextOf(*node->item);
        if (ignoreCase ? have.CompareNoCase(wanted) == 0 : have == wanted) {
            FreeItem(Unlink(node));
            break;
        }
    }
    AddStringHead(wanted);
}

// Returns the item at `position` and moves on; past the tail the position becomes null, which ends
// a caller's loop. The item stays the list's own.
const VARIANT* CXList::GetNext(POSITION& position) const
{
    auto* node = reinterpret_cast<Node*>(position);
    if (!node) return nullptr;
    position = reinterpret_cast<POSITION>(node->next);
    return node->item;
}

// An empty text can be an empty item as well as the end, so a loop should test the position and
// not the text.
CString CXList::GetNextString(POSITION& position) const
{
    const VARIANT* item = GetNext(position);
    return item ? TextOf(*item) : CString();
}

const VARIANT* CXList::GetAt(int index) const
{
    const Node* node = NodeAt(index);
    return node ? node->item : nullptr;
}

// The list is emptied before the items are freed: freeing an item may release an object and run
// its code, which then finds an empty list instead of nodes half taken down. `next` is read first
// because FreeNode clears it.
void CXList::RemoveAll()
{
    Node* node = m_head;
    m_head = m_tail = nullptr;
    m_count = 0;
    while (node) {
        Node* next = node->next;
        FreeItem(node->item);
        FreeNode(node);
        node = next;
    }
}

// Appends to `out` without clearing it. Items with empty text are left out, so the result can be
// shorter than the list.
void CXList::ToStringList(const CXList* list, CStringList& out)
{
    if (!list) return;
    for (const Node* node = list->m_head; node; node = node->next) {
        const CString text = TextOf(*node->item);
        if (!text.IsEmpty()) out.AddTail(text);
    }
}

// --- Sorting --------------------------------------------------------------------------------

void CXList::Sort() { SortNodes(m_head, nullptr); }

void CXList::SortRange(POSITION first, POSITION, IDispatch* compare)
{
    SortNodes(reinterpret_cast<Node*>(first), compare);
}

namespace {

// One item as the sort handles it. For a string the first four characters,
// folded as the comparison folds them, are packed into a number whose order
// is theirs: most comparisons end there without reaching the text.
struct SortEntry {
    VARIANT* item;
    // Points into the item's own string, so the item must stay unchanged while the entry is in
    // use.
    const char16_t* text;
    UINT length;
    bool isString;
    std::uint64_t prefix;
};

// Looks through one level of variant reference. A value that is not a string returns early with
// isString false, so its prefix is not compared.
SortEntry EntryOf(VARIANT* item)
{
    SortEntry e{item, nullptr, 0, false, 0};
    const VARIANT* v = item;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) != VT_BSTR) return e;
    e.isString = true;
    e.text = v->bstrVal ? v->bstrVal : u"";
    e.length = v->bstrVal ? SysStringLen(v->bstrVal) : 0;
    // Each character takes 16 bits, the first one the highest, and a short text is filled up with
    // zeros. "ab" becomes a, b, 0, 0 and "abc" becomes a, b, c, 0, so the shorter one has the
    // smaller number.
    for (UINT i = 0; i < 4; ++i)
        e.prefix = (e.prefix << 16) | (i < e.length ? FoldCaseForCompare(e.text[i]) : 0);
    return e;
}

// Equal prefixes settle nothing: "file1" and "file2" share "file", and the full comparison
// decides. A pair with a non-string on either side goes to CompareListItems.
int CompareEntries(const SortEntry& x, const SortEntry& y)
{
    if (x.isString && y.isString) {
        if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
        return CompareTextNoCase(x.text, x.length, y.text, y.length);
    }
    return CompareListItems(*x.item, *y.item);
}

} // namespace

// A stable merge sort, bottom-up, over the items of the run from `first` to
// the tail: O(n log n) comparisons, no recursion. The nodes stay where they
// are and take the items in their new order. Each pass merges from one
// buffer into the other, so the source buffer always holds every item once:
// when a compare function raises an error, the list is left in the order of
// the last complete pass, with no item lost or doubled.
void CXList::SortNodes(Node* first, IDispatch* compare)
{
    if (!first || !first->next) return;
    std::vector<SortEntry> from;
    for (Node* node = first; node; node = node->next) from.push_back(EntryOf(node->item));
    // Both buffers are allocated before any node changes, so running out of memory here leaves the
    // list as it was.
    std::vector<SortEntry> to(from.size());
    const auto cmp = [compare](const SortEntry& x, const SortEntry& y) {
        return compare ? CallCompareFunction(compare, *x.item, *y.item, false) : CompareEntries(x, y);
    };
    // Only the item pointers are written back. A position stays valid through a sort but then
    // shows whichever item has landed in its node.
    const auto store = [first](const std::vector<SortEntry>& entries) {
        Node* node = first;
        for (const SortEntry& entry : entries) {
            node->item = entry.item;
            node = node->next;
        }
    };
    const std::size_t n = from.size();
    try {
        // With 5 items, width 1 merges 0 with 1 and 2 with 3 and copies 4; width 2 merges 0-1 with
        // 2-3 and copies 4; width 4 merges 0-3 with 4.
        for (std::size_t width = 1; width < n; width *= 2) {
            for (std::size_t lo = 0; lo < n; lo += 2 * width) {
                // The limits are cut to n, so a last run without a partner has mid == hi and is
                // simply copied.
                const std::size_t mid = std::min(lo + width, n);
                const std::size_t hi = std::min(lo + 2 * width, n);
                std::size_t i = lo, j = mid, k = lo;
                while (i < mid && j < hi) {
                    // Equal items keep their order: the left one goes first.
                    if (cmp(from[i], from[j]) > 0) to[k++] = from[j++];
                    else to[k++] = from[i++];
                }
                while (i < mid) to[k++] = from[i++];
                while (j < hi) to[k++] = from[j++];
            }
            from.swap(to);
        }
    } catch (...) {
        store(from);
        throw;
    }
    store(from);
}

// --- Matching -------------------------------------------------------------------------------

bool CXList::Matches(const VARIANT& item, const CString& text, bool caseFlag, bool wildcard) const
{
    const CString itemText = SearchTextOfItem(item);
    // One flag, two meanings: exact case for wild cards, case-blind equality otherwise.
    if (wildcard) return MatchWildcard(itemText, text, caseFlag);
    return caseFlag ? itemText.CompareNoCase(text) == 0 : itemText == text;
}

// Without a compare function two items are the same when their texts are, so the number 5 equals
// the string "5". With one, its result decides, and a call that fails counts as not the same.
bool CXList::SameItem(const VARIANT& value, const VARIANT& item, IDispatch* compare)
{
    if (!compare) return TextOf(value) == TextOf(item);
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // Invoke expects arguments in reverse order: args[1] is the function's first parameter, the
    // new value, and args[0] its second, the item in the list.
    VariantCopy(&args[0], &item);
    VariantCopy(&args[1], &value);
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr =
        compare->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    const bool same = SUCCEEDED(hr) && VariantToBool(result, false);
    VariantClear(&result);
    return same;
}

// Removes at most one item, the first match met from the chosen end. It must return at once,
// because the loop would otherwise read the links of a freed node.
void CXList::RemoveEqual(const VARIANT& value, IDispatch* compare, bool fromTail)
{
    for (Node* node = fromTail ? m_tail : m_head; node; node = fromTail ? node->prev : node->next) {
        if (SameItem(value, *node->item, compare)) {
            FreeItem(Unlink(node));
            return;
        }
    }
}

// --- Script members --------------------------------------------------------------------------

LPDISPATCH CXList::GetHeadPositionMember() { return NewPosition(m_head); }
LPDISPATCH CXList::GetTailPositionMember() { return NewPosition(m_tail); }

// Returns the item at the position and moves the script's own position object forward. After the
// tail the position holds no node and generation 0, so a further call returns an empty value.
VARIANT CXList::GetNextMember(const VARIANT& value)
{
    auto* position = static_cast<CXPosition*>(GetObjectParam(value, u"1", u"List.getNext()", RUNTIME_CLASS(CXPosition)));
    if (!position || !position->IsValidFor(this)) return Empty();
    auto* node = static_cast<Node*>(position->Node());
    position->SetNode(node->next, node->next ? node->next->generation : 0);
    return Copy(node->item);
}

// The mirror of GetNextMember: before the head the position loses its node in the same way.
VARIANT CXList::GetPreviousMember(const VARIANT& value)
{
    auto* position =
        static_cast<CXPosition*>(GetObjectParam(value, u"1", u"List.getPrevious()", RUNTIME_CLASS(CXPosition)));
    if (!position || !position->IsValidFor(this)) return Empty();
    auto* node = static_cast<Node*>(position->Node());
    position->SetNode(node->prev, node->prev ? node->prev->generation : 0);
    return Copy(node->item);
}

LPDISPATCH CXList::AddTail(const VARIANT& value) { return NewPosition(InsertNode(NewItem(value), nullptr)); }

LPDISPATCH CXList::AddHead(const VARIANT& value) { return NewPosition(InsertNode(NewItem(value), m_head)); }

// Gives an empty value for a null node, so a script can test the result. The head and tail
// position members differ: on an empty list they return a position object without a node.
VARIANT CXList::PositionValue(Node* node)
{
    VARIANT out = Empty();
    if (node) {
        out.vt = VT_DISPATCH;
        out.pdispVal = NewPosition(node);
    }
    return out;
}

// After the tail node->next is null, which InsertNode takes as appending. A position that is not
// valid inserts nothing and gives an empty value.
VARIANT CXList::InsertAfter(const VARIANT& position, const VARIANT& value)
{
    Node* node = PositionNode(position, u"List.insertAfter()");
    return PositionValue(node ? InsertNode(NewItem(value), node->next) : nullptr);
}

VARIANT CXList::InsertBefore(const VARIANT& position, const VARIANT& value)
{
    Node* node = PositionNode(position, u"List.insertBefore()");
    return PositionValue(node ? InsertNode(NewItem(value), node) : nullptr);
}

BOOL CXList::RemoveAllMember()
{
    RemoveAll();
    return TRUE;
}

VARIANT CXList::GetPosition(long index) { return PositionValue(NodeAt(static_cast<int>(index))); }

// Unlink leaves the item to this method. Its content is handed over bit by bit and only the
// VARIANT itself is deleted; a VariantClear here would free the string or object the caller
// receives. RemoveTail and RemoveAt work the same way.
VARIANT CXList::RemoveHead()
{
    if (!m_head) return Empty();
    VARIANT* item = Unlink(m_head);
    VARIANT out = *item; // the item's content moves out
    delete item;
    return out;
}

VARIANT CXList::RemoveTail()
{
    if (!m_tail) return Empty();
    VARIANT* item = Unlink(m_tail);
    VARIANT out = *item;
    delete item;
    return out;
}

// Exchanges the item pointers, not the nodes: both positions stay valid and each now shows the
// other's item. If either is refused, nothing changes.
BOOL CXList::Swap(const VARIANT& first, const VARIANT& second)
{
    auto* a = static_cast<CXPosition*>(GetObjectParam(first, u"1", u"List.swap()", RUNTIME_CLASS(CXPosition)));
    auto* b = static_cast<CXPosition*>(GetObjectParam(second, u"2", u"List.swap()", RUNTIME_CLASS(CXPosition)));
    if (!a || !b || !a->IsValidFor(this) || !b->IsValidFor(this)) return FALSE;
    std::swap(static_cast<Node*>(a->Node())->item, static_cast<Node*>(b->Node())->item);
    return TRUE;
}

VARIANT CXList::RemoveAt(const VARIANT& position)
{
    Node* node = PositionNode(position, u"List.remove()");
    if (!node) return Empty();
    VARIANT* item = Unlink(node);
    VARIANT out = *item;
    delete item;
    return out;
}

// Accepts a position or anything that converts to an index, such as the string "2". A stale
// position, a failed conversion and an index out of range all give an empty value.
VARIANT CXList::GetAtMember(const VARIANT& where)
{
    if (auto* position = static_cast<CXPosition*>(VariantToObject(where, RUNTIME_CLASS(CXPosition)))) {
        if (!position->IsValidFor(this)) return Empty();
        return Copy(static_cast<Node*>(position->Node())->item);
    }
    // Has to come before the conversion: an empty value would convert to 0 and return the head
    // item.
    if (IsMissing(where)) return Empty();
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &where, 0, VT_I4))) return Empty();
    return Copy(GetAt(number.lVal));
}

VARIANT CXList::Item(long index) { return Copy(GetAt(static_cast<int>(index))); }

BOOL CXList::SortMember(const VARIANT& compare)
{
    // Nothing to order, so the argument is not even looked at.
    if (m_count < 2) return TRUE;
    IDispatch* function = VariantToDispatch(compare);
    // The function is held while the sort runs.
    if (function) function->AddRef();
    try {
        SortNodes(m_head, function);
    } catch (...) {
        if (function) function->Release();
        throw;
    }
    if (function) function->Release();
    return TRUE;
}

BOOL CXList::AppendList(const VARIANT& value)
{
    auto* other = static_cast<CXList*>(GetObjectParam(value, u"1", u"List.appendList()", RUNTIME_CLASS(CXList)));
    // Refuses the list itself: every item appended would become another node for the loop below to
    // visit, and it would not end.
    if (!other || other == this) return FALSE;
    for (const Node* node = other->m_head; node; node = node->next) AddVariant(*node->item);
    return TRUE;
}

VARIANT CXList::GetHead() { return Copy(m_head ? m_head->item : nullptr); }
VARIANT CXList::GetTail() { return Copy(m_tail ? m_tail->item : nullptr); }

// Returns the index of the first match, or -1. Both flags count as true when omitted, so a plain
// find uses wild cards with exact case.
long CXList::Find(LPCTSTR text, const VARIANT& caseFlag, const VARIANT& wildcardFlag)
{
    const CString wanted = text ? text : u"";
    const bool exactCase = VariantToBool(caseFlag, true);
    const bool wildcard = VariantToBool(wildcardFlag, true);
    long index = 0;
    for (const Node* node = m_head; node; node = node->next, ++index)
        if (Matches(*node->item, wanted, exactCase, wildcard)) return index;
    return -1;
}

// The matches go into a new list as copies; this list is unchanged. The flags have the same
// defaults as in Find.
LPDISPATCH CXList::Filter(LPCTSTR text, const VARIANT& caseFlag, const VARIANT& wildcardFlag)
{
    const CString wanted = text ? text : u"";
    const bool exactCase = VariantToBool(caseFlag, true);
    const bool wildcard = VariantToBool(wildcardFlag, true);
    auto* result = new CXList;
    try {
        for (const Node* node = m_head; node; node = node->next)
            if (Matches(*node->item, wanted, exactCase, wildcard)) result->AddVariant(*node->item);
    } catch (...) {
        // Nobody else holds the new list yet, so releasing its only reference frees it together
        // with the items copied so far.
        result->ExternalRelease();
        throw;
    }
    return result->GetIDispatch(FALSE);
}

// An equal item already in the list is replaced rather than kept, so the value ends up at the
// tail. The search starts there too, and AddHeadUnique does both at the head.
LPDISPATCH CXList::AddTailUnique(const VARIANT& value, const VARIANT& compare)
{
    RemoveEqual(value, VariantToDispatch(compare), true);
    return AddTail(value);
}

LPDISPATCH CXList::AddHeadUnique(const VARIANT& value, const VARIANT& compare)
{
    RemoveEqual(value, VariantToDispatch(compare), false);
    return AddHead(value);
}

// The separator is written only once there is text before it: with ",", the items "a", "" and "b"
// give "a,,b".
BSTR CXList::ToString(const VARIANT& separator)
{
    const std::u16string between = StringFromVariant(separator, u"");
    std::u16string result;
    for (const Node* node = m_head; node; node = node->next) {
        if (!result.empty()) result += between;
        result += StringFromVariant(*node->item, u"");
    }
    return AllocBstr(result);
}

// --- Stored form ----------------------------------------------------------------------------

void CXList::Serialize(CArchive& ar)
{
    // Name, count, then the items from head to tail; the reading half below must keep this order.
    if (ar.IsStoring()) {
        ar << m_strName;
        ar << static_cast<int>(m_count);
        for (const Node* node = m_head; node; node = node->next) WriteVariant(*node->item, ar);
        return;
    }
    // Reading appends to whatever the list already holds. If an item cannot be read and an
    // exception leaves the loop, the items read before it stay in the list.
    ObjectsReadScope scope(ar);
    ar >> m_strName;
    unsigned count = 0;
    ar >> count;
    // The count comes from the data: items are read one by one, so a count
    // past the end stops at the end of the data, never allocating ahead.
    for (unsigned i = 0; i < count; ++i) {
        VARIANT value;
        VariantInit(&value);
        ReadVariant(ar, value, scope.Table());
        auto* item = new VARIANT(value); // takes the value over
        InsertNode(item, nullptr);
    }
}
