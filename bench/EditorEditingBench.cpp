// The undo model of the editor view on the headless display: 100,000 undo
// steps in a file of a million lines undone, then redone, and a batch of
// 100,000 edits undone as one step.
#include "bench/ShownEditorFile.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace test = vesk::display::test;

namespace {

// Inserts one character at a fixed place; Undo takes it out again.
class InsertChar : public CSourceEditCommand {
public:
    explicit InsertChar(TextPosition at) : m_at(at) {}
    bool CanRepeat(CSourceEdit*) override { return false; }
    CSourceEditCommand* CreateRepeat(CSourceEdit*) override { return nullptr; }
    LPCTSTR GetUndoText() override { return u"&Undo Typing"; }
    LPCTSTR GetRedoText() override { return u"&Redo Typing"; }
    int Execute(CSourceEdit* view) override
    {
        view->InsertText(u"x", nullptr, nullptr, true, m_at);
        return 1;
    }
    void Undo(CSourceEdit* view) override { delete view->DeleteText(true, m_at, {m_at.line, m_at.character + 1}); }
    void Redo(CSourceEdit* view) override { Execute(view); }

private:
    TextPosition m_at;
};

// A file of `lines` lines shown in a view of a 1280 x 800 frame.
struct ShownFile : ShownEditorFile {
    explicit ShownFile(int lines)
        : ShownEditorFile(
              "editor_editing_bench.txt",
              [lines](std::ostream& out) {
                  for (int i = 0; i < lines; ++i) out << "    line " << i << " of the text\n";
              },
              CSize(1280, 800))
    {
    }
    // One edit every ten lines, each its own step; false when the edits
    // did not change the text.
    bool MakeSteps(int steps)
    {
        const int before = doc->GetLine(0)->m_nLength;
        for (int i = 0; i < steps; ++i) {
            auto* command = new InsertChar({i * 10 % 1000000, 4});
            view->PushEditCommand(command, true);
            command->Execute(view);
        }
        return doc->GetLine(0)->m_nLength == before + 1 && doc->GetLine((steps - 1) * 10)->m_pText[4] == u'x';
    }
};

constexpr int kSteps = 100000;

void BM_UndoThenRedoAHundredThousandSteps(benchmark::State& state)
{
    ShownFile shown(1000000);
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    if (!shown.MakeSteps(kSteps)) {
        state.SkipWithError("the edits did not happen");
        return;
    }
    const bool undo = state.range(0) == 0;
    for (auto _ : state) {
        if (!undo) {
            state.PauseTiming();
            for (int i = 0; i < kSteps; ++i) shown.view->OnEditUndo();
            state.ResumeTiming();
        }
        for (int i = 0; i < kSteps; ++i) undo ? shown.view->OnEditUndo() : shown.view->OnEditRedo();
        state.PauseTiming();
        if ((shown.view->GetUndoTop() == nullptr) != undo) state.SkipWithError("the steps did not all move");
        if (undo)
            for (int i = 0; i < kSteps; ++i) shown.view->OnEditRedo();
        test::PumpUntilIdle();
        state.ResumeTiming();
    }
}
// 0: undo all steps; 1: redo all of them.
BENCHMARK(BM_UndoThenRedoAHundredThousandSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoABatchOfAHundredThousandEdits(benchmark::State& state)
{
    ShownFile shown(1000000);
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    BeginEditBatch();
    const bool made = shown.MakeSteps(kSteps);
    EndEditBatch();
    if (!made) {
        state.SkipWithError("the edits did not happen");
        return;
    }
    for (auto _ : state) {
        shown.view->OnEditUndo();
        state.PauseTiming();
        shown.view->OnEditRedo();
        test::PumpUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoABatchOfAHundredThousandEdits)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
