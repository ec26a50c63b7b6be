/*
 * Supplies the run-time class data through which CXHtmlDoc is created dynamically.
 */
#include "browser/CXHtmlDoc.h"

IMPLEMENT_DYNCREATE(CXHtmlDoc, CDocument)
