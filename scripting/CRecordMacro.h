// A macro being recorded: what the user types and does, as lines of script
// text that replay it. Recorders stack: the current one records; a nested
// one (createRecordMacroContext) records on top of the outer one until it
// ends. The recorders and their texts are shared by the user-interface
// thread (the editor, the documents) and script threads (the Application
// members), under one lock.
#pragma once

#include <string>
#include <vector>

class CRecordMacro {
public:
    CRecordMacro(const CRecordMacro&) = delete;
    CRecordMacro& operator=(const CRecordMacro&) = delete;

    // Pushes a new current recorder; the first one also hooks the recorder
    // into the documents' and editor's recording calls.
    static void Push();
    // Pops the current recorder: its macro text and library code, and
    // whether it was the outermost one. False without a current recorder.
    static bool Pop(std::u16string& macro, std::u16string& library, bool& outermost);
    static bool Active();   // a recorder is current
    static bool Recording(); // a current recorder that is not paused
    static bool Paused();
    // Pauses nest; false when there is no recorder.
    static bool Pause(bool pause);

    // Operations of the current recorder; each does nothing without one.
    static void AddLine(const std::u16string& line);         // not while paused
    static void AddLibraryCode(const std::u16string& code);  // paused or not
    static void RecordChar(char16_t ch);                     // not while paused
    static void RecordFind(const std::u16string& text, const std::u16string options[4]);
    // The same for a backward find, which starts from the selection start.
    static void RecordFindBackward(const std::u16string& text, const std::u16string options[4]);
    static void RecordFindReplace(const std::u16string& text, const std::u16string options[5],
                                  const std::u16string& replacement);
    // The macro text's length after pending typing became lines (-1 without
    // a recorder); an empty nested recorder goes and 0 is answered.
    static int TextLength();
    // Cuts the macro text back to a length TextLength gave (an edit step
    // undone); characters typed since then go with it.
    static void Truncate(int length);
    // Ends every recorder (the program closes).
    static void EndAll();

private:
    CRecordMacro() = default;
    void Flush();

    // Typed characters since the last line, each already escaped, so that a
    // backspace takes the last character with its escape.
    std::vector<std::u16string> m_typed;
    std::u16string m_macro;
    std::u16string m_library;
    CRecordMacro* m_below = nullptr;
    int m_pauses = 0;
};
