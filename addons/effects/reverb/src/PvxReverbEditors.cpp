/*
 * Builds the room and hall reverb widgets through one plain assemble function, in which the kind
 * picks the parameter rows, the program, the panel's form and the core. The constructors add their
 * own index and bitmap lists and pass the resulting panel size to kvpInit. Effect, storage and
 * panel are made first, joined by PvxAssembleEditor, and only then stored in the widget's
 * pointers.
 */
#include "pvxreverb/PvxReverbEditors.h"

#include "effectaddon/PvxEditorParts.h"

JPVX_ReverbStorage::JPVX_ReverbStorage() = default;

JPVX_ReverbStorage::~JPVX_ReverbStorage() = default;

namespace pvx_reverb_editors
{

// Builds the effect, storage, panel and core of one reverb on the widget's wrapper, in the order every
// effect widget does, opens the panel and answers its size.
void assemble(JR7QWrapper& wrapper, JEffect*& effect, JR7QParameterStorage*& storage, JGuiEditor*& editor,
              PvxReverbKind kind, const KVP_R7QIndexInfo* indexList, const KVP_R7QBitmapInfo* bitmapList,
              long& width, long& height)
{
    // Effect and storage are the same for both reverbs; of these three objects only the panel is
    // told the kind.
    auto* fx = new JPVX_ReverbEffect(&wrapper);
    auto* parameters = new JPVX_ReverbStorage;
    auto* panel = new JPVX_ReverbEditor(&wrapper, kind);
    // Ten parameters are declared here though only nine have a device slot, because "Graph Select"
    // is a parameter of the editor too. The lambda copies fx and kind, so it holds no reference to
    // this function's locals.
    PvxAssembleEditor(
        wrapper, fx, parameters, panel,
        {indexList, bitmapList, PvxParameterDefines(PvxReverbParameters(kind), kPvxReverbParameterCount),
         PvxBankDefines(PvxReverbPrograms(kind), kPvxReverbProgramCount), 0},
        [fx, kind]() -> JPluginCore*
        {
            // The two cores are separate instantiations of one template, with no conversion
            // between their pointers. The lambda's declared return type lets each return convert
            // to JPluginCore*, which a deduced type would not allow.
            if (kind == PvxReverbKind::Room)
                return new PVX_RevRoom(fx);
            return new PVX_RevHall(fx);
        },
        width, height);
    // Stored through base-class references after the assembly, so the widget's members are not yet
    // set by this function while PvxAssembleEditor runs.
    effect = fx;
    storage = parameters;
    editor = panel;
}

} // namespace pvx_reverb_editors

// Effect indices 0 .. 8 on slots 0 .. 8, "Graph Select" the editor's own.
const KVP_R7QIndexInfo PvxReverbRoomEditor::kIndexInfoList[] = {
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, -1}, {-2, -1}};
// The panel takes its background from 500. Only 150 names a different file in the hall's list, so
// any other change to shared art has to be made in both lists.
const KVP_R7QBitmapInfo PvxReverbRoomEditor::kBitmapInfoList[] = {{130, ":/img/prev_fon.png"},
                                                                  {150, ":/img/prev_bak_rom.png"},
                                                                  {160, ":/img/prev_led.png"},
                                                                  {170, ":/img/prev_sld.png"},
                                                                  {180, ":/img/prev_txt.png"},
                                                                  {500, ":/img/prev_bak.png"},
                                                                  {0, nullptr}};

// Each pair is an effect index and its slot: {9, -1} is an index without a slot, and {-2, -1} ends
// the list. Indices 0 .. 9 cover the ten rows that assemble declares.
const KVP_R7QIndexInfo PvxReverbHallEditor::kIndexInfoList[] = {
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, -1}, {-2, -1}};
// The ids must stay equal to the room's, since both reverbs use the same panel class.
const KVP_R7QBitmapInfo PvxReverbHallEditor::kBitmapInfoList[] = {{130, ":/img/prev_fon.png"},
                                                                  {150, ":/img/prev_bak_hal.png"},
                                                                  {160, ":/img/prev_led.png"},
                                                                  {170, ":/img/prev_sld.png"},
                                                                  {180, ":/img/prev_txt.png"},
                                                                  {500, ":/img/prev_bak.png"},
                                                                  {0, nullptr}};

PvxReverbRoomEditor::PvxReverbRoomEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                         EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    // The PvxEditor base is already constructed at this point, so its wrapper and pointer members
    // can be handed over by reference.
    pvx_reverb_editors::assemble(m_wrapper, m_effect, m_parameterStorage, m_guiEditor, PvxReverbKind::Room,
                                 kIndexInfoList, kBitmapInfoList, width, height);
    // Comes after assemble, which replaces the zeros with the opened panel's size.
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxReverbRoomEditor::~PvxReverbRoomEditor()
{
    // Called without virtual dispatch and before the base destructor, so the wrapper and the other
    // base members still exist.
    PvxReverbRoomEditor::kvpTerm();
}

PvxReverbHallEditor::PvxReverbHallEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                         EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    // With PvxReverbKind::Hall the lambda in assemble skips its room branch and makes a
    // PVX_RevHall; the steps are otherwise those of the room.
    pvx_reverb_editors::assemble(m_wrapper, m_effect, m_parameterStorage, m_guiEditor, PvxReverbKind::Hall,
                                 kIndexInfoList, kBitmapInfoList, width, height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxReverbHallEditor::~PvxReverbHallEditor()
{
    // Runs before the base members go, as in the room's destructor.
    PvxReverbHallEditor::kvpTerm();
}
