// The request to open a file with the type of a given extension: the record
// the main window's UM_NEW_DOCUMENT carries. Files opened read-only from the
// open prompt and the editor's "Edit As..." command send it; the sender owns
// the record and the send is synchronous.
#pragma once

#include "platform/base/CString.h"

class CDocument;

struct FileFormatChoice {
    int makeVisible = 1;
    int activate = 1;
    int viewState = 0;
    CString path;
    // The extension whose type opens the file, with its dot (".txt" when empty).
    CString extension;
    // Opens the document with no file behind it, so that it is never written.
    int readOnly = 0;
};

// Sends the request to the main window: the document that serves it, or
// null (no main window, the program is closing, or the open failed).
CDocument* SendNewDocumentRequest(FileFormatChoice& choice);

// The main window's side: the type of the extension (else that of ".txt")
// opens the file, or finds it already open. Null while the program closes.
CDocument* OpenNewDocumentRequest(const FileFormatChoice& choice);
