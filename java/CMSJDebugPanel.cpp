/*
 * Runs the debugger panel as a set of message handlers around one stopped thread. OnStateChanged
 * takes in each stop, raises m_generation and passes control through FillThreadAndGroup and
 * RefreshFrames to FillVariables, which turns the selected frame's values into tree items. Each
 * item holds its value node in lParam; m_items finds the item again at the next stop, so it can be
 * refreshed in place. Row numbers of the lists index m_frames, m_threadData and m_groupData, so
 * list and vector must change together. Handlers that may call the VM or the run hold a Busy,
 * which puts off destruction until the outermost one returns.
 */
#include "java/CMSJDebugPanel.h"

#include "java/CMSJDebugArrayValue.h"
#include "java/CMSJDebugObjectValue.h"
#include "java/CMSJDebugPrimitiveValue.h"
#include "java/CXMSJDebugProcess.h"
#include "java/MsjDebugArrayIndex.h"
#include "java/MsjDebugValueFormat.h"

#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMSJDebugPanel, CDialog)

BEGIN_MESSAGE_MAP(CMSJDebugPanel, CDialog)
    ON_MESSAGE(UM_MSJDEBUG_STATE_CHANGED, OnStateChanged)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_STEP, OnStep)
    ON_BN_CLICKED(IDC_STEP_IN, OnStepIn)
    ON_BN_CLICKED(IDC_STEP_OUT, OnStepOut)
    ON_BN_CLICKED(IDC_GO, OnGo)
    ON_BN_CLICKED(IDC_BREAK, OnBreak)
    ON_BN_CLICKED(IDC_HEX, OnHex)
    ON_BN_CLICKED(IDC_DEC, OnDec)
    ON_BN_CLICKED(IDC_CHR, OnChr)
    ON_BN_CLICKED(IDC_MUL, OnMul)
    ON_CBN_SELCHANGE(IDC_STACK, OnStackChanged)
    ON_CBN_DROPDOWN(IDC_THREADS, OnThreadsDropDown)
    ON_CBN_SELCHANGE(IDC_THREADS, OnThreadChanged)
    ON_CBN_DROPDOWN(IDC_GROUPS, OnGroupsDropDown)
    ON_CBN_SELCHANGE(IDC_GROUPS, OnGroupChanged)
    ON_NOTIFY(UDN_DELTAPOS, IDC_UPDOWN, OnIndexDelta)
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnTreeSelChanged)
    ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, OnTreeExpanding)
END_MESSAGE_MAP()

namespace {

// Single bits, so that they serve both as one format and as a mask of allowed formats:
// EnableFormatButtons(6) enables Dec (2) and Hex (4) and disables Chr (1).
constexpr int kChr = 1;
constexpr int kDec = 2;
constexpr int kHex = 4;

const DLGTEMPLATE& PanelTemplate()
{
    // Built once, on the first call, and kept for the life of the program, so the pointer the
    // constructor hands to CreateIndirect stays valid.
    static const DLGTEMPLATE dialog = [] {
        using P = CMSJDebugPanel;
        constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
        constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
        // WS_GROUP on every radio button puts each in a group of its own, so Windows does not
        // clear the others on a click. CheckFormatButton does that by setting all three.
        constexpr DWORD kRadio = kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
        constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
        t.dwExtendedStyle = WS_EX_CONTEXTHELP;
        t.cx = 275;
        t.cy = 201;
        t.title = u"MSJ Debugger";
        t.typeface = u"MS Sans Serif";
        t.items = {
            {u"Button", u"Mul", P::IDC_MUL, 241, 121, 27, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
            {UPDOWN_CLASS, u"", P::IDC_UPDOWN, 225, 119, 9, 14, kChild | UDS_ARROWKEYS},
            {u"Edit", u"", P::IDC_INDEX, 195, 119, 29, 14, kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER},
            {u"Static", u"Index:", 0xFFFF, 175, 121, 20, 8, kChild | SS_LEFT},
            {u"ComboBox", u"", P::IDC_THREADS, 37, 7, 101, 63, kCombo},
            {u"ComboBox", u"", P::IDC_GROUPS, 173, 7, 95, 63, kCombo},
            {u"Static", u"Group", 0xFFFF, 148, 9, 24, 8, kChild | SS_LEFT},
            {u"Static", u"Thread:", 0xFFFF, 7, 8, 26, 8, kChild | SS_LEFT},
            // Read-only text without a frame: it looks like a label and its
            // text can be copied.
            {u"Edit", u"", P::IDC_STATUS, 7, 185, 258, 8, kChild | ES_READONLY | ES_AUTOHSCROLL},
            {u"Static", u"Value:", 0xFFFF, 137, 41, 23, 8, kChild | SS_LEFT},
            {u"Edit", u"", P::IDC_VALUE, 137, 51, 131, 64,
             kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
             WS_EX_STATICEDGE | WS_EX_CLIENTEDGE},
            {u"Button", u"Chr", P::IDC_CHR, 181, 40, 27, 10, kRadio},
            {u"Button", u"Dec", P::IDC_DEC, 209, 40, 27, 10, kRadio},
            {u"Button", u"Hex", P::IDC_HEX, 239, 40, 29, 10, kRadio},
            {u"Button", u"Step Out", P::IDC_STEP_OUT, 137, 150, 39, 14, kButton},
            {u"Button", u"Step In", P::IDC_STEP_IN, 183, 150, 39, 14, kButton},
            {u"Button", u"Break", P::IDC_BREAK, 229, 150, 39, 14, kButton},
            {u"Button", u"Step", P::IDC_STEP, 137, 166, 39, 14, kButton},
            {u"Button", u"Go", P::IDC_GO, 183, 166, 39, 14, kButton},
            {u"Button", u"Kill", IDCANCEL, 229, 166, 39, 14, kButton},
            {WC_TREEVIEW, u"", P::IDC_TREE, 7, 51, 120, 129,
             kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                 TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS,
             WS_EX_CLIENTEDGE},
            {u"ComboBox", u"", P::IDC_STACK, 37, 23, 231, 156, kCombo},
            {u"Static", u"Stack:", 0xFFFF, 7, 25, 22, 8, kChild | SS_LEFT},
            {u"Static", u"Items:", 0xFFFF, 7, 41, 48, 8, kChild | SS_LEFT},
        };
        return t;
    }();
    return dialog;
}

std::u16string Wide(const std::string& text) { return vesk::Utf8ToUtf16(text); }

// `code` is a TVGN_ relation such as child, next or root. The result is null when there is no such
// item, which is what ends the loops over siblings.
HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

// Gives at most 511 characters. The buffer starts zeroed, so a request that fails gives an empty
// string.
std::u16string ItemText(HWND tree, HTREEITEM item)
{
    char16_t text[512] = {};
    TVITEM data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 511;
    ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

} // namespace

class CMSJDebugPanel::Busy {
public:
    // Holds its own references to the debuggee and the run, because the panel's m_process is a
    // bare pointer and its m_vm dies with the panel. Handlers may nest, when a message is served
    // during a VM call, so m_busy counts them.
    explicit Busy(CMSJDebugPanel& panel) : m_panel(panel), m_vm(panel.m_vm)
    {
        if (m_panel.m_process) m_run = m_panel.m_process->shared_from_this();
        ++m_panel.m_busy;
    }
    ~Busy()
    {
        // Only the outermost handler closes the window. The flag is cleared first because
        // destruction empties the tree, and a notification sent then can create another Busy whose
        // count also falls to zero; with the flag still set it would destroy the window again.
        if (--m_panel.m_busy == 0 && m_panel.m_closePending) {
            m_panel.m_closePending = false;
            // PostNcDestroy deletes the panel inside this call, so nothing after it may use
            // m_panel. The shared pointers below are members of this object and outlive the call.
            m_panel.DestroyWindow();
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CMSJDebugPanel& m_panel;
    std::shared_ptr<MsvmDebuggee> m_vm;
    std::shared_ptr<CXMSJDebugProcess> m_run;
};

CMSJDebugPanel::CMSJDebugPanel(CXMSJDebugProcess* process) : m_process(process)
{
    // Taken before the window is created, since creation already runs handlers of this class.
    if (m_process) m_vm = m_process->Debuggee();
    // The tree view and up-down window classes must be registered before the dialog is created, or
    // its controls of these classes cannot be made.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS};
    ::InitCommonControlsEx(&classes);
    CDialog::CreateIndirect(&PanelTemplate(), AfxGetMainWnd());
}

CMSJDebugPanel::~CMSJDebugPanel() = default;

BOOL CMSJDebugPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // From here on the object owns itself: PostNcDestroy deletes it once the window is gone.
    m_created = true;
    // The message takes the upper limit in the low word and the lower one in the high word, so the
    // range is 0 to 32767.
    SendDlgItemMessage(IDC_UPDOWN, UDM_SETRANGE, 0, MAKELPARAM(0x7FFF, 0));
    // In the owner's bottom right corner: the start of the source lines and
    // the execution arrow beside them stay in view.
    if (HWND owner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr) {
        RECT client{};
        ::GetClientRect(owner, &client);
        // The panel's bottom right corner is laid on this point. With the corner at (1200, 800)
        // and a panel of 420 by 360 its top left goes to (780, 440); a negative result becomes 0.
        POINT corner{client.right, client.bottom};
        ::ClientToScreen(owner, &corner);
        RECT mine{};
        ::GetWindowRect(m_hWnd, &mine);
        ::SetWindowPos(m_hWnd, nullptr, std::max(0, int(corner.x - (mine.right - mine.left))),
                       std::max(0, int(corner.y - (mine.bottom - mine.top))), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Nothing is selected yet, so there is no value for these controls to act on. A node's Show
    // can enable them through the panel's public methods.
    for (int id : {IDC_CHR, IDC_DEC, IDC_HEX, IDC_MUL, IDC_UPDOWN, IDC_INDEX}) Enable(id, false);
    return TRUE;
}

void CMSJDebugPanel::OnDestroy()
{
    // A parent gets WM_DESTROY before its child windows are destroyed, so the tree can still be
    // read here. The value nodes are reachable only through its items and would leak if this
    // waited longer.
    ReleaseAll();
    CDialog::OnDestroy();
}

void CMSJDebugPanel::PostNcDestroy()
{
    // The run is told while the panel object still exists, before the delete below.
    if (m_process) m_process->PanelGone();
    CDialog::PostNcDestroy();
    // A window that never came up leaves the object to its creator.
    if (m_created) delete this;
}

void CMSJDebugPanel::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
}

void CMSJDebugPanel::SetStatus(const std::u16string& text) { SetDlgItemText(IDC_STATUS, text.c_str()); }

void CMSJDebugPanel::EnableFormatButtons(int mask)
{
    Enable(IDC_CHR, (mask & kChr) != 0);
    Enable(IDC_DEC, (mask & kDec) != 0);
    Enable(IDC_HEX, (mask & kHex) != 0);
}

void CMSJDebugPanel::CheckFormatButton(int format)
{
    CheckDlgButton(IDC_CHR, format == kChr);
    CheckDlgButton(IDC_DEC, format == kDec);
    CheckDlgButton(IDC_HEX, format == kHex);
}

// A disabled box is shown unchecked, whatever `on` says.
void CMSJDebugPanel::SetMultipleBox(bool enable, bool on)
{
    Enable(IDC_MUL, enable);
    CheckDlgButton(IDC_MUL, enable && on);
}

void CMSJDebugPanel::SetValueText(const std::u16string& text) { SetDlgItemText(IDC_VALUE, text.c_str()); }

// The text is written in both cases, so a caller can clear the field while disabling it; the
// position matters only when the arrows work.
void CMSJDebugPanel::EnableIndex(bool enable, const std::u16string& text, int position)
{
    Enable(IDC_UPDOWN, enable);
    Enable(IDC_INDEX, enable);
    SetDlgItemText(IDC_INDEX, text.c_str());
    if (enable) SendDlgItemMessage(IDC_UPDOWN, UDM_SETPOS, 0, MAKELPARAM(position, 0));
}

// The new label is worked out from the text the item shows now, so the item must already be in the
// tree with its name.
void CMSJDebugPanel::SetItemLabel(HTREEITEM item, const std::u16string& indexText)
{
    const std::u16string label = MsjDebugArrayIndex::Label(ItemText(Tree(), item), indexText);
    TVITEM data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    // TVITEM wants a non-const pointer, but TVM_SETITEM only reads the text.
    data.pszText = const_cast<LPWSTR>(label.c_str());
    SendDlgItemMessage(IDC_TREE, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&data));
}

// Gives the node that AddFieldItems stored in lParam, still owned by the item. A null item, such
// as an empty selection, gives null, so callers can pass Selected() straight in.
CMSJDebugValue* CMSJDebugPanel::NodeOf(HTREEITEM item) const
{
    if (!item) return nullptr;
    TVITEM data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    if (!SendDlgItemMessage(IDC_TREE, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&data))) return nullptr;
    return reinterpret_cast<CMSJDebugValue*>(data.lParam);
}

HTREEITEM CMSJDebugPanel::Selected() const
{
    return reinterpret_cast<HTREEITEM>(SendDlgItemMessage(IDC_TREE, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The data vectors run parallel to the rows of their lists. Clearing one without the other would
// make a row number pick the wrong thread or group.
void CMSJDebugPanel::ResetCombo(int id)
{
    SendDlgItemMessage(id, CB_RESETCONTENT);
    if (id == IDC_THREADS) m_threadData.clear();
    if (id == IDC_GROUPS) m_groupData.clear();
}

LRESULT CMSJDebugPanel::OnStateChanged(WPARAM wParam, LPARAM lParam)
{
    Busy busy(*this);
    if (lParam == 0) {
        ReleaseAll();
        // The window is not destroyed here but by the Busy of the outermost handler, which may be
        // one further up the stack still using the panel.
        if (wParam == 0) m_closePending = true;
        return 0;
    }
    // Raised before any item is refreshed: what still carries an older number after the refill was
    // not met at this stop, and RemoveStaleItems deletes it.
    ++m_generation;
    m_rebuild = false;
    m_running = false;
    if (wParam) SetStatus(reinterpret_cast<const char16_t*>(wParam));
    const auto thread = std::uint64_t(lParam);
    // Variables of another thread have nothing to do with the items shown, so the tree is built
    // anew instead of refreshed.
    if (m_thread != thread) {
        m_thread = thread;
        m_rebuild = true;
    }
    FillThreadAndGroup();
    if (!Selected())
        for (int id : {IDC_DEC, IDC_HEX, IDC_CHR, IDC_MUL, IDC_UPDOWN, IDC_INDEX}) Enable(id, false);
    Enable(IDC_BREAK, false);
    for (int id : {IDC_GO, IDC_STEP, IDC_STEP_OUT, IDC_STEP_IN}) Enable(id, true);
    RefreshFrames();
    if (::IsIconic(m_hWnd) || !::IsWindowVisible(m_hWnd)) ShowWindow(SW_SHOWNORMAL);
    // The stop opened the source in the main window: the panel stays above it.
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}

void CMSJDebugPanel::ReleaseAll()
{
    // Without a window there are no lists or tree to empty.
    if (!m_hWnd) return;
    ResetCombo(IDC_GROUPS);
    ResetCombo(IDC_THREADS);
    SendDlgItemMessage(IDC_STACK, CB_RESETCONTENT);
    m_frames.clear();
    m_frame = 0;
    ClearTree();
    // A zero thread means that nothing is stopped; OnGo and StepCommand then do nothing.
    m_thread = 0;
    m_chosenGroup = 0;
}

// Puts in just one row each, for the current thread and its group. The full lists are read from
// the VM when the user opens them.
void CMSJDebugPanel::FillThreadAndGroup()
{
    ResetCombo(IDC_GROUPS);
    ResetCombo(IDC_THREADS);
    if (!m_vm) return;
    if (const auto name = m_vm->ThreadName(m_thread)) {
        const std::u16string text = name->empty() ? u"Current" : Wide(*name);
        SendDlgItemMessage(IDC_THREADS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Zero marks a row that only shows the current thread; OnThreadChanged ignores it.
        m_threadData.push_back(0);
    }
    SendDlgItemMessage(IDC_THREADS, CB_SETCURSEL, 0);
    const std::uint64_t group = m_vm->ThreadGroup(m_thread);
    if (!group) {
        SendDlgItemMessage(IDC_GROUPS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"No groups defined"));
        m_groupData.push_back(0);
    } else if (const auto name = m_vm->GroupName(group)) {
        const std::u16string text = name->empty() ? u"Current" : Wide(*name);
        SendDlgItemMessage(IDC_GROUPS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Zero stands for no chosen group, which makes OnThreadsDropDown fall back on the group of
        // the current thread.
        m_groupData.push_back(0);
    }
    SendDlgItemMessage(IDC_GROUPS, CB_SETCURSEL, 0);
}

void CMSJDebugPanel::RefreshFrames()
{
    if (!m_vm) return;
    const std::vector<MsvmFrame> frames = m_vm->Frames(m_thread);
    if (!frames.empty()) {
        // A stop in another method shows other variables: the tree starts
        // afresh. In the same method its items are refreshed in place.
        std::u16string before;
        // The selected row's text is read before the list is refilled and then compared with the
        // new top row. A step within pkg.Point.move finds the same text and keeps the tree; a step
        // into pkg.Point.scale, or a stop while a caller's row was selected, rebuilds it.
        const LRESULT selected = SendDlgItemMessage(IDC_STACK, CB_GETCURSEL);
        if (!m_frames.empty() && selected >= 0) {
            char16_t text[512] = {};
            if (SendDlgItemMessage(IDC_STACK, CB_GETLBTEXTLEN, WPARAM(selected)) < 511)
                SendDlgItemMessage(IDC_STACK, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text));
            before = text;
        }
        // Must be read before m_frames is replaced by the new frames.
        const bool first = m_frames.empty();
        m_frames = frames;
        m_frame = 0;
        FillStackList();
        char16_t top[512] = {};
        if (SendDlgItemMessage(IDC_STACK, CB_GETLBTEXTLEN, 0) < 511)
            SendDlgItemMessage(IDC_STACK, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(top));
        if (first || before != top) m_rebuild = true;
        SendDlgItemMessage(IDC_STACK, CB_SETCURSEL, 0);
    }
    // The order matters: old items go before the refill when rebuilding, but after it otherwise,
    // since only the refill shows which of them are still current.
    if (m_rebuild) ClearTree();
    FillVariables();
    if (!m_rebuild) RemoveStaleItems(TVI_ROOT);
    // The selected item may have survived with a new value, so the value box is written again.
    if (CMSJDebugValue* node = NodeOf(Selected())) node->Show(*this);
}

// Adds one row per frame, in the order of m_frames, so that OnStackChanged can use the row number
// as an index.
void CMSJDebugPanel::FillStackList()
{
    SendDlgItemMessage(IDC_STACK, CB_RESETCONTENT);
    for (const MsvmFrame& frame : m_frames) {
        const MsvmMethod* method = m_vm->Method(frame.location.classId, frame.location.methodId);
        const std::string& type = m_vm->ClassName(frame.location.classId);
        // A frame whose method cannot be read keeps its place in the list.
        const std::u16string text = method && !type.empty() ? Wide(type + "." + method->name) : u"?";
        SendDlgItemMessage(IDC_STACK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void CMSJDebugPanel::FillVariables()
{
    if (!m_vm || m_frame >= m_frames.size()) return;
    const MsvmFrame& frame = m_frames[m_frame];
    std::vector<MsvmVariable> live;
    // Only variables live at the frame's current code position are asked for; the others have no
    // meaningful value in their slot there.
    for (const MsvmVariable& variable : m_vm->Variables(frame.location.classId, frame.location.methodId))
        if (variable.LiveAt(frame.location.index)) live.push_back(variable);
    if (live.empty()) return;
    const auto values = m_vm->FrameValues(m_thread, frame.id, live);
    if (!values) return;
    // The values come in the order of `live`. The slot is part of the key, so two variables `i` of
    // different blocks, in slots 2 and 3, become "i#2" and "i#3" and keep separate items.
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < live.size(); ++i)
        entries.push_back({live[i].name + "#" + std::to_string(live[i].slot), live[i].name, live[i].signature,
                           (*values)[i]});
    AddFieldItems(TVI_ROOT, entries);
}

void CMSJDebugPanel::AddFieldItems(HTREEITEM parent, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        const auto found = m_items.find({parent, entry.key});
        if (found != m_items.end()) {
            if (CMSJDebugValue* node = NodeOf(found->second)) {
                // The node stays and takes the new value, so the item keeps its place and its
                // expanded state in the tree.
                node->Refresh(m_generation, entry.value, *this, found->second);
                if (SendDlgItemMessage(IDC_TREE, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(found->second),
                                       TVIS_EXPANDED) & TVIS_EXPANDED) {
                    // The variable may now refer to another object, so children in view are
                    // replaced instead of being matched with the old ones.
                    DeleteChildren(found->second);
                    node->FillChildren(*this, found->second);
                }
            }
            continue;
        }
        std::unique_ptr<CMSJDebugValue> node;
        bool label = false;
        // The value decides first, then the declared type: "[I" gives an array node, "Lpkg/Point;"
        // an object node, as does an empty signature.
        if (entry.value.IsPrimitive()) {
            node = std::make_unique<CMSJDebugPrimitiveValue>(m_generation, entry.value);
        } else if (!entry.signature.empty() && entry.signature[0] == '[') {
            node = std::make_unique<CMSJDebugArrayValue>(m_generation, entry.value, entry.signature);
            label = true;
        } else {
            node = std::make_unique<CMSJDebugObjectValue>(m_generation, entry.value, entry.signature);
        }
        const std::u16string name = Wide(entry.name);
        TVINSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<LPWSTR>(name.c_str());
        // Shows the expand button without reading any children from the VM; OnTreeExpanding
        // fetches them when the user opens the item.
        insert.item.cChildren = node->HasChildren() ? 1 : 0;
        insert.item.lParam = reinterpret_cast<LPARAM>(node.get());
        const auto item = reinterpret_cast<HTREEITEM>(
            SendDlgItemMessage(IDC_TREE, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
        // The unique_ptr still owns the node at this point and deletes it if the tree refused the
        // item.
        if (!item) continue;
        // Ownership passes to the tree item through lParam; DeleteValueItem is where the node is
        // deleted.
        CMSJDebugValue* kept = node.release();
        m_items[{parent, entry.key}] = item;
        // Has to wait until the item exists, because SetItemLabel reads its text and writes it
        // back. The cast holds because `label` is set only for array nodes.
        if (label) static_cast<CMSJDebugArrayValue*>(kept)->WriteLabel(*this, item);
    }
}

void CMSJDebugPanel::DeleteChildren(HTREEITEM item)
{
    for (HTREEITEM child = NextItem(Tree(), item, TVGN_CHILD); child;) {
        // The sibling is fetched first, as a deleted item can no longer lead to it.
        const HTREEITEM next = NextItem(Tree(), child, TVGN_NEXT);
        DeleteValueItem(child);
        child = next;
    }
}

void CMSJDebugPanel::RebuildChildren(HTREEITEM item, CMSJDebugValue& node)
{
    DeleteChildren(item);
    node.FillChildren(*this, item);
}

// Children go first: the control would drop their items along with the parent, but not the nodes
// they own.
void CMSJDebugPanel::DeleteValueItem(HTREEITEM item)
{
    DeleteChildren(item);
    // The map is keyed by parent and name, not by item, so the entry is found by its value. Left
    // behind, it would make AddFieldItems refresh an item that is gone.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it->second == item) it = m_items.erase(it);
        else ++it;
    }
    // The node can be read only while the item exists, and it is deleted after the item, so that
    // notifications sent during the removal do not meet a dangling lParam.
    CMSJDebugValue* node = NodeOf(item);
    SendDlgItemMessage(IDC_TREE, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    delete node;
}

void CMSJDebugPanel::ClearTree()
{
    SetValueText(u"<no item selected>");
    if (!Tree()) return;
    for (HTREEITEM item = NextItem(Tree(), nullptr, TVGN_ROOT); item;) {
        const HTREEITEM next = NextItem(Tree(), item, TVGN_NEXT);
        DeleteValueItem(item);
        item = next;
    }
    m_items.clear();
}

// Deletes an outdated item with its whole subtree; under a current item it goes on to check the
// children.
void CMSJDebugPanel::RemoveStaleItems(HTREEITEM parent)
{
    HTREEITEM item = parent == TVI_ROOT ? NextItem(Tree(), nullptr, TVGN_ROOT) : NextItem(Tree(), parent, TVGN_CHILD);
    while (item) {
        const HTREEITEM next = NextItem(Tree(), item, TVGN_NEXT);
        CMSJDebugValue* node = NodeOf(item);
        if (!node || node->Generation() != m_generation) DeleteValueItem(item);
        else RemoveStaleItems(item);
        item = next;
    }
}

void CMSJDebugPanel::OnGo()
{
    Busy busy(*this);
    if (!m_thread || !m_process) return;
    SetStatus(u"Executing");
    // State and buttons are set before the run is released, so that a stop reported during Go() is
    // not overwritten afterwards.
    m_running = true;
    Enable(IDC_BREAK, true);
    for (int id : {IDC_GO, IDC_STEP, IDC_STEP_OUT, IDC_STEP_IN}) Enable(id, false);
    m_process->Go();
}

void CMSJDebugPanel::OnBreak()
{
    Busy busy(*this);
    SetStatus(u"Stopping all threads");
    if (!m_running || !m_process) return;
    // Go and the steps stay disabled until the next stop arrives in OnStateChanged; a second Break
    // is shut out too.
    for (int id : {IDC_BREAK, IDC_GO, IDC_STEP, IDC_STEP_OUT, IDC_STEP_IN}) Enable(id, false);
    m_process->Break();
}

// `depth` is 0 to step into a call, 1 to step over it and 2 to step out, as the three handlers
// below pass it.
void CMSJDebugPanel::StepCommand(int depth, const char16_t* status)
{
    Busy busy(*this);
    if (m_running) {
        // The thread runs already: a step has nothing to start from.
        ::MessageBeep(0);
        return;
    }
    if (!m_thread || !m_process) return;
    SetStatus(status);
    m_running = true;
    m_process->Step(m_thread, depth);
}

void CMSJDebugPanel::OnStep() { StepCommand(1, u"Step"); }

void CMSJDebugPanel::OnStepIn() { StepCommand(0, u"Step In"); }

void CMSJDebugPanel::OnStepOut() { StepCommand(2, u"Step Out"); }

// Kill, Escape and the close box: the run ends and this panel with it.
void CMSJDebugPanel::OnCancel()
{
    // The base class's OnCancel is not called: it ends in EndDialog, which only hides a modeless
    // dialog and does not destroy it.
    Busy busy(*this);
    SetStatus(u"Killing process");
    if (m_killRequested) return;
    // Kill() is asked for once; further clicks only write the status again. With no run to answer,
    // the panel closes itself when this handler returns.
    m_killRequested = true;
    if (m_process) m_process->Kill(m_running);
    else m_closePending = true;
}

// The format is kept by the node, so each variable can have its own. The buttons are set before
// the value is shown again.
void CMSJDebugPanel::SetFormat(int format)
{
    Busy busy(*this);
    CMSJDebugValue* node = NodeOf(Selected());
    if (!node) return;
    node->SetFormat(format);
    CheckFormatButton(format);
    node->Show(*this);
}

void CMSJDebugPanel::OnHex() { SetFormat(kHex); }

void CMSJDebugPanel::OnDec() { SetFormat(kDec); }

void CMSJDebugPanel::OnChr() { SetFormat(kChr); }

void CMSJDebugPanel::OnMul()
{
    Busy busy(*this);
    // The automatic check box has already changed state when the click arrives, so this reads the
    // new setting.
    if (CMSJDebugValue* node = NodeOf(Selected())) node->SetMultiple(IsDlgButtonChecked(IDC_MUL) != 0, *this);
}

void CMSJDebugPanel::OnStackChanged()
{
    Busy busy(*this);
    const LRESULT selected = SendDlgItemMessage(IDC_STACK, CB_GETCURSEL);
    if (selected < 0 || std::size_t(selected) >= m_frames.size()) return;
    m_frame = std::size_t(selected);
    FillVariables();
}

void CMSJDebugPanel::OnThreadsDropDown()
{
    Busy busy(*this);
    ResetCombo(IDC_THREADS);
    if (!m_vm) return;
    // The group picked in the group list wins; otherwise the current thread's own group is used.
    // With neither, the list stays empty.
    const std::uint64_t group = m_chosenGroup ? m_chosenGroup : (m_thread ? m_vm->ThreadGroup(m_thread) : 0);
    if (!group) return;
    int number = 1;
    for (std::uint64_t thread : m_vm->Children(group).threads) {
        const auto name = m_vm->ThreadName(thread);
        CString text;
        if (name && !name->empty()) text.Format(u"Thread %i - %s", number, Wide(*name).c_str());
        else text.Format(u"Thread %i", number);
        SendDlgItemMessage(IDC_THREADS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        // Added for each row, named or not, so row 0, "Thread 1", is always m_threadData[0].
        m_threadData.push_back(thread);
        ++number;
    }
}

void CMSJDebugPanel::OnThreadChanged()
{
    Busy busy(*this);
    const LRESULT selected = SendDlgItemMessage(IDC_THREADS, CB_GETCURSEL);
    if (selected < 0 || std::size_t(selected) >= m_threadData.size() || !m_threadData[std::size_t(selected)]) return;
    // With no frames left, RefreshFrames treats the new thread as a first stop, and if that thread
    // has no frames, FillVariables finds none of the old thread's to show.
    if (m_thread != m_threadData[std::size_t(selected)]) m_frames.clear();
    m_thread = m_threadData[std::size_t(selected)];
    m_rebuild = true;
    RefreshFrames();
}

// Walks the groups depth first and numbers them across all levels, which is why `counter` is
// passed by reference. A top group gives "Group 1 - system" and its child "-Group 2 - main".
void CMSJDebugPanel::AddGroupItems(const std::vector<std::uint64_t>& groups, int depth, int& counter)
{
    for (std::uint64_t group : groups) {
        const auto name = m_vm->GroupName(group);
        // One dash for each level below the top. `depth` must be at least 1, as a smaller value
        // would wrap to a huge length.
        CString text(std::u16string(std::size_t(depth - 1), u'-').c_str());
        CString entry;
        if (name && !name->empty()) entry.Format(u"Group %i - %s", counter, Wide(*name).c_str());
        else entry.Format(u"Group %i", counter);
        text += entry;
        SendDlgItemMessage(IDC_GROUPS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        m_groupData.push_back(group);
        ++counter;
        AddGroupItems(m_vm->Children(group).groups, depth + 1, counter);
    }
}

void CMSJDebugPanel::OnGroupsDropDown()
{
    Busy busy(*this);
    ResetCombo(IDC_GROUPS);
    if (!m_vm) return;
    int counter = 1;
    AddGroupItems(m_vm->TopLevelGroups(), 1, counter);
    if (m_groupData.empty()) {
        SendDlgItemMessage(IDC_GROUPS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"No groups defined"));
        // Keeps the placeholder row matched with an entry; choosing it sets no group.
        m_groupData.push_back(0);
    }
}

// Only remembers the choice for the next opening of the thread list. It calls neither the VM nor
// the run, so it needs no Busy.
void CMSJDebugPanel::OnGroupChanged()
{
    const LRESULT selected = SendDlgItemMessage(IDC_GROUPS, CB_GETCURSEL);
    if (selected < 0 || std::size_t(selected) >= m_groupData.size()) return;
    m_chosenGroup = m_groupData[std::size_t(selected)];
}

// The result 1 stops the control from moving by itself. The node decides whether the step is
// possible and carries it out; EnableIndex can then set the new position.
void CMSJDebugPanel::OnIndexDelta(NMHDR* header, LRESULT* result)
{
    Busy busy(*this);
    *result = 1;
    const auto* change = reinterpret_cast<NMUPDOWN*>(header);
    const HTREEITEM item = Selected();
    CMSJDebugValue* node = NodeOf(item);
    if (node && node->CanStepIndex(change->iDelta)) node->StepIndex(*this, change->iDelta, item);
}

void CMSJDebugPanel::OnTreeSelChanged(NMHDR* header, LRESULT* result)
{
    Busy busy(*this);
    *result = 0;
    const auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    // When the selection is removed the new item is null, NodeOf gives null and nothing is shown.
    if (CMSJDebugValue* node = NodeOf(change->itemNew.hItem)) {
        SetStatus(u"");
        node->Show(*this);
    }
}

void CMSJDebugPanel::OnTreeExpanding(NMHDR* header, LRESULT* result)
{
    Busy busy(*this);
    *result = 0;
    const auto* change = reinterpret_cast<NMTREEVIEW*>(header);
    // The notification also comes for collapsing, which needs no values; the result 0 lets the
    // tree go on in both cases.
    if (!(change->action & TVE_EXPAND)) return;
    const HTREEITEM item = change->itemNew.hItem;
    CMSJDebugValue* node = NodeOf(item);
    if (!node) return;
    SetStatus(u"");
    // Children already there are kept, so closing and reopening an item does not read the VM
    // again.
    if (!NextItem(Tree(), item, TVGN_CHILD)) node->FillChildren(*this, item);
    // Still no child after the attempt, as may happen with a null reference or an empty array, so
    // the user is told why nothing opens.
    if (!NextItem(Tree(), item, TVGN_CHILD)) SetStatus(u"No values are available to expand this item.");
}
