/*
 * Runs an effect and its panel without the real editor widget, so tests can set values, click and
 * look at the picture. The make functions choose images, tables and core for a panel, and assemble
 * joins the parts and opens the editor. From then on calls between effect and panel pass through
 * the KVP functions of the bench, which forward to whichever side exists. A shared time value
 * moves forward with idle passes and clicks, and render runs an idle pass before it draws.
 */
#include "EffectPanelBench.h"

#include <functional>
#include <utility>

#include "effectframework/JCanvas.h"
#include "effectframework/JEvent.h"
#include "pvxcomp376/Comp376Editor.h"
#include "pvxcomp376/Comp376Tables.h"
#include "pvxwah/WahTables.h"

namespace effect_panel_bench
{

PanelBench::PanelBench()
{
    clock.start();
    widget.resize(312, 166);
}

PanelBench::~PanelBench()
{
    // The panel is closed and deleted before the effect, because it works on the effect's data
    // through this wrapper.
    if (editor)
    {
        editor->DoClose();
        // The exchange empties the member before the destructor runs, so a call that comes back to
        // the bench meanwhile finds no editor and answers false instead of reaching a
        // half-destroyed object.
        delete std::exchange(editor, nullptr);
    }
    if (effect)
    {
        effect->DoDispose();
        delete std::exchange(effect, nullptr);
    }
}

bool PanelBench::KVP_SetEditorProperty(long id, const void* data)
{
    // Answers false while there is no editor, as during set-up and teardown.
    return editor && editor->SetEditorProperty(id, data);
}

bool PanelBench::KVP_GetEditorProperty(long id, void* data)
{
    return editor && editor->GetEditorProperty(id, data);
}

bool PanelBench::KVP_SetEffectProperty(long id, const void* data)
{
    return effect && effect->SetEffectProperty(id, data);
}

bool PanelBench::KVP_GetEffectProperty(long id, void* data)
{
    return effect && effect->GetEffectProperty(id, data);
}

void PanelBench::KVP_SetEffectParameter(long index, float value)
{
    // The edit is noted before it is passed on, and also when there is no effect yet, so the list
    // shows what the panel asked for rather than what took hold.
    edits.emplace_back(index, value);
    if (effect)
        effect->DoSetParameter(index, value);
}

JBitmapImp* PanelBench::KVP_CreateBitmapImp(long id)
{
    const auto found = images.find(id);
    // An id without an entry gives null, so a panel naming an image that its make function left
    // out gets no bitmap.
    return found == images.end() ? nullptr : new JR7QBitmapImp(id, QString::fromLatin1(found->second));
}

void PanelBench::setJLib(long index, float value)
{
    // DoSetParameter takes normalized values, so the effect's own unit is converted by the storage
    // first. The effect must be assembled, as neither pointer is checked here.
    effect->DoSetParameter(index, storage->JLibToNormalized(index, value));
}

// The event and its back end live on the stack for the length of the call, so the callee must not
// keep a pointer to them.
void PanelBench::event(const JPoint& at, long buttons, const std::function<void(JEvent&)>& call)
{
    JR7QEventImp imp(&widget, clock, at, buttons, 0);
    JEvent e(&imp);
    call(e);
}

void PanelBench::idle()
{
    // Idle passes are 30 apart in the panel's time, and the point (-1, -1) lies outside the panel,
    // so no control is under the mouse.
    time += 30;
    event(JPoint{-1, -1}, 0, [&](JEvent& e) { editor->DoIdle(&e, JPoint{-1, -1}, 0, 0, time); });
}

QImage PanelBench::render()
{
    // Made at the first render and kept, so later passes draw over the previous picture as they
    // would on a real screen.
    if (!screen)
        screen = std::make_unique<JR7QOnscreenCanvasImp>(JRect{0, 0, 312, 166});
    // Comes before the drawing so that changes the panel picks up in its idle pass are in the
    // picture.
    idle();
    JOnscreenCanvas canvas(screen.get());
    editor->DoUpdate(&canvas, time, kKVP_Rect0000);
    return screen->Pixmap().toImage();
}

void PanelBench::click(const JPoint& at)
{
    // Moves time on before the press, so two clicks in a row lie at least 500 apart; press and
    // release share one time.
    time += 500;
    event(at, 1, [&](JEvent& e) { editor->DoMouseDown(&e, at, 1, 0, time); });
    event(at, 0, [&](JEvent& e) { editor->DoMouseUp(&e, at, 0, 0, time); });
}

// Builds the effect, its storage, meter buffer, MIDI object and core, and opens the panel, in the order the
// editor widgets do.
template <int N>
void assemble(PanelBench& bench, JEffect* effect, JGuiEditor* editor, const KVP_VSTParam* rows, int count,
              const KVP_ProgramDefault<N>* programs, int programCount, long meters,
              JPluginCore* (*core)(JEffect*))
{
    // The pointers are set before anything else, since the KVP functions reach effect and panel
    // through them.
    bench.effect = effect;
    bench.editor = editor;
    bench.storage = new JParameterStorageBase;
    // These lists live until the function returns, which covers the whole set-up including the
    // opening of the panel.
    const std::vector<KVP_ParameterDefine> defines = PvxParameterDefines(rows, count);
    const std::vector<KVP_BankDefine> banks = PvxBankDefines(programs, programCount);
    effect->DoSetParameterStorage(bench.storage, defines.data(), banks.data(), programCount, count);
    effect->DoCreateVuBuffer(meters);
    effect->DoCreateMidiEvent();
    // The core is created after the meter buffer and the MIDI object, so both exist when its
    // constructor receives the effect.
    effect->DoSetPluginCore(core(effect));
    // Opened last, when parameters, programs and core are in place for the panel to read.
    editor->DoOpen(kKVP_Point00);
}

std::unique_ptr<PanelBench> makeWah(PvxWahKind kind)
{
    auto bench = std::make_unique<PanelBench>();
    const PvxWahTables& tables = kind == PvxWahKind::Touch  ? PvxWahTouchTables()
                                 : kind == PvxWahKind::Auto ? PvxWahAutoTables()
                                                            : PvxWahPedalTables();
    bench->images = {{150, ":/img/pwah_knb.png"},    {160, ":/img/pwah_lsw.png"},
                     {170, ":/img/pwah_sld.png"},    {171, ":/img/pwah_sld_dis.png"},
                     {180, ":/img/pwah_ssw.png"},    {200, ":/img/pwah_led.png"},
                     {210, ":/img/pwah_bak_top.png"}};
    // The three wah kinds share their controls' images and differ in the background, which has id
    // 500 for each of them.
    bench->images[500] = kind == PvxWahKind::Touch  ? ":/img/pwah_bak_tch.png"
                         : kind == PvxWahKind::Auto ? ":/img/pwah_bak_ato.png"
                                                    : ":/img/pwah_bak_pdl.png";
    // assemble takes a plain function pointer, and a lambda converts to one only without captures.
    // A static can be used without capturing it; it is set again on each call, and assemble uses
    // it before returning.
    static long midiIndex;
    midiIndex = tables.midiIndex;
    auto core = [](JEffect* e) -> JPluginCore* { return new PVX_Wah(e, midiIndex); };
    auto* effect = new JPVX_WahEffect(bench.get());
    auto* editor = new JPVX_WahEditor(bench.get(), kind);
    // The number of values per program is a template argument, so the two program lists need
    // separate calls; a table without programs10 uses programs8.
    if (tables.programs10)
        assemble(*bench, effect, editor, tables.parameters, tables.parameterCount, tables.programs10,
                 tables.programCount, 1, core);
    else
        assemble(*bench, effect, editor, tables.parameters, tables.parameterCount, tables.programs8,
                 tables.programCount, 1, core);
    return bench;
}

std::unique_ptr<PanelBench> makeComp376()
{
    auto bench = std::make_unique<PanelBench>();
    bench->images = {{140, ":/img/comp_knb.png"},
                     {150, ":/img/comp_lsw.png"},
                     {160, ":/img/comp_tsw.png"},
                     {170, ":/img/comp_vum.png"},
                     {500, ":/img/comp_bak.png"}};
    auto core = [](JEffect* e) -> JPluginCore* { return new PVX_Comp376(e); };
    // Two meter channels here, where the wah panels have one.
    assemble(*bench, new JPVX_Comp376Effect(bench.get()), new JPVX_Comp376Editor(bench.get()),
             PvxComp376Parameters(), kPvxComp376ParameterCount, PvxComp376Programs(), kPvxComp376ProgramCount,
             2, core);
    return bench;
}

} // namespace effect_panel_bench
