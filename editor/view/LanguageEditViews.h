// The editor views of the built-in file types. Each is the source editor
// view for now; the language views give them their own behaviour.
#pragma once

#include "editor/view/CSourceEdit.h"

#define VESK_LANGUAGE_EDIT_VIEW(name)  \
    class name : public CSourceEdit {  \
        DECLARE_DYNCREATE(name)        \
    }

VESK_LANGUAGE_EDIT_VIEW(CTextEdit);
VESK_LANGUAGE_EDIT_VIEW(CJavaSourceEdit);
VESK_LANGUAGE_EDIT_VIEW(CJScriptEdit);
VESK_LANGUAGE_EDIT_VIEW(CVBScriptEdit);
VESK_LANGUAGE_EDIT_VIEW(CGenericEdit);
VESK_LANGUAGE_EDIT_VIEW(CScriptEdit);
VESK_LANGUAGE_EDIT_VIEW(CHtmlEdit);

#undef VESK_LANGUAGE_EDIT_VIEW

// TeX sources: the TeX tag colours control words; no bracket pairs of its own.
class CTexEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CTexEdit)
public:
    CTexEdit();
};

// VRML files: "#" line comments, nesting by '{' and '['.
class CVrmlEdit : public CSourceEdit {
    DECLARE_DYNCREATE(CVrmlEdit)
public:
    CVrmlEdit();
};
