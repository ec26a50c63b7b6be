/*
 * Gives the class the runtime information MFC creates documents from.
 */
#include "browser/designer/CXHtmlDoc.h"

IMPLEMENT_DYNCREATE(CXHtmlDoc, CDocument)
