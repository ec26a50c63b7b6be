// Text out of global memory blocks that the clipboard or a drag hands over.
// Every reader stops at the first zero and never reads past the block's
// size, whatever the block claims, so a block from another program cannot
// make the editor read beyond it.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <string_view>

// UTF-16 text (CF_UNICODETEXT); a missing terminating zero ends the text
// at the block's last whole unit.
std::u16string WideTextFromBlock(HGLOBAL block);
// 8-bit text (CF_TEXT) in the ANSI code page.
std::u16string AnsiTextFromBlock(HGLOBAL block);
// The text of an "HTML Format" block: the bytes from the start offset of
// its header up to its end offset, UTF-8 turned into UTF-16, with every
// no-break space written as "&nbsp;". With `fragment` only the bytes
// between StartFragment and EndFragment. Offsets past the text are clamped
// to it, reversed offsets give nothing, and a block without offsets is
// taken whole.
std::u16string HtmlTextFromBlock(const char* block, size_t size, bool fragment);
std::u16string HtmlTextFromBlock(HGLOBAL block, bool fragment);
// A shareable block holding a copy of the bytes, as the clipboard takes
// them; null when no memory could be had.
HGLOBAL SharedBlockOf(const void* data, size_t bytes);
// An "HTML Format" block (without its terminating zero) holding `fragment`
// in a document of its own, as UTF-8 with the header's byte offsets.
std::string HtmlBlockOf(std::u16string_view fragment);
// The "ZV_LineState" and "HTML Format" clipboard formats (registered on
// first use; the names give the same ids as at start-up).
UINT LineStateClipboardFormat();
UINT HtmlClipboardFormat();
