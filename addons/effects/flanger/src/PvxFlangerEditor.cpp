/*
 * Assembles the flanger's editor widget from effect, storage, panel and pass-through core, then
 * settles whether MIX is available from the block the widget was made for. That choice is made
 * once, in the constructor, before kvpInit receives the panel size.
 */
#include "pvxflanger/PvxFlangerEditor.h"

#include "effectaddon/PvxEditorParts.h"

JPVX_FlangerStorage::JPVX_FlangerStorage() = default;

JPVX_FlangerStorage::~JPVX_FlangerStorage() = default;

// Parameters 0 .. 6 on slots 0 .. 6.
const KVP_R7QIndexInfo PvxFlangerEditor::kIndexInfoList[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},
                                                             {4, 4}, {5, 5}, {6, 6}, {-2, -1}};
// The ids are the ones the panel asks for: 150 the knob strip, 160 the TYPE strip, 170 the MIX
// plate, 500 the background.
const KVP_R7QBitmapInfo PvxFlangerEditor::kBitmapInfoList[] = {{150, ":/img/comn_knb_1.png"},
                                                               {160, ":/img/comn_lsw_2.png"},
                                                               {170, ":/img/flng_bak_mix.png"},
                                                               {500, ":/img/flng_bak.png"},
                                                               {0, nullptr}};

PvxFlangerEditor::PvxFlangerEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                   EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    auto* fx = new JPVX_FlangerEffect(&m_wrapper);
    auto* parameters = new JPVX_FlangerStorage;
    auto* panel = new JPVX_FlangerEditor(&m_wrapper);
    long width = 0;
    long height = 0;
    // Has to precede SetMixEnabled, which does nothing until the panel's Open has created the MIX
    // controls.
    PvxAssembleEditor(
        m_wrapper, fx, parameters, panel,
        {kIndexInfoList, kBitmapInfoList,
         PvxParameterDefines(PvxFlanger::Parameters(), PvxFlanger::kParameterCount),
         PvxBankDefines(PvxFlanger::Programs(), PvxFlanger::kProgramCount), 0},
        [fx] { return new PVX_Flanger(fx); }, width, height);
    // MIX is not offered on the chorus block.
    panel->SetMixEnabled(block != kChorus);
    m_effect = fx;
    m_parameterStorage = parameters;
    m_guiEditor = panel;
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxFlangerEditor::~PvxFlangerEditor()
{
    // Called here so that it runs before the base class is destroyed.
    PvxFlangerEditor::kvpTerm();
}
