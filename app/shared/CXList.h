// The script object "List": an ordered list of values that the list owns,
// the collection type of the whole program. Every value put in is a copy
// (strings duplicated, object references counted) and every value handed
// out is again a copy. Scripts walk it with positions, insert anywhere,
// search, filter, insert without duplicates and sort, with or without a
// compare function of their own.
//
// Positions: a position names a node and this list. Nodes live in the
// list's own blocks until the list goes, and each node carries a generation
// that changes when it is freed, so a position whose node was removed, or
// whose list is gone, is invalid and never reaches freed memory.
//
// Stored form: the name, the item count (4 bytes), then one VARIANT record
// per item in order. Loading appends.
#pragma once

#include "app/shared/CXPosition.h"
#include "app/shared/ArchiveStreamPersist.h"
#include "app/shared/VariantArchive.h"

#include "platform/base/collections.h"
#include "platform/mfc/afxdisp.h"

#include <cstdint>
#include <deque>
#include <vector>

class CXList : public CCmdTarget, public ScriptObjectLink, public PositionContainer {
    DECLARE_SERIAL(CXList)
public:
    // One reference, held by the creator.
    CXList();
    ~CXList() override;

    // --- The program's own operations (a POSITION is a node) -------------------------
    // Appends a copy of the value; returns the new item.
    VARIANT* AddVariant(const VARIANT& value);
    void AddString(LPCTSTR text);
    void AddStringHead(LPCTSTR text);
    // Appends the object as an item; `addRef` false hands the caller's reference over.
    void AddObject(IDispatch* object, bool addRef);
    // Inserts the object at the front; the caller's reference is handed over.
    void AddObjectHead(IDispatch* object);
    void SetItemValue(POSITION node, const VARIANT& value);
    void SetItemString(POSITION node, LPCTSTR text);
    // Removes the first item (from the head) whose text equals `text`
    // (without case when `ignoreCase`), then inserts the text at the front.
    void AddStringHeadUnique(LPCTSTR text, bool ignoreCase);
    int GetCount() const { return m_count; }
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_head); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_tail); }
    // The item at the position (not a copy); the position moves on.
    const VARIANT* GetNext(POSITION& position) const;
    // The text of the item at the position; the position moves on.
    CString GetNextString(POSITION& position) const;
    // The item at a zero-based index (not a copy), null when out of range.
    const VARIANT* GetAt(int index) const;
    void RemoveAll();
    // Sorts by the built-in order.
    void Sort();
    // Sorts the run from `first` to `last`, which must be the tail; with a
    // compare function, raises its script errors (the list stays whole).
    void SortRange(POSITION first, POSITION last, IDispatch* compare = nullptr);

    // Appends the text of every item of `list` whose text is not empty to
    // `out`; a value without a text form counts as empty.
    static void ToStringList(const CXList* list, CStringList& out);

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }
    // Stream persistence over Serialize.
    IUnknown* GetInterfaceHook(const void* iid) override { return m_persist.Answer(iid); }
    static const CLSID& ClassId();
    bool HasPositionTarget(const CXPosition& position) const override;

    // --- Script members ---------------------------------------------------------------
    BSTR GetType();
    long GetCountMember() { return GetCount(); }
    LPDISPATCH GetHeadPositionMember();
    LPDISPATCH GetTailPositionMember();
    VARIANT GetNextMember(const VARIANT& position);
    VARIANT GetPreviousMember(const VARIANT& position);
    LPDISPATCH AddTail(const VARIANT& value);
    LPDISPATCH AddHead(const VARIANT& value);
    VARIANT InsertAfter(const VARIANT& position, const VARIANT& value);
    VARIANT InsertBefore(const VARIANT& position, const VARIANT& value);
    BOOL RemoveAllMember();
    VARIANT GetPosition(long index);
    VARIANT RemoveHead();
    VARIANT RemoveTail();
    BOOL Swap(const VARIANT& first, const VARIANT& second);
    VARIANT RemoveAt(const VARIANT& position);
    VARIANT GetAtMember(const VARIANT& where);
    VARIANT Item(long index);
    BOOL SortMember(const VARIANT& compare);
    BOOL AppendList(const VARIANT& list);
    VARIANT GetHead();
    VARIANT GetTail();
    long Find(LPCTSTR text, const VARIANT& caseFlag, const VARIANT& wildcardFlag);
    LPDISPATCH Filter(LPCTSTR text, const VARIANT& caseFlag, const VARIANT& wildcardFlag);
    LPDISPATCH AddTailUnique(const VARIANT& value, const VARIANT& compare);
    LPDISPATCH AddHeadUnique(const VARIANT& value, const VARIANT& compare);
    BSTR ToString(const VARIANT& separator);
    CString m_strName;
    DECLARE_DISPATCH_MAP()

private:
    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr;
        VARIANT* item = nullptr;
        std::uint64_t generation = 0; // 0 while free
    };
    Node* NewNode(VARIANT* item);
    void FreeNode(Node* node);
    Node* InsertNode(VARIANT* item, Node* before); // before null: at the tail
    // Unlinks the node and hands its item to the caller.
    VARIANT* Unlink(Node* node);
    Node* NodeAt(int index) const;
    // The node of a position argument valid for this list, else null;
    // raises the script error when the argument is no position.
    Node* PositionNode(const VARIANT& position, const char16_t* member) const;
    LPDISPATCH NewPosition(Node* node);
    // The same as a value: empty when there is no node.
    VARIANT PositionValue(Node* node);
    // Whether two items count as one for the unique insertions.
    static bool SameItem(const VARIANT& value, const VARIANT& item, IDispatch* compare);
    // Removes one item equal to the value, searching from the head or the tail.
    void RemoveEqual(const VARIANT& value, IDispatch* compare, bool fromTail);
    void SortNodes(Node* first, IDispatch* compare);
    bool Matches(const VARIANT& item, const CString& text, bool caseFlag, bool wildcard) const;

    PositionOwnerRef m_positionOwner;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    std::deque<Node> m_nodes;   // every node ever made, freed or not
    std::vector<Node*> m_free;
    std::uint64_t m_nextGeneration = 1;
    ArchiveStreamPersist m_persist{*this, ClassId()};
};
