/*
 * Holds the hook pointer and the per-thread view that colouring scripts are asked with, and
 * switches that view around a call.
 */
#include "languages/tags/SyntaxHookResult.h"

#include "editor/lines/SyntaxColors.h"

#include <utility>

thread_local ILineView* t_pSyntaxHookView = nullptr;

// Starts out null, so it needs a check before a call.
SyntaxHookResult (*g_pfnSyntaxColorHook)(const CString&, int, int, const CString&, const CString&) = nullptr;

CSyntaxColorItem* SpanElement(const CString& name) { return name.IsEmpty() ? nullptr : FindSyntaxColor(name); }

SyntaxHookResult AskSyntaxHookFor(ILineView* view, const std::function<SyntaxHookResult()>& ask)
{
    // Nested asks keep their outer view in this local, so they unwind in order.
    ILineView* const outer = std::exchange(t_pSyntaxHookView, view);
    try {
        SyntaxHookResult result = ask();
        t_pSyntaxHookView = outer;
        return result;
    } catch (...) {
        t_pSyntaxHookView = outer;
        throw;
    }
}
