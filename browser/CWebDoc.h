// The document of a web-edit view: a page shown (and edited) in a browser
// view. Until the browser control is hosted, the document holds no page
// content of its own; what the document manager asks of it (closing and
// saving with the other documents) is here.
#pragma once

#include "platform/mfc/CDocument.h"

class CWebDoc : public CDocument {
    DECLARE_DYNCREATE(CWebDoc)
public:
    CWebDoc() = default;

    // Whether closing may go on; true without a view or a template.
    virtual BOOL RunCloseScript();
    // Saves as the other documents do on Save All: nothing (true) when the
    // document has no template to save through or, for an automatic save,
    // when its file is gone; a document with a path is written when
    // modified; an untitled one goes through Save As.
    virtual BOOL SaveDocument(BOOL bAutomatic, BOOL bNotify);
};
