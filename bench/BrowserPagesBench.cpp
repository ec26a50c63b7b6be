// Pages in the browser control beside the bare engine, in one process on the
// display named by DISPLAY (an Xvfb): a page calling the program through
// `window.external` against the engine's own message-with-reply channel,
// the program calling a page's function through the document's `Script`, a
// 1 MB page loaded from its file and streamed in as text against a bare
// engine view, and the memory of ten page views with their page processes.
#include "platform/com/objbase.h"

#include "browser/CXHtmlCustomMoniker.h"

#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/display/GtkDisplay.h"
#include "platform/html/BrowserEngine.h"
#include "platform/html/BrowserEvents.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vesk::html::WebBrowserControl;

// Serves the layer's messages (and so the engine's main context) until the
// condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int limitMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() > until) return false;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// The layer on the GTK display with the engine registered, once; a window
// to put controls in.
struct Stage {
    bool ready = false;
    fs::path dir;
    HWND top = nullptr;
    Stage()
    {
        if (!std::getenv("DISPLAY")) return;
        setenv("NO_AT_BRIDGE", "1", 1);
        if (!vesk::InstallGtkDisplayIfAvailable()) return;
        auto* gtk = vesk::display::GtkDisplay::Instance();
        if (!gtk) return;
        vesk::SetDisplayBackend(gtk);
        dir = fs::temp_directory_path() / ("vesk-pages-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        if (!vesk::html::BrowserEngine::Register(vesk::Utf8ToUtf16((dir / "data").string()))) return;
        top = CreateWindowEx(0, u"STATIC", u"pages", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                             nullptr);
        ready = top != nullptr;
    }
    std::string File(const std::string& name, const std::string& text)
    {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

Stage& TheStage()
{
    static Stage stage;
    return stage;
}

struct Completion : vesk::html::BrowserEvents {
    int completed = 0;
    void DocumentComplete(const std::u16string&) override { ++completed; }
};

// A control filling the stage's window, its page loaded.
struct Hosted {
    Completion events;
    WebBrowserControl* control = nullptr;
    explicit Hosted(const std::string& path)
    {
        control = WebBrowserControl::Create(TheStage().top, RECT{0, 0, 800, 600}, 0xE900, &events);
        if (control) Load(path);
    }
    ~Hosted()
    {
        if (control) DestroyWindow(control->GetHwnd());
    }
    bool Load(const std::string& path)
    {
        const int before = events.completed;
        control->Navigate2(vesk::Utf8ToUtf16(path));
        return PumpUntil([&] { return events.completed > before; }, 60000);
    }
};

// The program's Host as a page meets it, with one member.
class HostStub : public DispatchObject {
public:
    HostStub()
    {
        Table().Method(u"getTickCount", 1, VT_I4, {}, [](DispCall& c) { c.Return(static_cast<LONG>(GetTickCount())); });
    }
};

class ExternalStub : public DispatchObject {
public:
    ExternalStub()
    {
        Table().Property(u"Host", 1, VT_DISPATCH, [](DispCall& c) {
            CComPtr<IDispatch> host;
            host.Attach(new HostStub);
            c.Return(static_cast<IDispatch*>(host));
        });
    }
};

constexpr int kCalls = 10000;

const char* kCallsPage = R"(<!DOCTYPE html><html><body><script>
function viaExternal(n) {
  var h = window.external.Host, t0 = performance.now();
  for (var i = 0; i < n; i++) h.getTickCount();
  return (performance.now() - t0) * 1000 / n;
}
async function viaEngine(n) {
  var t0 = performance.now();
  for (var i = 0; i < n; i++) await window.webkit.messageHandlers.tick.postMessage(0);
  window.engineMicros = (performance.now() - t0) * 1000 / n;
}
function add(a, b) { return a + b; }
</script></body></html>)";

double NumberOf(const std::u16string& text) { return std::atof(vesk::Utf16ToUtf8(text).c_str()); }

gboolean AnswerTick(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    JSCValue* answer = jsc_value_new_number(jsc_value_get_context(message), GetTickCount());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// 10,000 calls of window.external.Host.getTickCount() from a page loop, each
// waiting for the program's answer, beside the same round trip through the
// engine's own message-with-reply channel (asynchronous: the page awaits
// each answer).
void BM_PageCallsTheProgram(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.ready) {
        for (auto _ : state) state.SkipWithError("no display for the engine (DISPLAY)");
        return;
    }
    Hosted page(stage.File("calls.html", kCallsPage));
    if (!page.control) {
        for (auto _ : state) state.SkipWithError("no browser control");
        return;
    }
    CComPtr<IDispatch> external;
    external.Attach(new ExternalStub);
    page.control->Bridge()->SetExternal(external);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(page.control->View());
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "tick", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::tick", G_CALLBACK(AnswerTick), nullptr);
    double external_us = 0, engine_us = 0;
    for (auto _ : state) {
        std::u16string answer;
        if (!page.control->RunScript(u"String(viaExternal(" + vesk::Utf8ToUtf16(std::to_string(kCalls)) + u"))",
                                     &answer, 600000)) {
            state.SkipWithError("the page's loop did not finish");
            break;
        }
        external_us = NumberOf(answer);
        page.control->RunScript(u"window.engineMicros = undefined; viaEngine(" +
                                vesk::Utf8ToUtf16(std::to_string(kCalls)) + u"); 'started'");
        std::u16string engine;
        PumpUntil([&] { return page.control->RunScript(u"String(window.engineMicros)", &engine) && engine != u"undefined"; },
                  600000);
        engine_us = NumberOf(engine);
    }
    state.counters["external_us_per_call"] = external_us;
    state.counters["engine_reply_us_per_call"] = engine_us;
}
BENCHMARK(BM_PageCallsTheProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

// 10,000 calls of a page's function through the document's `Script`, each
// waiting for the page's answer, beside the engine's own evaluation of the
// same call awaited on its main context.
void BM_ProgramCallsThePage(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.ready) {
        for (auto _ : state) state.SkipWithError("no display for the engine (DISPLAY)");
        return;
    }
    Hosted page(stage.File("calls.html", kCallsPage));
    CComPtr<IDispatch> document;
    if (page.control) document.Attach(page.control->Document());
    CComVariant script;
    LPOLESTR scriptName[] = {const_cast<LPOLESTR>(u"Script")}, addName[] = {const_cast<LPOLESTR>(u"add")};
    DISPID scriptId = 0, addId = 0;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!document || FAILED(document->GetIDsOfNames(IID_NULL, scriptName, 1, 0, &scriptId)) ||
        FAILED(document->Invoke(scriptId, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &script, nullptr, nullptr)) ||
        script.vt != VT_DISPATCH || FAILED(script.pdispVal->GetIDsOfNames(IID_NULL, addName, 1, 0, &addId))) {
        for (auto _ : state) state.SkipWithError("no document Script");
        return;
    }
    double us = 0;
    long wrong = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            VARIANT args[2];
            args[0].vt = VT_I4;
            args[0].lVal = i;
            args[1].vt = VT_I4;
            args[1].lVal = 1;
            DISPPARAMS params{args, nullptr, 2, 0};
            CComVariant sum;
            script.pdispVal->Invoke(addId, IID_NULL, 0, DISPATCH_METHOD, &params, &sum, nullptr, nullptr);
            wrong += sum.vt != VT_I4 || sum.lVal != i + 1;
        }
        us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls;
    }
    // The engine's own round trip beside it: the same call evaluated in the
    // page, its answer awaited on the main context alone.
    const auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        bool done = false;
        const std::string call = "add(" + std::to_string(i) + ", 1)";
        webkit_web_view_evaluate_javascript(
            page.control->View(), call.c_str(), -1, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer flag) {
                if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
                    g_object_unref(v);
                *static_cast<bool*>(flag) = true;
            },
            &done);
        while (!done) g_main_context_iteration(nullptr, TRUE);
    }
    state.counters["us_per_call"] = us;
    state.counters["bare_evaluate_us_per_call"] =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCalls;
    state.counters["wrong_answers"] = static_cast<double>(wrong);
}
BENCHMARK(BM_ProgramCallsThePage)->Unit(benchmark::kMillisecond)->Iterations(1);

// A page of about 1 MB: many paragraphs in sections.
std::string MegabytePage()
{
    std::string page = "<!DOCTYPE html><html><head><title>Large</title></head><body>";
    for (int i = 0; page.size() < 1024 * 1024; ++i)
        page += "<h2 id=\"s" + std::to_string(i) + "\">Section " + std::to_string(i) +
                "</h2><p>Some words of the page, many times over, with <b>bold</b> and <i>slanted</i> parts.</p>\n";
    return page + "</body></html>\n";
}

// A bare engine view in a window of its own loading the same file.
double BareEngineLoadMs(const std::string& uri)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", vesk::html::BrowserEngine::Context(),
                                              "settings", settings, nullptr));
    g_object_unref(settings);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    bool finished = false;
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                         if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                     }),
                     &finished);
    const auto start = Clock::now();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
    PumpUntil([&] { return finished; }, 60000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    gtk_widget_destroy(window);
    return ms;
}

// A generated 1 MB page: from Navigate2 to DocumentComplete in the control,
// the same page's text streamed in under its address (as the preview shows
// an unsaved document), and a bare engine view loading the file.
void BM_MegabytePage(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.ready) {
        for (auto _ : state) state.SkipWithError("no display for the engine (DISPLAY)");
        return;
    }
    const std::string text = MegabytePage();
    const std::string path = stage.File("large.html", text);
    Hosted page(stage.File("small.html", "<!DOCTYPE html><title>small</title>"));
    if (!page.control) {
        for (auto _ : state) state.SkipWithError("no browser control");
        return;
    }
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    const std::u16string html = vesk::Utf8ToUtf16(text), base = vesk::Utf8ToUtf16(path);
    double control_ms = 0, text_ms = 0, moniker_ms = 0, bare_ms = 0;
    CXHtmlCustomMoniker moniker;
    const std::u16string address = vesk::Utf8ToUtf16(uri);
    for (auto _ : state) {
        auto start = Clock::now();
        page.Load(path);
        control_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int before = page.events.completed;
        start = Clock::now();
        page.control->LoadHtml(html, base);
        PumpUntil([&] { return page.events.completed > before; }, 60000);
        text_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The preview's road: the text handed to the view's moniker, whose
        // stream the document reads.
        const int beforeMoniker = page.events.completed;
        start = Clock::now();
        moniker.SetContent(address.c_str(), html);
        IPersistMoniker* persist = page.control->GetPersistMoniker();
        IBindCtx* context = nullptr;
        CreateBindCtx(0, &context);
        persist->Load(TRUE, &moniker, context, STGM_READWRITE);
        moniker.SetText(std::u16string());
        context->Release();
        persist->Release();
        PumpUntil([&] { return page.events.completed > beforeMoniker; }, 60000);
        moniker_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        bare_ms = BareEngineLoadMs(uri);
    }
    g_free(uri);
    state.counters["control_load_ms"] = control_ms;
    state.counters["text_load_ms"] = text_ms;
    state.counters["moniker_text_load_ms"] = moniker_ms;
    state.counters["bare_engine_load_ms"] = bare_ms;
    state.counters["page_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MegabytePage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The memory of this process and of every process it started (their
// proportional set sizes), in MB.
double ResidentOfTreeMb()
{
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        children[std::atoi(stat.c_str() + close + 4)].push_back(std::atoi(entry.path().filename().c_str()));
    }
    double kb = 0;
    std::vector<pid_t> pending{getpid()};
    while (!pending.empty()) {
        const pid_t at = pending.back();
        pending.pop_back();
        // The proportional size: the engine's libraries that every page
        // process maps count once in all.
        std::ifstream rollup("/proc/" + std::to_string(at) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.rfind("Pss:", 0) == 0) kb += std::atof(line.c_str() + 4);
        for (pid_t child : children[at]) pending.push_back(child);
    }
    return kb / 1024;
}

// Ten page views open at once, each with a page of its own: the memory they
// add, page processes included.
void BM_TenPageViewsMemory(benchmark::State& state)
{
    Stage& stage = TheStage();
    if (!stage.ready) {
        for (auto _ : state) state.SkipWithError("no display for the engine (DISPLAY)");
        return;
    }
    double before = 0, after = 0;
    for (auto _ : state) {
        before = ResidentOfTreeMb();
        std::vector<std::unique_ptr<Hosted>> views;
        for (int i = 0; i < 10; ++i) {
            std::string body;
            for (int p = 0; p < 200; ++p) body += "<p>Paragraph " + std::to_string(p) + " of page " + std::to_string(i) + "</p>";
            views.push_back(std::make_unique<Hosted>(
                stage.File("view" + std::to_string(i) + ".html", "<!DOCTYPE html><title>v</title>" + body)));
        }
        after = ResidentOfTreeMb();
    }
    state.counters["pss_before_mb"] = before;
    state.counters["pss_with_ten_views_mb"] = after;
    state.counters["mb_per_view"] = (after - before) / 10;
}
BENCHMARK(BM_TenPageViewsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
