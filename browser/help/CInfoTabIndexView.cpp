/*
 * Pairs a keyword box with a list of index keywords: typing moves the list to the keyword, and
 * Enter shows the one at its top. The box starts disabled and is enabled when a refresh message
 * hands the list its collection. Typed text is searched at once but enters the history only on
 * Enter, on a pick from the box or when focus leaves it. The history lives both in m_history and
 * in the box's lines, which Remember changes together and saves.
 */
#include "browser/help/CInfoTabIndexView.h"

#include "app/shared/MainWndMessagingIds.h"
#include "browser/help/CIndexList.h"
#include "browser/help/CInfoTab.h"
#include "browser/help/HelpEngineSettings.h"
#include "browser/help/HelpKeywords.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"

namespace {
constexpr const char16_t* kHistoryKey = u"IndexHistoryList";
}

BEGIN_MESSAGE_MAP(CInfoTabIndexView, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_CBN_EDITCHANGE(CInfoTabIndexView::kKeywordBoxId, OnKeywordChanged)
    ON_CBN_KILLFOCUS(CInfoTabIndexView::kKeywordBoxId, OnKeywordLostFocus)
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_MESSAGE(UM_INFO_LIST_RELOAD, OnListReload)
    ON_MESSAGE(UM_INFO_FOCUS_INPUT, OnFocusInput)
    ON_MESSAGE(UM_INFO_COMMAND, OnInfoCommand)
    ON_MESSAGE(UM_FORWARD_KEYDOWN, OnForwardKeyDown)
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

CInfoTabIndexView::CInfoTabIndexView() = default;
// The list object is allocated in OnCreate and owned here; deleting null is harmless if that never
// ran.
CInfoTabIndexView::~CInfoTabIndexView() { delete m_list; }

BOOL CInfoTabIndexView::CreateView(CWnd* parent, UINT id, HFONT font, HFONT listFont)
{
    // Both fonts must be in place before the window is made, because OnCreate uses them during
    // that call.
    m_font = font;
    m_listFont = listFont;
    return help::CreateTabView(*this, parent, id, u"IndexTab");
}

int CInfoTabIndexView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    m_textHeight = help::FontTextHeight(m_hWnd, m_font);
    const CRect none(0, 0, 10, 10);
    m_label.Create(u"Type in the keyword to find", WS_CHILD | WS_VISIBLE, none, this);
    m_keywordBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_DISABLED | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                        none, this, kKeywordBoxId);
    m_label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_keywordBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_list = new CIndexList;
    m_list->CreateList(this, kListId, m_listFont);
    LoadHistory();
    return 0;
}

void CInfoTabIndexView::LoadHistory()
{
    m_history = help::LoadHistory(kHistoryKey);
    for (const auto& item : m_history) m_keywordBox.AddString(item.c_str());
    // Selecting a line in code sends no edit-change notice, so the list is not searched here.
    // OnInfoRefresh does that once there is a collection.
    if (!m_history.empty()) m_keywordBox.SetCurSel(0);
}

std::u16string CInfoTabIndexView::BoxText() const
{
    CString text;
    m_keywordBox.GetWindowText(text);
    return std::u16string(text.View());
}

void CInfoTabIndexView::Remember(const std::u16string& text)
{
    // An empty box that loses focus adds nothing to the history.
    if (text.empty()) return;
    help::MoveToHistoryFront(m_history, text, kHistoryLimit);
    // The box follows: the same text (any letter case) leaves its old place.
    for (int i = m_keywordBox.GetCount() - 1; i >= 0; --i) {
        CString item;
        m_keywordBox.GetLBText(i, item);
        if (help::SameTextNoCase(std::u16string(item.View()), text)) m_keywordBox.DeleteString(i);
    }
    m_keywordBox.InsertString(0, text.c_str());
    while (m_keywordBox.GetCount() > static_cast<int>(kHistoryLimit)) m_keywordBox.DeleteString(m_keywordBox.GetCount() - 1);
    // Selecting the new first line puts its text back in the edit field after the lines have been
    // rearranged.
    m_keywordBox.SetCurSel(0);
    help::SaveHistory(kHistoryKey, m_history);
}

void CInfoTabIndexView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list) return;
    const int t = m_textHeight;
    const CRect label(8, 6, cx - 6, 6 + t);
    m_label.MoveWindow(&label);
    // The twelve text heights include the dropped-down part. With t = 12 the box starts at 22 and
    // the list at 46, beneath the closed box.
    const CRect box(6, label.bottom + 4, cx - 6, label.bottom + 4 + 12 * t);
    m_keywordBox.MoveWindow(&box);
    const CRect list(0, box.top + 2 * t, cx, cy);
    m_list->MoveWindow(&list);
}

BOOL CInfoTabIndexView::OnEraseBkgnd(CDC* dc)
{
    help::FillButtonFace(dc);
    return TRUE;
}

// Follows each edit without calling Remember, so half-typed words stay out of the history.
void CInfoTabIndexView::OnKeywordChanged()
{
    if (m_list) m_list->SetTopByKeyword(BoxText());
}

void CInfoTabIndexView::OnKeywordLostFocus() { Remember(BoxText()); }

LRESULT CInfoTabIndexView::OnInfoRefresh(WPARAM, LPARAM lParam)
{
    if (!m_list) return 1;
    m_list->SetCollection(reinterpret_cast<CInfoTab*>(lParam));
    m_keywordBox.EnableWindow(TRUE);
    m_list->EnableWindow(TRUE);
    // The list jumps to the newest remembered keyword, the same text LoadHistory put in the box.
    if (!m_history.empty() && !m_history.front().empty()) m_list->SetTopByKeyword(m_history.front());
    return 1;
}

LRESULT CInfoTabIndexView::OnListReload(WPARAM, LPARAM)
{
    if (m_list && m_list->m_hWnd) {
        m_list->Reload();
        // The position is set again after the reload, from the newest history entry rather than
        // from text still being typed.
        if (!m_history.empty()) m_list->SetTopByKeyword(m_history.front());
    }
    return 1;
}

LRESULT CInfoTabIndexView::OnFocusInput(WPARAM, LPARAM)
{
    m_keywordBox.SetFocus();
    return 0;
}

// Handles a pick from the keyword box, whose control id comes in lParam; other ids are ignored.
LRESULT CInfoTabIndexView::OnInfoCommand(WPARAM, LPARAM lParam)
{
    if (lParam != kKeywordBoxId || !m_list) return 0;
    const int selected = m_keywordBox.GetCurSel();
    if (selected < 0) return 0;
    CString text;
    m_keywordBox.GetLBText(selected, text);
    // The text is copied before Remember reorders the lines, after which the selected number could
    // stand for another keyword.
    const std::u16string keyword(text.View());
    Remember(keyword);
    m_list->SetTopByKeyword(keyword);
    return 0;
}

// Enter in the keyword box shows the keyword at the top of the list (the
// first one not less than what was typed), from every index file that has it.
LRESULT CInfoTabIndexView::OnForwardKeyDown(WPARAM key, LPARAM)
{
    if (key != VK_RETURN || !m_list) return 0;
    const std::u16string text = BoxText();
    Remember(text);
    // The list must be positioned before TopIndex is read, since the line then at the top is the
    // one shown.
    m_list->SetTopByKeyword(text);
    m_list->ShowKeywordAt(m_list->TopIndex());
    return 0;
}

BOOL CInfoTabIndexView::PreTranslateMessage(MSG* msg)
{
    // TakeTabKey sees each message first, and only what it declines goes on to the base class.
    return help::TakeTabKey(*this, msg) || CWnd::PreTranslateMessage(msg);
}

LRESULT CInfoTabIndexView::OnFocusControl(WPARAM, LPARAM control)
{
    help::FocusControl(*this, reinterpret_cast<HWND>(control));
    return 0;
}
