// The CLIPBOARD selection through GTK. Text goes out as UTF-8 under every text
// target GTK knows (UTF8_STRING, text/plain;charset=utf-8, STRING...) and
// comes in as CF_UNICODETEXT; a registered format travels under its name, so
// two of our own processes exchange private formats and other programs see
// them as opaque targets. "HTML Format" is also offered as "text/html" (its
// fragment), and another program's "text/html" is read as "HTML Format",
// as browsers and editors on X trade HTML that way.
#include "platform/display/GtkClipboard.h"

#include "platform/base/HtmlClipboardBlock.h"
#include "platform/base/codepage.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/GtkText.h"
#include "platform/win/winuser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace vesk::display {

namespace {

constexpr guint kTextInfo = 0; // other targets carry their format id as info
constexpr guint kHtmlInfo = 1; // "text/html" served from "HTML Format"
constexpr const char* kHtmlTarget = "text/html";

UINT HtmlFormat()
{
    static const UINT format = RegisterClipboardFormat(u"HTML Format");
    return format;
}

GtkClipboard* g_owner = nullptr; // the seam whose data the selection serves (GTK thread)
bool g_claiming = false;         // our own claim replaces our previous one

::GtkClipboard* Selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

bool IsTextFormat(UINT f) { return f == CF_UNICODETEXT || f == CF_TEXT || f == CF_OEMTEXT; }

std::u16string FormatName(UINT format)
{
    WCHAR buf[256];
    int n = GetClipboardFormatName(format, buf, 256);
    return n > 0 ? std::u16string(buf, static_cast<std::size_t>(n)) : std::u16string();
}

// The layer's text as UTF-16 without its terminating zero.
bool LocalText(std::u16string* out)
{
    std::vector<BYTE> bytes;
    if (ReadLocalClipboard(CF_UNICODETEXT, &bytes)) {
        out->assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    } else if (ReadLocalClipboard(CF_TEXT, &bytes) || ReadLocalClipboard(CF_OEMTEXT, &bytes)) {
        std::string narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        narrow.resize(std::strlen(narrow.c_str()));
        int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
        out->assign(static_cast<std::size_t>(std::max(n, 0)), u'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), out->data(), n);
    } else {
        return false;
    }
    auto z = out->find(u'\0');
    if (z != std::u16string::npos) out->resize(z);
    return true;
}

void GetData(::GtkClipboard*, GtkSelectionData* sd, guint info, gpointer)
{
    if (info == kTextInfo) {
        std::u16string text;
        if (!LocalText(&text)) return;
        std::string utf8 = Utf8FromUtf16(text);
        gtk_selection_data_set_text(sd, utf8.c_str(), static_cast<gint>(utf8.size()));
        return;
    }
    std::vector<BYTE> bytes;
    if (!ReadLocalClipboard(info == kHtmlInfo ? HtmlFormat() : info, &bytes)) return;
    if (info == kHtmlInfo) {
        const std::string_view html =
            HtmlClipboardBlock::Html(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
        gtk_selection_data_set(sd, gtk_selection_data_get_target(sd), 8, reinterpret_cast<const guchar*>(html.data()),
                               static_cast<gint>(html.size()));
        return;
    }
    gtk_selection_data_set(sd, gtk_selection_data_get_target(sd), 8, bytes.data(), static_cast<gint>(bytes.size()));
}

// HTML another program offered as "text/html" (UTF-8, or UTF-16 after a
// byte-order mark) as an "HTML Format" block with its terminating zero.
std::vector<BYTE> HtmlBlockFromForeign(const std::vector<BYTE>& bytes)
{
    std::string utf8;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
        utf8 = Utf8FromUtf16(wide);
    } else {
        utf8.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    utf8.resize(std::strlen(utf8.c_str()));
    const std::string block = HtmlClipboardBlock::Wrap(utf8);
    return std::vector<BYTE>(block.c_str(), block.c_str() + block.size() + 1);
}

void ClearData(::GtkClipboard*, gpointer self)
{
    if (g_owner == self) {
        g_owner = nullptr;
        static_cast<GtkClipboard*>(self)->Lost();
        // Another program took the clipboard: what the layer holds is no
        // longer the clipboard.
        if (!g_claiming) ForeignClipboardChanged();
    }
}

void OwnerChanged(::GtkClipboard*, GdkEvent*, gpointer self)
{
    // A new foreign owner, or the same program offering new contents:
    // nothing read from the previous contents may be served again.
    if (!static_cast<GtkClipboard*>(self)->Owned()) ForeignClipboardChanged();
}

// Target names that are the selection protocol's own or text under another
// name: not formats of their own.
bool IsPlainTarget(const char* name)
{
    if (!name || !*name) return true;
    if (g_str_has_prefix(name, "text/plain")) return true;
    for (const char* p = name; *p; ++p)
        if (!(g_ascii_isupper(*p) || g_ascii_isdigit(*p) || *p == '_')) return false;
    return true; // TARGETS, MULTIPLE, TIMESTAMP, UTF8_STRING, STRING, TEXT...
}

} // namespace

struct GtkClipboard::Request {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::vector<GdkAtom> targets;
    bool hasText = false;
    std::u16string text;
    std::vector<BYTE> bytes;
    bool ok = false;

    void Finish()
    {
        std::lock_guard g(mu);
        done = true;
        cv.notify_all();
    }
};

GtkClipboard::GtkClipboard(GtkDisplay* display) : display_(display)
{
    g_signal_connect(Selection(), "owner-change", G_CALLBACK(OwnerChanged), this);
}

GtkClipboard::~GtkClipboard()
{
    if (g_owner == this) g_owner = nullptr;
}

void GtkClipboard::LocalClipboardChanged()
{
    display_->RunOnGtkThread([this] { Claim(); });
}

void GtkClipboard::Claim()
{
    std::vector<UINT> formats = LocalClipboardFormats();
    g_claiming = true;
    struct Done {
        ~Done() { g_claiming = false; }
    } done;
    if (formats.empty()) {
        if (g_owner == this) gtk_clipboard_clear(Selection());
        return;
    }
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    bool text = false;
    for (UINT f : formats) {
        if (IsTextFormat(f)) {
            text = true;
        } else if (f >= 0xC000) {
            std::string name = Utf8FromUtf16(FormatName(f));
            if (!name.empty()) gtk_target_list_add(list, gdk_atom_intern(name.c_str(), FALSE), 0, f);
            if (f == HtmlFormat()) gtk_target_list_add(list, gdk_atom_intern(kHtmlTarget, FALSE), 0, kHtmlInfo);
        }
    }
    if (text) gtk_target_list_add_text_targets(list, kTextInfo);
    gint n = 0;
    GtkTargetEntry* table = gtk_target_table_new_from_list(list, &n);
    gtk_target_list_unref(list);
    if (n == 0) {
        gtk_target_table_free(table, n);
        if (g_owner == this) gtk_clipboard_clear(Selection());
        return;
    }
    if (gtk_clipboard_set_with_data(Selection(), table, static_cast<guint>(n), GetData, ClearData, this)) {
        g_owner = this;
        owned_.store(true);
    }
    gtk_target_table_free(table, n);
}

bool GtkClipboard::Wait(const std::function<void(void*)>& start, std::shared_ptr<Request>* out)
{
    auto req = std::make_shared<Request>();
    *out = req;
    // The reply callback holds the request too: it may come after we gave up.
    auto* hold = new std::shared_ptr<Request>(req);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    if (display_->OnGtkThread()) {
        // Our own thread serves the reply: run the main context until it
        // comes. Layer work that GTK events would start meanwhile is held
        // back until the read is over (the caller holds the clipboard).
        display_->BeginNestedWait();
        start(hold);
        bool timedOut = false;
        guint timer = g_timeout_add(kWaitMs, +[](gpointer p) -> gboolean {
            *static_cast<bool*>(p) = true;
            return G_SOURCE_REMOVE;
        }, &timedOut);
        while (!req->done && !timedOut) g_main_context_iteration(nullptr, TRUE);
        if (!timedOut) g_source_remove(timer);
        display_->EndNestedWait();
        return req->done;
    }
    display_->RunOnGtkThread([start, hold] { start(hold); });
    std::unique_lock g(req->mu);
    return req->cv.wait_until(g, deadline, [&] { return req->done; });
}

namespace {

// The request a GTK reply callback fills; Answered finishes it and drops the
// callback's hold on it (the waiter may have given up already).
GtkClipboard::Request& RequestOf(gpointer p) { return **static_cast<std::shared_ptr<GtkClipboard::Request>*>(p); }

void Answered(gpointer p)
{
    auto* hold = static_cast<std::shared_ptr<GtkClipboard::Request>*>(p);
    (*hold)->Finish();
    delete hold;
}

} // namespace

std::vector<std::string> GtkClipboard::ForeignTargets(bool* text)
{
    *text = false;
    if (owned_.load()) return {};
    std::shared_ptr<Request> req;
    bool ok = Wait(
        [](gpointer hold) {
            gtk_clipboard_request_targets(
                Selection(),
                +[](::GtkClipboard*, GdkAtom* atoms, gint n, gpointer p) {
                    Request& q = RequestOf(p);
                    if (atoms && n > 0) {
                        std::lock_guard g(q.mu);
                        q.targets.assign(atoms, atoms + n);
                        q.hasText = gtk_targets_include_text(atoms, n) != FALSE;
                    }
                    Answered(p);
                },
                hold);
        },
        &req);
    if (!ok) return {};
    std::lock_guard g(req->mu);
    *text = req->hasText;
    std::vector<std::string> names;
    for (GdkAtom a : req->targets) {
        gchar* name = gdk_atom_name(a);
        if (!IsPlainTarget(name)) names.emplace_back(name);
        g_free(name);
    }
    return names;
}

std::vector<UINT> GtkClipboard::ForeignFormats()
{
    bool text = false;
    const std::vector<std::string> targets = ForeignTargets(&text);
    std::vector<UINT> formats;
    if (text) formats.push_back(CF_UNICODETEXT);
    for (const std::string& name : targets) {
        std::u16string wide = Utf16FromUtf8(name.c_str());
        if (UINT f = wide.empty() ? 0 : RegisterClipboardFormat(wide.c_str())) formats.push_back(f);
    }
    const bool html = std::find(targets.begin(), targets.end(), kHtmlTarget) != targets.end();
    if (html && std::find(formats.begin(), formats.end(), HtmlFormat()) == formats.end()) formats.push_back(HtmlFormat());
    return formats;
}

bool GtkClipboard::ForeignData(UINT format, std::vector<BYTE>* data)
{
    if (owned_.load() || !data) return false;
    if (format == CF_UNICODETEXT) {
        std::shared_ptr<Request> req;
        bool ok = Wait(
            [](gpointer hold) {
                gtk_clipboard_request_text(
                    Selection(),
                    +[](::GtkClipboard*, const gchar* text, gpointer p) {
                        Request& q = RequestOf(p);
                        if (text) {
                            std::lock_guard g(q.mu);
                            q.text = Utf16FromUtf8(text);
                            q.ok = true;
                        }
                        Answered(p);
                    },
                    hold);
            },
            &req);
        std::lock_guard g(req->mu);
        if (!ok || !req->ok) return false;
        data->resize((req->text.size() + 1) * sizeof(char16_t));
        std::memcpy(data->data(), req->text.c_str(), data->size());
        return true;
    }
    if (IsTextFormat(format)) return false; // the layer converts from CF_UNICODETEXT
    std::string name = Utf8FromUtf16(FormatName(format));
    if (name.empty()) return false;
    if (format != HtmlFormat()) return ForeignContents(name, data);
    // A program that offers no "HTML Format" of its own is asked for its
    // "text/html" (some answer every target with the same bytes).
    bool text = false;
    const std::vector<std::string> targets = ForeignTargets(&text);
    if (std::find(targets.begin(), targets.end(), name) != targets.end()) return ForeignContents(name, data);
    if (std::find(targets.begin(), targets.end(), kHtmlTarget) == targets.end() || !ForeignContents(kHtmlTarget, data))
        return false;
    *data = HtmlBlockFromForeign(*data);
    return true;
}

bool GtkClipboard::ForeignContents(const std::string& name, std::vector<BYTE>* data)
{
    std::shared_ptr<Request> req;
    bool ok = Wait(
        [name](gpointer hold) {
            gtk_clipboard_request_contents(
                Selection(), gdk_atom_intern(name.c_str(), FALSE),
                +[](::GtkClipboard*, GtkSelectionData* sd, gpointer p) {
                    Request& q = RequestOf(p);
                    gint len = sd ? gtk_selection_data_get_length(sd) : -1;
                    if (len >= 0) {
                        const guchar* d = gtk_selection_data_get_data(sd);
                        std::lock_guard g(q.mu);
                        q.bytes.assign(d, d + len);
                        q.ok = true;
                    }
                    Answered(p);
                },
                hold);
        },
        &req);
    std::lock_guard g(req->mu);
    if (!ok || !req->ok) return false;
    *data = req->bytes;
    return true;
}

} // namespace vesk::display
