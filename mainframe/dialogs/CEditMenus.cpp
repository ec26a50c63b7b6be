/*
 * Copies a script's nested menu list into a tree of folders, items and separators, lets the user
 * edit that tree, and builds a new list from it on request. SetSource fills the tree, the button
 * handlers change the folder m_current points at, and OK or Cancel decides whether TakeResult has
 * anything to return. After a change the handlers refill both the chooser and the item list,
 * because control positions are used directly as indexes into the tree. Folders live on the heap
 * behind their entries, so m_current stays valid while entries are added or reordered.
 */
#include "mainframe/dialogs/CEditMenus.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/data/CXCommand.h"
#include "scripting/objects/HostMemberTable.h"

#include <utility>

IMPLEMENT_DYNAMIC(CEditMenus, CDialog)

BEGIN_MESSAGE_MAP(CEditMenus, CDialog)
    ON_CBN_SELCHANGE(CEditMenus::IDC_MENU, OnMenuChange)
    ON_LBN_SELCHANGE(CEditMenus::IDC_ITEMS, OnItemChange)
    ON_LBN_DBLCLK(CEditMenus::IDC_ITEMS, OnItemDoubleClick)
    ON_BN_CLICKED(CEditMenus::IDC_ADD, OnAdd)
    ON_BN_CLICKED(CEditMenus::IDC_EDIT, OnEdit)
    ON_BN_CLICKED(CEditMenus::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(CEditMenus::IDC_MOVE_UP, OnMoveUp)
    ON_BN_CLICKED(CEditMenus::IDC_MOVE_DOWN, OnMoveDown)
    ON_BN_CLICKED(CEditMenus::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

// A list's command item is a Command script object.
std::function<CXCommand*(IDispatch*)> CEditMenus::s_commandOfValue = [](IDispatch* value) -> CXCommand* {
    // The cast gives null for an object of another class, which CopyFolder then treats as no
    // command. The added reference belongs to the caller.
    auto* command = dynamic_cast<CXCommand*>(CCmdTarget::FromIDispatch(value));
    if (command) command->AddRef();
    return command;
};
std::function<IDispatch*(CXCommand*)> CEditMenus::s_valueOfCommand = [](CXCommand* command) -> IDispatch* {
    // TRUE adds a reference for the caller; AppendPair releases it once the pair holds its own.
    return command ? command->GetIDispatch(TRUE) : nullptr;
};

namespace {
// Scripts edit their menu lists in this dialog (Host.modifyMenus).
const bool kRegistered = [] {
    // Runs from the initializer of a namespace-scope constant, so no other code has to call it.
    RegisterHostTarget(u"CEditMenus");
    return true;
}();
} // namespace

namespace {

const DLGTEMPLATE& EditMenusTemplate()
{
    // Built once and kept for the life of the program, so the pointer given to InitModalIndirect
    // is still good when the dialog is shown later.
    static const DLGTEMPLATE dialog = [] {
        using C = CEditMenus;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 196;
        t.title = u"Edit Menus";
        // Positions are in dialog units with a margin of 7. The item list ends at 37 + 152 = 189,
        // level with the Help button at 175 + 14, and the buttons end at 230 + 63 = 293 of 300.
        // Neither list has a sort style, so line numbers match entry order.
        t.items = {
            {u"Static", u"Menu:", 0xFFFF, 7, 9, 30, 8, WS_VISIBLE},
            {u"ComboBox", u"", C::IDC_MENU, 40, 7, 183, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Static", u"Items:", 0xFFFF, 7, 26, 30, 8, WS_VISIBLE},
            {u"ListBox", u"", C::IDC_ITEMS, 7, 37, 216, 152,
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
            {u"Button", u"OK", IDOK, 230, 7, 63, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 230, 24, 63, 14, button},
            {u"Button", u"Add", C::IDC_ADD, 230, 48, 63, 14, button},
            {u"Button", u"Edit", C::IDC_EDIT, 230, 65, 63, 14, button},
            {u"Button", u"Remove", C::IDC_REMOVE, 230, 82, 63, 14, button},
            {u"Button", u"Move Up", C::IDC_MOVE_UP, 230, 106, 63, 14, button},
            {u"Button", u"Move Down", C::IDC_MOVE_DOWN, 230, 123, 63, 14, button},
            {u"Button", u"Help", C::IDC_HELP_BUTTON, 230, 175, 63, 14, button},
        };
        return t;
    }();
    return dialog;
}

// Labels are typed and shown with "\t" for a tab.
CString TabsShown(const CString& label)
{
    CString shown = label;
    shown.Replace(u"\t", u"\\t");
    return shown;
}

// Reverses TabsShown: a typed backslash followed by t becomes one tab character, wherever it
// stands in the label.
CString TabsStored(const CString& typed)
{
    CString stored = typed;
    stored.Replace(u"\\t", u"\t");
    return stored;
}

// The new object's first reference passes to the caller, and the Entry that stores it releases it.
CXCommand* NewCommand(const CString& path, const CString& description, bool runAsync)
{
    auto* command = new CXCommand;
    command->m_strPath = path;
    command->m_strDescription = description;
    command->m_bRunAsync = runAsync;
    return command;
}

// Appends a deep copy of the list to the folder, recursing into nested lists. A pair whose value
// is neither a list nor a command keeps its label but gets no folder or command, so Kind() reports
// it as a separator. A null list adds nothing.
void CopyFolder(const CXList* list, CEditMenus::Folder& into)
{
    if (!list) return;
    for (int i = 0, n = list->GetCount(); i < n; ++i) {
        const VARIANT* value = list->GetAt(i);
        if (!value || V_VT(value) != VT_DISPATCH || !value->pdispVal) continue;
        auto* pair = dynamic_cast<CXAssociation*>(CCmdTarget::FromIDispatch(value->pdispVal));
        if (!pair) continue; // entries that are not pairs are not copied
        CEditMenus::Entry entry;
        entry.label = pair->KeyText();
        const VARIANT& held = pair->Value();
        IDispatch* object = V_VT(&held) == VT_DISPATCH ? held.pdispVal : nullptr;
        if (auto* sub = object ? dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(object)) : nullptr) {
            entry.folder = std::make_unique<CEditMenus::Folder>();
            CopyFolder(sub, *entry.folder);
        } else if (CXCommand* command = object && CEditMenus::s_commandOfValue ? CEditMenus::s_commandOfValue(object)
                                                                               : nullptr) {
            // The entry gets its own command object, so edits never reach the caller's; the
            // reference from s_commandOfValue is then given back.
            entry.command = NewCommand(command->m_strPath, command->m_strDescription, command->m_bRunAsync);
            command->Release();
        }
        into.push_back(std::move(entry));
    }
}

// Takes over the caller's reference to the value. It is released only after SetValue, when the
// pair has its own. A null value, used for separators, gives a pair with a label alone.
void AppendPair(CXList& list, const CString& label, IDispatch* value)
{
    auto* pair = new CXAssociation;
    VARIANT held;
    ::VariantInit(&held);
    if (value) {
        V_VT(&held) = VT_DISPATCH;
        held.pdispVal = value; // the pair copies it with its own reference
    }
    pair->SetValue(label, value ? &held : nullptr);
    if (value) value->Release();
    list.AddObject(pair->GetIDispatch(FALSE), false);
}

// Inverse of CopyFolder: builds new lists recursively and returns one the caller owns. A sublist's
// only reference goes straight to AppendPair, hence FALSE in GetIDispatch.
CXList* ListOf(const CEditMenus::Folder& folder)
{
    auto* list = new CXList;
    for (const CEditMenus::Entry& entry : folder) {
        IDispatch* value = nullptr;
        if (entry.folder) value = ListOf(*entry.folder)->GetIDispatch(FALSE);
        else if (entry.command && CEditMenus::s_valueOfCommand) value = CEditMenus::s_valueOfCommand(entry.command);
        AppendPair(*list, entry.label, value);
    }
    return list;
}

// Walks depth first, adding a folder before its subfolders. With root "Favorites", a folder Tools
// holding Build gives "Favorites:Tools" and then "Favorites:Tools:Build". The chooser's line
// numbers rest on this order.
void CollectFolders(CEditMenus::Folder& folder, const CString& path, std::vector<std::pair<CString, CEditMenus::Folder*>>& out)
{
    for (CEditMenus::Entry& entry : folder) {
        if (!entry.folder) continue;
        const CString name = path + u":" + entry.label;
        out.emplace_back(name, entry.folder.get());
        CollectFolders(*entry.folder, name, out);
    }
}

} // namespace

// --- Entries ------------------------------------------------------------------------------------

CEditMenus::Entry::Entry(Entry&& other) noexcept
    : label(std::move(other.label)), folder(std::move(other.folder)), command(std::exchange(other.command, nullptr))
{
}

// Releases the command held so far, then takes the other's without counting. The source is left
// null, so its destructor releases nothing and each reference has one owner.
CEditMenus::Entry& CEditMenus::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        if (command) command->Release();
        label = std::move(other.label);
        folder = std::move(other.folder);
        command = std::exchange(other.command, nullptr);
    }
    return *this;
}

CEditMenus::Entry::~Entry()
{
    if (command) command->Release();
}

// The kind is derived, not stored: an entry with neither folder nor command is a separator, even
// if it has a label.
CEditMenuItem::Kind CEditMenus::Entry::Kind() const
{
    return folder ? CEditMenuItem::kFolder : command ? CEditMenuItem::kItem : CEditMenuItem::kSeparator;
}

// --- The editing ----------------------------------------------------------------------------------

CEditMenus::CEditMenus(CWnd* pParent) { InitModalIndirect(&EditMenusTemplate(), pParent); }

CEditMenus::~CEditMenus() = default;

void CEditMenus::SetSource(const CXList* source, const CString& rootName)
{
    m_rootName = rootName.IsEmpty() ? CString(u"Favorites") : rootName;
    m_root.clear();
    CopyFolder(source, m_root);
    // Clearing the tree frees any folder m_current pointed to, so it must go back to the root.
    m_current = &m_root;
    m_accepted = false;
    m_hasCopy = true;
}

// Hands out the result once: the flag is cleared first, so a second call returns null until Accept
// runs again.
CXList* CEditMenus::TakeResult()
{
    if (!m_accepted) return nullptr;
    m_accepted = false;
    return ListOf(m_root);
}

// Without a working copy there is nothing to accept, and TakeResult keeps returning null.
void CEditMenus::Accept() { m_accepted = m_hasCopy; }

// Forgets the copy but keeps the root name, so showing the dialog again without SetSource starts
// an empty menu under that name.
void CEditMenus::Drop()
{
    m_root.clear();
    m_current = &m_root;
    m_accepted = false;
    m_hasCopy = false;
}

std::vector<CString> CEditMenus::ChooserLines() const
{
    std::vector<std::pair<CString, Folder*>> folders;
    CollectFolders(const_cast<Folder&>(m_root), m_rootName, folders);
    std::vector<CString> lines{m_rootName};
    for (auto& [name, folder] : folders) lines.push_back(name);
    return lines;
}

CEditMenus::Folder* CEditMenus::FolderAt(int line) const
{
    if (line == 0) return const_cast<Folder*>(&m_root);
    std::vector<std::pair<CString, Folder*>> folders;
    CollectFolders(const_cast<Folder&>(m_root), m_rootName, folders);
    return line > 0 && line <= static_cast<int>(folders.size()) ? folders[static_cast<size_t>(line - 1)].second
                                                                 : nullptr;
}

// Compares addresses only, so a pointer to a folder no longer in the tree is never followed and
// simply gives -1.
int CEditMenus::ChooserLineOf(const Folder* folder) const
{
    if (folder == &m_root) return 0;
    std::vector<std::pair<CString, Folder*>> folders;
    CollectFolders(const_cast<Folder&>(m_root), m_rootName, folders);
    for (size_t i = 0; i < folders.size(); ++i)
        if (folders[i].second == folder) return static_cast<int>(i) + 1;
    return -1;
}

CString CEditMenus::LineOf(const Entry& entry)
{
    if (entry.label.IsEmpty()) return CString(u'-', 115);
    return TabsShown(entry.label);
}

std::vector<CString> CEditMenus::ItemLines() const
{
    std::vector<CString> lines;
    for (const Entry& entry : *m_current) lines.push_back(LineOf(entry));
    return lines;
}

// Fills only what the kind needs; a separator ignores all the text and stays blank, which LineOf
// shows as dashes.
int CEditMenus::AddEntry(CEditMenuItem::Kind kind, const CString& typedLabel, const CString& path,
                         const CString& description, bool runAsync)
{
    Entry entry;
    switch (kind) {
    case CEditMenuItem::kFolder:
        entry.label = typedLabel;
        entry.folder = std::make_unique<Folder>();
        break;
    case CEditMenuItem::kItem: {
        entry.label = TabsStored(typedLabel);
        entry.command = NewCommand(path, description, runAsync);
        // Searched after TabsStored, so a typed "\t" counts. For "Open", a tab and "Ctrl+O", the
        // tab is at 4 and Mid(5) gives "Ctrl+O".
        const int tab = entry.label.Find(u'\t');
        if (tab >= 0) entry.command->SetAcceleratorText(entry.label.Mid(tab + 1));
        break;
    }
    case CEditMenuItem::kSeparator: break;
    }
    m_current->push_back(std::move(entry));
    return static_cast<int>(m_current->size()) - 1;
}

// Changes the entry in place and never its kind. Separators match neither branch and stay as they
// are, as does an index out of range.
void CEditMenus::EditEntry(int index, const CString& typedLabel, const CString& path, const CString& description,
                           bool runAsync)
{
    if (index < 0 || index >= static_cast<int>(m_current->size())) return;
    Entry& entry = (*m_current)[static_cast<size_t>(index)];
    if (entry.folder) {
        entry.label = typedLabel;
    } else if (entry.command) {
        // The key stays the one the item was made with.
        entry.label = TabsStored(typedLabel);
        entry.command->m_strPath = path;
        entry.command->m_strDescription = description;
        entry.command->m_bRunAsync = runAsync;
    }
}

// Erasing a folder entry frees its whole subtree. m_current survives, because the entry is inside
// the current folder and never above it.
void CEditMenus::RemoveEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_current->size())) return;
    m_current->erase(m_current->begin() + index);
}

// Both positions must exist: in a list of 3, index 2 with delta 1 gives 3 and is refused. With no
// selection (-1) the index test refuses too, even though -1 + 1 is a valid position.
bool CEditMenus::MoveEntry(int index, int delta)
{
    const int other = index + delta;
    const int count = static_cast<int>(m_current->size());
    if (index < 0 || index >= count || other < 0 || other >= count) return false;
    std::swap((*m_current)[static_cast<size_t>(index)], (*m_current)[static_cast<size_t>(other)]);
    return true;
}

// With 3 entries and the first selected, everything but Move Up is enabled; with a single entry
// only Edit and Remove are.
CEditMenus::ButtonStates CEditMenus::ButtonsFor(int selected, int count)
{
    const bool any = selected >= 0 && selected < count;
    return {any, any, any && selected > 0, any && selected < count - 1};
}

// --- The dialog -------------------------------------------------------------------------------------

BOOL CEditMenus::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Makes an empty copy when no source was set, so that OK still yields a list.
    if (!m_hasCopy) SetSource(nullptr, m_rootName);
    FillChooser();
    FillItems(-1);
    return TRUE;
}

void CEditMenus::FillChooser()
{
    const HWND chooser = ::GetDlgItem(m_hWnd, IDC_MENU);
    ::SendMessage(chooser, CB_RESETCONTENT, 0, 0);
    for (const CString& line : ChooserLines())
        ::SendMessage(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
    int line = ChooserLineOf(m_current);
    // If the current folder is no longer in the tree, falls back to the root. FillItems reads
    // m_current, so callers run it after this method.
    if (line < 0) {
        m_current = &m_root;
        line = 0;
    }
    ::SendMessage(chooser, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

// Selects the given line, or none for -1. Setting the selection from code sends no LBN_SELCHANGE,
// so the buttons are updated here.
void CEditMenus::FillItems(int select)
{
    const HWND items = ::GetDlgItem(m_hWnd, IDC_ITEMS);
    ::SendMessage(items, LB_RESETCONTENT, 0, 0);
    for (const CString& line : ItemLines()) ::SendMessage(items, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
    ::SendMessage(items, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
    UpdateButtons();
}

// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; callers must check before
// indexing.
int CEditMenus::Selected() const
{
    return static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_ITEMS, LB_GETCURSEL, 0, 0));
}

void CEditMenus::UpdateButtons()
{
    const ButtonStates states = ButtonsFor(Selected(), static_cast<int>(m_current->size()));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EDIT), states.edit);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_REMOVE), states.remove);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MOVE_UP), states.moveUp);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MOVE_DOWN), states.moveDown);
}

void CEditMenus::OnMenuChange()
{
    const int line = static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_MENU, CB_GETCURSEL, 0, 0));
    // With no chooser selection the line is -1, FolderAt returns null and the current folder
    // stays.
    if (Folder* folder = FolderAt(line)) m_current = folder;
    FillItems(-1);
}

void CEditMenus::OnItemChange() { UpdateButtons(); }

void CEditMenus::OnItemDoubleClick()
{
    const int index = Selected();
    if (index < 0 || index >= static_cast<int>(m_current->size())) return;
    // A double click opens a folder and makes it current in the chooser too; other entries go to
    // OnEdit.
    if (Folder* folder = (*m_current)[static_cast<size_t>(index)].folder.get()) {
        m_current = folder;
        FillChooser();
        FillItems(-1);
        return;
    }
    OnEdit();
}

void CEditMenus::OnAdd()
{
    CEditMenuItem item(this);
    if (RunItemDialog(item) != IDOK) return;
    const int index = AddEntry(item.m_kind, item.m_strLabel, item.m_strPath, item.m_strDescription, item.m_bRunAsync);
    // A new folder adds a chooser line, so the chooser is refilled as well as the items.
    FillChooser();
    FillItems(index);
}

void CEditMenus::OnEdit()
{
    const int index = Selected();
    if (index < 0 || index >= static_cast<int>(m_current->size())) return;
    const Entry& entry = (*m_current)[static_cast<size_t>(index)];
    CEditMenuItem item(this);
    item.m_bEditing = true;
    item.m_kind = entry.Kind();
    // Tabs are shown as typed text here, and EditEntry turns them back into tabs for items.
    item.m_strLabel = TabsShown(entry.label);
    if (entry.command) {
        item.m_strPath = entry.command->m_strPath;
        item.m_strDescription = entry.command->m_strDescription;
        item.m_bRunAsync = entry.command->m_bRunAsync;
    }
    if (RunItemDialog(item) != IDOK) return;
    EditEntry(index, item.m_strLabel, item.m_strPath, item.m_strDescription, item.m_bRunAsync);
    FillChooser();
    FillItems(index);
}

void CEditMenus::OnRemove()
{
    const int index = Selected();
    if (index < 0 || index >= static_cast<int>(m_current->size())) return;
    RemoveEntry(index);
    FillChooser();
    FillItems(-1);
}

void CEditMenus::Move(int delta)
{
    const int index = Selected();
    if (!MoveEntry(index, delta)) return;
    // Swapping two folders changes their depth-first order, and with it the chooser's line
    // numbers.
    FillChooser();
    FillItems(index + delta);
}

void CEditMenus::OnMoveUp() { Move(-1); }

void CEditMenus::OnMoveDown() { Move(1); }

void CEditMenus::OnHelpButton() { ShowHelpTopic(u"addEditFavoritesDialog.html"); }

void CEditMenus::OnOK()
{
    // Recorded before the base class ends the dialog, so the result is ready when the modal call
    // returns.
    Accept();
    CDialog::OnOK();
}

void CEditMenus::OnCancel()
{
    Drop();
    CDialog::OnCancel();
}
