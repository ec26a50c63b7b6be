/*
 * Builds the resources and control bars that the bar tests share. RegisterResources draws two
 * bitmap strips into a scratch directory, then registers the strings, the templates and a lookup
 * that turns the two bitmap ids into the paths of those strips. MakeBars loads its toolbar from
 * these registrations, so RegisterResources has to run first. ImageColor serves the drawing here
 * as well as the pixel checks in the tests, which keeps both sides agreed on each picture's
 * colour.
 */
#include "tests/platform/mfc/BarTestSupport.h"

#include "platform/base/stringtable.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menus/menus.h"

#include <cairo.h>

using namespace fwtest;

namespace bartest {

// The separator takes no picture, so kTestBarImages is one less than the number of entries:
// ID_CMD_APP, fourth here, shows image 2.
const UINT kTestBarButtons[6] = {ID_FILE_NEW, ID_CMD_ALL, ID_SEPARATOR, ID_CMD_APP, ID_RANGE_FIRST + 2, ID_CMD_NONE};

namespace {

// Lookup is registered as a plain function without a context argument, so the directory reaches it
// through this variable.
std::string g_dir;

const vesk::StringTableEntry kStrings[] = {
    {ID_FILE_NEW, u"Create a new document\nNew"},
    {ID_CMD_ALL, u"Run the command everyone serves\nAll"},
    {ID_CMD_APP, u"Run the application's command\nApplication"},
    {ID_RANGE_FIRST + 2, u"Pick the third of the range\nThird"},
    {ID_CMD_NONE, u"A command nobody serves\nNone"},
    {ID_PANE_LINE, u"Ln 0000"},
    {ID_VIEW_TOOLBAR, u"Show or hide the toolbar\nToolbar"},
    {ID_VIEW_STATUS_BAR, u"Show or hide the status bar\nStatus Bar"},
};

// Each image is a cell 16 wide and 15 high with a 10 by 10 square at (3, 2), so image 1 is
// coloured from x 19 to 28. The centre of a cell therefore lies inside the square, where the tests
// sample it.
void WriteStrip(const std::string& path, int images, int shift)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16 * images, 15);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
    cairo_paint(cr);
    for (int i = 0; i < images; ++i) {
        const COLORREF c = ImageColor(i + shift);
        cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        cairo_rectangle(cr, 16 * i + 3, 2, 10, 10);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

std::string Lookup(HINSTANCE, LPCWSTR name, UINT type)
{
    // An integer id travels in the pointer itself, so a real string name must be turned away
    // before the cast below. An empty path means there is no such bitmap.
    if (type != IMAGE_BITMAP || !IS_INTRESOURCE(name)) return {};
    const auto id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
    if (id == IDR_TESTBAR) return g_dir + "/testbar.png";
    if (id == IDR_SECONDBAR) return g_dir + "/secondbar.png";
    return {};
}

} // namespace

BEGIN_MESSAGE_MAP(CLineStatusBar, CStatusBar)
    ON_UPDATE_COMMAND_UI(ID_PANE_LINE, OnUpdateLine)
END_MESSAGE_MAP()

void CLineStatusBar::OnUpdateLine(CCmdUI* ui)
{
    CString text;
    text.Format(u"Ln %d", m_line);
    ui->SetText(text);
}

COLORREF ImageColor(int image)
{
    static const COLORREF colors[] = {RGB(200, 0, 0),   RGB(0, 150, 0),  RGB(0, 0, 200),  RGB(200, 120, 0),
                                      RGB(120, 0, 160), RGB(0, 140, 140), RGB(90, 90, 0), RGB(200, 0, 120)};
    // The unsigned cast keeps a negative index inside the table, and larger ones wrap: 8 gives the
    // first colour again.
    return colors[static_cast<unsigned>(image) % std::size(colors)];
}

void RegisterResources(const std::string& scratchDir)
{
    g_dir = scratchDir;
    vesk::RegisterStringTable(kStrings, std::size(kStrings));
    WriteStrip(g_dir + "/testbar.png", kTestBarImages, 0);
    // Shifted by 5, this strip uses colours 5 to 7, which the first strip's 0 to 4 do not include,
    // so a pixel tells which bar was drawn.
    WriteStrip(g_dir + "/secondbar.png", 3, 5);
    vesk::gdi::SetImageResourceLookup(&Lookup);
    RegisterToolBarTemplate(IDR_TESTBAR, {16, 15, {std::begin(kTestBarButtons), std::end(kTestBarButtons)}});
    RegisterToolBarTemplate(IDR_SECONDBAR, {16, 15, {ID_CMD_APP, ID_SEPARATOR, ID_FILE_NEW, ID_CMD_NONE}});
    RegisterMenuTemplate(IDR_SAMPLEMENU, {
                                             {MF_POPUP, 0, u"&File", {{MF_STRING, ID_FILE_NEW, u"&New\tCtrl+N"}}},
                                             {MF_POPUP, 0, u"&Edit", {{MF_STRING, ID_CMD_ALL, u"&All"}}},
                                             {MF_POPUP,
                                              0,
                                              u"&View",
                                              {{MF_STRING, ID_VIEW_TOOLBAR, u"&Toolbar"},
                                               {MF_STRING, ID_VIEW_STATUS_BAR, u"&Status Bar"}}},
                                             {MF_POPUP, 0, u"&Window", {{MF_STRING, ID_WINDOW_TILE_VERT, u"&Tile"}}},
                                         });
    // Registration receives the address of this template, so it is static and outlives the call.
    // It is also built just once, however many tests register.
    static DLGTEMPLATE dialogBar = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | DS_CONTROL;
        t.cx = 200;
        t.cy = 20;
        t.items = {
            DLGITEMTEMPLATE{u"Button", u"App", static_cast<WORD>(ID_DLGBAR_BUTTON), 4, 3, 50, 14,
                            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            DLGITEMTEMPLATE{u"Button", u"Nobody", static_cast<WORD>(ID_DLGBAR_ORPHAN), 60, 3, 50, 14,
                            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        };
        return t;
    }();
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_TESTDIALOGBAR), &dialogBar);
}

Bars MakeBars(CFrameWnd* frame, bool docking)
{
    Bars bars;
    bars.toolbar = new CToolBar;
    bars.toolbar->m_bAutoDelete = TRUE;
    EXPECT_TRUE(bars.toolbar->CreateEx(frame, TBSTYLE_FLAT,
                                       WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY));
    EXPECT_TRUE(bars.toolbar->LoadToolBar(IDR_TESTBAR));
    bars.toolbar->SetWindowText(u"Standard");
    bars.status = new CLineStatusBar;
    bars.status->m_bAutoDelete = TRUE;
    EXPECT_TRUE(bars.status->Create(frame));
    // The order fixes the pane numbers: pane 0 shows messages and pane 1 is the line pane that
    // OnUpdateLine fills.
    static const UINT indicators[] = {ID_SEPARATOR, ID_PANE_LINE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    EXPECT_TRUE(bars.status->SetIndicators(indicators, static_cast<int>(std::size(indicators))));
    if (docking) {
        // Both the bar and the frame must allow docking before DockControlBar is called.
        bars.toolbar->EnableDocking(CBRS_ALIGN_ANY);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(bars.toolbar);
    }
    frame->RecalcLayout();
    return bars;
}

CRect WindowRectIn(CWnd* wnd, CWnd* parent)
{
    CRect r;
    wnd->GetWindowRect(&r);
    // With a null parent the rectangle stays in screen coordinates.
    if (parent) parent->ScreenToClient(&r);
    return r;
}

} // namespace bartest
