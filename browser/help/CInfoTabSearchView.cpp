/*
 * Lets the user search keywords by an expression and open a match. OnCreate builds the controls
 * and restores history, method and last result; the expression box and Search stay disabled until
 * OnInfoRefresh delivers the CInfoTab. StartSearch runs the search on a worker thread that leaves
 * its result in a shared Job and posts UM_INFO_SEARCH_DONE, upon which OnSearchDone joins it,
 * saves the result and fills the list. OnResultSelected and OnDisplay map a row back to m_results
 * through its item data. The worker must be joined before the window or the collection goes away,
 * which StopSearch does.
 */
#include "browser/help/CInfoTabSearchView.h"

#include "app/shared/AppServices.h"
#include "app/shared/MainWndMessagingIds.h"
#include "browser/help/CInfoTab.h"
#include "browser/help/HelpEngineSettings.h"
#include "browser/help/HelpKeywords.h"
#include "browser/help/HelpSearch.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"

namespace {

constexpr const char16_t* kHistoryKey = u"SearchHistoryList";
constexpr const char16_t* kResultKey = u"SearchResultList";
constexpr const char16_t* kMethodKey = u"SearchCurrentMethod";
constexpr const char16_t* kVersionKey = u"SearchVersion";
// The position in this table is the method number: the index in the method box, the value stored
// under kMethodKey and the argument given to SearchKeywords. Reordering would change the meaning
// of stored numbers, and a new entry needs the range check in OnCreate widened.
constexpr const char16_t* kMethods[] = {u"Keyword with wild cards (* and ?)", u"Soundex (enter keyword)",
                                        u"Regular expression", u"Regular expression - case sensitive"};

} // namespace

BEGIN_MESSAGE_MAP(CInfoTabSearchView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(CInfoTabSearchView::kSearchId, OnSearch)
    ON_BN_CLICKED(CInfoTabSearchView::kDisplayId, OnDisplay)
    ON_LBN_SELCHANGE(CInfoTabSearchView::kResultListId, OnResultSelected)
    ON_LBN_DBLCLK(CInfoTabSearchView::kResultListId, OnDisplay)
    ON_CBN_KILLFOCUS(CInfoTabSearchView::kExpressionBoxId, OnExpressionLostFocus)
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_MESSAGE(UM_INFO_LIST_RELOAD, OnListReload)
    ON_MESSAGE(UM_INFO_FOCUS_INPUT, OnFocusInput)
    ON_MESSAGE(UM_INFO_SEARCH_DONE, OnSearchDone)
    ON_MESSAGE(UM_INFO_COMMAND, OnInfoCommand)
    ON_MESSAGE(UM_FORWARD_KEYDOWN, OnForwardKeyDown)
    ON_MESSAGE(CZvListBox::kEnterMessage, OnListEnter)
    ON_MESSAGE(UM_INFO_DOCUMENTS_UPDATE, OnDocumentsUpdate)
    ON_MESSAGE(UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
END_MESSAGE_MAP()

CInfoTabSearchView::CInfoTabSearchView() = default;
// Destroying a std::thread that is still joinable ends the program, so the worker is joined here
// too, in case OnDestroy did not run.
CInfoTabSearchView::~CInfoTabSearchView() { StopSearch(); }

BOOL CInfoTabSearchView::CreateView(CWnd* parent, UINT id, HFONT font)
{
    m_font = font;
    return help::CreateTabView(*this, parent, id, u"SearchTab");
}

int CInfoTabSearchView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    m_textHeight = help::FontTextHeight(m_hWnd, m_font);
    const CRect none(0, 0, 10, 10);
    m_methodLabel.Create(u"Select the search method to use", WS_CHILD | WS_VISIBLE, none, this);
    m_methodBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, none, this, kMethodBoxId);
    m_expressionLabel.Create(u"Enter the expression to find", WS_CHILD | WS_VISIBLE, none, this);
    m_expressionBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | WS_DISABLED | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                           none, this, kExpressionBoxId);
    m_displayButton.Create(u"Display", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON,
                           CRect(2, 0, 62, 20), this, kDisplayId);
    m_searchButton.Create(u"Search", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON,
                          CRect(72, 0, 132, 20), this, kSearchId);
    m_resultList.CreateEx(WS_EX_CLIENTEDGE, u"ListBox", u"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
                              LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                          none, this, kResultListId);
    m_resultList.SetHorizontalExtent(1200);
    for (CWnd* control : {static_cast<CWnd*>(&m_methodLabel), static_cast<CWnd*>(&m_methodBox),
                          static_cast<CWnd*>(&m_expressionLabel), static_cast<CWnd*>(&m_expressionBox),
                          static_cast<CWnd*>(&m_displayButton), static_cast<CWnd*>(&m_searchButton),
                          static_cast<CWnd*>(&m_resultList)})
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    for (const char16_t* method : kMethods) m_methodBox.AddString(method);
    m_history = help::LoadHistory(kHistoryKey);
    for (const auto& item : m_history) m_expressionBox.AddString(item.c_str());
    if (!m_history.empty()) m_expressionBox.SetCurSel(0);
    m_method = help::LoadNumber(kMethodKey, 0);
    // A stored number outside 0 to 3 falls back to 0, so a value such as 7 cannot select a method
    // that is not in the table.
    if (m_method < 0 || m_method > 3) m_method = 0;
    if (help::LoadNumber(kVersionKey, 1) == 1) m_methodBox.SetCurSel(m_method);
    LoadResults();
    ShowResults(false);
    return 0;
}

void CInfoTabSearchView::OnDestroy()
{
    StopSearch();
    CWnd::OnDestroy();
}

// Lays out the expression part from the top and the method part from the bottom, and gives the
// results what is left between. With t = 12 and cy = 400 the expression box starts at 22, the
// buttons at 46, the results run from 70 to 356, the method label starts at 360 and the method box
// at 376.
void CInfoTabSearchView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_resultList.m_hWnd) return;
    const int t = m_textHeight;
    const CRect expressionLabel(0, 6, cx, 6 + t);
    m_expressionLabel.MoveWindow(&expressionLabel);
    // A combo box's height takes in its drop-down list, so 12 text heights are given here while
    // the buttons start just 2 below its top.
    const CRect expressionBox(0, expressionLabel.bottom + 4, cx, expressionLabel.bottom + 4 + 12 * t);
    m_expressionBox.MoveWindow(&expressionBox);
    const int buttonTop = expressionBox.top + 2 * t;
    m_displayButton.MoveWindow(2, buttonTop, 60, 20);
    m_searchButton.MoveWindow(72, buttonTop, 60, 20);
    const CRect methodBox(0, cy - 2 * t, cx, cy + 8 * t);
    m_methodBox.MoveWindow(&methodBox);
    const CRect methodLabel(0, methodBox.top - t - 4, cx, methodBox.top - 4);
    m_methodLabel.MoveWindow(&methodLabel);
    const CRect results(0, buttonTop + 20 + 4, cx, methodLabel.top - 4);
    m_resultList.MoveWindow(&results);
}

BOOL CInfoTabSearchView::OnEraseBkgnd(CDC* dc)
{
    help::FillButtonFace(dc);
    return TRUE;
}

std::u16string CInfoTabSearchView::ExpressionText() const
{
    CString text;
    m_expressionBox.GetWindowText(text);
    return std::u16string(text.View());
}

void CInfoTabSearchView::Remember(const std::u16string& text)
{
    if (text.empty()) return;
    help::MoveToHistoryFront(m_history, text, kHistoryLimit);
    // Entries that differ just in letter case count as the same text. Going from the last index
    // down keeps the indexes still to be visited valid after a deletion.
    for (int i = m_expressionBox.GetCount() - 1; i >= 0; --i) {
        CString item;
        m_expressionBox.GetLBText(i, item);
        if (help::SameTextNoCase(std::u16string(item.View()), text)) m_expressionBox.DeleteString(i);
    }
    m_expressionBox.InsertString(0, text.c_str());
    while (m_expressionBox.GetCount() > static_cast<int>(kHistoryLimit))
        m_expressionBox.DeleteString(m_expressionBox.GetCount() - 1);
    m_expressionBox.SetCurSel(0);
    help::SaveHistory(kHistoryKey, m_history);
}

void CInfoTabSearchView::OnExpressionLostFocus() { Remember(ExpressionText()); }

void CInfoTabSearchView::OnSearch()
{
    const std::u16string expression = ExpressionText();
    if (expression.empty() || !m_collection) return;
    Remember(expression);
    StartSearch(expression, m_method);
}

// Ends with no job and no thread, whether or not a search was running. It blocks the caller until
// the worker returns; the stop flag is handed to SearchKeywords to cut that wait short. A
// completion message already posted stays in the queue and is dropped by OnSearchDone.
void CInfoTabSearchView::StopSearch()
{
    if (m_job) m_job->stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_job.reset();
}

void CInfoTabSearchView::StartSearch(const std::u16string& expression, int method)
{
    StopSearch();
    if (!m_collection) return;
    m_displayButton.EnableWindow(FALSE);
    m_resultList.ResetContent();
    m_resultList.SetItemData(m_resultList.AddString(u"Searching..."), 0);
    // The old result is dropped and saved as empty at once, so a search that never finishes leaves
    // no earlier result to be loaded next time.
    m_results.clear();
    SaveResults();
    auto job = std::make_shared<Job>();
    m_job = job;
    // The number tells this search's completion message from that of an earlier one: if search 1
    // posted just before it was stopped, its message carries 1 while m_generation is 2.
    const unsigned generation = ++m_generation;
    const HWND view = m_hWnd;
    // The search reads a copy of the order: the subset may change meanwhile.
    const HelpIndexCollection* collection = &m_collection->Collection();
    std::vector<uint32_t> order = collection->SubsetOrder();
    // The worker gets copies or shared ownership of what it needs, except for the collection,
    // which it reads through a raw pointer and which must outlive it. The completion is posted,
    // not sent: StopSearch may be waiting in join on the window's thread, and a sent message would
    // then wait for that thread in turn.
    m_thread = std::thread([job, collection, order = std::move(order), expression, method, view, generation] {
        job->results = help::SearchKeywords(*collection, order, expression, method, &job->stop);
        ::PostMessage(view, UM_INFO_SEARCH_DONE, generation, 0);
    });
}

LRESULT CInfoTabSearchView::OnSearchDone(WPARAM generation, LPARAM lParam)
{
    // An lParam of -1 asks for the list to be filled from m_results without a search having ended;
    // the worker itself posts 0.
    if (lParam == -1) {
        ShowResults(false);
        return 0;
    }
    if (generation != m_generation || !m_job) return 0;
    // The worker may still be returning after its post. Joining waits that out and frees m_thread,
    // since assigning a new thread to a joinable one would end the program.
    if (m_thread.joinable()) m_thread.join();
    m_results = std::move(m_job->results);
    m_job.reset();
    SaveResults();
    ShowResults(true);
    return 0;
}

void CInfoTabSearchView::ShowResults(bool searched)
{
    m_displayButton.EnableWindow(FALSE);
    m_resultList.ResetContent();
    for (size_t i = 0; i < m_results.size(); ++i) {
        const std::u16string line = m_results[i].label + u" - " + m_results[i].location;
        // Item data is the index in m_results plus 1, so 1 means m_results[0], and 0 marks a
        // notice line that stands for no target.
        m_resultList.SetItemData(m_resultList.AddString(line.c_str()), i + 1);
    }
    if (m_results.empty())
        m_resultList.SetItemData(m_resultList.AddString(searched ? u"No items found!" : u"No search performed!"), 0);
}

void CInfoTabSearchView::SaveResults() const { help::SaveTargets(kResultKey, m_results); }

void CInfoTabSearchView::LoadResults() { m_results = help::LoadTargets(kResultKey); }

void CInfoTabSearchView::OnResultSelected()
{
    const int selected = m_resultList.GetCurSel();
    const size_t item = selected >= 0 ? static_cast<size_t>(m_resultList.GetItemData(selected)) : 0;
    // The stop line is an association too, but it has no location to show.
    const bool target = item > 0 && item <= m_results.size() && !m_results[item - 1].location.empty();
    m_displayButton.EnableWindow(target && m_collection);
    // Notices and lines without a location cannot stay selected. Choosing a real target with Alt
    // held down displays it at once.
    if (!target) m_resultList.SetCurSel(-1);
    else if (::GetKeyState(VK_MENU) < 0) OnDisplay();
}

void CInfoTabSearchView::OnDisplay()
{
    const int selected = m_resultList.GetCurSel();
    const size_t item = selected >= 0 ? static_cast<size_t>(m_resultList.GetItemData(selected)) : 0;
    if (item == 0 || item > m_results.size() || m_results[item - 1].location.empty() || !m_collection) {
        m_resultList.SetCurSel(-1);
        return;
    }
    const HelpIndexCollection::Target target = m_results[item - 1];
    // An index file without a URL gets "undefined" in its place, which then shows up in the
    // location unless HelpPaths.map names a folder for the title.
    if (target.location.find(u"undefined") != std::u16string::npos) {
        AppServices::MessageBox(CString(target.location.c_str()) + u"\r\nSee View/Edit Help Paths...", MB_OK);
        return;
    }
    m_collection->ShowTargets(target.location, {target});
}

LRESULT CInfoTabSearchView::OnInfoRefresh(WPARAM, LPARAM lParam)
{
    m_collection = reinterpret_cast<CInfoTab*>(lParam);
    m_expressionBox.EnableWindow(TRUE);
    m_searchButton.EnableWindow(TRUE);
    m_displayButton.EnableWindow(m_resultList.GetCurSel() >= 0);
    return 1;
}

LRESULT CInfoTabSearchView::OnListReload(WPARAM, LPARAM) { return 1; }

LRESULT CInfoTabSearchView::OnFocusInput(WPARAM, LPARAM)
{
    m_expressionBox.SetFocus();
    return 0;
}

LRESULT CInfoTabSearchView::OnInfoCommand(WPARAM, LPARAM lParam)
{
    if (lParam == kMethodBoxId) {
        const int selected = m_methodBox.GetCurSel();
        if (selected >= 0) {
            m_method = selected;
            help::SaveNumber(kMethodKey, m_method);
        }
    } else if (lParam == kExpressionBoxId) {
        const int selected = m_expressionBox.GetCurSel();
        if (selected >= 0) {
            CString text;
            m_expressionBox.GetLBText(selected, text);
            Remember(std::u16string(text.View()));
        }
    }
    return 0;
}

LRESULT CInfoTabSearchView::OnForwardKeyDown(WPARAM key, LPARAM lParam)
{
    if (key == VK_RETURN && lParam == kExpressionBoxId) OnSearch();
    return 0;
}

LRESULT CInfoTabSearchView::OnListEnter(WPARAM, LPARAM)
{
    OnDisplay();
    return 0;
}

LRESULT CInfoTabSearchView::OnDocumentsUpdate(WPARAM, LPARAM)
{
    // The worker has ended when this returns, so no search reads the collection once the message
    // has been handled.
    StopSearch();
    return 0;
}

BOOL CInfoTabSearchView::PreTranslateMessage(MSG* msg)
{
    return help::TakeTabKey(*this, msg) || CWnd::PreTranslateMessage(msg);
}

LRESULT CInfoTabSearchView::OnFocusControl(WPARAM, LPARAM control)
{
    help::FocusControl(*this, reinterpret_cast<HWND>(control));
    return 0;
}
