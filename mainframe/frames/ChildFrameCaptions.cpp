/*
 * Builds window captions from a ChildCaptionParts record. The two builders order the pieces
 * differently but end alike: the star for unsaved changes goes on, then the finished text is
 * shortened, so the star sits in the tail that shortening keeps.
 */
#include "mainframe/frames/ChildFrameCaptions.h"

#include "app/shared/PathRoutines.h"

int g_bIncludeFileTypesInShortTitles = 0;
int g_childShowCmd = 3;
int g_savedChildShowCmd = 3;

void AbbreviateMiddle(CString& text, int length)
{
    // A length of 20 gives a tail of 6: 12 leading characters, two dots, 6 trailing ones. Lengths
    // up to 8, including the default -1, turn shortening off.
    if (length <= 8 || text.GetLength() <= length) return;
    const int tail = length / 3;
    text = text.Left(2 * tail) + u".." + text.Right(tail);
}

namespace {

void AppendNumber(CString& caption, int number)
{
    if (number <= 1) return;
    CString n;
    n.Format(u"(%i)", number);
    caption += n;
}

void AppendModified(CString& caption, bool modified)
{
    if (modified && caption.Find(u'*') < 0) caption += u"*";
}

} // namespace

CString LayoutFrameCaption(const ChildCaptionParts& parts)
{
    CString caption;
    if (!parts.title.IsEmpty()) {
        CString name;
        // A title that is no path is its own file name.
        if (!GetFileTitlePart(parts.title, name)) name = parts.title;
        caption = name;
    } else {
        caption = parts.given;
        if (const int question = caption.Find(u'?'); question >= 0) caption = caption.Left(question);
    }
    AppendNumber(caption, parts.windowNumber);
    const CString& title = parts.title;
    // The number is already in place, so a.txt in window 2 reads a(2).txt.
    if (parts.includeFileType && !title.IsEmpty() && title.Right(1) != u"\\" && title.Right(1) != u"/") {
        if (const int dot = title.ReverseFind(u'.'); dot >= 0) caption += title.Mid(dot);
    }
    AppendModified(caption, parts.modified);
    AbbreviateMiddle(caption, parts.abbreviationLength);
    return caption;
}

CString PadFrameCaption(const ChildCaptionParts& parts)
{
    CString caption, extension;
    bool hasExtension = false;
    if (!parts.path.IsEmpty()) {
        CString title;
        SplitFileName(parts.path, title, extension);
        hasExtension = !extension.IsEmpty();
        caption = title;
    } else {
        caption = parts.title;
    }
    caption += parts.alias;
    // Here the extension precedes the number, as in a.txt(2). A document without a path gets none.
    if (parts.includeFileType && hasExtension) caption += u"." + extension;
    AppendNumber(caption, parts.windowNumber);
    AppendModified(caption, parts.modified);
    AbbreviateMiddle(caption, parts.abbreviationLength);
    return caption;
}
