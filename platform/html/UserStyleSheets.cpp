/*
 * Keeps one user style sheet per name on a view's content manager, with the current sheet stored
 * as object data under a key made from the name. Replace finds the old sheet there, takes it off
 * and stores the new one.
 */
#include "platform/html/UserStyleSheets.h"

#include "platform/html/WebKitLibrary.h"

namespace vesk::html {

namespace {

struct HeldSheet {
    WebKitUserContentManager* manager;
    WebKitUserStyleSheet* sheet;
};

// Runs when the data entry is replaced, cleared or destroyed with the manager, and drops the
// reference taken at creation.
void ForgetSheet(gpointer data)
{
    auto* held = static_cast<HeldSheet*>(data);
    webkit_user_style_sheet_unref(held->sheet);
    delete held;
}

} // namespace

void UserStyleSheets::Replace(WebKitWebView* view, const char* name, const std::string& css)
{
    if (!view || !name) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    const std::string key = std::string("vesk-style-sheet-") + name;
    // The old sheet must leave the manager before the entry is cleared, since clearing it runs
    // ForgetSheet and frees `held`.
    if (auto* held = static_cast<HeldSheet*>(g_object_get_data(G_OBJECT(manager), key.c_str())))
        webkit_user_content_manager_remove_style_sheet(manager, held->sheet);
    g_object_set_data(G_OBJECT(manager), key.c_str(), nullptr);
    if (css.empty()) return;
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(manager, sheet);
    g_object_set_data_full(G_OBJECT(manager), key.c_str(), new HeldSheet{manager, sheet}, ForgetSheet);
}

} // namespace vesk::html
