/*
 * Answers each question with one query, and gives false or empty text for a null argument.
 * INVALID_FILE_ATTRIBUTES has every bit set, directory bit included, so it is ruled out before
 * that bit is tested.
 */
#include "app/documents/FileChecks.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"

bool IsExistingFile(LPCTSTR path)
{
    const DWORD attributes = path ? ::GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsExistingFolder(LPCTSTR path)
{
    const DWORD attributes = path ? ::GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString TemplateDocString(CDocTemplate* pTemplate, CDocTemplate::DocStringIndex index)
{
    CString text;
    if (pTemplate) pTemplate->GetDocString(text, index);
    return text;
}
