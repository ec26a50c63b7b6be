// DTD files named by an http URL are fetched once into the data folder and
// read from there afterwards.
#pragma once

#include "platform/base/CString.h"

// The local file name of a DTD URL: every character but letters, digits,
// '.', '-' and '_' becomes '_', so no URL names a file outside the folder.
CString DtdLocalName(const CString& url);

// Fetches the URL into `target` with one GET. Only a complete answer with
// status 200 (the whole body, as long as the server said) within
// `limitMs` is kept: it goes to a temporary file beside the target that
// then takes its place. Any failure leaves no file and answers false.
bool DownloadDtd(const CString& url, const CString& target, unsigned limitMs = 30000);
