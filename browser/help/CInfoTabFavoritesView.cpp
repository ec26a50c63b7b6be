/*
 * Keeps two lists of help targets, a history shown in a combo box and the user's favourites in a
 * sorted list box, and shows a chosen target through the owning tab. Both are loaded from the help
 * settings while the window is created and saved again after each change. History lines are plain
 * text that Split turns back into a target, while favourites stay label and location pairs.
 * Showing does nothing until a refresh message has brought the tab's pointer, but the lists can be
 * edited before that.
 */
#include "browser/help/CInfoTabFavoritesView.h"

#include "browser/help/CInfoTab.h"
#include "browser/help/HelpEngineSettings.h"
#include "browser/help/HelpKeywords.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "mainframe/dialogs/CEditFavoritesDialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"

// Set at the end of OnCreate, when the controls and lists are ready, and cleared on destruction,
// so callers have to test it for null.
CInfoTabFavoritesView* g_theFavoritesView = nullptr;

namespace {

constexpr const char16_t* kHistoryKey = u"FavoritesHistoryList";
constexpr const char16_t* kListKey = u"FavoritesList";

// Builds the history form of a target, the inverse of Split: the separator here and the one
// searched for there must stay the same.
std::u16string LineOf(const HelpIndexCollection::Target& target) { return target.label + u" - " + target.location; }

} // namespace

BEGIN_MESSAGE_MAP(CInfoTabFavoritesView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CInfoTabFavoritesView::kDisplayId, OnDisplay)
    ON_BN_CLICKED(CInfoTabFavoritesView::kShowHistoryId, OnShowHistory)
    ON_BN_CLICKED(CInfoTabFavoritesView::kAddId, OnAdd)
    ON_BN_CLICKED(CInfoTabFavoritesView::kRemoveId, OnRemove)
    ON_BN_CLICKED(CInfoTabFavoritesView::kEditId, OnEdit)
    ON_LBN_DBLCLK(CInfoTabFavoritesView::kListId, OnDisplay)
    ON_LBN_SELCHANGE(CInfoTabFavoritesView::kListId, OnListSelected)
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_MESSAGE(UM_INFO_FOCUS_INPUT, OnFocusInput)
    ON_MESSAGE(CZvListBox::kEnterMessage, OnListEnter)
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

CInfoTabFavoritesView::CInfoTabFavoritesView() = default;

CInfoTabFavoritesView::~CInfoTabFavoritesView()
{
    // OnDestroy normally clears the pointer already; the comparison keeps one view from clearing
    // another's registration.
    if (g_theFavoritesView == this) g_theFavoritesView = nullptr;
}

BOOL CInfoTabFavoritesView::CreateView(CWnd* parent, UINT id, HFONT font)
{
    // OnCreate runs during the call below and measures text with this font, so it must be set by
    // then.
    m_font = font;
    return help::CreateTabView(*this, parent, id, u"FavoritesTab");
}

int CInfoTabFavoritesView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    m_textHeight = help::FontTextHeight(m_hWnd, m_font);
    const CRect none(0, 0, 10, 10);
    m_label.Create(u"Choose item to add", WS_CHILD | WS_VISIBLE, none, this);
    m_historyBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, none, this, kHistoryBoxId);
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_showHistory.Create(u">", button, none, this, kShowHistoryId);
    m_display.Create(u"Display", button, none, this, kDisplayId);
    m_remove.Create(u"Remove", button, none, this, kRemoveId);
    m_add.Create(u"Add", button, none, this, kAddId);
    m_edit.Create(u"Edit", button, none, this, kEditId);
    // The box is owner-drawn but keeps its own strings, which LBS_SORT needs for ordering the
    // lines by label.
    m_list.CreateEx(WS_EX_CLIENTEDGE, u"ListBox", u"",
                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED |
                        LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                    none, this, kListId);
    for (CWnd* control : {static_cast<CWnd*>(&m_label), static_cast<CWnd*>(&m_historyBox),
                          static_cast<CWnd*>(&m_showHistory), static_cast<CWnd*>(&m_display),
                          static_cast<CWnd*>(&m_remove), static_cast<CWnd*>(&m_add), static_cast<CWnd*>(&m_edit),
                          static_cast<CWnd*>(&m_list)})
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_history = help::LoadHistory(kHistoryKey);
    // The combo box is made without CBS_SORT, so line i of the box is m_history[i]. OnShowHistory
    // and OnAdd use the selected line directly as an index.
    for (const auto& item : m_history) m_historyBox.AddString(item.c_str());
    if (!m_history.empty()) m_historyBox.SetCurSel(0);
    m_favorites = help::LoadTargets(kListKey);
    FillList();
    g_theFavoritesView = this;
    return 0;
}

void CInfoTabFavoritesView::OnDestroy()
{
    if (g_theFavoritesView == this) g_theFavoritesView = nullptr;
    CWnd::OnDestroy();
}

// Stacks the controls by text height. With t = 12 the label spans 6 to 18, the box starts at 20,
// the buttons at 44 and the list at 68.
void CInfoTabFavoritesView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.m_hWnd) return;
    const int t = m_textHeight;
    const CRect label(8, 6, cx - 6, 6 + t);
    m_label.MoveWindow(&label);
    // The height of six text lines includes the part that drops down; the closed box is much
    // lower, so the buttons can start two text heights below its top.
    const CRect box(0, label.bottom + 2, cx - 20, label.bottom + 2 + 6 * t);
    m_historyBox.MoveWindow(&box);
    m_showHistory.MoveWindow(cx - 20, box.top + 1, 18, t + t / 2);
    const int row = box.top + 2 * t;
    m_display.MoveWindow(2, row, 60, 20);
    m_remove.MoveWindow(72, row, 60, 20);
    m_add.MoveWindow(142, row, 60, 20);
    m_edit.MoveWindow(212, row, 60, 20);
    // In a very low window the remaining height would turn negative, so it is held at 0.
    m_list.MoveWindow(0, row + 24, cx, std::max(0, cy - row - 24));
}

BOOL CInfoTabFavoritesView::OnEraseBkgnd(CDC* dc)
{
    help::FillButtonFace(dc);
    return TRUE;
}

void CInfoTabFavoritesView::FillList()
{
    m_list.ResetContent();
    // Sorting makes a line's position differ from its index in m_favorites, so each line carries
    // index plus one. Favourites "Zeta" and "Alpha" appear as Alpha with 2, then Zeta with 1.
    for (size_t i = 0; i < m_favorites.size(); ++i)
        m_list.SetItemData(m_list.AddString(m_favorites[i].label.c_str()), i + 1);
}

// Goes from the selected line through its item data back to the vector: a line carrying 2 gives
// index 1. No selection counts as 0 and so ends as -1.
int CInfoTabFavoritesView::SelectedFavorite() const
{
    const int line = m_list.GetCurSel();
    const size_t item = line >= 0 ? static_cast<size_t>(m_list.GetItemData(line)) : 0;
    return item > 0 && item <= m_favorites.size() ? static_cast<int>(item - 1) : -1;
}

bool CInfoTabFavoritesView::Split(const std::u16string& line, HelpIndexCollection::Target& target)
{
    // The first separator divides the line: in "Open - open.htm" it is found at 4, so the label is
    // "Open" and the location starts at 7. Without a separator the target is left untouched.
    const size_t dash = line.find(u" - ");
    if (dash == std::u16string::npos) return false;
    target = {line.substr(0, dash), line.substr(dash + 3)};
    return true;
}

void CInfoTabFavoritesView::AddToHistory(const HelpIndexCollection::Target& target)
{
    const std::u16string line = LineOf(target);
    help::MoveToHistoryFront(m_history, line, kHistoryLimit);
    // The whole box is refilled so that its lines match m_history again, and the target just added
    // becomes the selected one.
    m_historyBox.ResetContent();
    for (const auto& item : m_history) m_historyBox.AddString(item.c_str());
    m_historyBox.SetCurSel(0);
    help::SaveHistory(kHistoryKey, m_history);
}

void CInfoTabFavoritesView::AddFavorite(const HelpIndexCollection::Target& target)
{
    if (target.label.empty()) return;
    const auto same = std::find_if(m_favorites.begin(), m_favorites.end(), [&](const auto& kept) {
        return help::SameTextNoCase(kept.label, target.label);
    });
    // Only the location is replaced, so the kept spelling of the label stays. With "printf" at
    // a.htm, adding "Printf" at b.htm leaves "printf" at b.htm.
    if (same != m_favorites.end()) same->location = target.location;
    else m_favorites.push_back(target);
    help::SaveTargets(kListKey, m_favorites);
    FillList();
}

// The argument is an index into m_favorites, not a line of the sorted list. The -1 for no
// selection is ignored here, which lets OnRemove pass it on unchecked.
void CInfoTabFavoritesView::RemoveFavorite(int index)
{
    if (index < 0 || index >= static_cast<int>(m_favorites.size())) return;
    m_favorites.erase(m_favorites.begin() + index);
    help::SaveTargets(kListKey, m_favorites);
    // Erasing moves the later favourites down by one, so the numbers stored in the list lines have
    // to be made anew.
    FillList();
}

void CInfoTabFavoritesView::Show(const HelpIndexCollection::Target& target)
{
    // The location serves as the word ahead of the target, unlike the Contents view, which passes
    // the item's text.
    if (m_collection) m_collection->ShowTargets(target.location, {target});
}

void CInfoTabFavoritesView::OnDisplay()
{
    if (const int index = SelectedFavorite(); index >= 0) Show(m_favorites[static_cast<size_t>(index)]);
}

void CInfoTabFavoritesView::OnShowHistory()
{
    const int selected = m_historyBox.GetCurSel();
    HelpIndexCollection::Target target;
    if (selected >= 0 && selected < static_cast<int>(m_history.size()) && Split(m_history[selected], target)) Show(target);
}

void CInfoTabFavoritesView::OnAdd()
{
    const int selected = m_historyBox.GetCurSel();
    HelpIndexCollection::Target target;
    // The selected history line only prefills the dialog. If none is selected or it does not
    // split, both fields start empty.
    if (selected >= 0 && selected < static_cast<int>(m_history.size())) Split(m_history[selected], target);
    CEditFavoritesDialog dialog(this);
    dialog.m_strLabel = target.label.c_str();
    dialog.m_strTarget = target.location.c_str();
    if (dialog.DoModal() != IDOK) return;
    // An empty label is turned away by AddFavorite, so confirming a blank dialog changes nothing.
    AddFavorite({std::u16string(dialog.m_strLabel.View()), std::u16string(dialog.m_strTarget.View())});
}

void CInfoTabFavoritesView::OnRemove() { RemoveFavorite(SelectedFavorite()); }

void CInfoTabFavoritesView::OnEdit()
{
    const int index = SelectedFavorite();
    if (index < 0) return;
    HelpIndexCollection::Target& kept = m_favorites[static_cast<size_t>(index)];
    CEditFavoritesDialog dialog(this);
    dialog.m_strLabel = kept.label.c_str();
    dialog.m_strTarget = kept.location.c_str();
    // Cancelling or clearing the label leaves the favourite as it was; otherwise it is replaced at
    // the same index.
    if (dialog.DoModal() != IDOK || dialog.m_strLabel.IsEmpty()) return;
    kept = {std::u16string(dialog.m_strLabel.View()), std::u16string(dialog.m_strTarget.View())};
    help::SaveTargets(kListKey, m_favorites);
    FillList();
}

void CInfoTabFavoritesView::OnListSelected()
{
    // GetKeyState is negative while the key is down, so a selection made with Alt held shows the
    // target at once.
    if (::GetKeyState(VK_MENU) < 0) OnDisplay();
}

LRESULT CInfoTabFavoritesView::OnInfoRefresh(WPARAM, LPARAM lParam)
{
    // Only the pointer is kept; nothing is refilled, because neither list comes from the
    // collection.
    m_collection = reinterpret_cast<CInfoTab*>(lParam);
    return 1;
}

LRESULT CInfoTabFavoritesView::OnFocusInput(WPARAM, LPARAM)
{
    m_historyBox.SetFocus();
    return 0;
}

LRESULT CInfoTabFavoritesView::OnListEnter(WPARAM, LPARAM)
{
    OnDisplay();
    return 0;
}

BOOL CInfoTabFavoritesView::PreTranslateMessage(MSG* msg)
{
    return help::TakeTabKey(*this, msg) || CWnd::PreTranslateMessage(msg);
}

LRESULT CInfoTabFavoritesView::OnFocusControl(WPARAM, LPARAM control)
{
    help::FocusControl(*this, reinterpret_cast<HWND>(control));
    return 0;
}
