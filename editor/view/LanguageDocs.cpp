/*
 * Lets MFC create the script and VRML documents at run time.
 */
#include "editor/view/LanguageDocs.h"

IMPLEMENT_DYNCREATE(CScriptDoc, CSourceDoc)
IMPLEMENT_DYNCREATE(CVrmlDoc, CSourceDoc)
