/*
 * Keeps a script-visible tree of option items, each found by keypath in a bound map file or, when
 * none is bound, in an in-memory map. The shape of the tree lives in the items as keypaths: an
 * item names its first child and its next sibling, so walking the tree means one FindItem per
 * step. The add members update an item that is there, or make one, hang it below its parent
 * through LinkItem and save; parents must therefore be added before their children. The tool
 * builders lay out a tool's standard options over the same links.
 */
#include "scriptobjects/data/CXPropertyTree.h"

#include "scriptobjects/data/CXPropertyTreeItem.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/com/DispatchTable.h"

// The VTS lists in the map below must match each method's parameters in number, order and type:
// MFC builds the call from them, and a mismatch shows up only when a script makes the call.
IMPLEMENT_DYNAMIC(CXPropertyTree, CCmdTarget)

BEGIN_DISPATCH_MAP(CXPropertyTree, CCmdTarget)
    DISP_FUNCTION(CXPropertyTree, "getValue", GetValue, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXPropertyTree, "getItem", GetItem, VT_VARIANT, VTS_BSTR)
    DISP_FUNCTION(CXPropertyTree, "notify", Notify, VT_EMPTY, VTS_BSTR VTS_BSTR)
    DISP_FUNCTION(CXPropertyTree, "addLabelItem", AddLabelItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "removeAll", RemoveAll, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CXPropertyTree, "remove", Remove, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CXPropertyTree, "addRadioGroupItem", AddRadioGroupItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "addRadioButtonItem", AddRadioButtonItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "addCheckboxItem", AddCheckboxItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "addEditItem", AddEditItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "addComboboxItem", AddComboboxItem, VT_VARIANT,
                  VTS_BSTR VTS_BSTR VTS_BSTR VTS_VARIANT VTS_VARIANT VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXPropertyTree, "isDefined", IsDefined, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CXPropertyTree, "setItem", SetItem, VT_BOOL, VTS_VARIANT)
    DISP_PROPERTY_EX(CXPropertyTree, "type", GetType, SetNotSupported, VT_BSTR)
END_DISPATCH_MAP()

namespace {

// The same bits as CXProperty::ON_INHERIT and CXProperty::ON_DEPENDS. A property made from an
// item's definition takes over its options, so the values here and there must stay equal.
constexpr DWORD kOnInherit = 0x100;
constexpr DWORD kOnDepends = 0x2000;
// A subtree deeper than this is a loop of links in a damaged file.
constexpr int kMaxDepth = 256;

CString Text(const VARIANT& value, const char16_t* fallback = u"")
{
    const std::u16string text = StringFromVariant(value, fallback);
    return CString(text.c_str(), static_cast<int>(text.size()));
}

CString ParentKeypath(const CString& keypath)
{
    // The text before the last backslash: "tool\build\targets" gives "tool\build". "tool" has none
    // and gives an empty text, which the callers take to mean the root item.
    const int slash = keypath.ReverseFind(u'\\');
    return slash < 0 ? CString() : keypath.Left(slash);
}

// The options rule every add member with options shares.
void WarnInheritAndDepends(LPCTSTR keypath, DWORD options)
{
    // This only reports: with options of 0x2100 the line is written and the add goes on as asked.
    if ((options & kOnInherit) && (options & kOnDepends)) {
        CString line;
        line.Format(u"Error: ON_INHERIT and ON_DEPENDS cannot be used together. You can use ON_INIT. Keypath: %s\r\n",
                    keypath ? keypath : u"");
        WriteOutput(line);
    }
}

} // namespace

CXPropertyTree::CXPropertyTree() { EnableAutomation(); }

CXPropertyTree::~CXPropertyTree()
{
    // Each entry of m_items owns one reference to its item, taken in Store.
    for (auto& [key, item] : m_items) item->ExternalRelease();
    if (m_mapFile) m_mapFile->Release();
}

// Switches the tree to another store. Items held in memory are dropped, not carried over into the
// file. Nothing is read here; EnsureLoaded loads the file at the first lookup. With null the tree
// goes back to keeping its items in m_items.
void CXPropertyTree::BindMapFile(CXMapFile* file)
{
    for (auto& [key, item] : m_items) item->ExternalRelease();
    m_items.clear();
    // The new file gains its reference before the old one loses its own, so binding the same file
    // again cannot destroy it in between.
    if (file) file->AddRef();
    if (m_mapFile) m_mapFile->Release();
    m_mapFile = file;
}

void CXPropertyTree::EnsureLoaded()
{
    if (m_mapFile && !m_mapFile->IsLoaded()) m_mapFile->Load();
}

void CXPropertyTree::Save()
{
    // Without a file there is nothing to write: the change is already complete in m_items.
    if (!m_mapFile) return;
    // Items change in place, behind the map's back: it is told before it saves.
    m_mapFile->ForceUpdate();
    m_mapFile->Save();
}

// Looks the keypath up in whichever store is in use. The pointer is borrowed, since the store
// holds the reference: a caller that needs the item after its entry is erased must take a
// reference first, as Remove does. An empty keypath, a missing entry and an entry of another kind
// all give null, and LinkItem relies on that when it looks up an empty m_nextKeypath.
CXPropertyTreeItem* CXPropertyTree::FindItem(const CString& keypath)
{
    EnsureLoaded();
    if (keypath.IsEmpty()) return nullptr;
    if (!m_mapFile) {
        const auto it = m_items.find(std::u16string(keypath.GetString()));
        return it == m_items.end() ? nullptr : it->second;
    }
    VARIANT value;
    VariantInit(&value);
    if (!m_mapFile->GetValue(keypath, value)) return nullptr;
    auto* item = dynamic_cast<CXPropertyTreeItem*>(VariantToObject(value, RUNTIME_CLASS(CXPropertyTreeItem)));
    // The map file keeps its own reference: the item outlives this copy.
    VariantClear(&value);
    return item;
}

// Puts the item under its own keypath, in place of one already there. The store keeps a reference
// of its own, so a caller that created the item still has to give up the one it holds.
void CXPropertyTree::Store(CXPropertyTreeItem* item)
{
    if (!m_mapFile) {
        // Taken before the old entry is released: storing the very item that is already there
        // could otherwise drop its last reference.
        item->ExternalAddRef();
        auto [it, added] = m_items.emplace(std::u16string(item->m_keypath.GetString()), item);
        if (!added) {
            it->second->ExternalRelease();
            it->second = item;
        }
        return;
    }
    m_mapFile->SetObject(item->m_keypath, item->GetIDispatch(FALSE));
}

void CXPropertyTree::Erase(const CString& keypath)
{
    if (!m_mapFile) {
        const auto it = m_items.find(std::u16string(keypath.GetString()));
        if (it == m_items.end()) return;
        // The entry goes before the reference does, so m_items is not left holding a pointer to an
        // item the release destroys.
        CXPropertyTreeItem* item = it->second;
        m_items.erase(it);
        item->ExternalRelease();
        return;
    }
    m_mapFile->Remove(keypath);
}

std::vector<CString> CXPropertyTree::Keypaths()
{
    EnsureLoaded();
    // The keys are copied out, so a caller may add or remove items while it goes through the
    // result. The root item's key is among them once that item has been made.
    std::vector<CString> keys;
    if (!m_mapFile) {
        for (auto& [key, item] : m_items) keys.emplace_back(key.c_str());
        return keys;
    }
    CString key, text;
    for (POSITION pos = m_mapFile->GetStartPosition(); pos && m_mapFile->GetNextString(pos, key, text);)
        keys.push_back(key);
    return keys;
}

CXPropertyTreeItem* CXPropertyTree::GetChildItem(const CString& base, const CString& name)
{
    // Base "tool" and name "build" look up "tool\build"; with an empty name the base itself is
    // meant.
    return FindItem(name.IsEmpty() ? base : base + u"\\" + name);
}

// Finds the item a new keypath hangs from. A keypath without a backslash belongs to the root item,
// which is made on first need. A deeper one needs its parent to be there: adding
// "tool\build\targets" throws unless "tool\build" exists. The result is thus not null, and the add
// members call this before they create their item, so a throw leaves nothing half made.
CXPropertyTreeItem* CXPropertyTree::GetParentItem(const CString& keypath)
{
    const CString parentKeypath = ParentKeypath(keypath);
    if (parentKeypath.IsEmpty()) {
        if (CXPropertyTreeItem* root = FindItem(kRootKey)) return root;
        auto* root = new CXPropertyTreeItem;
        root->m_keypath = kRootKey;
        Store(root);
        // Store took a reference of its own, so the creator's can go and the pointer stays valid
        // through the tree.
        root->ExternalRelease();
        return root;
    }
    if (CXPropertyTreeItem* parent = FindItem(parentKeypath)) return parent;
    CString text;
    text.Format(u"The parent keypath \"%s\" for the child keypath \"%s\" does not exist. The parent keypath must be "
                u"defined before you can insert a child item into the PropertyTree.",
                parentKeypath.GetString(), keypath.GetString());
    throw DispatchException(1000, std::u16string(text.GetString()));
}

CXPropertyTreeItem* CXPropertyTree::GetFirstChild(CXPropertyTreeItem* item)
{
    return item && !item->m_childKeypath.IsEmpty() ? FindItem(item->m_childKeypath) : nullptr;
}

CXPropertyTreeItem* CXPropertyTree::GetNextSibling(CXPropertyTreeItem* item)
{
    return item && !item->m_nextKeypath.IsEmpty() ? FindItem(item->m_nextKeypath) : nullptr;
}

CXPropertyTreeItem* CXPropertyTree::GetLastChild(CXPropertyTreeItem* item)
{
    CXPropertyTreeItem* last = GetFirstChild(item);
    // A chain that comes back on itself (a damaged file) ends where it loops.
    for (int steps = 0; last && steps < 100000; ++steps) {
        CXPropertyTreeItem* next = GetNextSibling(last);
        // An item that names itself stops the walk at once; a longer loop, such as a to b to a,
        // runs until the step limit ends it.
        if (!next || next == last) break;
        last = next;
    }
    return last;
}

// Places a new item among its siblings: right after `previous` if there is one, else behind the
// parent's last child, else as the parent's first child. With a and c in the chain, linking b
// after a sets b's next to c and a's next to b. The call uses up the creator's reference, so
// afterwards the item lives by the tree's reference alone.
void CXPropertyTree::LinkItem(CXPropertyTreeItem* item, CXPropertyTreeItem* previous, CXPropertyTreeItem* parent)
{
    if (previous) {
        // The old link has to be read before the next line overwrites it, or the rest of the chain
        // would be lost. It is taken over only if it still leads to an item, so a stale keypath
        // ends the chain here.
        item->m_nextKeypath = FindItem(previous->m_nextKeypath) ? previous->m_nextKeypath : CString();
        previous->m_nextKeypath = item->m_keypath;
    } else if (CXPropertyTreeItem* last = GetLastChild(parent)) {
        last->m_nextKeypath = item->m_keypath;
    } else if (parent) {
        parent->m_childKeypath = item->m_keypath;
    }
    Store(item);
    item->ExternalRelease();
    Save();
}

CXPropertyTreeItem* CXPropertyTree::AddNew(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info)
{
    CXPropertyTreeItem* parent = GetParentItem(keypath);
    auto* item = new CXPropertyTreeItem;
    item->m_kind = kind;
    item->m_keypath = keypath;
    item->m_label = label;
    item->m_info = info;
    // The tree's reference is the creator's: the item stays valid for the caller.
    LinkItem(item, nullptr, parent);
    return item;
}

VARIANT CXPropertyTree::ItemResult(CXPropertyTreeItem* item)
{
    VARIANT result;
    VariantInit(&result);
    if (item) {
        result.vt = VT_DISPATCH;
        // TRUE adds the reference that the returned VARIANT owns and its receiver clears. Without
        // an item the result stays VT_EMPTY.
        result.pdispVal = item->GetIDispatch(TRUE);
    }
    return result;
}

VARIANT CXPropertyTree::GetValue(LPCTSTR keypath)
{
    VARIANT result;
    VariantInit(&result);
    // A copy of the value as stored: no handler runs and no inheritance is followed, unlike
    // CXProperty::GetValue. An unknown keypath gives VT_EMPTY.
    if (CXPropertyTreeItem* item = FindItem(keypath)) VariantCopy(&result, &item->m_value);
    return result;
}

VARIANT CXPropertyTree::GetItem(LPCTSTR keypath)
{
    EnsureLoaded();
    VARIANT result;
    VariantInit(&result);
    if (m_mapFile) {
        // The entry is handed out as the file holds it, so one that is no CXPropertyTreeItem
        // reaches the script too, where FindItem would give null.
        if (keypath && *keypath) m_mapFile->GetValue(keypath, result);
        return result;
    }
    return ItemResult(FindItem(keypath));
}

VARIANT CXPropertyTree::AddPlainItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info)
{
    // An item already there is changed in place and so keeps its links, value and options.
    if (CXPropertyTreeItem* item = FindItem(keypath)) {
        item->m_kind = kind;
        item->m_keypath = keypath;
        item->m_label = label;
        item->m_info = info;
        Save();
        return ItemResult(item);
    }
    return ItemResult(AddNew(kind, keypath, label, info));
}

// The two last arguments are accepted and ignored; they stay in the signature because the dispatch
// map declares them.
VARIANT CXPropertyTree::AddLabelItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT&, const VARIANT&)
{
    return AddPlainItem(CXPropertyTreeItem::kLabel, keypath, label, info);
}

VARIANT CXPropertyTree::AddRadioGroupItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT&)
{
    return AddPlainItem(CXPropertyTreeItem::kRadioGroup, keypath, label, info);
}

// Shared by radio buttons and check boxes. The item's data is the text the box stands for, "true"
// by default, and its value is that text while checked and empty while not. A new box given the
// value "debug" thus starts with the value "debug" when checked and "" when unchecked, with
// "debug" as its data either way.
VARIANT CXPropertyTree::AddToggleItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked,
                                      const VARIANT& options, const VARIANT& value)
{
    const DWORD bits = static_cast<DWORD>(OptionalIntParam(options, 0));
    WarnInheritAndDepends(keypath, bits);
    // An inherited box takes its state from its source, never from the argument.
    const bool on = !(bits & kOnInherit) && OptionalBoolParam(checked, false);
    CXPropertyTreeItem* item = FindItem(keypath);
    const bool existing = item != nullptr;
    // A missing parent fails the call before anything is made.
    CXPropertyTreeItem* parent = existing ? nullptr : GetParentItem(keypath);
    VARIANT data;
    VariantInit(&data);
    SetVariantString(data, Text(value, u"true").GetString());
    if (!existing) {
        item = new CXPropertyTreeItem;
        item->m_keypath = keypath;
        // The data must be set before SetValue further down reads m_data, or a new checked box
        // would get no value from it.
        item->SetData(data);
        // The tree's reference is the creator's: the item stays valid here.
        LinkItem(item, nullptr, parent);
    }
    item->m_kind = kind;
    item->m_info = info;
    item->m_label = label;
    // Checked stands for the value the box has had so far; a box updated
    // takes the new value afterwards (a radio button keeps its own).
    item->SetValueText(u"");
    if (on) item->SetValue(item->m_data);
    if (existing && kind == CXPropertyTreeItem::kCheckBox) item->SetData(data);
    VariantClear(&data);
    // LinkItem saved a new item before its kind, label, info and value were set, so it takes this
    // save to write them. For an updated box it is the only one.
    Save();
    return ItemResult(item);
}

VARIANT CXPropertyTree::AddRadioButtonItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked,
                                           const VARIANT& options, const VARIANT& value)
{
    return AddToggleItem(CXPropertyTreeItem::kRadioButton, keypath, label, info, checked, options, value);
}

VARIANT CXPropertyTree::AddCheckboxItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked,
                                        const VARIANT& options, const VARIANT& value)
{
    return AddToggleItem(CXPropertyTreeItem::kCheckBox, keypath, label, info, checked, options, value);
}

// Makes or updates the item for the edit and combo box members. The final save is left to them,
// since each still has fields of its own to set. updateOptions says whether an item already there
// takes the new options: a combo box does, an edit item keeps those it has.
CXPropertyTreeItem* CXPropertyTree::AddValueItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info,
                                                 const VARIANT& value, const VARIANT& options, bool updateOptions)
{
    const DWORD bits = static_cast<DWORD>(OptionalIntParam(options, 0));
    WarnInheritAndDepends(keypath, bits);
    // With ON_INHERIT the value names the keypath the item inherits from.
    const CString text = Text(value);
    const bool inherits = (bits & kOnInherit) != 0;
    CXPropertyTreeItem* item = FindItem(keypath);
    if (item) {
        item->SetValueText(text);
        if (inherits) item->m_inheritKeypath = text;
        if (updateOptions) item->m_options = bits;
    } else {
        CXPropertyTreeItem* parent = GetParentItem(keypath);
        item = new CXPropertyTreeItem;
        item->m_keypath = keypath;
        item->m_options = bits;
        // For an inheriting item the text is a keypath, so it goes to m_inheritKeypath and the new
        // item is given no value of its own.
        if (inherits)
            item->m_inheritKeypath = text;
        else
            item->SetValueText(text);
        // The tree's reference is the creator's: the item stays valid here.
        LinkItem(item, nullptr, parent);
    }
    item->m_kind = kind;
    item->m_info = info;
    item->m_label = label;
    return item;
}

VARIANT CXPropertyTree::AddEditItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& value,
                                    const VARIANT& options, const VARIANT& cookie)
{
    CXPropertyTreeItem* item = AddValueItem(CXPropertyTreeItem::kEdit, keypath, label, info, value, options, false);
    item->m_cookie = Text(cookie);
    // Needed for a new item as well: LinkItem saved it before the cookie, kind, label and info
    // were in place.
    Save();
    return ItemResult(item);
}

VARIANT CXPropertyTree::AddComboboxItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& value,
                                        const VARIANT& options, const VARIANT& choices, const VARIANT& valueFormat)
{
    // An existing item is updated whether or not the tree has a file.
    CXPropertyTreeItem* item = AddValueItem(CXPropertyTreeItem::kComboBox, keypath, label, info, value, options, true);
    item->m_valueFormat = Text(valueFormat);
    item->SetData(choices);
    Save();
    return ItemResult(item);
}

// The root item goes with the rest; GetParentItem makes a new one at the next top-level add.
void CXPropertyTree::RemoveAll()
{
    EnsureLoaded();
    if (m_mapFile) {
        m_mapFile->RemoveAll();
    } else {
        for (auto& [key, item] : m_items) item->ExternalRelease();
        m_items.clear();
    }
    Save();
}

// Erases everything below the item, but not the item itself, working from the deepest children up.
// Depth 0 handles the direct children, and each level of recursion adds one; a level beyond
// kMaxDepth is left as it is.
void CXPropertyTree::RemoveSubtree(CXPropertyTreeItem* item, int depth)
{
    if (depth > kMaxDepth) return;
    CXPropertyTreeItem* child = GetFirstChild(item);
    for (int steps = 0; child && steps < 100000; ++steps) {
        // Looked up while the child is still in the tree, because the link to the next sibling is
        // kept in the child.
        CXPropertyTreeItem* next = GetNextSibling(child);
        const CString key = child->m_keypath;
        // The child stays alive while its own children go.
        child->ExternalAddRef();
        RemoveSubtree(child, depth + 1);
        Erase(key);
        child->ExternalRelease();
        if (next == child) break;
        child = next;
    }
}

// Takes out the subtree first, then closes the gap in the sibling chain, then erases the item
// itself. In a chain a, b, c, removing b makes a point to c, while removing a makes b the parent's
// first child.
void CXPropertyTree::Remove(LPCTSTR keypathText)
{
    const CString keypath = keypathText ? keypathText : u"";
    CXPropertyTreeItem* item = FindItem(keypath);
    if (!item) {
        // An entry that holds no item is dropped all the same.
        if (m_mapFile && !keypath.IsEmpty() && m_mapFile->Remove(keypath)) Save();
        return;
    }
    // Held through the whole removal, since the item's m_nextKeypath is still read when the chain
    // is closed.
    item->ExternalAddRef();
    RemoveSubtree(item, 0);
    const CString parentKeypath = ParentKeypath(keypath);
    // A top-level item hangs from the root item. If no parent is found there is no chain to mend,
    // and the item is erased all the same.
    CXPropertyTreeItem* parent = FindItem(parentKeypath.IsEmpty() ? CString(kRootKey) : parentKeypath);
    if (parent) {
        // Links are compared without regard to case, so a link spelled "Tool\Build" still matches
        // the keypath "tool\build".
        if (parent->m_childKeypath.CompareNoCase(keypath) == 0) {
            parent->m_childKeypath = item->m_nextKeypath;
        } else {
            CXPropertyTreeItem* sibling = GetFirstChild(parent);
            for (int steps = 0; sibling && steps < 100000; ++steps) {
                if (sibling->m_nextKeypath.CompareNoCase(keypath) == 0) {
                    sibling->m_nextKeypath = item->m_nextKeypath;
                    break;
                }
                CXPropertyTreeItem* next = GetNextSibling(sibling);
                if (next == sibling) break;
                sibling = next;
            }
        }
    }
    Erase(keypath);
    item->ExternalRelease();
    Save();
}

// Answers from the disk and not from the items in memory: the file must open for reading and hold
// at least one byte. A tree without a file and a file of 0 bytes both give FALSE.
BOOL CXPropertyTree::IsDefined()
{
    if (!m_mapFile) return FALSE;
    CString path = m_mapFile->GetFileName();
    path.MakeLower();
    const HANDLE file =
        ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    const DWORD size = ::GetFileSize(file, nullptr);
    ::CloseHandle(file);
    // GetFileSize reports failure as INVALID_FILE_SIZE, a large unsigned number that would pass
    // the test for at least one byte, so it is ruled out first.
    return size != INVALID_FILE_SIZE && size >= 1;
}

BOOL CXPropertyTree::SetItem(const VARIANT& value)
{
    auto* item = dynamic_cast<CXPropertyTreeItem*>(VariantToObject(value, RUNTIME_CLASS(CXPropertyTreeItem)));
    if (!item) return FALSE;
    EnsureLoaded();
    // The item goes under its own keypath, in place of one already there. No parent or sibling is
    // linked to it and Save is not called here.
    Store(item);
    return TRUE;
}

// --- The tool tree builders --------------------------------------------------------------

void CXPropertyTree::AddToolItem(int kind, const CString& keypath, const CString& label, const CString& info,
                                 const VARIANT* value, DWORD options, CXPropertyTreeItem* parent, const CString& after)
{
    // An item already there is left untouched, so running the builders again keeps the values and
    // options it has by now.
    if (FindItem(keypath)) return;
    // A parent passed in wins over the one the keypath implies, which lets an item hang elsewhere
    // in the tree than its keypath says.
    if (!parent) parent = GetParentItem(keypath);
    auto* item = new CXPropertyTreeItem;
    item->m_kind = kind;
    item->m_keypath = keypath;
    item->m_label = label;
    item->m_info = info;
    item->m_options = options;
    if (value) item->SetValue(*value);
    // The tree's reference is the creator's.
    LinkItem(item, after.IsEmpty() ? nullptr : FindItem(after), parent);
}

int CXPropertyTree::AddToolVersionItem(const CString& name, const CString& root, const CString& version)
{
    // The label has to come first: the version item takes FindItem(root) as its parent, and that
    // item may be made only here.
    AddToolItem(CXPropertyTreeItem::kLabel, root, name, u"Tool options for " + name, nullptr, 0);
    VARIANT text;
    VariantInit(&text);
    SetVariantString(text, version.GetString());
    AddToolItem(CXPropertyTreeItem::kEdit, root + u"\\version", u"Version", u"Properties version.", &text,
                0x70000000, FindItem(root));
    VariantClear(&text);
    return 1;
}

int CXPropertyTree::AddNoPropertiesItem(const CString& name)
{
    // A result of 1 means the item was there and was left as it is, label included; 0 means it has
    // just been added.
    if (FindItem(u"noproperties")) return 1;
    AddToolItem(CXPropertyTreeItem::kLabel, u"noproperties", name,
                u"Tool options for " + name +
                    u". This unit does not contain any build properties. Please select one of the build units below.",
                nullptr, 0, GetParentItem(u"noproperties"));
    return 0;
}

// Lays out a tool's standard options: the version, then the build options, then the tool options.
// SOURCE_BUILD in `base` brings in the directory, auto include and file type items; without it
// only buildName, targets, includeInBuild and scriptsFolder follow beside the version and the
// labels. Each `after` argument names the sibling an item should follow, and when that sibling is
// absent the item goes to the end of its parent's children.
int CXPropertyTree::AddToolOptionItems(const CString& root, const CString& name, const CString& sourceFileTypes,
                                       const CString& destinationFileTypes, const CString& extraFileTypes,
                                       const CString& scriptsFolder, const CString& version, DWORD base)
{
    const bool source = (base & SOURCE_BUILD) != 0;
    auto text = [](const CString& value) {
        VARIANT v;
        VariantInit(&v);
        SetVariantString(v, value.GetString());
        return v;
    };
    VARIANT empty = text(u"");
    VARIANT yes;
    VariantInit(&yes);
    yes.vt = VT_BOOL;
    yes.boolVal = VARIANT_TRUE;
    VARIANT all = text(u"*");
    VARIANT sourceTypes = text(sourceFileTypes);
    VARIANT destinationTypes = text(destinationFileTypes);
    VARIANT extraTypes = text(extraFileTypes);
    VARIANT scripts = text(scriptsFolder);
    constexpr int kLabel = CXPropertyTreeItem::kLabel, kEdit = CXPropertyTreeItem::kEdit,
                  kCombo = CXPropertyTreeItem::kComboBox;

    AddToolVersionItem(name, root, version);
    const CString build = root + u"\\build";
    // The build options hang below the root item of the tree, not below the
    // type's own: they are found by keypath.
    AddToolItem(kLabel, build, u"Build", u"Build options.", nullptr, base | 0x30000000, GetParentItem(u"build"));
    // AddToolItem returns nothing and may have kept an item already there, so the parent for the
    // items below is looked up by keypath.
    CXPropertyTreeItem* buildItem = FindItem(build);
    // In the bits CXProperty::Option names, 0x30108200 holds IS_STRING (0x100000), ON_VALIDATE
    // (0x8000) and ON_INIT (0x200); the 0x30000000 part has no name there.
    AddToolItem(kEdit, build + u"\\buildName", u"Build name", u"The name of this build.", &empty, base | 0x30108200,
                buildItem);
    AddToolItem(kEdit, build + u"\\targets", u"Targets",
                u"List of the targets for this unit. A target represents one or more build units that will be built at "
                u"the same time. For example, you could have both 'test' and 'deploy' targets for a cgi application. "
                u"The test build could compile, link and start cgi application in a test environment. The deploy "
                u"build could compile, link, upload the cgi application, and test using live environment. Separate "
                u"multiple targets with semicolons. Targets are not case sensitive (e.g., 'test' and 'Test' are the "
                u"same). To select a configuration use the Build/Select Configuration...",
                &empty, base | 0x30100200, buildItem);
    if (source) {
        AddToolItem(kEdit, build + u"\\sourceDirectory", u"Source directory",
                    u"The source directory of the files that are contained in this build.", &empty, base | 0x30108600,
                    buildItem);
        AddToolItem(kEdit, build + u"\\destinationDirectory", u"Destination directory",
                    u"The destination directory is the folder where output files will be put.", &empty,
                    base | 0x30108600, buildItem, build + u"\\sourceDirectory");
        AddToolItem(kCombo, build + u"\\autoInclude", u"Auto include files",
                    u"If this option is on then the build will search for files to be auto included. See "
                    u"includeFolders, excludeFolders, and filterFiles properties for conditions.",
                    &yes, base | 0x30010000, buildItem, build + u"\\destinationDirectory");
    }
    // In a new source build this goes in directly behind destinationDirectory and so ahead of
    // autoInclude, which was put there just before. With the two items below, the chain then reads
    // destinationDirectory, includeInBuild, includeFolders, excludeFolders, autoInclude. Without
    // SOURCE_BUILD there is no destinationDirectory, and the item lands behind targets.
    AddToolItem(kCombo, build + u"\\includeInBuild", u"Include in build",
                u"Include this build when using the Build or Rebuild command.", &yes, base | 0x30010000, buildItem,
                build + u"\\destinationDirectory");
    if (source) {
        AddToolItem(kEdit, build + u"\\includeFolders", u"Include folders",
                    u"Include folders when searching for files to auto include. This value is a wild card expression "
                    u"using * and ?. The * represents one or more characters. The ? represents exactly one "
                    u"character. This value is only used if auto inlcude is true. The default value of '*' means "
                    u"that all folders will be included. To exclude all subfolders set this value to empty.",
                    &all, base | 0x30102000, buildItem, build + u"\\includeInBuild");
        AddToolItem(kEdit, build + u"\\excludeFolders", u"Exclude folders",
                    u"Exclude folders when searching for files to auto include. This value is a wild card expression "
                    u"using * and ?. The * represents one or more characters. The ? represents exactly one "
                    u"character. This value is only used if auto include is true. The empty default value means "
                    u"that no additional folders will be excluded. Note that hidden folders are by default excluded "
                    u"before this test is applied.",
                    &empty, base | 0x30102000, buildItem, build + u"\\includeFolders");
    }
    const CString tool = root + u"\\tool";
    AddToolItem(kLabel, tool, u"Tool", u"Tool properties.", nullptr, 0, FindItem(root));
    CXPropertyTreeItem* toolItem = FindItem(tool);
    if (source) {
        AddToolItem(kEdit, tool + u"\\sourceFileTypes", u"Source file types",
                    u"The source file types determine which files are included in a build. Separate multiple entries "
                    u"with semicolons.",
                    &sourceTypes, base, toolItem);
        // The added 0x1 is CXProperty::READ_ONLY.
        AddToolItem(kEdit, tool + u"\\destinationFileTypes", u"Destination file types",
                    u"The destination file types specify the type of files that are generated. Separate multiple "
                    u"entries with semicolons.",
                    &destinationTypes, base | 0x1, toolItem, tool + u"\\sourceFileTypes");
        AddToolItem(kEdit, tool + u"\\extraFileTypes", u"Extra file types",
                    u"The extra file types define file types used indirectly by the tool. Files with these types will "
                    u"be shown in the project tabs.  Separate multiple entries with semicolons.",
                    &extraTypes, base, toolItem, tool + u"\\destinationFileTypes");
    }
    // Without SOURCE_BUILD there is no extraFileTypes to follow, and in a new tree this becomes
    // the only child of the tool label. Its options do not include `base`.
    AddToolItem(kEdit, tool + u"\\scriptsFolder", u"Scripts folder",
                u"The folder containing the build scripts for this tool. This is not the directory that conatins the "
                u"actual tools.",
                &scripts, 3, toolItem, tool + u"\\extraFileTypes");
    // `yes` is left out because a VT_BOOL owns no memory, while the others were filled by
    // SetVariantString.
    for (VARIANT* v : {&empty, &all, &sourceTypes, &destinationTypes, &extraTypes, &scripts}) VariantClear(v);
    return 1;
}

BSTR CXPropertyTree::GetType()
{
    // Reading the type has a side effect: this object is recorded in g_pLastTypedObject.
    g_pLastTypedObject = this;
    return AllocBstr(u"PropertyTree");
}
