// What the benchmarks of the main editor's window share: the window on the product memory API, offline, in
// the editor's process, which the benchmarks make their own panels and mixers in.
#pragma once

#include <QCoreApplication>

#include <memory>

#include "ConsoleBenchSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"

namespace MainWindowBench
{

// Without a memory API there is no window. The window goes first, then the events it left run, then the
// process ends.
struct WindowSetup
{
    WindowSetup()
    {
        if (!process.api())
            return;
        window = std::make_unique<MainEditorIEditorExtensions>(false, nullptr, nullptr, nullptr, nullptr,
                                                               Qt::WindowFlags());
        window->EX_postInitialize(process.api());
        QCoreApplication::processEvents();
    }
    ~WindowSetup()
    {
        window.reset();
        QCoreApplication::processEvents();
    }
    ConsoleBench::EditorProcess process;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

} // namespace MainWindowBench
