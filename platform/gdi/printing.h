// Printing: a printer DC writes a PDF file, one page per StartPage/EndPage.
#pragma once

#include "platform/gdi/gdidefs.h"

#include <string>

int StartDoc(HDC dc, const DOCINFOW* info);
#define StartDocW StartDoc
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
// NEWFRAME, ABORTDOC, STARTDOC (in: document name, char*), ENDDOC,
// GETPHYSPAGESIZE and GETPRINTINGOFFSET (out: POINT), QUERYESCSUPPORT (in: int).
int Escape(HDC dc, int escape, int inCount, LPCSTR in, LPVOID out);
BOOL DeleteEnhMetaFile(HANDLE metafile);

namespace vesk::gdi {

// The PDF file a document goes to when DOCINFO names no output: the
// resolver answers a file-system path (UTF-8) for the printer and document
// name. By default the user's documents folder, "<document>.pdf", numbered
// when it exists.
using PrintOutputResolver = std::string (*)(LPCWSTR printer, LPCWSTR document);
void SetPrintOutputResolver(PrintOutputResolver resolver);
// What a document of the name printed on a printer DC without an output of
// its own becomes: the PDF file it goes to (as StartDoc would name it) and
// the paper in device pixels. False for a DC that is no printer's or a
// resolver that refuses the document.
bool PrintJobTarget(HDC dc, LPCWSTR document, std::string* path, SIZE* page);
// The file the last finished document of this process was written to.
std::string LastPrintedFile();

} // namespace vesk::gdi
