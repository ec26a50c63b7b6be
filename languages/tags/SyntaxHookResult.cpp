#include "languages/tags/SyntaxHookResult.h"

#include "editor/lines/SyntaxColors.h"

thread_local ILineView* t_pSyntaxHookView = nullptr;

SyntaxHookResult (*g_pfnSyntaxColorHook)(const CString&, int, int, const CString&, const CString&) = nullptr;

CSyntaxColorItem* SpanElement(const CString& name) { return name.IsEmpty() ? nullptr : FindSyntaxColor(name); }
