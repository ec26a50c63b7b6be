// What a save does for a file in a site's named folder: the upload of the
// file to the site (or, for a site with a post-save script, that script's
// "OnPostSave"); a file no site claims runs the document's own post-save
// script, when it has one.
#pragma once

#include "platform/base/CString.h"

// A named path "@web/a/b/x.html" split for its site: the site ("@web") and
// the remote folder ("/a/b/"). False for a path without a named folder.
bool SplitSitePath(const CString& namedPath, CString& site, CString& remoteFolder);

void UploadSavedFileToSite(const CString& postSaveScript, const CString& savedPath);
