// The definition of a document type that a script (or a content template)
// sends to the main window with UM_DEFINE_DOCUMENT_TYPE; the sender owns it.
#pragma once

#include "platform/base/CString.h"

struct CDocumentTypeInfo {
    CString fileNewName;   // the type's name; empty for a file group
    CString docName;       // new documents' name; empty gives "Untitled"
    CString filterName;    // the file dialogs' filter text
    CString filterExt;     // ".ext"
    CString baseType;      // the kind of template and editor ("html", "java", ...)
    CString keywordFolder; // the keyword set loaded for the type
    BOOL showInFileNew = 1;
    CString scriptFolder;  // the type's event-handler folder name
    UINT resourceId = 0;   // 0 means the custom-type resource
};
