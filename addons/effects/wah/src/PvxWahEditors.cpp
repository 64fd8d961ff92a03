/*
 * Builds the three wah widgets from one shared constructor: each subclass supplies only its kind,
 * its table set and its two static lists, and the base creates the effect, storage and panel,
 * assembles them on the wrapper and then initializes the widget with the resulting size. The core
 * comes last, through a factory handed to the assembly call. Meter readings take a separate path,
 * through one free function that turns a level into a fraction for the LED.
 */
#include "pvxwah/PvxWahEditors.h"

#include "effectaddon/PvxEditorParts.h"
#include "pvxwah/WahTables.h"

JPVX_WahStorage::JPVX_WahStorage() = default;

JPVX_WahStorage::~JPVX_WahStorage() = default;

PvxWahEditor::PvxWahEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block,
                           PvxWahKind kind, const PvxWahTables& tables, const KVP_R7QIndexInfo* indexList,
                           const KVP_R7QBitmapInfo* bitmapList)
    : PvxEditor(parent, name, flags, block)
{
    // The effect and the panel both take the address of m_wrapper, a base class member, so it
    // already exists here and outlives this constructor's body.
    auto* fx = new JPVX_WahEffect(&m_wrapper);
    auto* parameters = new JPVX_WahStorage;
    auto* panel = new JPVX_WahEditor(&m_wrapper, kind);
    long width = 0;
    long height = 0;
    // A table set fills either programs10 or programs8, and the non-null one picks the bank. The
    // core factory copies the fx pointer but refers to tables, so the tables must live at least as
    // long as the factory may be called.
    PvxAssembleEditor(
        m_wrapper, fx, parameters, panel,
        {indexList, bitmapList, PvxParameterDefines(tables.parameters, tables.parameterCount),
         tables.programs10 ? PvxBankDefines(tables.programs10, tables.programCount)
                           : PvxBankDefines(tables.programs8, tables.programCount),
         1},
        [fx, &tables] { return new PVX_Wah(fx, tables.midiIndex); }, width, height);
    m_effect = fx;
    m_parameterStorage = parameters;
    m_guiEditor = panel;
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxWahEditor::~PvxWahEditor()
{
    // The qualified name fixes the call to this class's version, as virtual dispatch no longer
    // reaches a subclass here. It runs before the PvxEditor part is destroyed.
    PvxWahEditor::kvpTerm();
}

float PvxWahEditor::R7QMeterToKVPMeter(int level)
{
    return PvxWahMeterLevel(level);
}

float PvxWahMeterLevel(int level)
{
    // The half step puts a reading in the middle of its eighth: 0 gives 0.0625, 3 gives 0.4375 and
    // 7 gives 0.9375. A reading of 8 gives 1.0625, which is cut to 1, and -1 gives -0.0625, which
    // is raised to 0.
    const float v = (static_cast<float>(level) + 0.5f) * 0.125f;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The touch wah: parameters 0 .. 7 on slots 0 .. 7, "Attack" on slot 10, "Midi" the editor's own.
const KVP_R7QIndexInfo PvxWahTouchEditor::kIndexInfoList[] = {
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 10}, {9, -1}, {-2, -1}};
// The ids must match the resource ids the panel asks for. The three wahs' lists differ only in the
// picture for 500, the background.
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

// Both lists are static members, so they can be passed to the base before this object's own part
// is constructed.
PvxWahTouchEditor::PvxWahTouchEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     EAssignBlock block)
    : PvxWahEditor(parent, name, flags, block, PvxWahKind::Touch, PvxWahTouchTables(), kIndexInfoList,
                   kBitmapInfoList)
{
}

PvxWahAutoEditor::PvxWahAutoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                   EAssignBlock block)
    : PvxWahEditor(parent, name, flags, block, PvxWahKind::Auto, PvxWahAutoTables(), kIndexInfoList,
                   kBitmapInfoList)
{
}

PvxWahPedalEditor::PvxWahPedalEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     EAssignBlock block)
    : PvxWahEditor(parent, name, flags, block, PvxWahKind::Pedal, PvxWahPedalTables(), kIndexInfoList,
                   kBitmapInfoList)
{
}
