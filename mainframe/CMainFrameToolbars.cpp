// The private messages for script toolbars and their buttons, script menus
// and document types.
#include "mainframe/CMainFrame.h"

#include "editor/view/EditorViewState.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CStopCommand.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SharedUtilities.h"
#include "app/templates/CDocumentTypeInfo.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shell/CTheApp.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "controls/CProgressDialog.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWinApp.h"
#include "platform/gdi/imagelist.h"
#include "platform/win/commctrl/toolbar.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "scriptobjects/ui/CToolBarComboBox.h"
#include "scriptobjects/ui/CXToolBarButton.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"
#include "scriptobjects/ui/CXToolBarEditButton.h"
#include "scriptobjects/data/CXCommand.h"
#include "app/shared/EventScripts.h"

#include <map>

namespace {

// Hidden child bar, top-aligned, with tool tips, fly-by help and a dynamic size.
constexpr DWORD kScriptBarStyle = 0x40002834;

// The bar id of a script toolbar's name: the same name keeps its id for
// the life of the program, so that its saved state finds it again.
UINT ScriptBarId(const CString& name)
{
    static std::map<CString, UINT> ids;
    static UINT next = AFX_IDW_CONTROLBAR_FIRST + 64;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    const UINT id = next < AFX_IDW_CONTROLBAR_LAST ? next++ : AFX_IDW_CONTROLBAR_LAST;
    ids[name] = id;
    return id;
}

bool IsBarWindow(CControlBar* bar) { return bar && bar->m_hWnd && ::IsWindow(bar->m_hWnd); }

int EntryCount(CToolBar* bar) { return static_cast<int>(::SendMessage(bar->m_hWnd, TB_BUTTONCOUNT, 0, 0)); }

// Appends one entry; false when the bar refused it.
bool AppendEntry(CToolBar* bar, BYTE style)
{
    TBBUTTON entry{};
    entry.iBitmap = style == BTNS_SEP ? 0 : I_IMAGENONE;
    entry.fsState = TBSTATE_ENABLED;
    entry.fsStyle = style;
    return ::SendMessage(bar->m_hWnd, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&entry)) != 0;
}

// The button's image in the bar's image list, or none.
int AddButtonImage(CToolBar* bar, const CXToolBarButton& button)
{
    if (!button.m_hImage) return I_IMAGENONE;
    // A bar without images yet (a script's floating bar has none) takes the
    // first image's size for all of them.
    BITMAP size{};
    auto* images = reinterpret_cast<HIMAGELIST>(::SendMessage(bar->m_hWnd, TB_GETIMAGELIST, 0, 0));
    if ((!images || ImageList_GetImageCount(images) == 0) && ::GetObject(button.m_hImage, sizeof(size), &size))
        ::SendMessage(bar->m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.bmWidth, size.bmHeight));
    TBADDBITMAP bitmap{nullptr, reinterpret_cast<UINT_PTR>(button.m_hImage)};
    const int index = static_cast<int>(::SendMessage(bar->m_hWnd, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&bitmap)));
    return index < 0 ? I_IMAGENONE : index;
}

// The command buttons run their script through a command of the main
// window's table; the button keeps the id.
int BindButtonCommand(CXToolBar* toolbar, CXToolBarButton* button, int index)
{
    const int command = toolbar->GetButtonCommand(index, button->m_scriptPath, button->m_description,
                                                  button->m_toolTip, button->m_runAsync != FALSE, button->m_parameter);
    if (command > 0) button->m_commandId = static_cast<UINT>(command);
    return command;
}

// Builds the entry at `index` for the button's kind; the command id the
// entry carries afterwards, 0 when it stays a plain separator.
LRESULT BuildEntry(CXToolBar* toolbar, CXToolBarButton* button, int index)
{
    CToolBar* bar = toolbar->Bar();
    switch (button->GetKind()) {
    case CXToolBarButton::kComboBox:
    case CXToolBarButton::kEdit:
    case CXToolBarButton::kText:
    case CXToolBarButton::kLabel: {
        if (button->GetKind() == CXToolBarButton::kLabel && button->m_separator) {
            bar->SetButtonInfo(index, ID_SEPARATOR, TBBS_SEPARATOR, 0);
            return 0;
        }
        const UINT id = toolbar->NextWindowId();
        button->m_windowId = id;
        // The placeholder is a separator as wide as the window it holds.
        bar->SetButtonInfo(index, id, TBBS_SEPARATOR, button->m_width);
        CRect r;
        bar->GetItemRect(index, &r);
        CWnd* window = nullptr;
        BOOL made = FALSE;
        switch (button->GetKind()) {
        case CXToolBarButton::kComboBox: {
            auto* combo = static_cast<CXToolBarComboBoxButton*>(button)->NewComboWindow();
            r.bottom = r.top + button->m_dropHeight;
            made = combo->Create(0x50000002 | CToolBarComboBox::kOwnerDrawnStyle, r, bar, id);
            window = combo;
            break;
        }
        case CXToolBarButton::kEdit: {
            CEdit* edit = static_cast<CXToolBarEditButton*>(button)->NewEditWindow();
            made = edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r, bar, id);
            window = edit;
            break;
        }
        case CXToolBarButton::kText: {
            auto* text = new CButton;
            made = text->Create(button->m_text, 0x50000000, r, bar, id);
            window = text;
            break;
        }
        default: {
            auto* label = new CStatic;
            made = label->Create(button->m_text, 0x50000000, r, bar, id);
            window = label;
            break;
        }
        }
        if (made) {
            window->SetWindowText(button->m_text);
            button->AttachWindow(window);
        } else {
            delete window;
        }
        return bar->GetItemID(index);
    }
    case CXToolBarButton::kMenu: {
        const DWORD ex = static_cast<DWORD>(::SendMessage(bar->m_hWnd, TB_GETEXTENDEDSTYLE, 0, 0));
        ::SendMessage(bar->m_hWnd, TB_SETEXTENDEDSTYLE, 0, ex & ~TBSTYLE_EX_DRAWDDARROWS);
        bar->SetButtonInfo(index, 0, TBSTYLE_DROPDOWN, AddButtonImage(bar, *button));
        BindButtonCommand(toolbar, button, index);
        return bar->GetItemID(index);
    }
    case CXToolBarButton::kIcon:
    case CXToolBarButton::kIconRadio: {
        const UINT style = button->GetKind() == CXToolBarButton::kIcon ? TBBS_BUTTON : TBBS_CHECKBOX;
        bar->SetButtonInfo(index, 0, style, AddButtonImage(bar, *button));
        return BindButtonCommand(toolbar, button, index);
    }
    }
    return -1;
}

LRESULT AppendButton(CXToolBar* toolbar, CXToolBarButton* button)
{
    CToolBar* bar = toolbar->Bar();
    if (!IsBarWindow(bar)) return 0;
    button->DestroyButtonWindow();
    BYTE style = BTNS_SEP;
    if (button->GetKind() == CXToolBarButton::kMenu) style = BTNS_DROPDOWN;
    if (!AppendEntry(bar, style)) return 0;
    const int index = EntryCount(bar) - 1;
    const LRESULT built = BuildEntry(toolbar, button, index);
    if (built < 0) return built;
    // The result is what the entry carries now, read back by position.
    return bar->GetItemID(index);
}

} // namespace

LRESULT CMainFrame::OnUpdateMainToolbar(WPARAM, LPARAM)
{
    // Buttons whose command nobody serves now (a stop entry that went) are disabled.
    CControlBar* bar = GetControlBar(AFX_IDW_TOOLBAR);
    if (IsBarWindow(bar)) bar->OnUpdateCmdUI(this, TRUE);
    return 0;
}

void CMainFrame::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMainFrame::OnUpdateStopMenu(CCmdUI* pCmdUI) { pCmdUI->Enable(GetStopCommandAt(0) != nullptr); }

LRESULT CMainFrame::OnCreateProgressDialog(WPARAM, LPARAM)
{
    if (g_bShuttingDown) return 0;
    // Made with its window hidden; the caller drives it and closes it.
    return reinterpret_cast<LRESULT>(new CProgressDialog);
}

LRESULT CMainFrame::OnSerializeWindowPlacement(WPARAM, LPARAM lParam)
{
    auto* archive = reinterpret_cast<CArchive*>(lParam);
    if (!archive) return 0;
    // A window's state record where no window is: written as the 64-byte
    // all-zero record, read past whole, so that every entry of the archive
    // has a record of one size. A damaged archive is the reader's to meet at
    // its next read.
    try {
        SerializeEmptyViewState(*archive);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

LRESULT CMainFrame::OnGetScriptMenu(WPARAM wParam, LPARAM lParam)
{
    auto name = reinterpret_cast<LPCTSTR>(lParam);
    if (name && CString(name).CompareNoCase(u".main") == 0) {
        // Menu bar
        HMENU menu = GetMenu()->GetSafeHmenu();
        return ::IsMenu(menu) ? reinterpret_cast<LRESULT>(menu) : 0;
    }
    // A document type's menu: the type of the extension named, or without a
    // name the type at that place in the document manager's order.
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    if (!manager) return 0;
    CDocTemplate* type = nullptr;
    if (name && *name) {
        type = manager->FindTemplateForExtension(name);
    } else {
        WPARAM index = 0;
        for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos && !type; ++index) {
            CDocTemplate* next = manager->GetNextDocTemplate(pos);
            if (index == wParam) type = next;
        }
    }
    auto* user = dynamic_cast<CUserMultiDocTemplate*>(type);
    HMENU menu = user ? user->LoadTypeMenu() : nullptr;
    return ::IsMenu(menu) ? reinterpret_cast<LRESULT>(menu) : 0;
}

LRESULT CMainFrame::OnCreateScriptToolbar(WPARAM wParam, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptToolBarRequest*>(lParam);
    if (!request || g_bShuttingDown) return 0;
    if (wParam) {
        // A bar for a document's frame: that frame makes it in itself.
        HWND target = reinterpret_cast<HWND>(wParam);
        if (!::IsWindow(target)) return 0;
        CWnd* window = CWnd::FromHandle(target);
        CFrameWnd* frame = dynamic_cast<CFrameWnd*>(window);
        if (!frame) frame = window->GetParentFrame();
        if (!frame || frame == this) return 0;
        return ::SendMessage(frame->m_hWnd, UM_CREATE_SCRIPT_TOOLBAR, 0, lParam);
    }
    auto* bar = new COXCoolToolBar;
    if (!bar->Create(this, kScriptBarStyle, ScriptBarId(request->name))) {
        delete bar;
        return 0;
    }
    bar->SetWindowText(request->name);
    // Floating and docking need the frame's dock sites and floating frames.
    EnableDocking(CBRS_ALIGN_ANY);
    switch (request->placement) {
    case 1:
        if (request->resourceId) bar->LoadToolBar(request->resourceId);
        bar->ModifyStyle(0, TBSTYLE_FLAT);
        bar->EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(bar);
        break;
    case 2:
        bar->ModifyStyle(0, TBSTYLE_FLAT);
        bar->EnableDocking(0);
        FloatControlBar(bar, CPoint(0, 0));
        break;
    default:
        // A bar of its own buttons only: no images.
        ::SendMessage(bar->m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
        bar->ModifyStyle(0, TBSTYLE_FLAT);
        bar->EnableDocking(CBRS_ALIGN_ANY);
        FloatControlBar(bar, CPoint(0, 0));
        break;
    }
    return reinterpret_cast<LRESULT>(bar);
}

LRESULT CMainFrame::OnDestroyScriptToolbar(WPARAM, LPARAM lParam)
{
    auto* bar = reinterpret_cast<CControlBar*>(lParam);
    if (!bar) return 0;
    if (g_bShuttingDown) {
        // Closing still lays the frame out: the bar goes at its end.
        if (!m_toolbarsToDelete.Find(bar)) m_toolbarsToDelete.AddTail(bar);
        return 0;
    }
    if (IsBarWindow(bar)) bar->DestroyWindow();
    delete bar;
    return 0;
}

LRESULT CMainFrame::OnDefineDocumentType(WPARAM, LPARAM lParam)
{
    // The sender owns the record.
    const auto* info = reinterpret_cast<const CDocumentTypeInfo*>(lParam);
    if (CTheApp* app = info ? TheApp() : nullptr) app->CreateFileTypeTemplate(*info);
    return 0;
}

LRESULT CMainFrame::OnGetDocumentTemplate(WPARAM wParam, LPARAM lParam)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    if (!manager) return 0;
    if (auto extension = reinterpret_cast<LPCTSTR>(lParam)) {
        CString ext = extension;
        if (!ext.IsEmpty() && ext[0] != u'.') ext = u"." + ext;
        return reinterpret_cast<LRESULT>(manager->FindTemplateForExtension(ext));
    }
    return reinterpret_cast<LRESULT>(manager->GetNewFileTemplate(static_cast<int>(wParam)));
}

LRESULT CMainFrame::OnShowToolbar(WPARAM, LPARAM lParam)
{
    auto* bar = reinterpret_cast<CControlBar*>(lParam);
    if (!IsBarWindow(bar) || bar->IsWindowVisible()) return 0;
    // Menu bar
    if (IsMenuBar(bar)) return 0;
    CFrameWnd* frame = bar->GetParentFrame();
    if (frame) {
        frame->RecalcLayout();
        frame->SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    ShowControlBar(bar, TRUE, FALSE);
    if (bar->IsFloating() && frame && frame != this) {
        // A floating frame off the screen (left at (0, 0) when it was made,
        // or on a screen that has gone) comes back over the main window,
        // measured as it shows.
        CRect r;
        frame->GetWindowRect(&r);
        const int width = ::GetSystemMetrics(SM_CXSCREEN);
        const int height = ::GetSystemMetrics(SM_CYSCREEN);
        if (r.left < 1 || r.top < 1 || r.right >= width || r.bottom >= height) {
            CRect main;
            GetWindowRect(&main);
            const CPoint centre = main.CenterPoint();
            frame->SetWindowPos(nullptr, centre.x - r.Width() / 2, centre.y - r.Height() / 2, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return bar->IsWindowVisible() ? 1 : 0;
}

LRESULT CMainFrame::OnHideToolbar(WPARAM, LPARAM lParam)
{
    auto* bar = reinterpret_cast<CControlBar*>(lParam);
    if (!IsBarWindow(bar) || !bar->IsWindowVisible()) return 0;
    // Menu bar
    if (IsMenuBar(bar)) return 0;
    ShowControlBar(bar, FALSE, FALSE);
    return bar->IsWindowVisible() ? 1 : 0;
}

LRESULT CMainFrame::OnNewToolbarButton(WPARAM, LPARAM lParam)
{
    if (g_bShuttingDown) return 0;
    CXToolBarButton* button = CXToolBarButton::CreateOfKind(reinterpret_cast<LPCTSTR>(lParam));
    // The creation reference goes to the caller with the interface.
    return button ? reinterpret_cast<LRESULT>(button->GetIDispatch(FALSE)) : 0;
}

LRESULT CMainFrame::OnSetToolbarButton(WPARAM wParam, LPARAM lParam)
{
    auto* toolbar = reinterpret_cast<CXToolBar*>(wParam);
    auto* request = reinterpret_cast<SetToolBarButtonRequest*>(lParam);
    if (!toolbar || !request) return 0;
    if (!request->button) return -1;
    CToolBar* bar = toolbar->Bar();
    if (!IsBarWindow(bar)) return 0;
    if (request->index < 0 || request->index >= EntryCount(bar)) return AppendButton(toolbar, request->button);
    request->button->DestroyButtonWindow();
    const LRESULT built = BuildEntry(toolbar, request->button, request->index);
    if (built < 0) return -1;
    const CXToolBarButton::Kind kind = request->button->GetKind();
    if (kind == CXToolBarButton::kIcon || kind == CXToolBarButton::kIconRadio) return built;
    return bar->GetItemID(request->index);
}

LRESULT CMainFrame::OnAppendToolbarButton(WPARAM wParam, LPARAM lParam)
{
    auto* toolbar = reinterpret_cast<CXToolBar*>(wParam);
    auto* button = reinterpret_cast<CXToolBarButton*>(lParam);
    if (!toolbar) return 0;
    if (!button) return -1;
    return AppendButton(toolbar, button);
}

BOOL CMainFrame::OnScriptToolbarDropDown(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<const NMTOOLBAR*>(pNMHDR);
    const UINT id = static_cast<UINT>(info->iItem);
    if (id < kFirstScriptCommandId || id > kLastScriptCommandId) return FALSE;
    CXCommand* command = FindCommandById(id);
    if (!command || command->m_strPath.Right(7).CompareNoCase(u".script") != 0) return FALSE;
    if (pResult) *pResult = TBDDRET_DEFAULT;
    HMENU popup = ::CreatePopupMenu();
    if (!popup) return TRUE;
    // The command stays alive for the run even when the script rebinds it.
    command->AddRef();
    const CString path = command->m_strPath;
    VARIANT menu;
    VariantInit(&menu);
    if (IDispatch* object = WrapScriptMenu(popup, u"", u".main")) {
        V_VT(&menu) = VT_DISPATCH;
        V_DISPATCH(&menu) = object;
    }
    VARIANT parameter;
    VariantInit(&parameter);
    VariantCopy(&parameter, &command->Data());
    const bool show = V_VT(&menu) == VT_DISPATCH && RunEventScriptBool(path, &menu, &parameter, nullptr);
    // A popup without items would show as an empty frame.
    if (show && ::GetMenuItemCount(popup) > 0 && ::IsWindow(pNMHDR->hwndFrom)) {
        RECT r{};
        ::SendMessage(pNMHDR->hwndFrom, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r));
        POINT corner{r.left, r.bottom};
        ::ClientToScreen(pNMHDR->hwndFrom, &corner);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, corner.x, corner.y, 0, m_hWnd, nullptr);
    }
    VariantClear(&parameter);
    VariantClear(&menu);
    ::DestroyMenu(popup);
    command->Release();
    return TRUE;
}

LRESULT CMainFrame::OnAddCustomFileType(WPARAM wParam, LPARAM lParam)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    const auto* name = reinterpret_cast<LPCTSTR>(wParam);
    const auto* description = reinterpret_cast<LPCTSTR>(lParam);
    if (!manager) return 0;
    manager->AddEditorTemplate(name ? name : u"", description ? description : u"");
    // A new custom type starts enabled; a stored choice stays.
    if (name && *name) CExpressDocManager::EnterFileType(name);
    return 0;
}

LRESULT CMainFrame::OnMatchDocumentTemplates(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<SmartKeyRegistration*>(lParam);
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    if (!request || !manager) return 0;
    CXMapFile* states = OpenMapFile(u"SmartKeysActiveState.map", false);
    // The user's choice of on or off for a key of a type outlives the
    // scripts that register it again at every start.
    const auto bind = [&](CEditorMultiDocTemplate* type) {
        CString extension;
        type->GetDocString(extension, CDocTemplate::filterExt);
        const CString stateKey = (extension + request->key).Mid(1);
        bool active = request->active;
        VARIANT state;
        VariantInit(&state);
        if (states && states->GetValue(stateKey, state)) active = VariantToBool(state, true);
        VariantClear(&state);
        type->AddSmartKey(request->key, request->scriptPath, request->handlerText, active, request->delayMs);
    };
    const auto editorType = [](CDocTemplate* t) {
        auto* type = dynamic_cast<CEditorMultiDocTemplate*>(t);
        return type && type->IsTextType() ? type : nullptr;
    };
    LRESULT result = 1;
    const CString& pattern = request->pattern;
    if (pattern.IsEmpty() || pattern.Find(u'*') >= 0 || pattern.Find(u'?') >= 0) {
        for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;) {
            CEditorMultiDocTemplate* type = editorType(manager->GetNextDocTemplate(pos));
            if (!type) continue;
            CString extension;
            type->GetDocString(extension, CDocTemplate::filterExt);
            if (pattern.IsEmpty() || MatchWildcard(extension, pattern, false)) bind(type);
        }
    } else if (CEditorMultiDocTemplate* type = editorType(manager->FindTemplateForExtension(pattern))) {
        bind(type);
    } else {
        result = 0;
    }
    if (states) states->Release();
    return result;
}

LRESULT CMainFrame::OnGetMenuHandle(WPARAM, LPARAM lParam)
{
    auto name = reinterpret_cast<LPCTSTR>(lParam);
    if (!name || !*name || CString(name).CompareNoCase(u".main") == 0) return 0;
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    auto* type = manager ? dynamic_cast<CUserMultiDocTemplate*>(manager->FindTemplateForExtension(name)) : nullptr;
    return type ? reinterpret_cast<LRESULT>(type->LoadTypeContextMenu()) : 0;
}
