// The document of an information view (a help page or a file shown in the
// browser). It holds no content of its own: the view shows what it
// navigated to.
#pragma once

#include "platform/mfc/CDocument.h"

class CKernoDoc : public CDocument {
    DECLARE_DYNCREATE(CKernoDoc)
public:
    CKernoDoc() = default;

    // An information view shows the file; opening reads nothing and the
    // file need not be a document the framework could load.
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
};
