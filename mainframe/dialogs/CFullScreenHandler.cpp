/*
 * Enlarges the main frame until its content area covers the screen, which pushes caption, borders
 * and unwanted bars past the screen edges, and later puts the frame back. Enter saves the frame's
 * rectangle in m_rcSaved, and that rectangle being non-empty is itself the full-screen state.
 * Enter also notes the workspace panel and toolbars it hides, so that Leave can show exactly those
 * again. The optional close window exists only between the two calls.
 */
#include "mainframe/dialogs/CFullScreenHandler.h"

#include "app/shared/CXMapFile.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/dialogs/CFullScreenCtrlWindow.h"
#include "scriptobjects/ui/CXToolBar.h"

#include "platform/com/oleauto.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CView.h"
// Menu bar
#include "framework/menus/COXMenuBarHost.h"
#include "platform/win/menus/menus.h"

CFullScreenHandler g_fullScreenHandler;

namespace {

// A missing map, a missing or error value, or one that cannot be converted to a boolean all count
// as off. The conversion is done in place, so one VariantClear frees whatever the variant ends up
// holding.
bool Preference(CXMapFile* preferences, LPCTSTR name)
{
    if (!preferences) return false;
    VARIANT value;
    ::VariantInit(&value);
    bool on = false;
    if (preferences->GetValue(name, value) && V_VT(&value) != VT_ERROR &&
        SUCCEEDED(::VariantChangeType(&value, &value, 0, VT_BOOL)))
        on = V_BOOL(&value) != VARIANT_FALSE;
    ::VariantClear(&value);
    return on;
}

SIZE ScreenSize() { return SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

} // namespace

CFullScreenHandler::CFullScreenHandler() = default;

CFullScreenHandler::~CFullScreenHandler() { DestroyCloseWindow(); }

FullScreenOptions CFullScreenHandler::ReadOptions()
{
    FullScreenOptions options;
    CXMapFile* preferences = OpenMapFile(u"Preferences.map", false);
    // Without a preferences file the defaults of FullScreenOptions apply.
    if (!preferences) return options;
    options.menuBarAndToolbars = Preference(preferences, u"Show menu bar and tool bars in full screen view");
    options.menuBar = Preference(preferences, u"Show menu bar in full screen view");
    options.closeWindow = Preference(preferences, u"Show 'close' window in full screen view");
    preferences->Release();
    return options;
}

bool CFullScreenHandler::IsFullScreen() const { return !::IsRectEmpty(&m_rcSaved); }

// The frame must be allowed to grow beyond the screen by the parts around its content; on 1920 x
// 1080 this allows 2920 x 2080.
SIZE CFullScreenHandler::GetMaxTrackSize()
{
    const SIZE screen = ScreenSize();
    return SIZE{screen.cx + 1000, screen.cy + 1000};
}

// Keeps the margins between frame and content and fits the content to the screen. A window (100,
// 100, 900, 700) with content (110, 180, 890, 670) on 1280 x 1024 becomes (-10, -80, 1290, 1054).
RECT CFullScreenHandler::FullScreenRect(const RECT& window, const RECT& content, SIZE screen)
{
    return RECT{window.left - content.left, window.top - content.top, window.right + (screen.cx - content.right),
                window.bottom + (screen.cy - content.bottom)};
}

bool CFullScreenHandler::Enter(CMDIFrameWnd* mainFrame, const FullScreenOptions& options)
{
    // Entering twice would overwrite the saved rectangle with the full-screen one, so a second
    // call is refused.
    if (!mainFrame || !::IsWindow(mainFrame->m_hWnd) || IsFullScreen()) return false;
    CMDIChildWnd* child = mainFrame->MDIGetActive();
    if (!child || !::IsWindow(child->m_hWnd)) return false;
    CView* view = child->GetActiveView();
    if (!view || !::IsWindow(view->m_hWnd)) return false;
    // The workspace panel goes while the editor fills the screen.
    m_bRestoreWorkspacePanel = 0;
    // Done before the content is measured, since hiding the panel changes the layout. The flag is
    // set only if the panel was visible, so Leave does not open one the user had closed.
    if (auto* main = dynamic_cast<CMainFrame*>(mainFrame); main && main->IsProjectPanelVisible()) {
        main->ShowWorkspacePanel(FALSE);
        m_bRestoreWorkspacePanel = 1;
    }
    // With window tabs the tab area fills the screen, its tabs included.
    HWND contentWindow = view->m_hWnd;
    if (auto* main = dynamic_cast<CMainFrame*>(mainFrame);
        main && main->m_wndTabClient.IsAttached() && ::IsWindow(main->m_wndTabClient.m_workspace.m_hWnd))
        contentWindow = main->m_wndTabClient.m_workspace.m_hWnd;
    RECT content;
    ::GetWindowRect(contentWindow, &content);
    if (!options.menuBarAndToolbars && options.menuBar) HideScriptToolbars(mainFrame);
    // Raising the top of the content rectangle to the menu keeps the menu on screen: with content
    // at 180 and the menu at 130, the 50 rows between them stay in view too.
    if (options.menuBarAndToolbars || options.menuBar) {
        RECT bar;
        if (HMENU menu = ::GetMenu(mainFrame->m_hWnd))
            if (::GetMenuItemRect(mainFrame->m_hWnd, menu, 0, &bar) && bar.top < content.top) content.top = bar.top;
        // Menu bar
        // A frame whose menu is on a menu bar keeps that bar in view.
        if (CWnd* menuBar = mainFrame->GetDescendantWindow(ID_OXMENUBAR, TRUE); menuBar && menuBar->IsWindowVisible()) {
            menuBar->GetWindowRect(&bar);
            if (bar.top < content.top) content.top = bar.top;
        }
    }
    if (::IsRectEmpty(&content)) return false;

    ::GetWindowRect(mainFrame->m_hWnd, &m_rcSaved);
    const RECT full = FullScreenRect(m_rcSaved, content, ScreenSize());
    ::SetWindowPos(mainFrame->m_hWnd, nullptr, full.left, full.top, full.right - full.left, full.bottom - full.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    if (options.closeWindow) {
        m_pCloseWindow = new CFullScreenCtrlWindow;
        // Failing to create the close window does not undo full screen; Enter still succeeds
        // without it.
        if (!m_pCloseWindow->Show(mainFrame)) DestroyCloseWindow();
    }
    return true;
}

void CFullScreenHandler::HideScriptToolbars(CMDIFrameWnd* mainFrame)
{
    m_hiddenToolbars.clear();
    // The bars are gathered before any is hidden, so the walk does not depend on the frame's list
    // staying unchanged.
    std::vector<CControlBar*> bars;
    for (POSITION pos = mainFrame->m_listControlBars.GetHeadPosition(); pos;)
        bars.push_back(static_cast<CControlBar*>(mainFrame->m_listControlBars.GetNext(pos)));
    for (CControlBar* bar : bars) {
        auto* toolbar = dynamic_cast<COXCoolToolBar*>(bar);
        if (!toolbar || !::IsWindow(toolbar->m_hWnd) || !toolbar->IsWindowVisible()) continue;
        CString name;
        toolbar->GetWindowText(name);
        // Only a bar a script toolbar object stands for.
        CXToolBar* script = name.IsEmpty() ? nullptr : CXToolBar::FindRegistered(name);
        if (!script) continue;
        // Another bar could have the same title, so the script object must really stand for this
        // one. The comparison comes before the release, after which the pointer is not used.
        const bool ours = script->Bar() == toolbar;
        script->ExternalRelease();
        if (ours) m_hiddenToolbars.push_back(toolbar->m_hWnd);
    }
    // Window handles are kept, not pointers, so a bar destroyed in the meantime is found missing
    // here or in Leave and skipped.
    for (HWND bar : m_hiddenToolbars)
        if (CWnd* window = CWnd::FromHandlePermanent(bar))
            mainFrame->SendMessage(UM_HIDE_TOOLBAR, 0, reinterpret_cast<LPARAM>(static_cast<CControlBar*>(window)));
}

// May be called repeatedly: deleting null does nothing, and the pointer is cleared. The object's
// destructor destroys its window.
void CFullScreenHandler::DestroyCloseWindow()
{
    delete m_pCloseWindow;
    m_pCloseWindow = nullptr;
}

void CFullScreenHandler::Leave(CMDIFrameWnd* mainFrame)
{
    // Comes before the state check, so the close window goes even if the frame is not in full
    // screen.
    DestroyCloseWindow();
    if (!IsFullScreen()) return;
    // With the frame gone there is nothing to restore, but the rectangle is still emptied;
    // otherwise IsFullScreen would stay true and block the next Enter.
    if (!mainFrame || !::IsWindow(mainFrame->m_hWnd)) {
        ::SetRectEmpty(&m_rcSaved);
        return;
    }
    const RECT saved = m_rcSaved;
    // Drawing stays off while the frame, panel and toolbars return, and one full redraw at the end
    // replaces the intermediate states.
    mainFrame->SetRedraw(FALSE);
    ::SetWindowPos(mainFrame->m_hWnd, nullptr, saved.left, saved.top, saved.right - saved.left,
                   saved.bottom - saved.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetRectEmpty(&m_rcSaved);
    if (auto* main = dynamic_cast<CMainFrame*>(mainFrame); main && m_bRestoreWorkspacePanel)
        main->ShowWorkspacePanel(TRUE);
    // Runs after the saved rectangle is emptied, so IsFullScreen is already false while the
    // toolbars come back.
    for (HWND bar : m_hiddenToolbars)
        if (auto* window = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(bar)); window && ::IsWindow(bar))
            mainFrame->SendMessage(UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(window));
    m_hiddenToolbars.clear();
    mainFrame->SetRedraw(TRUE);
    ::RedrawWindow(mainFrame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
