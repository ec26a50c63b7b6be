#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <utility>
#include <vector>

class CSyntaxColorItem;
class ICustomMetaTag;
class ILineView;

// What the "onSyntaxColor.script" hook or a custom tag's colouring function
// answered: spans (element name, length) from the match start, optionally a
// custom tag to make, and whether a span list was an array.
struct SyntaxHookResult {
    enum Kind { None, Association, Array, CustomTag } kind = None;
    std::vector<std::pair<CString, int>> spans;
    // Carries one reference for the receiver, which releases it after
    // making the tag (the script's own answer is gone by then).
    ICustomMetaTag* customTag = nullptr;
};

// Runs "onSyntaxColor.script" of the type's event folder for a matched text;
// installed by the script host. Answers None when no script handled it.
extern SyntaxHookResult (*g_pfnSyntaxColorHook)(const CString& eventFolder, int lineNumber, int column, const CString& matched, const CString& lineText);

// The element a span names; null when the name is empty or the scheme has none.
CSyntaxColorItem* SpanElement(const CString& name);

// Script tags: the view whose line is being scanned while a colouring script
// is asked, so that the script gets that view's Editor object.
extern thread_local ILineView* t_pSyntaxHookView;

// Runs `ask` (a colouring script's call) with t_pSyntaxHookView naming
// `view`; the view asked for before is named again afterwards, also when the
// call throws.
SyntaxHookResult AskSyntaxHookFor(ILineView* view, const std::function<SyntaxHookResult()>& ask);
