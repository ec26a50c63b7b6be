// The editor views of the built-in file types. The ones without a language
// view of their own are the source editor view; the generic, HTML and Java
// views live with the languages.
#pragma once

#include "editor/view/CSourceEdit.h"

#define VESK_LANGUAGE_EDIT_VIEW(name)  \
    class name : public CSourceEdit {  \
        DECLARE_DYNCREATE(name)        \
    }

VESK_LANGUAGE_EDIT_VIEW(CTextEdit);
VESK_LANGUAGE_EDIT_VIEW(CJScriptEdit);
VESK_LANGUAGE_EDIT_VIEW(CVBScriptEdit);
VESK_LANGUAGE_EDIT_VIEW(CScriptEdit);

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
#include "languages/views/CGenericEdit.h"
#include "languages/views/CHtmlEdit.h"
#include "languages/views/CJavaSourceEdit.h"
