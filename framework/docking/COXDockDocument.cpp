/*
 * Registers the document for runtime type checks; its message map handles nothing.
 */
#include "framework/docking/COXDockDocument.h"

IMPLEMENT_DYNAMIC(COXDockDocument, CDocument)

BEGIN_MESSAGE_MAP(COXDockDocument, CDocument)
END_MESSAGE_MAP()

COXDockDocument::COXDockDocument() = default;
COXDockDocument::~COXDockDocument() = default;
