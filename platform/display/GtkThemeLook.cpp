/*
 * Builds the desktop look by starting from the classic one and replacing its resolution, fonts and
 * system colours with what GTK reports. ReadGtkLook sets up short chains of style contexts for
 * imagined widgets, asks the last context of a chain for its colours, and flattens them onto the
 * colour beneath, because a COLORREF has no opacity. The order counts: a colour has to be settled
 * before another is laid over it, so face precedes text and base precedes selection and link.
 * Shades the theme does not supply are mixed from the face with text, black or white.
 */
#include "platform/display/GtkThemeLook.h"

#include "platform/gdi/wingdi.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::display {

namespace {

// An unused slot in classes is null and gets skipped. A node that gives no state is a normal one.
struct Node {
    GType type;
    const char* name;
    const char* classes[2];
    GtkStateFlags state = GTK_STATE_FLAG_NORMAL;
};

// Style contexts for a chain of CSS nodes, each the parent of the next, as a
// widget of that shape would have them (inherited properties come down).
class NodeChain {
public:
    // The list needs at least one node, since Last() takes the back of contexts_ unchecked.
    explicit NodeChain(std::initializer_list<Node> nodes)
    {
        GtkWidgetPath* path = gtk_widget_path_new();
        GtkStyleContext* parent = nullptr;
        for (const Node& n : nodes) {
            // The path grows by one element per node, so a theme selector naming ancestors, such
            // as a text node inside a textview, can match.
            int pos = gtk_widget_path_append_type(path, n.type);
            gtk_widget_path_iter_set_object_name(path, pos, n.name);
            for (const char* c : n.classes)
                if (c) gtk_widget_path_iter_add_class(path, pos, c);
            gtk_widget_path_iter_set_state(path, pos, n.state);
            GtkStyleContext* ctx = gtk_style_context_new();
            gtk_style_context_set_screen(ctx, gdk_screen_get_default());
            gtk_style_context_set_path(ctx, path);
            // The state goes on the context as well as on the path, because Background and
            // Foreground ask the context for it when they look up a colour.
            gtk_style_context_set_state(ctx, n.state);
            if (parent) gtk_style_context_set_parent(ctx, parent);
            // contexts_ owns the reference that gtk_style_context_new returned; the destructor
            // gives it back.
            contexts_.push_back(ctx);
            parent = ctx;
        }
        gtk_widget_path_unref(path);
    }
    ~NodeChain()
    {
        for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it) g_object_unref(*it);
    }
    // A copy would release the same contexts a second time.
    NodeChain(const NodeChain&) = delete;
    NodeChain& operator=(const NodeChain&) = delete;

    GtkStyleContext* Last() const { return contexts_.back(); }
    GdkRGBA Background() const
    {
        // GTK hands out an allocated colour, which has to be freed here. With none, the result is
        // fully transparent, and Over then returns the colour underneath unchanged.
        GdkRGBA* bg = nullptr;
        gtk_style_context_get(Last(), gtk_style_context_get_state(Last()), "background-color", &bg, nullptr);
        GdkRGBA out{0, 0, 0, 0};
        if (bg) {
            out = *bg;
            gdk_rgba_free(bg);
        }
        return out;
    }
    GdkRGBA Foreground() const
    {
        GdkRGBA fg{0, 0, 0, 1};
        gtk_style_context_get_color(Last(), gtk_style_context_get_state(Last()), &fg);
        return fg;
    }
    // False means the theme has no colour of that name, and callers then keep the value they had.
    bool Named(const char* name, GdkRGBA* out) const { return gtk_style_context_lookup_color(Last(), name, out); }

private:
    std::vector<GtkStyleContext*> contexts_;
};

COLORREF Ref(double r, double g, double b)
{
    // Clamps before scaling, so an out-of-range component cannot spill into its neighbour; 0.5
    // gives 127.5 and rounds to 128.
    auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return RGB(c(r), c(g), c(b));
}

// A colour of the theme, laid over `under` by its opacity.
COLORREF Over(const GdkRGBA& c, COLORREF under)
{
    // White at opacity 0.25 over black gives 0.25 per channel, which Ref turns into 64.
    double a = std::clamp(c.alpha, 0.0, 1.0);
    return Ref(c.red * a + GetRValue(under) / 255.0 * (1 - a), c.green * a + GetGValue(under) / 255.0 * (1 - a),
               c.blue * a + GetBValue(under) / 255.0 * (1 - a));
}

// `t` of the way from a to b.
COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    // With t at 0.45, a channel going from 240 to 40 ends at 150.
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

// The weights add up to 10, so the result stays within 0 to 255, with green counting most.
int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// Starts from the classic GUI font, so whatever the description leaves out keeps a usable value.
// "Sans 10" at 96 dpi gives 10 * 96 / 72 = 13.3 pixels and a height of -13.
LOGFONTW FontFrom(const char* name, int dpi, int weight)
{
    LOGFONTW lf = ClassicLook().guiFont;
    if (!name || !*name) return lf;
    PangoFontDescription* d = pango_font_description_from_string(name);
    if (!d) return lf;
    const char* family = pango_font_description_get_family(d);
    if (family && *family) {
        // The first family of a list names the face.
        std::u16string face;
        for (const char* p = family; *p && *p != ','; ++p) face += static_cast<char16_t>(static_cast<unsigned char>(*p));
        // Clearing the whole array and copying at most LF_FACESIZE - 1 characters keeps the name
        // terminated and leaves no tail of the classic name.
        std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
        std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    }
    if (pango_font_description_get_set_fields(d) & PANGO_FONT_MASK_SIZE) {
        double size = pango_font_description_get_size(d) / double(PANGO_SCALE);
        // Points at the desktop's resolution, or already pixels.
        double px = pango_font_description_get_size_is_absolute(d) ? size : size * dpi / 72.0;
        // A negative height asks for the character height rather than the cell height. Sizes under
        // one pixel leave the classic height in place.
        if (px >= 1) lf.lfHeight = -static_cast<LONG>(std::lround(px));
    }
    int w = pango_font_description_get_set_fields(d) & PANGO_FONT_MASK_WEIGHT ? pango_font_description_get_weight(d)
                                                                               : 400;
    // The weight asked for is a minimum: a caption font is at least bold, while a heavier desktop
    // font stays heavier.
    lf.lfWeight = std::max(weight, w);
    lf.lfItalic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
    pango_font_description_free(d);
    return lf;
}

} // namespace

DesktopLook ReadGtkLook()
{
    DesktopLook look = ClassicLook();
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return look;

    int xftDpi = -1;
    gchar* fontName = nullptr;
    g_object_get(settings, "gtk-xft-dpi", &xftDpi, "gtk-font-name", &fontName, nullptr);
    // The setting is in 1024ths of a dot per inch, so 98304 means 96. It is settled before the
    // fonts are made, because FontFrom turns points into pixels with it.
    if (xftDpi > 0) look.dpi = std::max(48, static_cast<int>(std::lround(xftDpi / 1024.0)));
    look.guiFont = FontFrom(fontName, look.dpi, FW_NORMAL);
    look.captionFont = FontFrom(fontName, look.dpi, FW_BOLD);
    g_free(fontName);

    const GType win = GTK_TYPE_WINDOW;
    NodeChain window({{win, "window", {"background", nullptr}}});
    NodeChain view({{win, "window", {"background", nullptr}},
                    {GTK_TYPE_TEXT_VIEW, "textview", {"view", nullptr}},
                    {GTK_TYPE_TEXT_VIEW, "text", {nullptr, nullptr}}});
    NodeChain disabled({{win, "window", {"background", nullptr}},
                        {GTK_TYPE_LABEL, "label", {nullptr, nullptr}, GTK_STATE_FLAG_INSENSITIVE}});
    NodeChain tooltip({{win, "tooltip", {"background", nullptr}}, {GTK_TYPE_LABEL, "label", {nullptr, nullptr}}});

    // Writes through c change look itself. The classic values that serve as fallbacks must
    // therefore be read before the assignments further down replace them.
    COLORREF* c = look.colors;
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    const COLORREF face = Over(window.Background(), c[COLOR_BTNFACE]);
    const COLORREF text = Over(window.Foreground(), face);
    const COLORREF base = Over(view.Background(), c[COLOR_WINDOW]);
    const COLORREF baseText = Over(view.Foreground(), base);
    GdkRGBA rgba;
    COLORREF selBg = c[COLOR_HIGHLIGHT], selFg = c[COLOR_HIGHLIGHTTEXT];
    if (window.Named("theme_selected_bg_color", &rgba)) selBg = Over(rgba, base);
    // Laid over selBg, so this has to follow the line that may replace selBg.
    if (window.Named("theme_selected_fg_color", &rgba)) selFg = Over(rgba, selBg);
    COLORREF grey = Over(disabled.Foreground(), face);
    // A theme may give insensitive labels the normal text colour; disabled text would then look
    // enabled, so a shade between face and text is used.
    if (grey == text) grey = Mix(face, text, 0.45);
    const COLORREF tipBg = Over(tooltip.Background(), face);
    const COLORREF tipFg = Over(tooltip.Foreground(), tipBg);
    COLORREF link = c[COLOR_HOTLIGHT];
    if (window.Named("link_color", &rgba)) link = Over(rgba, base);

    // A dark theme's face still needs its edges to read as raised.
    const bool dark = Luma(face) < 96;
    // Entries not assigned from here on keep their classic values.
    c[COLOR_BTNFACE] = c[COLOR_MENU] = c[COLOR_MENUBAR] = c[COLOR_SCROLLBAR] = face;
    c[COLOR_ACTIVEBORDER] = c[COLOR_INACTIVEBORDER] = c[COLOR_3DLIGHT] = face;
    c[COLOR_BTNTEXT] = c[COLOR_MENUTEXT] = text;
    c[COLOR_WINDOW] = base;
    c[COLOR_WINDOWTEXT] = baseText;
    c[COLOR_WINDOWFRAME] = Mix(face, text, 0.8);
    c[COLOR_HIGHLIGHT] = c[COLOR_MENUHILIGHT] = c[COLOR_ACTIVECAPTION] = selBg;
    c[COLOR_HIGHLIGHTTEXT] = c[COLOR_CAPTIONTEXT] = selFg;
    c[COLOR_GRADIENTACTIVECAPTION] = Mix(selBg, white, 0.5);
    c[COLOR_INACTIVECAPTION] = Mix(face, text, 0.35);
    c[COLOR_GRADIENTINACTIVECAPTION] = Mix(face, text, 0.15);
    c[COLOR_INACTIVECAPTIONTEXT] = face;
    c[COLOR_GRAYTEXT] = grey;
    // On a dark theme the text is light, and mixing towards it would make the shadow brighter than
    // the face. Going halfway to black turns a face channel of 50 into 25.
    c[COLOR_BTNSHADOW] = Mix(face, dark ? black : text, dark ? 0.5 : 0.4);
    c[COLOR_3DDKSHADOW] = Mix(face, black, dark ? 0.8 : 0.7);
    c[COLOR_BTNHIGHLIGHT] = Mix(face, white, dark ? 0.3 : 0.85);
    c[COLOR_APPWORKSPACE] = Mix(face, black, 0.4);
    c[COLOR_INFOBK] = tipBg;
    c[COLOR_INFOTEXT] = tipFg;
    c[COLOR_HOTLIGHT] = link;
    return look;
}

} // namespace vesk::display
