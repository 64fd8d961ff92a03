#include "pvxwah/PvxWahEditors.h"

#include "pvxwah/WahTables.h"

JPVX_WahStorage::JPVX_WahStorage() = default;

JPVX_WahStorage::~JPVX_WahStorage() = default;

namespace pvx_wah_editors
{

// Builds the effect, storage, panel and core of one wah on the widget's wrapper, in the order every effect
// widget does, opens the panel and answers its size.
void assemble(JR7QWrapper& wrapper, JEffect*& effect, JR7QParameterStorage*& storage, JGuiEditor*& editor,
              PvxWahKind kind, const PvxWahTables& tables, const KVP_R7QIndexInfo* indexList,
              const KVP_R7QBitmapInfo* bitmapList, long& width, long& height)
{
    auto* fx = new JPVX_WahEffect(&wrapper);
    auto* parameters = new JPVX_WahStorage;
    auto* panel = new JPVX_WahEditor(&wrapper, kind);
    parameters->SetIndexInfoList(indexList);
    parameters->SetBitmapInfoList(bitmapList);
    wrapper.SetEffect(fx);
    wrapper.SetParameterStorage(parameters);
    wrapper.SetGuiEditor(panel);
    const std::vector<KVP_ParameterDefine> defines =
        PvxParameterDefines(tables.parameters, tables.parameterCount);
    if (tables.programs10)
    {
        const std::vector<KVP_BankDefine> banks = PvxBankDefines(tables.programs10, tables.programCount);
        fx->DoSetParameterStorage(parameters, defines.data(), banks.data(), tables.programCount,
                                  tables.parameterCount);
    }
    else
    {
        const std::vector<KVP_BankDefine> banks = PvxBankDefines(tables.programs8, tables.programCount);
        fx->DoSetParameterStorage(parameters, defines.data(), banks.data(), tables.programCount,
                                  tables.parameterCount);
    }
    fx->DoCreateVuBuffer(1);
    fx->DoCreateMidiEvent();
    fx->DoSetPluginCore(new PVX_Wah(fx, tables.midiIndex));
    panel->DoOpen(kKVP_Point00);
    panel->GetSize(width, height);
    effect = fx;
    storage = parameters;
    editor = panel;
}

} // namespace pvx_wah_editors

float PvxWahMeterLevel(int level)
{
    const float v = (static_cast<float>(level) + 0.5f) * 0.125f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The touch wah: parameters 0 .. 7 on slots 0 .. 7, "Attack" on slot 10, "Midi" the editor's own.
const KVP_R7QIndexInfo PvxWahTouchEditor::kIndexInfoList[] = {
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 10}, {9, -1}, {-2, -1}};
const KVP_R7QBitmapInfo PvxWahTouchEditor::kBitmapInfoList[] = {
    {150, ":/img/pwah_knb.png"},     {160, ":/img/pwah_lsw.png"},     {170, ":/img/pwah_sld.png"},
    {171, ":/img/pwah_sld_dis.png"}, {180, ":/img/pwah_ssw.png"},     {200, ":/img/pwah_led.png"},
    {210, ":/img/pwah_bak_top.png"}, {500, ":/img/pwah_bak_tch.png"}, {0, nullptr}};

// The auto wah: parameters 0 .. 7 on slots 0 .. 7, "Midi" the editor's own.
const KVP_R7QIndexInfo PvxWahAutoEditor::kIndexInfoList[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 4},
                                                             {5, 5}, {6, 6}, {7, 7}, {8, -1}, {-2, -1}};
const KVP_R7QBitmapInfo PvxWahAutoEditor::kBitmapInfoList[] = {
    {150, ":/img/pwah_knb.png"},     {160, ":/img/pwah_lsw.png"},     {170, ":/img/pwah_sld.png"},
    {171, ":/img/pwah_sld_dis.png"}, {180, ":/img/pwah_ssw.png"},     {200, ":/img/pwah_led.png"},
    {210, ":/img/pwah_bak_top.png"}, {500, ":/img/pwah_bak_ato.png"}, {0, nullptr}};

// The pedal wah: parameters 0 .. 6 on slots 1 .. 7 (slot 0 is not shown), "Midi" the editor's own.
const KVP_R7QIndexInfo PvxWahPedalEditor::kIndexInfoList[] = {{0, 1}, {1, 2}, {2, 3},  {3, 4},  {4, 5},
                                                              {5, 6}, {6, 7}, {7, -1}, {-2, -1}};
const KVP_R7QBitmapInfo PvxWahPedalEditor::kBitmapInfoList[] = {
    {150, ":/img/pwah_knb.png"},     {160, ":/img/pwah_lsw.png"},     {170, ":/img/pwah_sld.png"},
    {171, ":/img/pwah_sld_dis.png"}, {180, ":/img/pwah_ssw.png"},     {200, ":/img/pwah_led.png"},
    {210, ":/img/pwah_bak_top.png"}, {500, ":/img/pwah_bak_pdl.png"}, {0, nullptr}};

PvxWahTouchEditor::PvxWahTouchEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    pvx_wah_editors::assemble(m_wrapper, m_effect, m_parameterStorage, m_guiEditor, PvxWahKind::Touch,
                              PvxWahTouchTables(), kIndexInfoList, kBitmapInfoList, width, height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxWahTouchEditor::~PvxWahTouchEditor()
{
    PvxWahTouchEditor::kvpTerm();
}

float PvxWahTouchEditor::R7QMeterToKVPMeter(int level)
{
    return PvxWahMeterLevel(level);
}

PvxWahAutoEditor::PvxWahAutoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                   EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    pvx_wah_editors::assemble(m_wrapper, m_effect, m_parameterStorage, m_guiEditor, PvxWahKind::Auto,
                              PvxWahAutoTables(), kIndexInfoList, kBitmapInfoList, width, height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxWahAutoEditor::~PvxWahAutoEditor()
{
    PvxWahAutoEditor::kvpTerm();
}

float PvxWahAutoEditor::R7QMeterToKVPMeter(int level)
{
    return PvxWahMeterLevel(level);
}

PvxWahPedalEditor::PvxWahPedalEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    pvx_wah_editors::assemble(m_wrapper, m_effect, m_parameterStorage, m_guiEditor, PvxWahKind::Pedal,
                              PvxWahPedalTables(), kIndexInfoList, kBitmapInfoList, width, height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxWahPedalEditor::~PvxWahPedalEditor()
{
    PvxWahPedalEditor::kvpTerm();
}

float PvxWahPedalEditor::R7QMeterToKVPMeter(int level)
{
    return PvxWahMeterLevel(level);
}
