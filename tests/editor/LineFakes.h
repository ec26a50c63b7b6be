// A view and document standing in for the source editor around a line store.
#pragma once

#include "editor/lines/CLineData.h"
#include "editor/lines/CLineDataArray.h"
#include "editor/lines/LinePools.h"
#include "editor/seams/ILineView.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class FakeLineDocument : public ILineDocument {
public:
    void UpdateMaxLineLength(int length) override
    {
        if (length > widest) widest = length + 100;
    }
    int GetHighestColoredLine() const override { return highestColored; }
    void AddPendingRecolor(int lineNumber) override { pending.push_back(lineNumber); }
    bool IsRecolorPending(int lineNumber) const override
    {
        return std::find(pending.begin(), pending.end(), lineNumber) != pending.end();
    }
    CTag* GetHeadTag() const override { return headTag; }
    int GetBookmarkLine(const CBookmark*) const override { return bookmarkLine; }

    int widest = 500;
    int highestColored = 1 << 30;
    std::vector<int> pending;
    CTag* headTag = nullptr;
    int bookmarkLine = -1;
};

class FakeLineView : public ILineView {
public:
    int GetTabSize() const override { return tabSize; }
    int GetIndentSize() const override { return indentSize; }
    bool IsTabsAsSpaces() const override { return tabsAsSpaces; }
    bool IsIndentSpaceOption() const override { return indentSpaces; }
    ILineDocument* GetLineDocument() const override { return const_cast<FakeLineDocument*>(&document); }
    void ColorLine(CLineData* line, int from) override { colored.emplace_back(line, from); }
    void ColorLinesThrough(CLineData* line, int last) override { coloredThrough.emplace_back(line, last); }
    void InvalidateLine(CLineData* line) override { invalidated.push_back(line); }

    int tabSize = 4;
    int indentSize = 4;
    bool tabsAsSpaces = false;
    bool indentSpaces = false;
    FakeLineDocument document;
    std::vector<std::pair<CLineData*, int>> colored;
    std::vector<std::pair<CLineData*, int>> coloredThrough;
    std::vector<CLineData*> invalidated;
};

inline std::u16string TextOf(const CLineData* line)
{
    return line ? std::u16string(line->m_pText, line->m_nLength) : std::u16string(u"<null>");
}

// A fresh record holding `text`, its outline shape given directly.
inline CLineData* MakeLine(const std::u16string& text, int depthChange = 0, int visible = 1)
{
    CLineData* line = AllocLineData(nullptr);
    line->m_nDepthChange = static_cast<SHORT>(depthChange);
    line->m_nChildrenVisible = static_cast<SHORT>(visible);
    if (!text.empty()) line->InsertText(static_cast<int>(text.size()), text.c_str(), 0, 4, nullptr, TRUE);
    return line;
}

// Loads lines given as (text, depth change, children visible).
struct LineShape {
    std::u16string text;
    int depthChange;
    int visible;
};

inline void LoadLines(CLineDataArray& store, const std::vector<LineShape>& shapes)
{
    CLineData* previous = nullptr;
    for (const LineShape& s : shapes) {
        CLineData* line = MakeLine(s.text, s.depthChange, s.visible);
        store.AppendLine(line, previous);
        previous = line;
    }
}

// A line borrowing `buffer` one byte per character (a zero after them), as
// the lines of a file of narrow text do.
inline CLineData* MakeNarrowLine(std::string& buffer)
{
    CLineData* line = MakeLine(u"");
    line->SetNarrowText(reinterpret_cast<unsigned char*>(buffer.data()), int(buffer.size()));
    return line;
}

// The text read as a search or a save reads it, without widening.
inline std::u16string HeldText(const CLineData* line)
{
    std::u16string out(size_t(line->m_nLength), u'?');
    line->m_pText.CopyTo(out.data(), 0, out.size());
    return out;
}
