// External file drops through GTK's drag-and-drop destination support.
#include "platform/display/GtkDrop.h"
#include "platform/display/GtkText.h"

#include "platform/win/messages.h"
#include "platform/win/shellapi.h"
#include "platform/win/winuser.h"

#include <gtk/gtk.h>

namespace vesk::display {

namespace {

// A null list, which GTK returns when the data holds no URIs, yields an empty result.
std::vector<std::u16string> PathsFromUris(gchar** uris)
{
    std::vector<std::u16string> paths;
    for (gchar** u = uris; u && *u; ++u) {
        gchar* file = g_filename_from_uri(*u, nullptr, nullptr);
        if (!file) continue;
        std::u16string p = Utf16FromUtf8(file);
        g_free(file);
        if (!p.empty()) paths.push_back(std::move(p));
    }
    return paths;
}

void OnDragData(GtkWidget* widget, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint, gpointer)
{
    gchar** uris = gtk_selection_data_get_uris(data);
    std::vector<std::u16string> paths = PathsFromUris(uris);
    g_strfreev(uris);
    // GTK reports the drop relative to the widget: with the window's origin at (100, 50), a drop
    // at (20, 30) becomes screen point (120, 80).
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    DeliverDroppedFiles(POINT{ox + x, oy + y}, paths);
}

} // namespace

void EnableFileDrops(GtkDisplay*, GtkWidget* win)
{
    static GtkTargetEntry uriList{const_cast<gchar*>("text/uri-list"), 0, 0};
    // With GTK_DEST_DEFAULT_ALL, GTK itself requests the data and finishes the drag, so OnDragData
    // only has to read it.
    gtk_drag_dest_set(win, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(win, "drag-data-received", G_CALLBACK(OnDragData), nullptr);
}

std::vector<std::u16string> PathsFromUriList(std::string_view uriList)
{
    // The view need not end in a null, which the GLib call requires.
    std::string text(uriList);
    gchar** uris = g_uri_list_extract_uris(text.c_str());
    auto paths = PathsFromUris(uris);
    g_strfreev(uris);
    return paths;
}

bool DeliverDroppedFiles(POINT screenPt, const std::vector<std::u16string>& paths)
{
    if (paths.empty()) return false;
    HWND target = WindowFromPoint(screenPt);
    // A child that does not take files passes the drop to its parents.
    while (target && !(GetWindowLongPtr(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
        // For a window without WS_CHILD, GetParent can return its owner, so the climb stops here
        // rather than hand the drop to another top-level.
        if (!(GetWindowLongPtr(target, GWL_STYLE) & WS_CHILD)) return false;
        target = GetParent(target);
    }
    if (!target) return false;
    POINT client = screenPt;
    ScreenToClient(target, &client);
    RECT rc{};
    GetClientRect(target, &rc);
    bool nonClient = PtInRect(&rc, client) == FALSE;
    HDROP drop = MakeDropFiles(paths, client, nonClient);
    if (!drop) return false;
    // Once posted, the drop handle belongs to the receiver; if posting fails it is still ours to
    // free.
    if (!PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        DragFinish(drop);
        return false;
    }
    return true;
}

} // namespace vesk::display
