// The image of a file item in the project trees that show files by type,
// and the label the item shows.
#pragma once

#include "platform/base/CString.h"

// The image index for a file name (a path is fine: the label is the part
// after its last separator), and in `label` that name with its extension
// removed for the types whose image already tells the type (scripts, texts,
// pages, links, documents). Single extensions compare without case; the
// script, page and picture groups are lists searched for the extension with
// its dot as written, so "x.JS" is no script but ".s" is one.
int ItemImageForFileName(LPCTSTR fileName, CString& label);

// The same for the tools trees, whose types all compare without case
// (".htm" and ".html" are pages there, and any script but ".script" is a
// plain file); pictures keep their extension in the label.
int ToolItemImageForFileName(LPCTSTR fileName, CString& label);

// The picture types, each with its dot, one after another.
LPCTSTR PictureExtensions();
