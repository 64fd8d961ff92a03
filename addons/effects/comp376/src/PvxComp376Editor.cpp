/*
 * Creates the compressor's effect, storage and panel on one wrapper and has PvxAssembleEditor join
 * them with the tables and core. The parts are then kept in the base class's members, and kvpInit
 * receives the size that the opened panel reported. Afterwards the widget scales meter readings
 * and watches for changes of the meter setting.
 */
#include "pvxcomp376/PvxComp376Editor.h"

#include "effectaddon/PvxEditorParts.h"
#include "pvxcomp376/Comp376Tables.h"

JPVX_Comp376Storage::JPVX_Comp376Storage() = default;

JPVX_Comp376Storage::~JPVX_Comp376Storage() = default;

// Parameters 0 .. 5 on slots 0 .. 5; "Midi " the editor's own.
const KVP_R7QIndexInfo PvxComp376Editor::kIndexInfoList[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},
                                                             {4, 4}, {5, 5}, {6, -1}, {-2, -1}};
// The ids are those the panel passes to GetBitmap; the entry with the null path closes the list.
const KVP_R7QBitmapInfo PvxComp376Editor::kBitmapInfoList[] = {
    {140, ":/img/comp_knb.png"}, {150, ":/img/comp_lsw.png"}, {160, ":/img/comp_tsw.png"},
    {170, ":/img/comp_vum.png"}, {500, ":/img/comp_bak.png"}, {0, nullptr}};

PvxComp376Editor::PvxComp376Editor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                   EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    auto* fx = new JPVX_Comp376Effect(&m_wrapper);
    auto* parameters = new JPVX_Comp376Storage;
    auto* panel = new JPVX_Comp376Editor(&m_wrapper);
    long width = 0;
    long height = 0;
    // The 2 is the number of meter channels and must agree with the two meters in PVX_Comp376.
    PvxAssembleEditor(
        m_wrapper, fx, parameters, panel,
        {kIndexInfoList, kBitmapInfoList,
         PvxParameterDefines(PvxComp376Parameters(), kPvxComp376ParameterCount),
         PvxBankDefines(PvxComp376Programs(), kPvxComp376ProgramCount), 2},
        [fx] { return new PVX_Comp376(fx); }, width, height);
    m_effect = fx;
    m_parameterStorage = parameters;
    m_guiEditor = panel;
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxComp376Editor::~PvxComp376Editor()
{
    PvxComp376Editor::kvpTerm();
}

float PvxComp376Editor::R7QMeterToKVPMeter(int level)
{
    // Adding a half puts each reading in the middle of one of 31 equal bands, as many as the meter
    // strip has frames: 0 gives about 0.016, 15 gives 0.5, and 31 gives about 1.016, which is held
    // to 1.
    const float v = (static_cast<float>(level) + 0.5f) * 0.032258064f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void PvxComp376Editor::parameterChanged(int slot, int value)
{
    // The base class handles the new value before the meter is restarted.
    PvxEditor::parameterChanged(slot, value);
    if (m_parameterStorage && m_parameterStorage->R7QIndexToKVPIndex(slot) == kPvxComp376MeterIndex)
        emit startMeter();
}
