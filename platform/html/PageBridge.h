// The bridge between a page and the program, for one browser control.
//
// Page to program: the page's `window.external` is a page object standing
// for the program's external object; reading, writing and calling its
// members (and those of the program objects they hand out) asks the program
// and waits for its answer. The engine gives a page no synchronous call into
// its host other than its prompt box, so the page asks through a prompt
// that carries a marker the control never shows: the control answers it at
// once with the encoded result.
//
// Program to page: the page's functions (and the functions and objects the
// page handed to the program) are called by running a short script in the
// page, which waits for the answer while the thread serves its messages.
//
// Values cross in a small text form (see EncodeValue): numbers, strings,
// booleans, null, undefined, dates, program objects by handle, page
// objects by handle, and DOM nodes by handle with the names and places of
// the nodes around them. The program objects a page holds are kept by the
// bridge until the page is replaced.
#pragma once

#include "platform/com/oaidl.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::html {

class ElementBehaviors;
class WebBrowserControl;

class PageBridge {
public:
    // Sent to the control's window with a std::function<void()>* in lParam:
    // runs it on the window's thread (page objects called from a script's
    // thread).
    static constexpr unsigned kRunOnControlThread = 0x0400 + 0x7E1;
    // The message text of the prompt that carries a request.
    static constexpr const char* kPromptMarker = "\x01vesk-external";

    explicit PageBridge(WebBrowserControl* control);
    ~PageBridge();
    PageBridge(const PageBridge&) = delete;
    PageBridge& operator=(const PageBridge&) = delete;

    // The object the page finds as `window.external` (one reference taken).
    void SetExternal(IDispatch* external);
    // Whether the page now shown may reach that object: a page that may not
    // finds an external object without members. The control decides at
    // each page; a bridge on its own lets its page reach it.
    void AllowExternal(bool allowed);
    bool ExternalAllowed() const { return allowed_; }
    // The page was replaced: the objects it held are let go and the
    // behaviours added to its elements taken off.
    void Reset();
    // The element behaviours added to the page's elements.
    ElementBehaviors& Behaviors() { return *behaviors_; }

    // The script the engine runs at the start of every page.
    static const char* PageScript();

    // Answers a request of the page (the text of its prompt).
    std::u16string Answer(std::u16string_view request);
    // Whether the page waits for the program's answer now: a call into the
    // page would wait for a page that cannot answer.
    bool InPageRequest() const { return depth_ > 0; }
    // The number of the page shown now: each new page counts one up.
    unsigned Generation() const { return generation_; }

    enum class CallResult { Answered, Missing, Threw, NoAnswer };
    // Calls the page's global function `name` with the arguments; its
    // result in `result` (may be null). Missing when the page has no such
    // function, Threw with the exception's text in `error`, NoAnswer when
    // the page did not answer within the time.
    CallResult CallPageFunction(std::u16string_view name, const std::vector<VARIANT>& args, VARIANT* result,
                                unsigned timeoutMs, std::u16string* error = nullptr);
    // How a member of a page object is reached: read (a member that is a
    // function is Missing: it is a method), called, or either, as the
    // member is a function or not.
    enum class Access { Get, Call, Either };
    // Calls a page object the page handed over: the function itself with an
    // empty name, else its member `name` as `access` says.
    CallResult CallPageObject(int handle, std::u16string_view name, Access access, const std::vector<VARIANT>& args,
                              VARIANT* result, unsigned timeoutMs, std::u16string* error = nullptr);

    // Told when a call into the page got no answer in time (the page's URL).
    std::function<void(const std::u16string& url)> onNoAnswer;
    // Told of a script error the page did not catch: where (the local path
    // of a "file:" address, else the address), its line (0 unknown) and its
    // message.
    std::function<void(const std::u16string& where, int line, const std::u16string& message)> onPageError;

    // A script string literal of any text (quoted and escaped).
    static std::u16string ScriptLiteral(std::u16string_view text);

    // --- The text form of values (exposed for tests).
    // Appends a value: "u" undefined (VT_EMPTY), "z" null, "b0"/"b1",
    // "n<len>:<number>", "s<len>:<text>" (len in UTF-16 units),
    // "d<len>:<ms since 1970>", "o<handle>;" a program object, "f<handle>;"
    // a page object, "x<rows>;<row>..." a DOM node of the page with its
    // ancestors and their previous siblings (see PageNodeDispatch).
    void EncodeValue(const VARIANT& value, std::u16string& out);
    // Reads one value at `pos` into a clear `out`, moving past it; false for
    // a malformed one.
    bool DecodeValue(std::u16string_view text, size_t& pos, VARIANT* out);

private:
    int HandleOf(IDispatch* object);
    IDispatch* ObjectOf(int handle) const;
    CallResult RunInPage(const std::u16string& script, VARIANT* result, unsigned timeoutMs, std::u16string* error);
    std::u16string Request(std::u16string_view request);
    std::u16string ReportError(std::u16string_view request);

    WebBrowserControl* control_;
    // Makes handle 0 the external object when the page may reach it, else none.
    void PublishExternal();

    std::vector<IDispatch*> objects_; // by handle; 0 is what the page reaches as the external object
    IDispatch* external_ = nullptr;   // the program's external object (one reference)
    bool allowed_ = true;
    int depth_ = 0;
    // Cleared when the bridge goes: a call into the page waits while the
    // program serves messages, which may close the page's window.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    unsigned generation_ = 0; // counts the pages, so that old page objects stop calling
    std::unique_ptr<ElementBehaviors> behaviors_;
    bool warned_ = false;
    friend class PageObjectDispatch;
};

} // namespace vesk::html
