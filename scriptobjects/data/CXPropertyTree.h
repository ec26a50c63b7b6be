// The script object "PropertyTree": a set of options defined as a tree of
// items (CXPropertyTreeItem) addressed by keypaths, names joined by "\". The
// invisible item "$$rootkey" is the root; an item names its first child and
// its next sibling, and the chain of children is the order they are shown
// in. The parent of "a\b\c" is "a\b"; an item without "\" hangs below the
// root.
//
// A tree is backed by a map file (each entry an item under its keypath; the
// file is saved after every add and remove) or kept in memory. Keys compare
// case-sensitively.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>
#include <vector>

class CXMapFile;
class CXPropertyTreeItem;

class CXPropertyTree : public CCmdTarget {
    DECLARE_DYNAMIC(CXPropertyTree)
public:
    static constexpr const char16_t* kRootKey = u"$$rootkey";

    // One reference, held by the creator; an empty tree in memory.
    CXPropertyTree();
    ~CXPropertyTree() override;
    CXPropertyTree(const CXPropertyTree&) = delete;
    CXPropertyTree& operator=(const CXPropertyTree&) = delete;

    // With a map file the tree takes a reference on it and its entries are the
    // items; null gives the tree an empty map of its own.
    void BindMapFile(CXMapFile* file);
    CXMapFile* MapFile() const { return m_mapFile; }

    // The item under the keypath (no reference added), or null for an empty
    // keypath, a missing key or an entry that holds no item.
    CXPropertyTreeItem* FindItem(const CString& keypath);
    // The item of the keypath without its last component ("$$rootkey" for a
    // keypath without "\", made when missing); raises error 1000 when that
    // item does not exist.
    CXPropertyTreeItem* GetParentItem(const CString& keypath);
    CXPropertyTreeItem* GetFirstChild(CXPropertyTreeItem* item);
    CXPropertyTreeItem* GetNextSibling(CXPropertyTreeItem* item);
    CXPropertyTreeItem* GetLastChild(CXPropertyTreeItem* item);
    // Links the new item after `previous` (or as the parent's last child when
    // null) and stores it under its keypath (the tree takes the caller's
    // reference); saves the map file.
    void LinkItem(CXPropertyTreeItem* item, CXPropertyTreeItem* previous, CXPropertyTreeItem* parent);
    // Every keypath of the tree, in the map's order.
    std::vector<CString> Keypaths();
    // The item of `base` joined with `name` by one "\\" (an empty name: `base`).
    CXPropertyTreeItem* GetChildItem(const CString& base, const CString& name);

    // The standard items of a build type's tree, each made only when its
    // keypath is missing. `SOURCE_BUILD` in the base options adds the items
    // of builds made from source files. Answers 1.
    static constexpr DWORD SOURCE_BUILD = 0x2000000;
    int AddToolOptionItems(const CString& root, const CString& name, const CString& sourceFileTypes,
                           const CString& destinationFileTypes, const CString& extraFileTypes,
                           const CString& scriptsFolder, const CString& version, DWORD baseOptions);
    // The "noproperties" label of a type without options: 0 when it was
    // added, 1 when it existed.
    int AddNoPropertiesItem(const CString& name);
    // The root label and its version item; answers 1.
    int AddToolVersionItem(const CString& name, const CString& root, const CString& version);

    // Script members.
    VARIANT GetValue(LPCTSTR keypath);
    VARIANT GetItem(LPCTSTR keypath);
    void Notify(LPCTSTR, LPCTSTR) {}
    VARIANT AddLabelItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT&, const VARIANT&);
    void RemoveAll();
    void Remove(LPCTSTR keypath);
    VARIANT AddRadioGroupItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT&);
    VARIANT AddRadioButtonItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked, const VARIANT& options,
                               const VARIANT& value);
    VARIANT AddCheckboxItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked, const VARIANT& options,
                            const VARIANT& value);
    VARIANT AddEditItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& value, const VARIANT& options,
                        const VARIANT& cookie);
    VARIANT AddComboboxItem(LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& value, const VARIANT& options,
                            const VARIANT& choices, const VARIANT& valueFormat);
    BOOL IsDefined();
    BOOL SetItem(const VARIANT& item);
    BSTR GetType();
    DECLARE_DISPATCH_MAP()

private:
    // Stores the item under its keypath with a reference of its own,
    // replacing what was there.
    void Store(CXPropertyTreeItem* item);
    void Erase(const CString& keypath);
    void Save();
    void EnsureLoaded();
    // A new item (kind, keypath, label, info) linked as the last child of its
    // parent; raises the parent error before anything is made.
    CXPropertyTreeItem* AddNew(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info);
    // The add members of labels and radio groups, and of check boxes and
    // radio buttons.
    VARIANT AddPlainItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info);
    VARIANT AddToggleItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& checked,
                          const VARIANT& options, const VARIANT& value);
    // The shared part of the edit and combo box members: the item added or
    // updated (not saved yet).
    CXPropertyTreeItem* AddValueItem(int kind, LPCTSTR keypath, LPCTSTR label, LPCTSTR info, const VARIANT& value,
                                     const VARIANT& options, bool updateOptions);
    void RemoveSubtree(CXPropertyTreeItem* item, int depth);
    // A tool item placed below `parent` (the keypath's own parent when null)
    // right after the item of `after` when that exists, else as the last
    // child; nothing when the keypath has an item already.
    void AddToolItem(int kind, const CString& keypath, const CString& label, const CString& info, const VARIANT* value,
                     DWORD options, CXPropertyTreeItem* parent = nullptr, const CString& after = CString());
    static VARIANT ItemResult(CXPropertyTreeItem* item);

    CXMapFile* m_mapFile = nullptr;
    std::map<std::u16string, CXPropertyTreeItem*> m_items; // without a map file: one reference each
};
