// The documents of the built-in script types. Each is the source document
// for now; their own behaviour comes with their types. The HTML type's
// document has a home of its own.
#pragma once

#include "editor/document/CHtmlDoc.h"
#include "editor/document/CSourceDoc.h"

class CScriptDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CScriptDoc)
};

class CVrmlDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CVrmlDoc)
};
