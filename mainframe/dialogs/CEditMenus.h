// "Edit Menus": edits a script's nested menu list (folders, items and
// separators, each an association of a label and a value) on a deep copy.
// The caller's list is never changed: after OK the caller takes the edited
// copy, after Cancel there is none.
//
// The editing itself (the copy, the folder chooser, the item lines and the
// Add, Edit, Remove and Move steps) works without a window, so that it can
// be driven and checked on its own; the dialog shows it.
#pragma once

#include "mainframe/dialogs/CEditMenuItem.h"
#include "platform/base/CString.h"
#include "platform/mfc/CDialog.h"

#include <functional>
#include <memory>
#include <vector>

class CXCommand;
class CXList;
struct IDispatch;

class CEditMenus : public CDialog {
    DECLARE_DYNAMIC(CEditMenus)
public:
    enum {
        IDC_MENU = 1304,
        IDC_ITEMS = 1305,
        IDC_ADD = 1306,
        IDC_EDIT = 1107,
        IDC_REMOVE = 1257,
        IDC_MOVE_UP = 1279,
        IDC_MOVE_DOWN = 1280,
        IDC_HELP_BUTTON = 40403,
    };

    struct Entry;
    using Folder = std::vector<Entry>;
    struct Entry {
        CString label; // tabs as real tabs
        std::unique_ptr<Folder> folder; // a folder
        CXCommand* command = nullptr;   // an item: one reference
        Entry() = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry();
        CEditMenuItem::Kind Kind() const;
    };

    explicit CEditMenus(CWnd* pParent = nullptr);
    ~CEditMenus() override;

    // The chooser's first entry ("Favorites" when empty) and the list to
    // edit; the working copy is made here.
    void SetSource(const CXList* source, const CString& rootName);
    // After OK: the edited list (the caller's reference); null otherwise.
    CXList* TakeResult();

    // --- The editing, without a window --------------------------------------------------
    // The chooser's lines: the root name, then every folder depth first as
    // the labels from the root down joined by ':'.
    std::vector<CString> ChooserLines() const;
    // The folder of a chooser line (null past the end) and the line of a folder.
    Folder* FolderAt(int line) const;
    int ChooserLineOf(const Folder* folder) const;
    Folder& Root() { return m_root; }
    Folder* Current() const { return m_current; }
    void SetCurrent(Folder* folder) { m_current = folder ? folder : &m_root; }
    // The current folder's lines: labels with tabs shown as "\t"; an empty
    // label is a line of dashes.
    std::vector<CString> ItemLines() const;
    static CString LineOf(const Entry& entry);
    // Appends an entry of the kind to the current folder; the label as
    // typed ("\t" for a tab). Returns its index.
    int AddEntry(CEditMenuItem::Kind kind, const CString& typedLabel, const CString& path, const CString& description,
                 bool runAsync);
    // Changes the entry at `index` of the current folder.
    void EditEntry(int index, const CString& typedLabel, const CString& path, const CString& description,
                   bool runAsync);
    void RemoveEntry(int index);
    // Swaps the entry with its neighbour (`delta` -1 or 1); false at an end.
    bool MoveEntry(int index, int delta);
    // The buttons a selection enables (index -1: none) in a list of `count`.
    struct ButtonStates {
        bool edit, remove, moveUp, moveDown;
        bool operator==(const ButtonStates&) const = default;
    };
    static ButtonStates ButtonsFor(int selected, int count);
    // Accepts the working copy as the result (OK) or drops it (Cancel).
    void Accept();
    void Drop();

    // How a list value stands for a script command and back; without them
    // lists carry folders and separators only. One reference for the caller.
    static std::function<CXCommand*(IDispatch* value)> s_commandOfValue;
    static std::function<IDispatch*(CXCommand* command)> s_valueOfCommand;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Shows the item dialog; tests answer it here.
    virtual INT_PTR RunItemDialog(CEditMenuItem& dialog) { return dialog.DoModal(); }
    afx_msg void OnMenuChange();
    afx_msg void OnItemChange();
    afx_msg void OnItemDoubleClick();
    afx_msg void OnAdd();
    afx_msg void OnEdit();
    afx_msg void OnRemove();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    void FillChooser();
    void FillItems(int select);
    void UpdateButtons();
    int Selected() const;
    void Move(int delta);

    CString m_rootName;
    Folder m_root;
    Folder* m_current = &m_root;
    bool m_accepted = false;
    bool m_hasCopy = false;
};
