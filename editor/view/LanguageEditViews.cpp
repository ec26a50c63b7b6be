#include "editor/view/LanguageEditViews.h"

IMPLEMENT_DYNCREATE(CTextEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CJScriptEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CVBScriptEdit, CSourceEdit)
IMPLEMENT_DYNCREATE(CScriptEdit, CSourceEdit)
