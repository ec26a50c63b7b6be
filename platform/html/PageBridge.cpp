/*
 * Lets page script and a program's automation objects use each other by passing compact tagged
 * text both ways. A page's request comes in through Answer, is decoded, invoked on an IDispatch
 * and answered as text; calls into the page are written as a script that RunInPage runs and whose
 * text answer it decodes. Both directions share one value encoding and the objects_ table, whose
 * index is the handle the page holds, with slot 0 kept for the external object. Reset drops the
 * other handles and raises the generation when the page is replaced. While a request is being
 * answered the page is blocked, so RunInPage then refuses at once.
 */
#include "platform/html/PageBridge.h"

#include "platform/com/ComPtr.h"
#include "platform/com/oleauto.h"
#include "platform/html/ElementBehaviors.h"
#include "platform/html/PageNodeDispatch.h"
#include "platform/html/PageObjectDispatch.h"
#include "platform/html/WebBrowserControl.h"

#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <glib.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <cstdio>
#include <string>

namespace vesk::html {

namespace {

constexpr LCID kLcid = 0x400;
// Days from the automation date's origin to 1970-01-01.
constexpr double kUnixEpochDate = 25569.0;
constexpr double kMsPerDay = 86400000.0;

// Results of a property read that mean the name exists but has to be called, or called with
// arguments. Request turns them into the answer "m", for which the page makes a function instead
// of throwing.
bool IsMethodRefusal(HRESULT hr)
{
    return hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL ||
           hr == DISP_E_PARAMNOTFOUND;
}

// Widens byte by byte, so it is right for ASCII only; the callers here pass digits and fixed
// number or error formats.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The count is in UTF-16 units, the same measure as `length` in the page's script, so the text
// needs no escaping and may hold any character: "abc" under kind 's' becomes "s3:abc".
void AppendCounted(char16_t kind, std::u16string_view text, std::u16string& out)
{
    out += kind;
    out += Ascii(std::to_string(text.size()));
    out += u':';
    out += text;
}

// Spells the special values as script does, so that the page's unary plus reads them back.
// Seventeen significant digits are enough for a double to survive the trip unchanged: 0.1 goes as
// "0.10000000000000001".
std::u16string NumberText(double d)
{
    if (std::isnan(d)) return u"NaN";
    if (std::isinf(d)) return d > 0 ? u"Infinity" : u"-Infinity";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return Ascii(buf);
}

// Reads digits up to `stop`; false without any or without the stop.
bool ReadCount(std::u16string_view text, size_t& pos, char16_t stop, size_t* count)
{
    size_t n = 0;
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        n = n * 10 + static_cast<size_t>(text[pos] - u'0');
        // Keeps an accepted count or handle at 2^30 or less, so the callers' casts to int lose
        // nothing.
        if (n > (1u << 30)) return false;
        ++pos;
    }
    // On failure `count` is untouched but `pos` may already stand behind some digits, so a caller
    // has to give up the whole text rather than try another form from there.
    if (pos == start || pos >= text.size() || text[pos] != stop) return false;
    ++pos;
    *count = n;
    return true;
}

// A script string literal of any text.
std::u16string Literal(std::u16string_view text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        // Besides the quote and the backslash, control characters and the two Unicode line
        // separators are escaped, since they can end or break a string literal. Surrogates are
        // escaped one by one, pairs included, because a lone one has no UTF-8 form and would not
        // survive a conversion of the script.
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20 || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += Ascii(buf);
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace

PageBridge::PageBridge(WebBrowserControl* control)
    : control_(control), behaviors_(std::make_unique<ElementBehaviors>(this, control))
{
    // Slot 0 exists from the start, even while empty, so the first object HandleOf adds gets
    // handle 1. The page's `external` is built on handle 0.
    objects_.push_back(nullptr);
}

std::u16string PageBridge::ScriptLiteral(std::u16string_view text) { return Literal(text); }

// The shared flag is cleared first: a RunInPage call still on the stack holds a copy of it and
// must not touch members once the bridge is gone. The external object is released twice when it is
// published, because slot 0 and external_ each own a reference.
PageBridge::~PageBridge()
{
    *alive_ = false;
    // A behaviour told it goes may ask for a picture: it finds none to draw.
    behaviors_->Close();
    for (IDispatch* d : objects_)
        if (d) d->Release();
    if (external_) external_->Release();
}

void PageBridge::SetExternal(IDispatch* external)
{
    // The new reference is taken before the old one is dropped, so setting the same object again
    // cannot destroy it in between.
    if (external) external->AddRef();
    if (external_) external_->Release();
    external_ = external;
    PublishExternal();
}

void PageBridge::AllowExternal(bool allowed)
{
    allowed_ = allowed;
    PublishExternal();
}

// Slot 0 owns a reference of its own, apart from external_. While access is not allowed the slot
// is null, and a page's request for handle 0 is answered with "The object is gone"; allowing it
// later makes the same handle work again.
void PageBridge::PublishExternal()
{
    IDispatch* reached = allowed_ ? external_ : nullptr;
    if (objects_[0] == reached) return;
    if (reached) reached->AddRef();
    if (objects_[0]) objects_[0]->Release();
    objects_[0] = reached;
}

// Belongs together with a new page: the script of a page caches its proxies by handle, and after
// this the numbers from 1 are given out anew, so a page that lived on would reach other objects
// through old proxies. Slot 0 stays. The raised generation lets work queued for the old page, such
// as a behaviour's invalidation, notice that it is out of date.
void PageBridge::Reset()
{
    behaviors_->Clear();
    for (size_t i = 1; i < objects_.size(); ++i)
        if (objects_[i]) objects_[i]->Release();
    objects_.resize(1);
    ++generation_;
}

// The same pointer gets the same handle, so the page sees one proxy for it and comparisons by
// identity hold there. The table keeps its reference until Reset or destruction. `object` must not
// be null: a null would match an empty slot 0, or be dereferenced.
int PageBridge::HandleOf(IDispatch* object)
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object) return static_cast<int>(i);
    object->AddRef();
    objects_.push_back(object);
    return static_cast<int>(objects_.size() - 1);
}

// The pointer is borrowed from the table; whoever keeps it adds a reference, as DecodeValue does.
// Null stands for a handle out of range and for an empty slot 0.
IDispatch* PageBridge::ObjectOf(int handle) const
{
    if (handle < 0 || static_cast<size_t>(handle) >= objects_.size()) return nullptr;
    return objects_[static_cast<size_t>(handle)];
}

// Appends exactly one value and cannot fail: what has no form in the encoding goes as 'u',
// undefined. References to variants are followed to the innermost one first.
void PageBridge::EncodeValue(const VARIANT& in, std::u16string& out)
{
    const VARIANT* v = &in;
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    switch (v->vt) {
    case VT_EMPTY: out += u'u'; return;
    case VT_NULL: out += u'z'; return;
    case VT_BOOL: out += v->boolVal ? u"b1" : u"b0"; return;
    // The length comes from the BSTR and not from a terminator, so embedded zero characters are
    // kept; a null BSTR is sent as the empty string, "s0:".
    case VT_BSTR: AppendCounted(u's', v->bstrVal ? std::u16string_view(v->bstrVal, SysStringLen(v->bstrVal)) : u"", out); return;
    // Days become milliseconds since 1970: 25570.5 is 1.5 days after the origin and goes as
    // "d9:129600000". Rounding removes the fraction of a millisecond that a binary day count
    // leaves.
    case VT_DATE: AppendCounted(u'd', NumberText(std::round((v->date - kUnixEpochDate) * kMsPerDay)), out); return;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        // An object without IDispatch cannot be asked by name, so the page gets null for it.
        // HandleOf takes its own reference, so this one may end with the block.
        CComPtr<IDispatch> d;
        if (v->punkVal) v->punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
        if (!d) {
            out += u'z';
            return;
        }
        out += u'o';
        out += Ascii(std::to_string(HandleOf(d)));
        out += u';';
        return;
    }
    default: break;
    }
    // The remaining types are tried as a number first and as text second. The order matters, since
    // a number also converts to text and the page would then add strings: an integer 5 goes as
    // "n1:5", not "s1:5".
    CComVariant number;
    if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(v), 0, VT_R8))) {
        AppendCounted(u'n', NumberText(number.dblVal), out);
        return;
    }
    CComVariant text;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(v), 0, VT_BSTR)) && text.bstrVal) {
        AppendCounted(u's', std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal)), out);
        return;
    }
    out += u'u';
}

// Reads one value and leaves `pos` behind it, so values are read one after another without
// separators. `out` is initialised and not cleared, so it must own nothing on entry; it is still
// empty when false is returned.
bool PageBridge::DecodeValue(std::u16string_view text, size_t& pos, VARIANT* out)
{
    VariantInit(out);
    if (pos >= text.size()) return false;
    const char16_t kind = text[pos++];
    switch (kind) {
    case u'u': return true;
    case u'z': out->vt = VT_NULL; return true;
    case u'b':
        if (pos >= text.size() || (text[pos] != u'0' && text[pos] != u'1')) return false;
        out->vt = VT_BOOL;
        out->boolVal = text[pos++] == u'1' ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case u'o':
    case u'f': {
        // The two letters name different tables: 'o' is an index into objects_ and gives the
        // program its own object back, while 'f' is an index into the page's `kept` list and is
        // wrapped in a dispatch object. The wrapper gets the window handle and the generation
        // instead of a pointer to this bridge, which it may outlive.
        size_t handle = 0;
        if (!ReadCount(text, pos, u';', &handle)) return false;
        if (kind == u'o') {
            IDispatch* d = ObjectOf(static_cast<int>(handle));
            if (!d) return false;
            d->AddRef();
            out->vt = VT_DISPATCH;
            out->pdispVal = d;
            return true;
        }
        out->vt = VT_DISPATCH;
        out->pdispVal = new PageObjectDispatch(control_ ? control_->GetHwnd() : nullptr, generation_,
                                               static_cast<int>(handle));
        return true;
    }
    case u'x': {
        // A DOM node: the rows of the node, its ancestors and the siblings
        // before them, "<handle>;<name><parent>;<previous>;" each.
        size_t count = 0;
        // A row takes several characters, so a count above the text's length cannot be true and is
        // refused before any row is read.
        if (!ReadCount(text, pos, u';', &count) || count == 0 || count > text.size()) return false;
        auto table = std::make_shared<PageNodeDispatch::Table>();
        table->control = control_ ? control_->GetHwnd() : nullptr;
        table->generation = generation_;
        for (size_t i = 0; i < count; ++i) {
            // Parent and previous are row numbers from 1, with 0 for none. A row may point
            // forward, because the page appends a node's relatives after it; hence the check
            // against `count` and not against the rows read so far. "5;s1:P2;0;" is a P element
            // kept as 5, its parent in row 2, with no sibling before it.
            PageNodeDispatch::Row row;
            size_t handle = 0;
            CComVariant name;
            if (!ReadCount(text, pos, u';', &handle) || !DecodeValue(text, pos, &name) || name.vt != VT_BSTR ||
                !ReadCount(text, pos, u';', &row.parent) || !ReadCount(text, pos, u';', &row.previous) ||
                row.parent > count || row.previous > count)
                return false;
            row.handle = static_cast<int>(handle);
            row.name.assign(name.bstrVal, SysStringLen(name.bstrVal));
            table->rows.push_back(std::move(row));
        }
        out->vt = VT_DISPATCH;
        // Row 0 is the node the page sent; the others are there so that its ancestors and earlier
        // siblings are known without asking the page again.
        out->pdispVal = PageNodeDispatch::Create(std::move(table), 0);
        return true;
    }
    case u'n':
    case u's':
    case u'd': {
        size_t count = 0;
        // ReadCount leaves `pos` at or before the end, so the subtraction cannot wrap, and a count
        // that reaches past the text is refused.
        if (!ReadCount(text, pos, u':', &count) || count > text.size() - pos) return false;
        const std::u16string_view body = text.substr(pos, count);
        pos += count;
        if (kind == u's') {
            out->vt = VT_BSTR;
            out->bstrVal = SysAllocStringLen(body.data(), static_cast<UINT>(body.size()));
            return true;
        }
        const std::string ascii(body.begin(), body.end());
        char* end = nullptr;
        const double d = std::strtod(ascii.c_str(), &end);
        // Both tests are needed: strtod takes an empty text as 0 without complaint, and stops
        // quietly at the first character it cannot read.
        if (ascii.empty() || (end && *end)) return false;
        if (kind == u'd') {
            out->vt = VT_DATE;
            // The reverse of EncodeValue: 129600000 ms is 1.5 days, which gives 25570.5.
            out->date = d / kMsPerDay + kUnixEpochDate;
            return true;
        }
        // Whole numbers in range come as integers, as the script engines give them.
        if (std::floor(d) == d && std::fabs(d) <= 2147483647.0) {
            // 3.0 arrives as the integer 3. The range test is on the magnitude, so -2147483648
            // stays a double, as do the infinities; NaN fails the comparison with its own floor
            // and stays one too.
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(d);
        } else {
            out->vt = VT_R8;
            out->dblVal = d;
        }
        return true;
    }
    default: return false;
    }
}

std::u16string PageBridge::Answer(std::u16string_view request)
{
    // A counter and not a flag, so that the end of a nested request does not make RunInPage
    // believe the page is free while the outer one is still being answered.
    ++depth_;
    std::u16string answer = Request(request);
    --depth_;
    return answer;
}

std::u16string PageBridge::ReportError(std::u16string_view request)
{
    // "r<address><line><message>": a string, a number and a string.
    size_t pos = 1;
    // The line has to decode as VT_I4. The page sends it as a whole number from 0 to 2147483647,
    // which DecodeValue gives as an integer.
    CComVariant where, line, message;
    if (!DecodeValue(request, pos, &where) || where.vt != VT_BSTR || !DecodeValue(request, pos, &line) ||
        line.vt != VT_I4 || !DecodeValue(request, pos, &message) || message.vt != VT_BSTR || pos != request.size())
        return u"eBad request";
    std::u16string place(where.bstrVal, SysStringLen(where.bstrVal));
    const std::string address = Utf16ToUtf8(place);
    // A local page is reported by its file path. The query and fragment are cut off first, as they
    // are no part of the file's name; if the conversion fails, the address is reported as it came.
    if (address.rfind("file:", 0) == 0) {
        const std::string bare = address.substr(0, address.find_first_of("?#"));
        if (gchar* path = g_filename_from_uri(bare.c_str(), nullptr, nullptr)) {
            place = Utf8ToUtf16(path);
            g_free(path);
        }
    }
    if (onPageError) onPageError(place, line.lVal > 0 ? static_cast<int>(line.lVal) : 0,
                                 std::u16string(message.bstrVal, SysStringLen(message.bstrVal)));
    // An undefined value: the report needs no result, but the page's prompt still has to be
    // answered.
    return u"vu";
}

// An answer is "v" and a value, "m" for a member that must be called, or "e" and a message, which
// the page throws as an Error. Reading `title` of object 3 is "g3;s5:title", and the text Hi comes
// back as "vs2:Hi".
std::u16string PageBridge::Request(std::u16string_view request)
{
    // "g<h>;<name>" read, "p<h>;<name><value>" write, "c<h>;<name><n>;<values>" call,
    // "r..." an error report.
    if (request.empty()) return u"eBad request";
    const char16_t op = request[0];
    if (op == u'r') return ReportError(request);
    size_t pos = 1;
    size_t handle = 0;
    if (!ReadCount(request, pos, u';', &handle)) return u"eBad request";
    IDispatch* object = ObjectOf(static_cast<int>(handle));
    if (!object) return u"eThe object is gone";
    CComVariant nameValue;
    if (!DecodeValue(request, pos, &nameValue) || nameValue.vt != VT_BSTR) return u"eBad request";
    std::u16string name(nameValue.bstrVal, SysStringLen(nameValue.bstrVal));
    // An empty name means the object's default member. The page sends it when a script calls the
    // object itself, as in `external(1)`.
    DISPID dispid = DISPID_VALUE;
    if (!name.empty()) {
        LPOLESTR names[] = {name.data()};
        if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, kLcid, &dispid)))
            return u"eObject doesn't support this property or method: " + name;
    }
    // Owns the decoded arguments. The plain VARIANT array made from it later is a shallow copy
    // that is not cleared, so this vector has to live until the invocation is over.
    std::vector<CComVariant> args;
    WORD flags = DISPATCH_PROPERTYGET;
    if (op == u'p') {
        args.emplace_back();
        if (!DecodeValue(request, pos, &args.back())) return u"eBad request";
        // An object is first assigned by reference, other values by value.
        flags = args.back().vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    } else if (op == u'c') {
        size_t count = 0;
        if (!ReadCount(request, pos, u';', &count) || count > 64) return u"eBad request";
        for (size_t i = 0; i < count; ++i) {
            args.emplace_back();
            if (!DecodeValue(request, pos, &args.back())) return u"eBad request";
        }
        // Script writes a method call and a property with arguments alike, as in `list.item(1)`,
        // so the object is offered both kinds and takes the one it has.
        flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    } else if (op != u'g') {
        return u"eBad request";
    }
    // Leftover text means the request was misread; it is refused before the object is invoked, so
    // a garbled request has no effect on it.
    if (pos != request.size()) return u"eBad request";
    // Automation takes the arguments last to first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // Automation wants the new value of a property write passed as a named argument with this id;
    // reads and calls have no named arguments.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), op == u'p' ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                      op == u'p' ? 1u : 0u};
    CComVariant result;
    EXCEPINFO excep{};
    HRESULT hr = object->Invoke(dispid, IID_NULL, kLcid, flags, &params, op == u'p' ? nullptr : &result, &excep, nullptr);
    // An object without a by-reference setter gets the plain assignment instead. The second try is
    // limited to "member not found", so a setter that ran and failed is not run twice.
    if (op == u'p' && hr == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_PROPERTYPUTREF)
        hr = object->Invoke(dispid, IID_NULL, kLcid, DISPATCH_PROPERTYPUT, &params, nullptr, &excep, nullptr);
    // Copied before the strings are freed; the caller of Invoke owns the three strings of the
    // exception record.
    std::u16string description = excep.bstrDescription ? excep.bstrDescription : u"";
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    // Reading `external.save` thus gives the page a function, which it caches under that name;
    // calling it sends a 'c' request with the arguments. For a write or a call the same codes are
    // real errors and go on to the next test.
    if (op == u'g' && IsMethodRefusal(hr)) return u"m";
    if (FAILED(hr)) {
        // Without a description from the object the code itself is told, for example "The call of
        // save failed (0x80020005)".
        if (description.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " failed (0x%08x)", static_cast<unsigned>(hr));
            description = (name.empty() ? std::u16string(u"The call") : u"The call of " + name) + Ascii(buf);
        }
        return u"e" + description;
    }
    std::u16string answer = u"v";
    EncodeValue(result, answer);
    return answer;
}

// `result` is set to empty before anything can fail, without being cleared, so it must own nothing
// on entry. `error` is written only when the page's code threw.
PageBridge::CallResult PageBridge::RunInPage(const std::u16string& script, VARIANT* result, unsigned timeoutMs,
                                             std::u16string* error)
{
    if (result) VariantInit(result);
    // The page waits for this program now and cannot run anything.
    if (depth_ > 0 || !control_) return CallResult::NoAnswer;
    std::u16string answer;
    // The wait for the page can serve other work that destroys this bridge. The copy keeps the
    // flag itself alive, and it is tested before any member is used again.
    const std::shared_ptr<bool> alive = alive_;
    const bool answered = control_->RunScript(script, &answer, timeoutMs);
    if (!*alive) return CallResult::NoAnswer;
    if (!answered) {
        // The program is told of a silent page once in this bridge's life, and not while the
        // control has no page loaded yet.
        if (control_->GetReadyState() != ReadyState::Uninitialized && !warned_) {
            warned_ = true;
            if (onNoAnswer) onNoAnswer(control_->LocationURL());
        }
        return CallResult::NoAnswer;
    }
    // Missing covers a page without the bridge script as well as an unknown function, member or
    // kept handle; the script answers "!" for each of them.
    if (answer == u"!") return CallResult::Missing;
    if (!answer.empty() && answer[0] == u'e') {
        if (error) *error = answer.substr(1);
        return CallResult::Threw;
    }
    if (answer.empty() || answer[0] != u'v') return CallResult::NoAnswer;
    size_t pos = 1;
    CComVariant value;
    if (!DecodeValue(answer, pos, &value) || pos != answer.size()) return CallResult::NoAnswer;
    // `value` clears itself at the end of the function, so the caller needs a copy of its own.
    if (result) VariantCopy(result, &value);
    return CallResult::Answered;
}

// The arguments are encoded in their written order, unlike those for Invoke, which go last to
// first. Objects among them enter objects_ and stay there until Reset, even if the call gets no
// answer. The encoded text is itself put in a string literal, so quotes inside a value cannot end
// the script's argument.
PageBridge::CallResult PageBridge::CallPageFunction(std::u16string_view name, const std::vector<VARIANT>& args,
                                                    VARIANT* result, unsigned timeoutMs, std::u16string* error)
{
    std::u16string encoded;
    for (const VARIANT& a : args) EncodeValue(a, encoded);
    const std::u16string script = u"window.__veskBridge ? window.__veskBridge.call(" + Literal(name) + u", " +
                                  Literal(encoded) + u") : \"!\"";
    return RunInPage(script, result, timeoutMs, error);
}

// `handle` is an index into the `kept` list of the page now shown, not into objects_. Get reads
// without calling, and a method read this way comes back bound to its object; Call answers Missing
// for a member that is no function; the remaining access calls a function and reads anything else.
// An empty name calls the kept object itself, whatever the access.
PageBridge::CallResult PageBridge::CallPageObject(int handle, std::u16string_view name, Access access,
                                                  const std::vector<VARIANT>& args, VARIANT* result,
                                                  unsigned timeoutMs, std::u16string* error)
{
    std::u16string encoded;
    for (const VARIANT& a : args) EncodeValue(a, encoded);
    const std::u16string script = u"window.__veskBridge ? window.__veskBridge.callKept(" +
                                  Ascii(std::to_string(handle)) + u", " + Literal(name) + u", " +
                                  (access == Access::Get ? u"'g'" : access == Access::Call ? u"'c'" : u"'a'") + u", " +
                                  Literal(encoded) + u") : \"!\"";
    return RunInPage(script, result, timeoutMs, error);
}

// The page's half of the encoding: its `enc` and `dec` have to change together with EncodeValue
// and DecodeValue. Requests go through window.prompt because it blocks the script until the
// program answers, so a property read can return its value like an ordinary one. A second run in
// the same page returns at once and keeps the existing tables.
const char* PageBridge::PageScript()
{
    // `kept` only grows while the page lives, so a handle stays valid and one object has one
    // handle; methods are bound once and cached for the same reason. A program object is a Proxy
    // over a function, which makes it callable, and HANDLE lets `enc` recognise it. `then` and
    // `toJSON` read as undefined without asking, or promises and JSON.stringify would query the
    // program. Nodes are collected by a growing list: each row may add its parent and previous
    // sibling, which are visited in turn.
    return R"JS((function () {
  if (window.__veskBridge) return;
  var MARK = '\u0001vesk-external', HANDLE = Symbol('program object'), METHOD = {};
  var proxies = {}, kept = [], keptAt = new Map();
  function counted(k, t) { return k + t.length + ':' + t; }
  function keep(v) {
    var i = keptAt.get(v);
    if (i === undefined) { kept.push(v); i = kept.length - 1; keptAt.set(v, i); }
    return i;
  }
  // DOM nodes go with their ancestors and the siblings before those, as an
  // XML DOM counts them: white-space text is no sibling, and the XML
  // declaration a parsed text began with is its document's first child.
  var declarations = new WeakMap(), declarationNodes = new WeakSet();
  var parseFromString = DOMParser.prototype.parseFromString;
  DOMParser.prototype.parseFromString = function (text) {
    var d = parseFromString.apply(this, arguments);
    if (d && /^\uFEFF?<\?xml[ \t\r\n?]/.test(String(text))) {
      var x = { nodeName: 'xml', nodeType: 7, parentNode: d, previousSibling: null };
      declarationNodes.add(x);
      declarations.set(d, x);
    }
    return d;
  };
  function blank(n) { return n.nodeType === 3 && /^[ \t\r\n]*$/.test(n.data); }
  function previousOf(n) {
    if (declarationNodes.has(n)) return null;
    var p = n.previousSibling;
    while (p && blank(p)) p = p.previousSibling;
    if (!p && n.parentNode && n.parentNode.nodeType === 9) p = declarations.get(n.parentNode) || null;
    return p;
  }
  function node(n) {
    var rows = [n], at = new Map([[n, 1]]), s = '';
    function row(x) {
      if (!x) return 0;
      var i = at.get(x);
      if (i === undefined) { rows.push(x); i = rows.length; at.set(x, i); }
      return i;
    }
    for (var i = 0; i < rows.length; i++) {
      var x = rows[i];
      s += keep(x) + ';' + enc(String(x.nodeName));
      s += row(x.parentNode) + ';' + row(previousOf(x)) + ';';
    }
    return 'x' + rows.length + ';' + s;
  }
  function enc(v) {
    if (v === undefined) return 'u';
    if (v === null) return 'z';
    switch (typeof v) {
    case 'boolean': return v ? 'b1' : 'b0';
    case 'number': return counted('n', String(v));
    case 'string': return counted('s', v);
    case 'function': case 'object':
      if (v instanceof Date) return counted('d', String(v.getTime()));
      if (v[HANDLE] !== undefined) return 'o' + v[HANDLE] + ';';
      if (v instanceof Node) return node(v);
      return 'f' + keep(v) + ';';
    }
    return 'u';
  }
  function dec(s, p) {
    var t = s.charAt(p++);
    if (t === 'u') return [undefined, p];
    if (t === 'z') return [null, p];
    if (t === 'b') return [s.charAt(p) === '1', p + 1];
    if (t === 'o' || t === 'f') {
      var e = s.indexOf(';', p), h = +s.substring(p, e);
      return [t === 'o' ? obj(h) : kept[h], e + 1];
    }
    var c = s.indexOf(':', p), n = +s.substring(p, c), x = s.substr(c + 1, n);
    p = c + 1 + n;
    if (t === 'n') return [+x, p];
    if (t === 'd') return [new Date(+x), p];
    return [x, p];
  }
  function decAll(s) { var out = [], p = 0; while (p < s.length) { var r = dec(s, p); out.push(r[0]); p = r[1]; } return out; }
  function encArgs(a) { var s = a.length + ';'; for (var i = 0; i < a.length; i++) s += enc(a[i]); return s; }
  function ask(req) {
    var a = window.prompt(MARK, req);
    if (a === null || a === undefined) throw new Error('The program does not answer.');
    var k = a.charAt(0);
    if (k === 'e') throw new Error(a.substring(1));
    if (k === 'm') return METHOD;
    return dec(a, 1)[0];
  }
  function obj(h) {
    if (proxies[h]) return proxies[h];
    var methods = {};
    var p = new Proxy(function () {}, {
      get: function (t, name) {
        if (name === HANDLE) return h;
        if (typeof name !== 'string' || name === 'then' || name === 'toJSON') return undefined;
        if (methods[name]) return methods[name];
        var v = ask('g' + h + ';' + enc(name));
        if (v !== METHOD) return v;
        var f = function () { return ask('c' + h + ';' + enc(name) + encArgs(arguments)); };
        methods[name] = f;
        return f;
      },
      set: function (t, name, v) {
        if (typeof name !== 'string') return false;
        ask('p' + h + ';' + enc(name) + enc(v));
        return true;
      },
      has: function (t, name) { return typeof name === 'string'; },
      apply: function (t, self, args) { return ask('c' + h + ';' + enc('') + encArgs(args)); }
    });
    proxies[h] = p;
    return p;
  }
  // A script error the page did not catch is told to the program.
  window.addEventListener('error', function (e) {
    if (!e || e.target !== window) return;
    try {
      window.prompt(MARK, 'r' + enc(String(e.filename || location.href)) + enc(Math.max(0, e.lineno | 0)) +
                    enc(String(e.message)));
    } catch (x) {}
  });
  var boundMethods = new WeakMap();
  function bound(o, name) {
    var v = o[name];
    if (typeof v !== 'function' || (typeof o !== 'object' && typeof o !== 'function') || o === null) return v;
    var m = boundMethods.get(o);
    if (!m) { m = new Map(); boundMethods.set(o, m); }
    var b = m.get(name);
    if (!b || b.original !== v) { b = { original: v, fn: v.bind(o) }; m.set(name, b); }
    return b.fn;
  }
  function answer(f) {
    try { return 'v' + enc(f()); } catch (e) { return 'e' + String(e && e.message !== undefined ? e.message : e); }
  }
  // What the program asks of every page: whether it has a function, and
  // its global object.
  Object.defineProperty(window, '__veskHas', { value: function (name) { return typeof window[name] === 'function'; } });
  Object.defineProperty(window, '__veskWindow', { value: function () { return window; } });
  Object.defineProperty(window, '__veskDocument', { value: function () { return document; } });
  // A document's `Script` is its page's global object: the page's own
  // functions are its members.
  Object.defineProperty(Document.prototype, 'Script', { get: function () { return this.defaultView; }, configurable: true });
  try {
    Object.defineProperty(window, 'external', { value: obj(0), configurable: true, writable: false });
  } catch (e) {
    // An engine's own, fixed `external` stays behind the page's.
    Object.defineProperty(Window.prototype, 'external', { get: function () { return obj(0); }, configurable: true });
  }
  Object.defineProperty(window, '__veskBridge', { value: {
    call: function (name, args) {
      var f = window[name];
      if (typeof f !== 'function') return '!';
      var a = decAll(args);
      return answer(function () { return f.apply(window, a); });
    },
    callKept: function (h, name, access, args) {
      var o = kept[h];
      if (o === undefined) return '!';
      var a = decAll(args);
      if (name === '') return typeof o === 'function' ? answer(function () { return o.apply(null, a); }) : '!';
      // The members of the older document interfaces, which only the
      // program sees.
      var older = window.__veskOlderMember ? window.__veskOlderMember(o, name) : undefined;
      if (older && older.call) {
        if (access === 'g') return answer(function () { return older.call.bind(o); });
        return answer(function () { return older.call.apply(o, a); });
      }
      if (older) return access === 'c' ? '!' : answer(function () { return older.get.call(o); });
      // A member that is a function is a method: called on its object, or,
      // read as a value, kept bound to it (a method the program reads and
      // then calls runs on its object, as on the system's pages).
      if (typeof o[name] === 'function') {
        if (access === 'g') return answer(function () { return bound(o, name); });
        return answer(function () { return o[name].apply(o, a); });
      }
      if (access === 'c') return '!';
      return answer(function () { return o[name]; });
    }
  }});
})();)JS";
}

} // namespace vesk::html
