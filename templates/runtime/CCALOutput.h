// One output of a running template: a file, an open editor, a data value or
// a text. The generated script hands it literal text, values and layout
// instructions as segments with a kind; lines that hold only blanks and
// directives are dropped, and at the end the text is written with the
// output's line end.
#pragma once

#include <string>
#include <vector>

struct IDispatch;

class CCALOutput {
public:
    enum Flags { Append = 0x01, ToData = 0x08, EolCrLf = 0x10, EolLf = 0x20, EolCr = 0x40 };
    // `editor`: an Editor object (a reference is taken) or null.
    CCALOutput(std::u16string path, int flags, IDispatch* editor);
    virtual ~CCALOutput();
    CCALOutput(const CCALOutput&) = delete;
    CCALOutput& operator=(const CCALOutput&) = delete;

    void AppendSegment(const std::u16string& text, int kind);
    void PushIndent(const std::u16string& text) { levels_.push_back({true, static_cast<int>(text.size())}); }
    void PopIndent()
    {
        if (!levels_.empty()) levels_.pop_back();
    }
    void SetIndent(const std::u16string& text);
    void TrimEnd(const std::u16string& text);
    // The text so far with CR LF line ends.
    std::u16string GetText() const { return Lines(u"\r\n"); }
    // Writes a file output; false (with the reason) when the file cannot be written.
    bool WriteFile(std::u16string& error);

    const std::u16string& Path() const { return path_; }
    bool IsToData() const { return toData_; }
    bool IsEditor() const { return editor_ != nullptr; }
    // Hands an editor output's pending text (a last line without its line
    // end) to the editor now.
    void FlushToEditor();
    static void IndentText(std::u16string& line, int n);

private:
    struct Segment {
        int width;
        std::u16string text;
        int kind;
    };
    struct Level {
        bool relative;
        int width;
    };
    std::u16string Lines(const std::u16string& eol) const;
    void DropBlankLine();

    IDispatch* editor_ = nullptr;
    std::u16string path_;
    bool append_ = false;
    bool toData_ = false;
    std::vector<Segment> segments_;
    std::vector<Level> levels_;
    bool lineBlank_ = true;
    bool lineDirective_ = false;
    bool indentMarker_ = false;
    std::u16string eol_ = u"\r\n";
    bool editStateKept_ = false;
    bool editState_ = true;
};
