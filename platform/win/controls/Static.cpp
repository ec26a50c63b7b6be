// The "Static" class: labels, icons, bitmaps, frames and rectangles, etched
// lines and owner-drawn statics.
#include "platform/win/controls/ControlSupport.h"

#include "platform/gdi/wingdi.h"

namespace vesk::ctl {
namespace {

// Draws a static control according to the type bits of its style and keeps the font and image
// handles it was given. Creation and WM_SETTEXT hand the text of an icon or bitmap control to
// LoadImageFromText, while STM_SETICON and STM_SETIMAGE store a handle directly. Paint serves both
// WM_PAINT and WM_PRINTCLIENT and reads style, text and enabled state afresh each time, so changes
// need just an invalidation. Mouse and enable notifications go to the parent only under SS_NOTIFY.
struct StaticState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

DWORD TypeOf(DWORD style) { return style & SS_TYPEMASK; }

// Acts just for the icon and bitmap types; for others the text is a caption. If loading fails, the
// image held before stays in place.
void LoadImageFromText(HWND hwnd, StaticState* s, LPCWSTR text)
{
    DWORD t = TypeOf(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)));
    if (!text || (t != SS_ICON && t != SS_BITMAP)) return;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
    // A template gives the image as a resource name or "#id".
    LPCWSTR name = text;
    std::u16string buf;
    // IS_INTRESOURCE must come first: an integer id passed as a pointer must not be dereferenced.
    // "#102" is read digit by digit as 1, 10, 102, and reading stops at the first character that
    // is no digit.
    if (!IS_INTRESOURCE(text) && text[0] == u'#') {
        int id = 0;
        for (const char16_t* p = text + 1; *p >= u'0' && *p <= u'9'; ++p) id = id * 10 + (*p - u'0');
        name = MAKEINTRESOURCE(id);
    } else if (!IS_INTRESOURCE(text) && !*text) {
        return;
    }
    if (HANDLE image = LoadResourceImage(instance, name, t == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP)) {
        s->image = image;
        s->imageType = t == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    }
}

void Paint(HWND hwnd, StaticState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD t = TypeOf(style);
    bool enabled = IsWindowEnabled(hwnd);
    // The old font is put back at the end of the function, so each case has to leave with `break`,
    // not `return`.
    HGDIOBJ oldFont = SelectObject(dc, PaintFont(s->font));
    switch (t) {
    case SS_OWNERDRAW: {
        // Nothing is filled here; the parent's WM_DRAWITEM handler is responsible for the whole
        // rectangle.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = enabled ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        break;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        // The colours come from the system scheme, so "black", "gray" and "white" follow the dark
        // shadow, shadow and highlight colours.
        FillRect(dc, &rc, GetSysColorBrush(t == SS_BLACKRECT ? COLOR_3DDKSHADOW : t == SS_GRAYRECT ? COLOR_3DSHADOW : COLOR_3DHILIGHT));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        // Only the border is drawn; the inside of a frame keeps the pixels it had.
        FrameRect(dc, &rc, GetSysColorBrush(t == SS_BLACKFRAME ? COLOR_3DDKSHADOW : t == SS_GRAYFRAME ? COLOR_3DSHADOW : COLOR_3DHILIGHT));
        break;
    case SS_ETCHEDHORZ: {
        RECT r = rc;
        FillRect(dc, &rc, ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
        // The line is a strip two pixels high at the top of the control, however tall the control
        // is; the rest shows the background.
        r.bottom = r.top + 2;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT r = rc;
        FillRect(dc, &rc, ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
        r.right = r.left + 2;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME: {
        RECT r = rc;
        FillRect(dc, &rc, ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    }
    case SS_ICON:
    case SS_BITMAP: {
        FillRect(dc, &rc, ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
        // The background is already filled, so a control without an image shows as an empty area.
        if (!s->image) break;
        // The kind of the stored image decides, not the style: an icon set on an SS_BITMAP control
        // is still drawn as an icon.
        if (s->imageType == IMAGE_ICON) {
            // Icons are scaled to the system icon size, while bitmaps below keep their own.
            int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
            int x = (style & SS_CENTERIMAGE) ? (rc.right - cx) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (rc.bottom - cy) / 2 : 0;
            DrawIconEx(dc, x, y, static_cast<HICON>(s->image), cx, cy, 0, nullptr, 3);
        } else {
            BITMAP bm{};
            GetObject(s->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->image);
            // A bitmap wider than the control gets a negative offset and is cropped equally on
            // both sides: 120 pixels in 100 start at -10.
            int x = (style & SS_CENTERIMAGE) ? (rc.right - bm.bmWidth) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (rc.bottom - bm.bmHeight) / 2 : 0;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap is deselected before the DC is deleted; it belongs to the control's state
            // and must stay usable for the next paint.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    default: {
        HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
        if (t != SS_SIMPLE || true) FillRect(dc, &rc, bg);
        std::u16string text = ControlText(hwnd);
        UINT f = DT_EXPANDTABS;
        if (t == SS_CENTER) f |= DT_CENTER | DT_WORDBREAK;
        else if (t == SS_RIGHT) f |= DT_RIGHT | DT_WORDBREAK;
        else if (t == SS_LEFTNOWORDWRAP || t == SS_SIMPLE) f |= DT_LEFT | DT_SINGLELINE;
        else f |= DT_LEFT | DT_WORDBREAK;
        // DT_VCENTER works only on single-line text, so centring gives up word wrap.
        if (style & SS_CENTERIMAGE) f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        if (style & SS_NOPREFIX) f |= DT_NOPREFIX;
        // The ellipsis styles also force a single line, overriding the wrap flag chosen from the
        // type.
        switch (style & SS_ELLIPSISMASK) {
        case SS_ENDELLIPSIS: f |= DT_END_ELLIPSIS | DT_SINGLELINE; f &= ~DT_WORDBREAK; break;
        case SS_PATHELLIPSIS: f |= DT_PATH_ELLIPSIS | DT_SINGLELINE; f &= ~DT_WORDBREAK; break;
        case SS_WORDELLIPSIS: f |= DT_WORD_ELLIPSIS | DT_SINGLELINE; f &= ~DT_WORDBREAK; break;
        default: break;
        }
        SetBkMode(dc, TRANSPARENT);
        // Set after ControlColor, so the grey wins over a text colour already placed in the DC.
        if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, f);
        break;
    }
    }
    // Drawn last so that a fill or image reaching the edge does not cover the border.
    if (style & SS_SUNKEN) {
        GetClientRect(hwnd, &rc);
        DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
    }
    SelectObject(dc, oldFont);
}

} // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<StaticState>(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        s = new StaticState;
        SetStateOf(hwnd, s);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The default handler's result is kept and returned, so an image that fails to load does
        // not stop the window from being created.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        LoadImageFromText(hwnd, s, cs->lpszName);
        return r;
    }
    case WM_NCDESTROY:
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the control lets the mouse through to the window beneath it, so labels
        // do not swallow clicks.
        if (!(GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
        return HTCLIENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(hwnd, s, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETFONT:
        // The handle is borrowed: the state is deleted without destroying the font, so the sender
        // must keep it alive while it is in use.
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        DWORD t = TypeOf(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)));
        // For image types the text names a resource and is not passed on, so the window text stays
        // as it was. TRUE is returned even when no image was loaded.
        if (t == SS_ICON || t == SS_BITMAP) {
            LoadImageFromText(hwnd, s, reinterpret_cast<LPCWSTR>(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)
            NotifyParent(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
        UINT type = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
        HANDLE h = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
        // An unknown type is refused before anything is changed.
        if (type != IMAGE_ICON && type != IMAGE_BITMAP && type != IMAGE_CURSOR) return 0;
        HANDLE old = s->image;
        s->image = h;
        // Cursors are stored as icons, so Paint needs just two kinds; STM_GETIMAGE accepts either
        // name for them.
        s->imageType = type == IMAGE_CURSOR ? IMAGE_ICON : type;
        InvalidateRect(hwnd, nullptr, TRUE);
        // The previous handle goes back to the sender, which can then dispose of it. A null `h`
        // clears the image.
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_GETIMAGE:
        return (wParam == s->imageType || (wParam == IMAGE_CURSOR && s->imageType == IMAGE_ICON))
                   ? reinterpret_cast<LRESULT>(s->image)
                   : 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::ctl
