// The keyboard panel as the player meets it.
//
// BM_KeyPressToNoteOn: a left-button press on a key of the on-screen keyboard, from the mouse event to the
// three note-on bytes at the loopback MIDI output: the keyboard finds the key and its velocity, the panel
// reads the selected part and its receive channel from the product memory API and writes the note through the
// memory API's MIDI port, a transport open on the simulated instrument's port. Each press is timed alone (the
// release and the clearing of the loopback's record are not); the figure is set against a 16 ms frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "ConsoleBenchSupport.h"
#include "EditorPortSupport.h"
#include "SessionBenchSupport.h"
#include "panels/Keyboard.h"
#include "platform/midi/MidiLoopback.h"
#include "siminstrument/SimInstrument.h"
#include "widgets/Keyboard.h"

// The font configuration keeps caches for the process's life; the leak check of the sanitizer build is told
// so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace maineditor_keyboard_bench
{

namespace Loopback = Platform::MidiLoopback;

constexpr double kFrameSeconds = 0.016;
constexpr int kKey = 60;

void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "maineditor_keyboard_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the pointing device the mouse events made must not outlive it at exit.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// The device number and nothing more.
using Prefs = SessionBench::DevicePrefs;

// The simulated instrument on the loopback driver, the product memory API whose MIDI port is a transport open
// on the instrument's port, and a keyboard panel bound to it. Ended in reverse order.
struct Rig
{
    Rig()
    {
        setenv("TARNLOW_MIDI_DRIVER", "loopback", 1);
        ensureApplication();
        Loopback::reset();
        process = std::make_unique<ConsoleBench::EditorProcess>();
        instrument = std::make_unique<SimInstrument::Instrument>(SimInstrument::Settings());
        port = std::make_unique<SimInstrumentTest::EditorPort>();
        R7QIMemAPI* api = process->api();
        ok = api && instrument->plugged() && port->open(2, 2) &&
             api->MAPI_associate(port.get(), &prefs, 0, nullptr) == 0;
        if (!ok)
            return;
        panel = std::make_unique<Keyboard>(nullptr, nullptr);
        panel->initialize(api);
        panel->voiceMode(true);
        panel->show();
        QCoreApplication::processEvents();
        QRect upper, lower;
        ok = panel->keyboardInstrument->getKeyRectangles(kKey, upper, lower);
        at = lower.center() + QPoint(1, 3);
    }
    ~Rig()
    {
        panel.reset();
        QCoreApplication::processEvents();
        if (process && process->api())
            (void)process->api()->MAPI_associate(nullptr, nullptr, 0, nullptr);
        process->releaseApi();
        port.reset();
        instrument.reset();
        Loopback::reset();
        process.reset();
    }
    // Whether the loopback's last send is the key's note-on.
    bool noteOnSent() const
    {
        const std::vector<Loopback::Send> sends = Loopback::sends();
        if (sends.empty())
            return false;
        const std::vector<std::uint8_t>& bytes = sends.back().bytes;
        return bytes.size() == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[1] == kKey && bytes[2] >= 1;
    }

    Prefs prefs;
    std::unique_ptr<ConsoleBench::EditorProcess> process;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    std::unique_ptr<SimInstrumentTest::EditorPort> port;
    std::unique_ptr<Keyboard> panel;
    QPoint at;
    bool ok = false;
};

void BM_KeyPressToNoteOn(benchmark::State& state)
{
    Rig rig;
    if (!rig.ok)
    {
        state.SkipWithError("no instrument, port or memory API");
        return;
    }
    CKeyboard* keys = rig.panel->keyboardInstrument;
    const QPoint global = keys->mapToGlobal(rig.at);
    double seconds = 0;
    for (auto _ : state)
    {
        Loopback::clearSends();
        const auto start = std::chrono::steady_clock::now();
        QMouseEvent press(QEvent::MouseButtonPress, rig.at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &press);
        // The note leaves through the port's writer thread: timed until it is on the wire.
        const bool sent = rig.port->waitForOutput(30000) && rig.noteOnSent();
        const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(each);
        seconds += each;
        if (!sent)
        {
            state.SkipWithError("the note-on did not reach the loopback output");
            break;
        }
        QMouseEvent release(QEvent::MouseButtonRelease, rig.at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(keys, &release);
    }
    if (state.iterations() == 0)
        return;
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["press_ms"] = each * 1e3;
    state.counters["frame_ratio"] = each / kFrameSeconds;
}
BENCHMARK(BM_KeyPressToNoteOn)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace maineditor_keyboard_bench
