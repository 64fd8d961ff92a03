/*
 * Builds the stereo and mono phaser widgets. Each constructor hands its Kind, core type and own
 * lists to the shared assemble, which creates the effect, storage and panel, lets
 * PvxAssembleEditor join them, and stores the pointers in the widget. The panel size comes back by
 * reference and goes on to kvpInit; the destructors call kvpTerm.
 */
#include "pvxphaser/PvxPhaserEditors.h"

#include "effectaddon/PvxEditorParts.h"

JPVX_PhaserStorage::JPVX_PhaserStorage() = default;

JPVX_PhaserStorage::~JPVX_PhaserStorage() = default;

namespace pvx_phaser_editors
{

// Builds the effect, storage, panel and core of one phaser on the widget's wrapper, in the order every effect
// widget does, opens the panel and answers its size.
template <class Core>
void assemble(JR7QWrapper& wrapper, JEffect*& effect, JR7QParameterStorage*& storage, JGuiEditor*& editor,
              PvxPhaser::Kind kind, const KVP_R7QIndexInfo* indexList, const KVP_R7QBitmapInfo* bitmapList,
              long& width, long& height)
{
    // All three objects exist before the assembly call because it takes them together. Effect and
    // panel are given the wrapper's address, so the wrapper must not move while they use it.
    auto* fx = new JPVX_PhaserEffect(&wrapper);
    auto* parameters = new JPVX_PhaserStorage;
    auto* panel = new JPVX_PhaserEditor(&wrapper, kind);
    // The core is passed as a function that makes it, which leaves the moment of its creation to
    // the assembly. The lambda copies the fx pointer, so it does not refer to this function's
    // locals.
    PvxAssembleEditor(
        wrapper, fx, parameters, panel,
        {indexList, bitmapList,
         PvxParameterDefines(PvxPhaser::Parameters(kind), PvxPhaser::ParameterCount(kind)),
         PvxBankDefines(PvxPhaser::Programs(), PvxPhaser::kProgramCount), 0},
        [fx] { return new Core(fx); }, width, height);
    // The widget's pointers are set here only after the assembly has returned, so code that runs
    // during it should not count on this function having filled them.
    effect = fx;
    storage = parameters;
    editor = panel;
}

} // namespace pvx_phaser_editors

// Parameters 0 .. 7 on slots 0 .. 7.
const KVP_R7QIndexInfo PvxPhaserStereoEditor::kIndexInfoList[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 4},
                                                                  {5, 5}, {6, 6}, {7, 7}, {-2, -1}};
// Resource ids with their image paths, ended by {0, nullptr}. The mono list uses the same ids, so
// one panel class can ask for them in either kind.
const KVP_R7QBitmapInfo PvxPhaserStereoEditor::kBitmapInfoList[] = {{150, ":/img/comn_knb_1.png"},
                                                                    {151, ":/img/comn_knb_dis.png"},
                                                                    {160, ":/img/comn_lsw_1.png"},
                                                                    {170, ":/img/phas_ssw_st.png"},
                                                                    {180, ":/img/phas_bak_col_st.png"},
                                                                    {500, ":/img/phas_bak_st.png"},
                                                                    {0, nullptr}};

// Parameters 0 .. 6 on slots 0 .. 6.
const KVP_R7QIndexInfo PvxPhaserMonoEditor::kIndexInfoList[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},
                                                                {4, 4}, {5, 5}, {6, 6}, {-2, -1}};
// Only the files behind 170, 180 and 500 differ from the stereo list; the knob and switch images
// are shared.
const KVP_R7QBitmapInfo PvxPhaserMonoEditor::kBitmapInfoList[] = {{150, ":/img/comn_knb_1.png"},
                                                                  {151, ":/img/comn_knb_dis.png"},
                                                                  {160, ":/img/comn_lsw_1.png"},
                                                                  {170, ":/img/phas_ssw_mo.png"},
                                                                  {180, ":/img/phas_bak_col_mo.png"},
                                                                  {500, ":/img/phas_bak_mo.png"},
                                                                  {0, nullptr}};

PvxPhaserStereoEditor::PvxPhaserStereoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                             EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    // Core type and kind are separate arguments and have to name the same variant: the kind picks
    // the rows and the panel's form, the template argument picks the core.
    pvx_phaser_editors::assemble<PVX_PhaserS>(m_wrapper, m_effect, m_parameterStorage, m_guiEditor,
                                              PvxPhaser::Kind::Stereo, kIndexInfoList, kBitmapInfoList, width,
                                              height);
    // Has to follow assemble, since width and height are still 0 before it. The panel's size is in
    // long and kvpInit is given int, hence the casts.
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxPhaserStereoEditor::~PvxPhaserStereoEditor()
{
    // The qualified name binds the call to this class without virtual dispatch. It runs in the
    // destructor's body, before any member or the PvxEditor base is destroyed.
    PvxPhaserStereoEditor::kvpTerm();
}

PvxPhaserMonoEditor::PvxPhaserMonoEditor(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                         EAssignBlock block)
    : PvxEditor(parent, name, flags, block)
{
    long width = 0;
    long height = 0;
    // With Kind::Mono the assembly declares seven parameters, which is why the mono index list
    // stops at 6.
    pvx_phaser_editors::assemble<PVX_PhaserM>(m_wrapper, m_effect, m_parameterStorage, m_guiEditor,
                                              PvxPhaser::Kind::Mono, kIndexInfoList, kBitmapInfoList, width,
                                              height);
    kvpInit(static_cast<int>(width), static_cast<int>(height));
}

PvxPhaserMonoEditor::~PvxPhaserMonoEditor()
{
    // Ends the editor while the widget is still whole, as in the stereo destructor.
    PvxPhaserMonoEditor::kvpTerm();
}
