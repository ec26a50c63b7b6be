// The document base of every editor and web document.
#pragma once

#include "framework/docking/COXBaseDockDocument.h"

class COXDockDocument : public COXBaseDockDocument<CDocument> {
    DECLARE_DYNAMIC(COXDockDocument)
public:
    COXDockDocument();
    ~COXDockDocument() override;

protected:
    DECLARE_MESSAGE_MAP()
};
