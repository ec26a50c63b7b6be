/*
 * Keeps one process-wide set of replaceable handlers and a default tab width behind a single lock.
 * A question copies its handler under the lock and calls it after the lock is released; without a
 * handler it gets the default answer.
 */
#include "app/shared/AppServices.h"

#include <mutex>

namespace AppServices {
namespace {

struct Handlers {
    std::mutex lock;
    MessageBoxHandler messageBox;
    ChooseDirectoryHandler chooseDirectory;
    TabSizeHandler tabSize;
    int defaultTabWidth = 4;
};

Handlers& State()
{
    static Handlers h;
    return h;
}

// Returns a copy, so the mutex is free again when the handler runs. A handler may therefore call
// these functions itself; held across the call, the non-recursive mutex would deadlock.
template <typename F>
F Get(F Handlers::*member)
{
    std::lock_guard<std::mutex> g(State().lock);
    return State().*member;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> g(State().lock);
    State().messageBox = std::move(handler);
}

void SetChooseDirectoryHandler(ChooseDirectoryHandler handler)
{
    std::lock_guard<std::mutex> g(State().lock);
    State().chooseDirectory = std::move(handler);
}

void SetTabSizeHandler(TabSizeHandler handler)
{
    std::lock_guard<std::mutex> g(State().lock);
    State().tabSize = std::move(handler);
}

void SetDefaultTabWidth(int width)
{
    std::lock_guard<std::mutex> g(State().lock);
    State().defaultTabWidth = width;
}

// Boxes with fewer than three buttons repeat their last one, so each column from 0 to 2 holds a
// button of the box.
int DefaultButton(UINT type)
{
    // The buttons of each box in the order they appear.
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},                 // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},         // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},                // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},      // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
    };
    const UINT box = type & MB_TYPEMASK;
    if (box >= std::size(kButtons)) return IDOK;
    // MB_YESNO (4) with MB_DEFBUTTON2 (0x100) gives row 4 and column 1, IDNO. MB_DEFBUTTON4 gives
    // 3, past the row, so the first button answers.
    UINT which = (type & MB_DEFMASK) >> 8;
    if (which > 2) which = 0;
    return kButtons[box][which];
}

int MessageBox(const CString& text, UINT type)
{
    if (auto h = Get(&Handlers::messageBox)) return h(text, type);
    return DefaultButton(type);
}

bool ChooseDirectory(const CString& prompt, const CString& title, const CString& start, CString& chosen)
{
    if (auto h = Get(&Handlers::chooseDirectory)) return h(prompt, title, start, chosen);
    return false;
}

std::optional<int> TabSizeForExtension(const CString& extension)
{
    if (auto h = Get(&Handlers::tabSize)) return h(extension);
    return std::nullopt;
}

int DefaultTabWidth() { return Get(&Handlers::defaultTabWidth); }

} // namespace AppServices
