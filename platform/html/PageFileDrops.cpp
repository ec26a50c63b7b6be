/*
 * Takes file drags that come from another program away from the engine's view and delivers the
 * files as a window drop. OnMotion accepts the drag, OnDrop marks its context and asks for the URI
 * list, and OnData acts on marked contexts, turning the list into paths for DeliverDroppedFiles.
 * Returning FALSE leaves a drag to the engine.
 */
#include "platform/html/PageFileDrops.h"

#include "platform/base/windef.h"
#include "platform/display/GtkDrop.h"

#include <gtk/gtk.h>

#include <string>

namespace vesk::html {

namespace {

constexpr const char* kTaken = "vesk-file-drop";

GdkAtom UriList() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag of another program that carries files. The page's own drags (text,
// links, images) stay the engine's.
bool CarriesFiles(GdkDragContext* context)
{
    // GTK knows a source widget only for a drag begun in this process, so a non-null one means the
    // drag is the page's or the program's own.
    if (gtk_drag_get_source_widget(context)) return false;
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == UriList()) return true;
    return false;
}

gboolean OnMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    if (!CarriesFiles(context)) return FALSE;
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean OnDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer)
{
    if (!CarriesFiles(context)) return FALSE;
    // Set before the data is asked for, so that OnData finds the mark however soon the data
    // arrives.
    g_object_set_data(G_OBJECT(context), kTaken, GINT_TO_POINTER(1));
    gtk_drag_get_data(widget, context, UriList(), time);
    return TRUE;
}

void OnData(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint, guint time,
            gpointer)
{
    if (!g_object_get_data(G_OBJECT(context), kTaken)) return;
    // Keeps the handlers that would run after this one, the view's own among them, from using the
    // same data.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    const guchar* bytes = gtk_selection_data_get_data(data);
    const gint length = gtk_selection_data_get_length(data);
    const std::string list = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
    gint ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
    // A widget without a window of its own draws in its parent's, so its offset there is added:
    // origin (100, 50), allocation (10, 20) and drop (5, 5) give screen point (115, 75).
    if (!gtk_widget_get_has_window(widget)) {
        GtkAllocation at;
        gtk_widget_get_allocation(widget, &at);
        ox += at.x;
        oy += at.y;
    }
    const bool taken = display::DeliverDroppedFiles(POINT{ox + x, oy + y}, display::PathsFromUriList(list));
    // Each marked drop is finished, taken or not, since the source waits for the answer; FALSE
    // tells it not to delete its data.
    gtk_drag_finish(context, taken, FALSE, time);
}

} // namespace

void HandFileDropsToWindows(GtkWidget* view)
{
    g_signal_connect(view, "drag-motion", G_CALLBACK(OnMotion), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(OnDrop), nullptr);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(OnData), nullptr);
}

} // namespace vesk::html
