// Small questions the shell's prompts and templates ask of a path and of a
// document template.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/CDocTemplate.h"

// An existing file (not a folder) / an existing folder.
bool IsExistingFile(LPCTSTR path);
bool IsExistingFolder(LPCTSTR path);
// One of a template's document strings; empty without a template.
CString TemplateDocString(CDocTemplate* pTemplate, CDocTemplate::DocStringIndex index);
