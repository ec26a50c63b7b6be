// A text file written for a benchmark and shown in an editor view filling a
// frame of the given size; the frame and the file go with it.
#pragma once

#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

struct ShownEditorFile {
    std::filesystem::path path;
    CSourceDoc* doc = nullptr;
    CFrameWnd* frame = nullptr;
    CSourceEdit* view = nullptr;

    // `name` is the file's name without the process number that keeps
    // parallel runs apart; `write` writes its text.
    ShownEditorFile(const std::string& name, const std::function<void(std::ostream&)>& write, CSize size,
                    CRuntimeClass* viewClass = RUNTIME_CLASS(CSourceEdit))
    {
        const std::filesystem::path named(name);
        path = std::filesystem::temp_directory_path() /
               (named.stem().string() + "_" + std::to_string(::getpid()) + named.extension().string());
        {
            std::ofstream out(path, std::ios::binary);
            write(out);
        }
        doc = new CSourceDoc;
        if (!doc->OpenFile(vesk::Utf8ToUtf16(path.string()).c_str(), true)) return;
        CCreateContext ctx;
        ctx.m_pNewViewClass = viewClass;
        ctx.m_pCurrentDoc = doc;
        frame = new CFrameWnd;
        if (!frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(CPoint(0, 0), size), nullptr,
                           nullptr, 0, &ctx))
            return;
        frame->InitialUpdateFrame(nullptr, TRUE);
        view = dynamic_cast<CSourceEdit*>(frame->GetActiveView());
        vesk::display::test::PumpUntilIdle();
    }
    ShownEditorFile(const ShownEditorFile&) = delete;
    ShownEditorFile& operator=(const ShownEditorFile&) = delete;
    ~ShownEditorFile()
    {
        if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};
