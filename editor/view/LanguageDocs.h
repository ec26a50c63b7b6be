// The documents of the built-in HTML and script types. Each is the
// source document for now; their own behaviour comes with their types.
#pragma once

#include "editor/document/CSourceDoc.h"

class CHtmlDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CHtmlDoc)
};

class CScriptDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CScriptDoc)
};

class CVrmlDoc : public CSourceDoc {
    DECLARE_DYNCREATE(CVrmlDoc)
};
