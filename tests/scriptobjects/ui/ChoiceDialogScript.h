// A JScript run that opens one of the script choice dialogs through a Host
// member, as a script does: the script sees the Host and the lists given by
// name, and `show` describes what the member answered ("empty", "string:x",
// "number:3", a list as "[...]"). The dialog is acted on from inside its
// modal loop once it is up.
#pragma once

#include "app/shared/CXList.h"
#include "scripting/CXHost.h"

#include "platform/base/utf.h"
#include "platform/com/ComPtr.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CWnd.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/controls/ModalStep.h"

#include <functional>
#include <map>
#include <string>

namespace choice_script {

// `code` as the text of a JScript string in single quotes.
inline std::u16string Quoted(const std::u16string& code)
{
    std::u16string out;
    for (char16_t c : code) {
        if (c == u'\\' || c == u'\'') out += u'\\';
        if (c == u'\n') {
            out += u"\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Runs `code` (statements whose last one is a call of `show`) and answers
// what `show` made, or the script's error.
inline std::u16string Run(const std::u16string& code, const std::map<std::u16string, CXList*>& lists = {})
{
    script_values::ScriptRun run(u"JScript");
    auto* host = new CXHost(nullptr);
    auto* out = new CXList;
    run.Add(u"Host", host->GetIDispatch(FALSE));
    run.Add(u"out", out->GetIDispatch(FALSE));
    for (const auto& [name, list] : lists) run.Add(name.c_str(), list->GetIDispatch(FALSE));
    run.Run(u"function show(v) {"
            u"  if (v === undefined) return 'empty';"
            u"  if (v === null) return 'null';"
            u"  if (typeof v == 'object') {"
            u"    var s = []; for (var i = 0; i < v.count; ++i) s.push(show(v.item(i)));"
            u"    return '[' + s.join(',') + ']';"
            u"  }"
            u"  return typeof v + ':' + v;"
            u"}"
            u"out.addTail(eval('" +
            Quoted(code) + u"'));");
    modal_step::Disarm();
    std::u16string result;
    if (!run.errors.empty())
        result = u"error: " + run.errors.back();
    else if (const VARIANT* first = out->GetAt(0))
        result = script_values::TextOf(*first);
    out->GetIDispatch(FALSE)->Release();
    host->GetIDispatch(FALSE)->Release();
    return result;
}

// Acts on the dialog of class T and caption `title` once it is up.
template <class T> void WhenUp(const std::u16string& title, std::function<void(T&)> step)
{
    modal_step::WhenUp(
        [title] {
            const HWND window = ::FindWindow(nullptr, title.c_str());
            return window && dynamic_cast<T*>(CWnd::FromHandlePermanent(window)) ? window : nullptr;
        },
        [step](HWND window) { step(*dynamic_cast<T*>(CWnd::FromHandlePermanent(window))); });
}

// Reads the queue as the dialog's modal loop does: each message goes
// through the dialog's own translation (its keys) before it is dispatched.
inline void PumpThrough(CWnd& dialog)
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(dialog.m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// The rows of a list box, "|" between them.
inline std::string Rows(CListBox& box)
{
    std::string out;
    for (int row = 0; row < box.GetCount(); ++row) {
        CString text;
        box.GetText(row, text);
        out += (row ? "|" : "") + vesk::Utf16ToUtf8(text.GetString());
    }
    return out;
}

inline void Command(CWnd& dialog, int id, int code = BN_CLICKED)
{
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, id)));
}

// A new list of the values, with its one reference.
inline CXList* ListOf(std::initializer_list<CComVariant> values)
{
    auto* list = new CXList;
    for (const CComVariant& value : values) list->AddVariant(value);
    return list;
}

inline void Release(CXList* list) { list->GetIDispatch(FALSE)->Release(); }

} // namespace choice_script
