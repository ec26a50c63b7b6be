/*
 * Supplies the run-time class data through which CWebPanelDoc is created dynamically.
 */
#include "browser/CWebPanelDoc.h"

IMPLEMENT_DYNCREATE(CWebPanelDoc, CWebDoc)
