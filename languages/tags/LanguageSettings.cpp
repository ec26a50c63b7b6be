/*
 * Decides whether a scan follows Dash rules: the template's flag is enough, otherwise the view, if
 * there is one, is asked.
 */
#include "languages/tags/LanguageSettings.h"

#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

bool IsDashScan(const TagScanContext& context)
{
    const auto* settings = static_cast<const LanguageSettings*>(context.pTemplate);
    if (settings && settings->dash) return true;
    ITagView* view = scan::View(context);
    return view && view->IsTemplateView();
}
