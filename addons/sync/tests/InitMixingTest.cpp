// The dialog that initialises the current mixing: the call it makes, Start's availability, the templates,
// the presets from the main window and the kept choice.
#include <gtest/gtest.h>

#include <QPointer>

#include <thread>

#include "SyncTestSupport.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SyncInitAddOn.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "widgets/Express.h"

namespace InitMixingTest
{
using namespace SyncTestSupport;
using MixingWindow = SyncInitIEditorExtensions<InitMixing>;

constexpr short kEditorState = 220;

// The main window's selection: the tab (0 parts, 1 audio input), the part bar (1 a part) and the part.
void selectInEditor(DialogMemAPI& api, int tab, int partBar, int part)
{
    api.set(kEditorState, 6, 0, tab);
    api.set(kEditorState, 7, 0, partBar);
    // The part counts from zero and is the index of its button, so 4 presets the fifth part. The
    // tests that pass 0, 0, 0 get no preset at all, and the dialog opens with every piece on.
    api.set(kEditorState, 9, 0, part);
}

// Three listed templates, numbered 3, 7 and 12.
void listTemplates(DialogMemAPI& api)
{
    // The order here is not the number order. The dialog lists the templates by number after its
    // two fixed entries, so Basic (3) stands at index 2, Pop Mix (7) at 3 and Drums (12) at 4.
    api.templates = {
        {7, QStringLiteral("Pop Mix")}, {3, QStringLiteral("Basic")}, {12, QStringLiteral("Drums")}};
}

std::unique_ptr<MixingWindow> openDialog(DialogMemAPI& api, const InitMixing::KeepState* kept = nullptr)
{
    auto dialog = std::make_unique<MixingWindow>(nullptr, nullptr);
    // The unique_ptr owns the dialog. With the attribute left on, closing would delete it a second
    // time, and the tests could not read its widgets after Start.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // The kept state goes in before the binding, since it is the bound dialog that settles whether
    // the main window's selection or the kept choice is shown.
    if (kept)
        dialog->loadState(*kept);
    dialog->EX_postInitialize(&api);
    return dialog;
}

QList<bool> onlyParts(std::initializer_list<int> parts)
{
    // One state for each of the 16 parts, so the indices handed in must lie in 0 to 15.
    QList<bool> states(16, false);
    for (int part : parts)
        states[part] = true;
    return states;
}

TEST(InitMixing, StartsWithNormalAndEverythingOn)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    auto dialog = openDialog(*api);
    EXPECT_EQ(dialog->lstTemplate->value(), 0);
    // With no templates listed, only the two fixed entries remain; labels come as one string
    // joined by semicolons.
    EXPECT_EQ(dialog->lstTemplate->labels(), QStringLiteral("Normal;GM"));
    EXPECT_TRUE(dialog->btnMaster->isChecked());
    EXPECT_TRUE(dialog->btnAD->isChecked());
    EXPECT_EQ(dialog->btnsPart->states(), QList<bool>(16, true));
    EXPECT_FALSE(dialog->btnStart->isHidden());
    EXPECT_NE(shortcutAction(dialog.get(), QStringLiteral("Escape")), nullptr);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its own.
    EXPECT_NE(shortcutAction(dialog.get(), QStringLiteral("Return")), nullptr);
    EXPECT_NE(shortcutAction(dialog.get(), QStringLiteral("Enter")), nullptr);
}

TEST(InitMixing, DeletesItselfWhenClosed)
{
    // Made directly and not by openDialog, which turns off the very attribute under test.
    auto* dialog = new MixingWindow(nullptr, nullptr);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QPointer<MixingWindow> watch = dialog;
    dialog->close();
    // Qt defers the deletion of a closed window to the event loop, so the pointer turns null only
    // once the events have run.
    flushEvents();
    EXPECT_TRUE(watch.isNull());
}

TEST(InitMixing, StartWithGmMasterAndPartsOneAndThreeInitialisesThosePieces)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    listTemplates(*api);
    auto dialog = openDialog(*api);
    // Index 1 is GM. It is still initialised piece by piece, so the call carries the marks set
    // below and no template number.
    dialog->lstTemplate->setValue(1);
    dialog->btnAD->setChecked(false);
    dialog->btnsPart->setAllButtonOn(false);
    dialog->btnsPart->setOn(true, 0);
    dialog->btnsPart->setOn(true, 2);
    dialog->show();
    // Drops what opening and showing have logged, so that the events read below come from Start
    // alone.
    api->clearLog();
    dialog->btnStart->click();

    ASSERT_EQ(api->mixInits.size(), 1u);
    const MixInit& call = api->mixInits.front();
    EXPECT_FALSE(call.all);
    EXPECT_TRUE(call.gm);
    EXPECT_TRUE(call.common);
    std::vector<bool> parts(16, false);
    parts[0] = parts[2] = true;
    EXPECT_EQ(call.parts, parts);
    EXPECT_EQ(call.audio, (std::vector<bool>{false, false}));
    EXPECT_FALSE(call.fromTemplate);
    EXPECT_EQ(call.number, 0);
    // Updates are off while the mixing changes.
    const auto updates = api->events("setUpdatesEnabled");
    EXPECT_EQ(updates, (std::vector<std::string>{"setUpdatesEnabled 0", "setUpdatesEnabled 1"}));
    const auto all = api->events();
    const auto at = std::find(all.begin(), all.end(), "mixInit");
    ASSERT_NE(at, all.end());
    // The direct neighbours in the log are compared, so any other logged call between switching
    // updates off and on would fail here.
    EXPECT_EQ(*(at - 1), "setUpdatesEnabled 0");
    EXPECT_EQ(*(at + 1), "setUpdatesEnabled 1");
    EXPECT_TRUE(dialog->isHidden());
}

TEST(InitMixing, AListedTemplateInitialisesTheWholeMixingByItsNumber)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    listTemplates(*api);
    auto dialog = openDialog(*api);
    EXPECT_EQ(dialog->lstTemplate->labels(), QStringLiteral("Normal;GM;Basic;Pop Mix;Drums"));
    // Clearing the pieces first shows that a listed template ignores them: the call below still
    // has all 16 parts and the first audio flag on.
    dialog->clearClicked();
    dialog->lstTemplate->setValue(4);
    ASSERT_FALSE(dialog->btnStart->isHidden());
    shortcutAction(dialog.get(), QStringLiteral("Enter"))->trigger();

    ASSERT_EQ(api->mixInits.size(), 1u);
    const MixInit& call = api->mixInits.front();
    EXPECT_TRUE(call.fromTemplate);
    // Index 4 less the two fixed entries is the third template in number order, which is number 12
    // and not the list position.
    EXPECT_EQ(call.number, 12);
    EXPECT_FALSE(call.gm);
    EXPECT_EQ(call.parts, std::vector<bool>(16, true));
    EXPECT_EQ(call.audio, (std::vector<bool>{true, false}));
}

TEST(InitMixing, NothingSelectedHidesStartAndTheEnterFrameAndReturnDoesNothing)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    auto dialog = openDialog(*api);
    for (int templateIndex : {0, 1})
    {
        SCOPED_TRACE(templateIndex);
        dialog->lstTemplate->setValue(templateIndex);
        // Needed in the second round too, because the first one ends with A/D switched on.
        dialog->clearClicked();
        EXPECT_TRUE(dialog->btnStart->isHidden());
        EXPECT_TRUE(dialog->enterFrame()->isHidden());
        shortcutAction(dialog.get(), QStringLiteral("Return"))->trigger();
        // Called directly as well as through the shortcut: accept itself must refuse an empty
        // selection, whatever the buttons show.
        dialog->accept();
        EXPECT_TRUE(api->mixInits.empty());
        dialog->btnAD->setChecked(true);
        EXPECT_FALSE(dialog->btnStart->isHidden());
        EXPECT_FALSE(dialog->enterFrame()->isHidden());
    }
}

TEST(InitMixing, AListedTemplateHidesThePieceControlsAndShowsStart)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    listTemplates(*api);
    auto dialog = openDialog(*api);
    dialog->clearClicked();
    // Switching a piece on and off again checks that Start follows the pieces through single
    // changes, not just after Clear.
    dialog->btnsPart->setOn(true, 9);
    dialog->btnsPart->setOn(false, 9);
    dialog->btnMaster->setChecked(true);
    dialog->btnMaster->setChecked(false);
    ASSERT_TRUE(dialog->btnStart->isHidden());

    dialog->lstTemplate->setValue(2);
    for (QWidget* piece : {static_cast<QWidget*>(dialog->btnClear), static_cast<QWidget*>(dialog->btnAll),
                           static_cast<QWidget*>(dialog->btnsPart), static_cast<QWidget*>(dialog->btnMaster),
                           static_cast<QWidget*>(dialog->btnAD)})
        EXPECT_TRUE(piece->isHidden()) << piece->objectName().toStdString();
    EXPECT_FALSE(dialog->btnStart->isHidden());
    EXPECT_FALSE(dialog->enterFrame()->isHidden());

    // A hidden piece still takes a new state. Back at Normal it shows as checked, and this one
    // piece is enough to keep Start visible.
    dialog->btnAD->setChecked(true);
    dialog->lstTemplate->setValue(0);
    EXPECT_FALSE(dialog->btnsPart->isHidden());
    EXPECT_FALSE(dialog->btnAD->isHidden());
    EXPECT_TRUE(dialog->btnAD->isChecked());
    EXPECT_FALSE(dialog->btnMaster->isChecked());
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

// The part selected in the main window is preset, and handed back as the earlier kept selection while the
// user leaves it untouched.
TEST(InitMixing, ThePresetPartWinsOverTheKeptPiecesOnlyWhileUntouched)
{
    MemAPIHolder api;
    InitMixing::KeepState kept;
    bool haveKept = false;
    struct Opening
    {
        int partBar;
        int part;
        QList<bool> shown;
    };
    // Part 5 (index 4) selected, closed untouched; common area: part 5 kept from the widgets; part 2 (index
    // 1) selected, closed untouched; common area: part 5 again.
    for (const Opening& opening : {Opening{1, 4, onlyParts({4})}, Opening{0, 0, onlyParts({4})},
                                   Opening{1, 1, onlyParts({1})}, Opening{0, 0, onlyParts({4})}})
    {
        SCOPED_TRACE(testing::Message() << "part bar " << opening.partBar << " part " << opening.part);
        selectInEditor(*api, 0, opening.partBar, opening.part);
        // The first opening has nothing kept and passes null; the later ones load what the round
        // before saved.
        auto dialog = openDialog(*api, haveKept ? &kept : nullptr);
        EXPECT_EQ(dialog->btnsPart->states(), opening.shown);
        EXPECT_FALSE(dialog->btnMaster->isChecked());
        EXPECT_FALSE(dialog->btnAD->isChecked());
        // All four rounds share this state. The third shows only index 1, yet its save must leave
        // index 4 in place for the fourth to show.
        dialog->saveState(kept);
        haveKept = true;
    }
}

TEST(InitMixing, TheAudioInputTabTurnsAdOnUnlessAKeptChoiceSaysOtherwise)
{
    MemAPIHolder api;
    // Part 3 is selected as well, but with the audio input tab in front it is not preset, so all
    // 16 parts stay on.
    selectInEditor(*api, 1, 1, 3);
    auto first = openDialog(*api);
    EXPECT_TRUE(first->btnAD->isChecked());
    EXPECT_TRUE(first->btnMaster->isChecked());
    EXPECT_EQ(first->btnsPart->states(), QList<bool>(16, true));

    InitMixing::KeepState kept;
    kept.master = true;
    kept.part[8] = true;
    kept.audioInput = false;
    // Unlike a preset part, the audio input preset gives way to the kept choice: A/D stays off and
    // only index 8 is marked.
    auto second = openDialog(*api, &kept);
    EXPECT_FALSE(second->btnAD->isChecked());
    EXPECT_TRUE(second->btnMaster->isChecked());
    EXPECT_EQ(second->btnsPart->states(), onlyParts({8}));
}

TEST(InitMixing, AKeptListedTemplateHidesThePieceControlsAtOpening)
{
    MemAPIHolder api;
    // A part is selected here too, and the kept template still decides what the dialog shows.
    selectInEditor(*api, 0, 1, 6);
    listTemplates(*api);
    InitMixing::KeepState kept;
    kept.templateIndex = 3;
    auto dialog = openDialog(*api, &kept);
    EXPECT_EQ(dialog->lstTemplate->value(), 3);
    EXPECT_TRUE(dialog->btnsPart->isHidden());
    EXPECT_TRUE(dialog->btnMaster->isHidden());
    dialog->accept();
    ASSERT_EQ(api->mixInits.size(), 1u);
    // Index 3 is the second listed template in number order, number 7.
    EXPECT_EQ(api->mixInits.front().number, 7);
}

TEST(InitMixing, ReopenedThroughTheAddOnShowsTheKeptChoiceUntilTheNextInitialize)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    listTemplates(*api);
    // Held by a plain pointer because it is given up through Release at the end, not by delete.
    auto* addOn = new SyncInitAddOn;
    addOn->GP_initialize(api.api, nullptr);
    auto open = [&]
    {
        auto* dialog = dynamic_cast<MixingWindow*>(addOn->GP_create(1, nullptr));
        addOn->GP_extension(dialog, nullptr)->EX_postInitialize(api.api);
        return dialog;
    };
    MixingWindow* dialog = open();
    dialog->lstTemplate->setValue(1);
    dialog->btnMaster->setChecked(false);
    dialog->btnsPart->setOn(false, 15);
    // Deleting the dialog is what hands its choice to the add-on; neither Start nor a close comes
    // before it.
    delete dialog;

    dialog = open();
    EXPECT_EQ(dialog->lstTemplate->value(), 1);
    EXPECT_FALSE(dialog->btnMaster->isChecked());
    QList<bool> parts(16, true);
    parts[15] = false;
    EXPECT_EQ(dialog->btnsPart->states(), parts);
    delete dialog;

    // Initialising the same add-on again drops the kept choice, so the next dialog opens with the
    // defaults.
    addOn->GP_initialize(api.api, nullptr);
    dialog = open();
    EXPECT_EQ(dialog->lstTemplate->value(), 0);
    EXPECT_TRUE(dialog->btnMaster->isChecked());
    EXPECT_EQ(dialog->btnsPart->states(), QList<bool>(16, true));
    delete dialog;
    addOn->Release();
}

} // namespace InitMixingTest

namespace InitMixingTest
{
// Called from another thread, Start initialises nothing and the dialog stays open.
TEST(InitMixing, OffTheGuiThreadStartDoesNothing)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    auto dialog = openDialog(*api);
    dialog->show();
    std::thread([&] { dialog->accept(); }).join();
    // Runs whatever the other thread may have queued for this one, so a late start or close would
    // show in the checks below.
    flushEvents();
    EXPECT_TRUE(api->mixInits.empty());
    EXPECT_FALSE(dialog->isHidden());
}
} // namespace InitMixingTest

namespace InitMixingTest
{
TEST(InitMixing, EscapeClosesWithoutInitialising)
{
    MemAPIHolder api;
    selectInEditor(*api, 0, 0, 0);
    auto dialog = openDialog(*api);
    dialog->show();
    // Every piece is on, so Start would be possible here; the empty call list is due to Escape
    // alone.
    shortcutAction(dialog.get(), QStringLiteral("Escape"))->trigger();
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(api->mixInits.empty());
}
} // namespace InitMixingTest
