/*
 * Answers questions about the document's head tag for embedded script tags, reaching it through
 * the context's view. Without a view or head tag, fixed defaults apply.
 */
#include "languages/tags/ScriptTagText.h"

#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

namespace scripttags {

CSyntaxColorItem* HeadBackground(ScanContext& context)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    return head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow;
}

int HeadServerLanguage(ScanContext& context)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    return head && head->GetType() == TAG_HTMLPAGE ? head->GetSubtype() : 1;
}

// Takes no end pointer, unlike scan::Is, so p needs a terminator or an earlier mismatch to stop
// the comparison.
bool StartsWithAny(LPCTSTR p, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words) {
        int i = 0;
        while (w[i] && p[i] == w[i]) ++i;
        if (!w[i]) return true;
    }
    return false;
}

} // namespace scripttags
