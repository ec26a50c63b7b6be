// The document of the HTML designer. The designer itself (an editing
// browser view) is not hosted yet; the class exists so that the designer's
// file type can be registered and its documents made.
#pragma once

#include "platform/mfc/CDocument.h"

class CXHtmlDoc : public CDocument {
    DECLARE_DYNCREATE(CXHtmlDoc)
public:
    CXHtmlDoc() = default;
};
