/*
 * Answers requests for the design scheme, first from texts handed over through Put, then from
 * local files. Put and Serve meet in one locked map keyed by the address without query or
 * fragment, while AddressOf and FileOf convert between file paths and addresses by swapping the
 * scheme name of a file URI.
 */
#include "platform/html/DesignPageScheme.h"

#include "platform/base/utf.h"
#include "platform/html/WebKitLibrary.h"

#include <map>
#include <mutex>

namespace vesk::html {

namespace {

std::mutex& PagesLock()
{
    static std::mutex lock;
    return lock;
}

// The texts put, by address (one per designer page at most).
std::map<std::string, std::string>& Pages()
{
    static std::map<std::string, std::string> pages;
    return pages;
}

std::string WithoutQuery(const std::string& address) { return address.substr(0, address.find_first_of("?#")); }

void Answer(WebKitURISchemeRequest* request, std::string body, const char* type)
{
    const gsize size = body.size();
    // g_malloc gives null for a size of 0, so an empty body still gets one byte; the stream owns
    // the copy and releases it with g_free.
    auto* copy = static_cast<char*>(g_malloc(size ? size : 1));
    if (size) body.copy(copy, size);
    GInputStream* stream = g_memory_input_stream_new_from_data(copy, static_cast<gssize>(size), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", DesignPageScheme::kPolicy);
    // The response takes over the headers, so they are not released below as response and stream
    // are.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void Serve(WebKitURISchemeRequest* request, gpointer)
{
    const std::string address = WithoutQuery(webkit_uri_scheme_request_get_uri(request));
    {
        // Held while the text is copied into Answer's body, so a Put on another thread cannot
        // change it midway; released before a file is read.
        std::lock_guard<std::mutex> hold(PagesLock());
        const auto it = Pages().find(address);
        if (it != Pages().end()) {
            Answer(request, it->second, "text/html; charset=utf-8");
            return;
        }
    }
    const std::string path = DesignPageScheme::FileOf(address);
    gchar* content = nullptr;
    gsize length = 0;
    if (path.empty() || !g_file_get_contents(path.c_str(), &content, &length, nullptr)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The file cannot be read.");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::string body(content, length);
    g_free(content);
    gboolean uncertain = FALSE;
    // The name and at most the first 4096 bytes decide the type; body is moved away only after
    // that.
    gchar* guessed = g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(body.data()),
                                          std::min<gsize>(length, 4096), &uncertain);
    gchar* mime = guessed ? g_content_type_get_mime_type(guessed) : nullptr;
    Answer(request, std::move(body), mime ? mime : "application/octet-stream");
    g_free(mime);
    g_free(guessed);
}

} // namespace

void DesignPageScheme::Register(WebKitWebContext* context)
{
    static WebKitWebContext* registered = nullptr;
    // A repeated call with the context registered last does nothing.
    if (!context || registered == context) return;
    registered = context;
    webkit_web_context_register_uri_scheme(context, kScheme, Serve, nullptr, nullptr);
}

std::string DesignPageScheme::AddressOf(std::u16string_view path)
{
    std::string p = Utf16ToUtf8(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || p[0] != '/') p = "/untitled/" + p;
    gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
    std::string out = uri ? std::string(uri) : std::string("file:///untitled");
    g_free(uri);
    return std::string(kScheme) + out.substr(4); // "file" -> the scheme
}

void DesignPageScheme::Put(const std::string& address, std::u16string_view html)
{
    std::lock_guard<std::mutex> hold(PagesLock());
    Pages()[WithoutQuery(address)] = Utf16ToUtf8(html);
}

std::string DesignPageScheme::FileOf(const std::string& address)
{
    const std::string prefix = std::string(kScheme) + ":";
    if (address.rfind(prefix, 0) != 0) return {};
    const std::string uri = "file:" + WithoutQuery(address).substr(prefix.size());
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string out = path ? path : "";
    g_free(path);
    return out;
}

} // namespace vesk::html
