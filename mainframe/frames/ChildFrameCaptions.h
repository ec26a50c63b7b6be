// The texts the child frames show for their document: the tab caption of
// the main window's window tabs and the shortening of long captions. Both
// child frames read the same program-wide switches and share one show state.
#pragma once

#include "platform/base/CString.h"

// Whether a caption carries the file's extension; set from the preferences.
extern int g_bIncludeFileTypesInShortTitles;

// The show command a new child frame takes when none is asked for (3,
// maximised, at start): every visible child's restore or maximise sets it.
extern int g_childShowCmd;
// The show command as last read from or written to the profile.
extern int g_savedChildShowCmd;

// Shortens `text` in place to its first 2 * (L / 3) characters, "..", and
// its last L / 3 characters, when L is above 8 and the text is longer than L.
void AbbreviateMiddle(CString& text, int length);

// What a caption is made of.
struct ChildCaptionParts {
    CString title;     // the document's title
    CString path;      // the document's file, empty for a new one
    CString alias;     // an editor document's bracketed extra text
    CString given;     // the text an untitled single view frame falls back on
    int windowNumber = 1; // the frame's place among the document's frames
    bool modified = false;
    bool includeFileType = false;
    int abbreviationLength = -1;
};

// The single view frame's form: name without extension, "(n)", then the
// extension (taken from the title), then "*".
CString LayoutFrameCaption(const ChildCaptionParts& parts);
// The editor frame's form: name from the file, alias, extension, "(n)", "*".
CString PadFrameCaption(const ChildCaptionParts& parts);
