// Printer and information DCs. A printer DC measures at 96 pixels per inch;
// its document is a cairo PDF surface scaled so that one device pixel is
// 0.75 points.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printing.h"

#include "platform/base/path.h"
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::gdi {

namespace {

// Null selects DefaultOutput. The pointer is atomic because SetPrintOutputResolver may replace it
// while OutputFor reads it on another thread.
std::atomic<PrintOutputResolver> g_resolver {nullptr};
std::mutex g_lastLock;
// Guarded by g_lastLock. Finish sets it only for a document that is kept, so an aborted or
// pageless job leaves the previous path in place.
std::string g_last;

// A null pointer gives an empty string, so callers pass optional names without testing them first.
std::u16string Text(LPCWSTR s)
{
    std::u16string out;
    for (; s && *s; ++s) out.push_back(*s);
    return out;
}

std::string DefaultOutput(LPCWSTR, LPCWSTR document)
{
    char16_t folder[MAX_PATH] = {};
    std::string dir;
    if (SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, folder) == S_OK)
        dir = vesk::NativePath(folder);
    if (dir.empty()) dir = vesk::HomeFolder();
    std::string name = vesk::Utf16ToUtf8(Text(document));
    // These characters become underscores so that the title stays one file name: "a/b:c" turns
    // into "a_b_c". The cast matters where char is signed, since the bytes of a non-ASCII UTF-8
    // letter would otherwise be negative and pass the test against 0x20.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (name.empty()) name = "Document";
    std::string path = dir + "/" + name + ".pdf";
    struct stat st;
    // When Report.pdf exists, Report (2).pdf is tried next, then Report (3).pdf. The limit on n
    // ends the search in a very full folder.
    for (int n = 2; ::stat(path.c_str(), &st) == 0 && n < 1000; ++n)
        path = dir + "/" + name + " (" + std::to_string(n) + ").pdf";
    return path;
}

} // namespace

void SetPrintOutputResolver(PrintOutputResolver resolver)
{
    g_resolver.store(resolver);
}

std::string LastPrintedFile()
{
    std::lock_guard<std::mutex> g(g_lastLock);
    return g_last;
}

} // namespace vesk::gdi

using namespace vesk::gdi;

namespace {

// Display is meant when either name is DISPLAY in any letter case, or when both names are null or
// empty. Only ASCII letters are folded, which is enough for this comparison.
bool IsDisplay(LPCWSTR driver, LPCWSTR device)
{
    std::u16string d = Text(driver), v = Text(device);
    auto upper = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return s;
    };
    return upper(d) == u"DISPLAY" || (d.empty() && v.empty()) || upper(v) == u"DISPLAY";
}

HDC MakePrinterDC(LPCWSTR driver, LPCWSTR device, const DEVMODEW* mode, DeviceContext::Kind kind)
{
    auto dc = std::make_shared<DeviceContext>(kind);
    if (IsDisplay(driver, device)) {
        // This overrides the kind asked for, so CreateDC on the display also yields an Info DC,
        // and Printer refuses it for documents.
        dc->kind = DeviceContext::Kind::Info;
        dc->pageWidth = 1920;
        dc->pageHeight = 1080;
        return static_cast<HDC>(RegisterObject(dc));
    }
    // Paper at 96 pixels per inch: A4 unless the mode says letter.
    int w = 794, h = 1123;
    if (mode && (mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize == DMPAPER_LETTER) {
        w = 816;
        h = 1056;
    }
    // An explicit size counts only when both fields are present and positive, and it then replaces
    // the A4 or letter default. The integer division truncates: 2100 by 2970 becomes 793 by 1122
    // pixels.
    if (mode && (mode->dmFields & DM_PAPERWIDTH) && (mode->dmFields & DM_PAPERLENGTH) && mode->dmPaperWidth > 0 && mode->dmPaperLength > 0) {
        // Tenths of a millimetre.
        w = mode->dmPaperWidth * 96 / 254;
        h = mode->dmPaperLength * 96 / 254;
    }
    // The swap comes last so that it applies to whichever size was chosen above.
    if (mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
    dc->pageWidth = w;
    dc->pageHeight = h;
    dc->printerName = Text(device ? device : driver);
    return static_cast<HDC>(RegisterObject(dc));
}

// Entry check of the document calls. An information DC is a valid DC but takes no documents, so it
// fails here with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> Printer(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    if (dc->kind != DeviceContext::Kind::Printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

// The file a document of the name goes to on the printer when its DOCINFO
// names none.
std::string OutputFor(const DeviceContext& dc, LPCWSTR document)
{
    // Loaded once, so the pointer that is tested is also the one that is called.
    PrintOutputResolver r = g_resolver.load();
    return r ? r(dc.printerName.c_str(), document) : DefaultOutput(dc.printerName.c_str(), document);
}

// Closes the open document for EndDoc, AbortDoc and AbandonDocument. With keep false the file is
// removed; without a target there is nothing to close and the DC is left as it is.
void Finish(DeviceContext& dc, bool keep)
{
    cairo_surface_t* pdf = dc.Target();
    if (!pdf) return;
    // This extra reference keeps the surface alive while the DC lets go of it, so that it can
    // still be finished and asked for its status below.
    cairo_surface_reference(pdf);
    dc.SetTarget(nullptr, POINT {0, 0}, nullptr);
    // Finishing writes out the rest of the PDF, so the status is read only afterwards; a write
    // error then leads to the file being removed.
    cairo_surface_finish(pdf);
    bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    dc.inDoc = false;
    dc.inPage = false;
    // A document without pages prints nothing, as a spooler drops an empty
    // job; the PDF surface would have given it one blank page.
    if (!keep || !ok || dc.pagesEnded == 0) ::unlink(dc.outputPath.c_str());
    else {
        std::lock_guard<std::mutex> g(g_lastLock);
        g_last = dc.outputPath;
    }
}

} // namespace

// Tells where a document would go and how large its page is, without starting it. Either output
// may be null; when the path is wanted, an empty one makes the result false.
bool vesk::gdi::PrintJobTarget(HDC hdc, LPCWSTR document, std::string* path, SIZE* page)
{
    auto dc = Printer(hdc);
    if (!dc) return false;
    if (path) *path = OutputFor(*dc, document);
    if (page) *page = SIZE{dc->pageWidth, dc->pageHeight};
    return !path || !path->empty();
}

void vesk::gdi::AbandonDocument(DeviceContext& dc)
{
    // Does nothing unless a document is open on a printer DC, and a document dropped this way
    // leaves no file behind.
    if (dc.kind == DeviceContext::Kind::Printer && dc.inDoc) Finish(dc, false);
}

HDC CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* mode)
{
    return MakePrinterDC(driver, device, mode, DeviceContext::Kind::Printer);
}

HDC CreateIC(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* mode)
{
    HDC dc = MakePrinterDC(driver, device, mode, DeviceContext::Kind::Info);
    return dc;
}

int StartDoc(HDC hdc, const DOCINFOW* info)
{
    auto dc = Printer(hdc);
    if (!dc) return SP_ERROR;
    // A DC carries one document at a time; EndDoc or AbortDoc must come before the next StartDoc.
    if (dc->inDoc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    std::string path;
    LPCWSTR docName = info ? info->lpszDocName : nullptr;
    // A file named by the caller wins over both the resolver and the default folder.
    if (info && info->lpszOutput && *info->lpszOutput) {
        if (!vesk::ResolvePath(info->lpszOutput, path)) return SP_ERROR;
    } else {
        path = OutputFor(*dc, docName);
    }
    // A resolver can return an empty path to call the job off, which is reported as
    // ERROR_CANCELLED.
    if (path.empty()) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    double pt = 72.0 / 96.0;
    // The surface is sized in points: a letter page of 816 by 1056 pixels becomes 612 by 792.
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), dc->pageWidth * pt, dc->pageHeight * pt);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns a surface object even on failure, so it is released here too.
        cairo_surface_destroy(pdf);
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    if (docName) cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, vesk::Utf16ToUtf8(Text(docName)).c_str());
    // With this scale callers keep drawing in 96 per inch pixels while the PDF stays in points.
    cairo_surface_set_device_scale(pdf, pt, pt);
    dc->outputPath = path;
    dc->SetTarget(pdf, POINT {0, 0}, nullptr);
    // Drops only the reference from creation; the DC's target keeps the surface until Finish.
    cairo_surface_destroy(pdf);
    dc->inDoc = true;
    dc->pagesEnded = 0;
    // Job numbers are shared by all DCs and start at 1, so a started job is greater than zero,
    // which Escape relies on.
    static std::atomic<int> jobs {0};
    return ++jobs;
}

int StartPage(HDC hdc)
{
    auto dc = Printer(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->inDoc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Only the flag changes, because cairo needs no call to begin a page.
    dc->inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    auto dc = Printer(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->inDoc || !dc->inPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    cairo_surface_show_page(dc->Target());
    dc->inPage = false;
    // Finish reads this count to tell a printed document from an empty one.
    ++dc->pagesEnded;
    return 1;
}

int EndDoc(HDC hdc)
{
    auto dc = Printer(hdc);
    if (!dc) return SP_ERROR;
    if (!dc->inDoc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // A page left open is ended first, so that it is counted and a one-page document is not
    // dropped as empty.
    if (dc->inPage) EndPage(hdc);
    Finish(*dc, true);
    return 1;
}

int AbortDoc(HDC hdc)
{
    auto dc = Printer(hdc);
    if (!dc) return SP_ERROR;
    // Without an open document there is nothing to undo, and the call still succeeds.
    if (dc->inDoc) Finish(*dc, false);
    return 1;
}

int Escape(HDC hdc, int escape, int, LPCSTR in, LPVOID out)
{
    switch (escape) {
    case QUERYESCSUPPORT: {
        // Which of the escapes below a DC takes.
        if (!in) return 0;
        int code;
        // Copied bytewise because a char pointer carries no alignment guarantee for an int.
        std::memcpy(&code, in, sizeof(code));
        return code == NEWFRAME || code == ABORTDOC || code == STARTDOC || code == ENDDOC || code == GETPHYSPAGESIZE ||
                       code == GETPRINTINGOFFSET || code == QUERYESCSUPPORT
                   ? 1
                   : 0;
    }
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET: {
        auto dc = Printer(hdc);
        if (!dc || !out) return SP_ERROR;
        auto* p = static_cast<POINT*>(out);
        *p = escape == GETPHYSPAGESIZE ? POINT {dc->pageWidth, dc->pageHeight} : POINT {0, 0};
        return 1;
    }
    case NEWFRAME: {
        // Ends the current page and opens the next at once, so callers of the escapes never call
        // StartPage themselves.
        int r = EndPage(hdc);
        return r > 0 ? StartPage(hdc) : r;
    }
    case ABORTDOC: return AbortDoc(hdc);
    case ENDDOC: return EndDoc(hdc);
    case STARTDOC: {
        std::u16string name;
        // Each byte is widened to the code unit of the same value; the cast keeps bytes above 127
        // from being sign-extended.
        for (const char* p = in; p && *p; ++p) name.push_back(static_cast<unsigned char>(*p));
        DOCINFOW di {sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
        // The first page is opened along with the document, so success returns StartPage's 1 and
        // not the job number.
        int r = StartDoc(hdc, &di);
        return r > 0 ? StartPage(hdc) : r;
    }
    default: return 0; // not supported
    }
}

BOOL DeleteEnhMetaFile(HANDLE metafile)
{
    // No metafiles are ever made; a handle given here is not one of ours.
    if (!metafile) return FALSE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
