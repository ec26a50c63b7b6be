/*
 * Finds the document types and toolbars that commands come from, filters command ids, and prepares
 * the texts and pictures shown for them. The returned vectors hold borrowed pointers to objects
 * that the application or the frame keeps, and are empty when there is no application or frame.
 */
#include "framework/customize/CustomizeCommands.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"

namespace customize {

namespace {

constexpr UINT kFirstRecentFile = 0xE110;
constexpr UINT kLastRecentFile = 0xE11F;
constexpr UINT kFirstWindowListId = 0xFF00;

} // namespace

std::vector<CMultiDocTemplate*> MultiDocTemplates()
{
    std::vector<CMultiDocTemplate*> out;
    CWinApp* app = AfxGetApp();
    if (!app) return out;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;)
        if (CDocTemplate* t = app->GetNextDocTemplate(pos))
            if (t->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) out.push_back(static_cast<CMultiDocTemplate*>(t));
    return out;
}

std::vector<CToolBar*> ToolbarsOf(CFrameWnd* pFrame)
{
    std::vector<CToolBar*> out;
    if (!pFrame) return out;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        // A bar without a live window is left out, so callers can send messages to what they get
        // at once.
        if (bar && bar->IsKindOf(RUNTIME_CLASS(CToolBar)) && ::IsWindow(bar->m_hWnd))
            out.push_back(static_cast<CToolBar*>(bar));
    }
    return out;
}

bool MainIsMdiFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd));
}

bool IsSkippedCommand(UINT nID)
{
    if (nID == 0) return true;
    if (nID >= kFirstRecentFile && nID <= kLastRecentFile) return true;
    // No upper bound: in an MDI frame the (UINT)-1 that GetMenuItemID gives for a popup is skipped
    // too, so callers must handle popups before asking.
    return nID >= kFirstWindowListId && MainIsMdiFrame();
}

CString MenuTreeText(CString text)
{
    // The shortcut is cut off first, then one '&' goes: "&Open\tCtrl+O" gives "Open", and "Save &&
    // Close" gives "Save & Close".
    const int tab = text.Find(u'\t');
    if (tab >= 0) text = text.Left(tab);
    const int amp = text.Find(u'&');
    if (amp >= 0) text.Delete(amp, 1);
    return text;
}

int AddIconOrBlank(CImageList& list, HICON hIcon)
{
    const int index = hIcon ? list.Add(hIcon) : -1;
    if (index >= 0) return index;
    CClientDC screen(nullptr);
    CBitmap blank;
    blank.CreateCompatibleBitmap(&screen, 16, 16);
    // Black is the mask colour. The result is still -1 if the blank cannot be added either.
    return list.Add(&blank, RGB(0, 0, 0));
}

void AppendImages(CImageList& list, HIMAGELIST hFrom)
{
    const int count = hFrom ? ImageList_GetImageCount(hFrom) : 0;
    for (int i = 0; i < count; ++i) {
        HICON icon = ImageList_GetIcon(hFrom, i, ILD_NORMAL);
        AddIconOrBlank(list, icon);
        // ImageList_GetIcon made a new icon and the list keeps its own copy of the picture, so
        // this one must be destroyed or it leaks on every pass.
        if (icon) ::DestroyIcon(icon);
    }
}

} // namespace customize
