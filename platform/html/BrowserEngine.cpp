#include "platform/html/BrowserEngine.h"

#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/GtkDisplay.h"
#include "platform/html/WebKitLibrary.h"

#include <cstdlib>

namespace vesk::html {

namespace {

constexpr CLSID kControlClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
constexpr CLSID kSecondControlClass = {0x1339B54C, 0x3453, 0x11D2, {0x93, 0xB9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

std::string& DataFolder()
{
    static std::string folder;
    return folder;
}

// The control is made by its hosts as a window (WebBrowserControl::Create);
// the class table entry says that it can be, as a registered class does.
HRESULT CreateThroughClassTable(IUnknown*, REFIID, void** ppv)
{
    if (ppv) *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

} // namespace

const CLSID& BrowserEngine::ControlClass() { return kControlClass; }
const CLSID& BrowserEngine::SecondControlClass() { return kSecondControlClass; }

bool BrowserEngine::Available()
{
    auto* gtk = display::GtkDisplay::Instance();
    return gtk && CurrentDisplayBackend() == gtk;
}

bool BrowserEngine::Register(const std::u16string& dataFolder)
{
    if (!Available()) return false;
    static bool registered = false;
    if (registered) return true;
    DataFolder() = Utf16ToUtf8(dataFolder);
    DWORD cookie = 0;
    ComRegisterClass(kControlClass, u"VeskBrowser.Control.1", CreateThroughClassTable, &cookie);
    ComRegisterClass(kSecondControlClass, u"VeskBrowser.Control.2", CreateThroughClassTable, &cookie);
    registered = true;
    return true;
}

void BrowserEngine::KeepScriptContext(JSCContext* context)
{
    static JSCContext* kept = nullptr;
    if (!context || context == kept) return;
    kept = JSC_CONTEXT(g_object_ref(context));
}

WebKitWebContext* BrowserEngine::Context()
{
    // The engine is loaded here, with the first page: a session that shows
    // none never holds it.
    if (!Available() || !WebKitLibrary::Load()) return nullptr;
    static WebKitWebContext* context = [] {
        std::string base = DataFolder();
        if (base.empty()) {
            const char* cache = std::getenv("XDG_CACHE_HOME");
            base = cache && *cache ? std::string(cache) + "/veskpro" : std::string();
        }
        WebKitWebsiteDataManager* data = nullptr;
        if (!base.empty()) {
            const std::string root = base + "/Browser";
            data = webkit_website_data_manager_new("base-data-directory", (root + "/Data").c_str(),
                                                   "base-cache-directory", (root + "/Cache").c_str(), nullptr);
        } else {
            data = webkit_website_data_manager_new_ephemeral();
        }
        WebKitWebContext* c = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        // Pages are documents of the program: nothing is kept between runs
        // that would make a page differ from its file.
        webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        return c;
    }();
    return context;
}

} // namespace vesk::html
