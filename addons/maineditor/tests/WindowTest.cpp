// The main window: its panels and their places, the post-initialisation, the saved state and the key
// filtering of subtrees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPixmapCache>
#include <QVariant>

#include <cstring>
#include <memory>

#include "MainEditorTestSupport.h"
#include "effects/ADzNetEffect.h"
#include "library/LibrarySuperClass.h"
#include "maineditor/Editor.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/ModeSync.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "widgets/LabelDisplay.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"

namespace WindowTest
{

using MainEditorTesting::makeWindow;
using MainEditorTesting::ManualClock;
using MainEditorTesting::param;
using MainEditorTesting::RecordingServices;
using MainEditorTesting::setParam;

// x1, y1, x2, y2 (inclusive) of a rectangle.
QRect edges(int x1, int y1, int x2, int y2)
{
    // Both corners count as inside, so the width is x2 - x1 + 1: edges(0, 3, 182, 17) is 183 wide
    // and 15 high.
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// Gives each test a newly built window over its own recording services and manual clock.
// Parameters set through setParam belong to a memory API outside the fixture, so a test that
// changes one can affect the next unless it sets it back.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before makeWindow: the window takes its selected part from this parameter
        // while it is being made, so the value 0 starts every test at part 0.
        setParam(16, 1, 0, 0);
        window.reset(makeWindow(&services, &clock));
    }

    // Declaration order matters here. Members are destroyed in reverse, so the window goes before
    // the services and the clock whose addresses it was given.
    RecordingServices services;
    ManualClock clock;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

TEST_F(WindowTest, AssembledWindowShowsModePanelWidePartMixerTreeStripAndKeyboard)
{
    EXPECT_EQ(QSize(1014, 655), window->size());
    ASSERT_NE(nullptr, window->modeSyncPanel());
    EXPECT_EQ(edges(0, 3, 182, 17), window->modeSyncPanel()->geometry());
    ModeSync* mode = window->modeSyncPanel();
    EXPECT_EQ(0, mode->bgMode->geometry().left());
    EXPECT_EQ(103, mode->bgMode->geometry().right());
    EXPECT_EQ(2, mode->btnVoice->geometry().left());
    EXPECT_EQ(49, mode->btnVoice->geometry().right());
    EXPECT_EQ(57, mode->btnMulti->geometry().left());
    EXPECT_EQ(101, mode->btnMulti->geometry().right());
    EXPECT_EQ(107, mode->bgOnline->geometry().left());
    EXPECT_EQ(182, mode->bgOnline->geometry().right());

    // isHidden() reads the panel's own hidden flag and so works on a window that has not been
    // shown; isVisible() would need every ancestor to be shown too.
    EXPECT_FALSE(window->partMixerL()->isHidden());
    EXPECT_EQ(QPoint(0, 21), window->partMixerL()->pos());
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{window->partMixerS(), window->voiceMixerS(), window->voiceMixerL(),
                                         window->adMixerS(), window->adMixerL()})
    {
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        EXPECT_EQ(QPoint(0, 21), hidden->pos()) << hidden->objectName().toStdString();
    }

    QFrame* frame = window->getPageFrame();
    // The frame keeps its full width of 718 in this layout and runs past the window's last column,
    // 1013. What remains in view is 811 to 1013, the 203 pixels of the tree strip.
    EXPECT_EQ(edges(811, 3, 1528, 542), frame->geometry());
    // A palette holds a separate colour for active and inactive windows; checking both ensures
    // that the grey stays when the window loses focus.
    EXPECT_EQ(QColor(51, 51, 51), frame->palette().color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(QColor(51, 51, 51), frame->palette().color(QPalette::Inactive, QPalette::Window));
    // Without this flag a plain child widget does not fill itself with its palette's Window
    // colour, and the grey set above would not be painted.
    EXPECT_TRUE(frame->autoFillBackground());
    EXPECT_EQ(QPoint(0, 0), window->getTreeAndInfo()->pos());
    EXPECT_EQ(frame, window->getTreeAndInfo()->parentWidget());
    EXPECT_EQ(QPoint(0, 546), window->getKeyboard()->pos());
    // The pixmap cache is shared by the whole application and its limit is counted in kilobytes,
    // so this is a side effect of building the window, not a property of it.
    EXPECT_EQ(4368100, QPixmapCache::cacheLimit());

    // The info label of the tree-and-info panel.
    auto* info = window->getTreeAndInfo()->findChild<QWidget*>(QStringLiteral("info"));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(QRect(21, 453, 173, 77), info->geometry());
}

TEST_F(WindowTest, PageFrameIsPaintedInItsGreyWhereNoPageCoversIt)
{
    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    // The part tree shows its page when the window selects it: the frame's own grey shows with none.
    window->edit(nullptr);
    // grab() renders the widget into a pixmap without it being on screen, so no show() is needed.
    const QImage image = window->grab().toImage();
    // Right of the tree strip (x 296 + 203) lies the empty page area.
    EXPECT_EQ(QColor(51, 51, 51), image.pixelColor(700, 300));
    // The frame's last pixel: from x 296 a width of 718 ends at 1013, which is also the window's
    // last column, and 542 is the frame's bottom row.
    EXPECT_EQ(QColor(51, 51, 51), image.pixelColor(1013, 542));
}

TEST_F(WindowTest, PartEditAndOpenLibraryLayouts)
{
    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    EXPECT_FALSE(window->partMixerS()->isHidden());
    EXPECT_TRUE(window->partMixerL()->isHidden());
    // The narrow mixer ends at 289 and the page frame begins at 296, which leaves a gap of six
    // pixels, 290 to 295.
    EXPECT_EQ(edges(0, 21, 289, 542), window->partMixerS()->geometry());
    EXPECT_EQ(296, window->getPageFrame()->x());
    EXPECT_EQ(3, window->getPageFrame()->y());

    // Takes the edit layout back first, so that the library layout is entered from the mix layout
    // and the wide mixer has to be the one on show.
    window->screenShift(false, MainEditorIEditorExtensions::AreaEdit);
    window->voiceLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    EXPECT_FALSE(window->partMixerL()->isHidden());
    // The wide mixer ends at 492 and the library begins at 499, the same gap of six pixels as in
    // the edit layout.
    EXPECT_EQ(edges(0, 21, 492, 542), window->partMixerL()->geometry());
    ASSERT_NE(nullptr, window->getCurrentLibrary());
    EXPECT_EQ(QPoint(499, 3), window->getCurrentLibrary()->pos());
    EXPECT_FALSE(window->getCurrentLibrary()->isHidden());
}

TEST_F(WindowTest, PostInitialisationTakesTheInstrumentsPartAndBindsThePanelsOnce)
{
    // Set before the second window is made, since the part is read during construction. A value
    // other than the fixture's 0 shows that it was really taken from here.
    setParam(16, 1, 0, 6);
    std::unique_ptr<MainEditorIEditorExtensions> other(makeWindow(&services, &clock));
    EXPECT_EQ(6, other->getSelectedPart());
    // The part taken over is also published as the selected part in parameter (220, 9).
    EXPECT_EQ(6, param(220, 9));
    EXPECT_EQ(1, other->getSelectedEditArea());
    EXPECT_EQ(&MainEditorTesting::memoryApi(), other->memapi());
    EXPECT_EQ(&MainEditorTesting::memoryApi(), other->partMixerL()->memoryApi());
    // findChildren() searches the whole subtree, so these counts are a baseline: binding the
    // panels a second time would add further notifiers and raise them.
    const auto mixerNotifiers = other->partMixerL()->findChildren<CSimpleNotifier*>().size();
    const auto keyboardNotifiers = other->getKeyboard()->findChildren<CSimpleNotifier*>().size();
    EXPECT_LT(0, keyboardNotifiers) << "the keyboard panel follows the memory API";
    EXPECT_TRUE(other->adMixerS()->adSelectButton()->isChecked());

    // A second call with the same memory API changes nothing.
    setParam(220, 9, 0, 3);
    EXPECT_EQ(0, other->EX_postInitialize(&MainEditorTesting::memoryApi()));
    EXPECT_EQ(3, param(220, 9));
    EXPECT_EQ(keyboardNotifiers, other->getKeyboard()->findChildren<CSimpleNotifier*>().size());
    EXPECT_EQ(mixerNotifiers, other->partMixerL()->findChildren<CSimpleNotifier*>().size());
    // Sets the shared parameter back to the fixture's starting value.
    setParam(16, 1, 0, 0);
}

TEST_F(WindowTest, EditModeSwitchInfoNamesTheLayoutAndTheControlKey)
{
    EXPECT_EQ(QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  Ctrl+Left"), window->switchInfoText());
    // The text names the layout the window is in now, so sliding to the edit area changes both the
    // mode and the arrow key that is offered.
    window->screenSlide(true, MainEditorIEditorExtensions::AreaEdit);
    EXPECT_EQ(QStringLiteral("Edit Mode Switch\n  Part Edit Mode\n  Ctrl+Right"), window->switchInfoText());
}

TEST_F(WindowTest, InfoAreaShowsTheEditModeSwitchTextUnderThePointer)
{
    // Calls showInfoParam() directly in place of a real pointer move. The label must then carry
    // the text that switchInfoText() gives for the mix layout.
    COnOffButton* slideSwitch = window->getTreeAndInfo()->slideScreenButton;
    window->showInfoParam(slideSwitch);
    EXPECT_EQ(QStringLiteral("Edit Mode Switch\n  Mix Edit Mode\n  Ctrl+Left"), window->infoLabel()->text());
    window->hideInfo();
    // A null QString compares equal to an empty one, so this checks that the label has been
    // cleared.
    EXPECT_EQ(QString(), window->infoLabel()->text());
}

TEST_F(WindowTest, VstHostWithoutAudioPortShowsTheStartUpErrorOverTheWindow)
{
    // The host type and the port flag are global and are read while the window is being built.
    // They are set just before makeWindow and put back right after it, so that later windows do
    // not see them.
    MainEditorTesting::setHostType(VSTHostType::kDAWHost);
    MainEditorTesting::hostConnection().audioPortNecessary = true;
    std::unique_ptr<MainEditorIEditorExtensions> vst(makeWindow(&services, &clock));
    MainEditorTesting::hostConnection().audioPortNecessary = false;
    MainEditorTesting::setHostType(VSTHostType::kOtherHost);

    QLabel* overlay = vst->getInfoArea()->initialErrorOverlay();
    ASSERT_NE(nullptr, overlay);
    EXPECT_TRUE(vst->getInfoArea()->initialErrorTimed());
    // The overlay has to span the full 1014 by 655 window, otherwise some controls would stay
    // reachable beside it.
    EXPECT_EQ(QRect(0, 0, 1014, 655), overlay->geometry());
    const QImage image = vst->grab().toImage();
    // The red frame of the error box along x 220.
    EXPECT_EQ(QColor(204, 0, 0), image.pixelColor(220, 450));

    // In the standalone host no port check is made.
    MainEditorTesting::setHostType(VSTHostType::kStandaloneHost);
    // The port flag is the same as in the first case, so the host type alone accounts for the
    // missing overlay.
    MainEditorTesting::hostConnection().audioPortNecessary = true;
    std::unique_ptr<MainEditorIEditorExtensions> standalone(makeWindow(&services, &clock));
    MainEditorTesting::hostConnection().audioPortNecessary = false;
    MainEditorTesting::setHostType(VSTHostType::kOtherHost);
    EXPECT_EQ(nullptr, standalone->getInfoArea()->initialErrorOverlay());
    // The overlay takes neither keys nor a right click.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The filter is called directly; true means that the event is consumed and does not reach the
    // watched widget.
    EXPECT_TRUE(vst->eventFilter(overlay, &press));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    EXPECT_TRUE(vst->eventFilter(overlay, &menu));
    // The same event on the keyboard panel is let through, which shows that the blocking depends
    // on the watched object and not on the kind of event.
    EXPECT_FALSE(vst->eventFilter(vst->getKeyboard(), &menu));
    vst->initialError(0, QString());
    // Both windows are destroyed here rather than at the end of the scope, so that the menu bar
    // lock of the shared memory API is reset after they are gone.
    standalone.reset();
    vst.reset();
    MainEditorTesting::memoryApi().MAPI_lockMenuBarReset();
}

TEST_F(WindowTest, ShowingMakesTheCompareItemsCheckableAndStartsTheWatchdogOnce)
{
    QMenu edit;
    // Fifteen items give the indices 0 to 14, so the two compare items, 13 and 14, are the last
    // ones.
    for (int item = 0; item < 15; ++item)
        edit.addAction(QStringLiteral("item %1").arg(item));
    // The menu must be in place before show(), because it is the showing that makes the items
    // checkable.
    services.editMenu = &edit;
    EXPECT_FALSE(window->isWatchdogStarted());
    window->show();
    const QList<QAction*> actions = edit.actions();
    EXPECT_TRUE(actions[13]->isCheckable());
    EXPECT_TRUE(actions[14]->isCheckable());
    EXPECT_FALSE(actions[13]->isChecked());
    // The neighbour of the compare items must stay as it was.
    EXPECT_FALSE(actions[12]->isCheckable());
    EXPECT_TRUE(window->isWatchdogStarted());
    // show() does nothing on a window that is already visible; hiding it first is what produces a
    // second show event.
    window->hide();
    window->show();
    EXPECT_TRUE(window->isWatchdogStarted());

    // A shorter menu: the missing items are skipped.
    QMenu shorter;
    // With one item, the indices 13 and 14 lie past the end of the action list, so the window has
    // to check the menu's length before it touches them.
    shorter.addAction(QStringLiteral("only"));
    services.editMenu = &shorter;
    window->hide();
    window->show();
    EXPECT_FALSE(shorter.actions()[0]->isCheckable());
}

// --- The private-data record ---

QByteArray savedRecord(MainEditorIEditorExtensions& window)
{
    // ppd_save() hands its result back through this variant and returns 0 on success. Each call
    // starts from an empty one, so two records can be compared byte for byte.
    QVariant data;
    EXPECT_EQ(0, window.ppd_save(&data));
    return data.toByteArray();
}

// Reads a 32-bit field in the machine's own byte order. memcpy avoids any need for alignment, but
// nothing checks the bounds: offset + 4 must not exceed the record's size.
std::int32_t field(const QByteArray& record, int offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

// Overwrites one 32-bit field in place, under the same bounds rule as field(). The non-const
// data() detaches a shared QByteArray first, so a copy can be altered without touching the record
// it was copied from.
void setField(QByteArray& record, int offset, std::int32_t value)
{
    std::memcpy(record.data() + offset, &value, 4);
}

TEST_F(WindowTest, SavedRecordIsNinetyTwoBytesInItsLayout)
{
    // These steps move the window away from its starting state, so that the fields checked below
    // hold telling values, such as 9 for the part.
    window->selectMultiPart(9);
    window->selectADzNetTab();
    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    window->getKeyboard()->midiMonitorSw->setChecked(true);

    const QByteArray record = savedRecord(*window);
    // An ASSERT and not an EXPECT, because the reads below do not check bounds; the furthest,
    // record[88], needs at least 89 bytes.
    ASSERT_EQ(92, record.size());
    EXPECT_EQ(1, record[0]);
    EXPECT_EQ(2, field(record, 4));  // the A/D tab
    EXPECT_EQ(1, field(record, 8));  // part-tab selection: a part
    EXPECT_EQ(2, field(record, 12)); // A/D-tab selection: the A/D part
    EXPECT_EQ(9, field(record, 16));
    EXPECT_EQ(0, field(record, 20));
    EXPECT_EQ(2, field(record, 36)); // the tree panel shows the A/D tree
    EXPECT_EQ(1, record[88]);
}

TEST_F(WindowTest, SaveThenLoadChangesNothingButTheCopyFocus)
{
    window->selectMultiPart(4);
    window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    // Any value but 5 would do. A load that is accepted sets the copy focus to 5, so the later
    // check proves that the record was applied and not ignored.
    window->setCopyFocus(2);
    const QByteArray before = savedRecord(*window);
    // A part selection would write the part's number here.
    window->getKeyboard()->labelPart->setText(QStringLiteral("unset"));

    QVariant data(before);
    EXPECT_EQ(0, window->ppd_load(&data));
    EXPECT_EQ(5, window->getCopyFocus());
    // The records match although the copy focus went from 2 to 5, so the copy focus is not part of
    // what is saved.
    EXPECT_EQ(before, savedRecord(*window));
    // No selection ran again.
    EXPECT_EQ(QStringLiteral("unset"), window->getKeyboard()->labelPart->text());
    EXPECT_TRUE(window->isPartEditLayout());
}

TEST_F(WindowTest, LoadingAnotherWindowsRecordRestoresTabsLayoutAndPanelStates)
{
    // A second window produces the record, so that the state can be carried over by a real save
    // and not by hand-written bytes.
    std::unique_ptr<MainEditorIEditorExtensions> source(makeWindow(&services, &clock));
    source->selectMultiCommon();
    source->selectADzNetTab();
    source->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    source->getKeyboard()->midiMonitorSw->setChecked(true);
    QVariant data(savedRecord(*source));

    // Puts the switch in the opposite state to the source's, so that finding it on afterwards can
    // come from nothing but the load.
    window->getKeyboard()->midiMonitorSw->setChecked(false);
    window->setCopyFocus(1);
    EXPECT_EQ(0, window->ppd_load(&data));
    // 0 stands for the common strip here; a selected part is saved as 1.
    EXPECT_EQ(0, window->getPartTabSelection());
    EXPECT_EQ(2, window->getMixerTab());
    EXPECT_EQ(2, window->getSelectedEditArea());
    EXPECT_TRUE(window->isPartEditLayout());
    EXPECT_FALSE(window->adMixerS()->isHidden());
    EXPECT_TRUE(window->getKeyboard()->midiMonitorSw->isChecked());
    EXPECT_EQ(2, window->getTreeAndInfo()->selectedTree());
    EXPECT_EQ(5, window->getCopyFocus());
}

TEST_F(WindowTest, InVoiceModeTheRecordsPartIsTakenWithTheVoicePart)
{
    std::unique_ptr<MainEditorIEditorExtensions> source(makeWindow(&services, &clock));
    source->selectMultiPart(9);
    QVariant data(savedRecord(*source));
    // Switches the mode after the record has been saved, so a record naming part 9 meets a window
    // in voice mode.
    setParam(220, 1, 0, 0);
    window->selectMultiCommon();
    // Stops the test if the switch did not take effect, since the checks below would then say
    // nothing about voice mode.
    ASSERT_TRUE(window->isVoiceMode());
    window->ppd_load(&data);
    EXPECT_EQ(1, window->getSelectedEditArea());
    EXPECT_EQ(9, window->getSelectedPart());
    // SetUp() does not reset this parameter, so the test itself takes it out of voice mode for
    // those that follow.
    setParam(220, 1, 0, 5);
}

TEST_F(WindowTest, RecordsOfOtherSizesOrTypesAreIgnored)
{
    // The marker for the rejected loads: an accepted record would turn it into 5.
    window->setCopyFocus(1);
    const QByteArray good = savedRecord(*window);
    // One byte short, one byte long, an invalid variant, an empty array and a number. The number
    // 92 equals the right length, but as a byte array it would be the two characters "92".
    const QVariant variants[] = {QVariant(good.left(91)), QVariant(good + QByteArray(1, '\0')), QVariant(),
                                 QVariant(QByteArray()), QVariant(92)};
    for (const QVariant& variant : variants)
    {
        // A rejected record also returns 0, so the result cannot tell the cases apart; the
        // untouched copy focus does.
        EXPECT_EQ(0, window->ppd_load(&variant));
        EXPECT_EQ(1, window->getCopyFocus()) << variant.typeName();
    }
}

// One row of the table below: the text for the failure message, the byte offset of the field to
// spoil and the value to put there.
struct BadField
{
    const char* what;
    int offset;
    std::int32_t value;
};

// A record from a host project is checked before any of it is applied: a field out of its range voids it.
TEST_F(WindowTest, RecordWithAFieldOutOfItsRangeIsVoid)
{
    std::unique_ptr<MainEditorIEditorExtensions> source(makeWindow(&services, &clock));
    source->selectMultiPart(3);
    // The source has the monitor on and the target has it off, so a record applied even in part
    // before being refused could show up in that switch.
    source->getKeyboard()->midiMonitorSw->setChecked(true);
    const QByteArray good = savedRecord(*source);
    window->getKeyboard()->midiMonitorSw->setChecked(false);
    // Most values sit right beside accepted ones: a part must be 0 to 15, so 16 and -1 are tried,
    // and the A/D-tab selection 2 is flanked by 1 and 3.
    const BadField rows[] = {
        {"mixer tab 0", 4, 0},
        {"mixer tab 3", 4, 3},
        {"part-tab selection 2", 8, 2},
        {"A/D-tab selection 1", 12, 1},
        {"A/D-tab selection 3", 12, 3},
        {"part 16", 16, 16},
        {"part -1", 16, -1},
        {"A/D part 1", 20, 1},
    };
    for (const BadField& row : rows)
    {
        // A fresh copy for each row, so that exactly one field is wrong and the refusal can be put
        // down to it.
        QByteArray record = good;
        setField(record, row.offset, row.value);
        // Set again for each row, so that a row that is wrongly accepted does not spoil the checks
        // of the next.
        window->setCopyFocus(1);
        const QVariant data(record);
        EXPECT_EQ(0, window->ppd_load(&data)) << row.what;
        EXPECT_EQ(1, window->getCopyFocus()) << row.what;
        EXPECT_FALSE(window->getKeyboard()->midiMonitorSw->isChecked()) << row.what;
    }
    QByteArray layout = good;
    // The first byte is the layout, 1 for part edit. With 2 the record is void, so neither the
    // layout nor the monitor switch may change.
    layout[0] = 2;
    const QVariant data(layout);
    window->ppd_load(&data);
    EXPECT_FALSE(window->isPartEditLayout());
    EXPECT_FALSE(window->getKeyboard()->midiMonitorSw->isChecked());
}

// --- Key filtering ---

bool keyReaches(QWidget* widget)
{
    // The widget has to be a QLineEdit. Its text grows with each key that arrives, so the test is
    // whether it got longer, not what it contains.
    int before = 0;
    auto* edit = qobject_cast<QLineEdit*>(widget);
    before = edit->text().size();
    // The event carries the text "a" because a line edit inserts the event's text and not its key
    // code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent() delivers at once and passes through the installed event filters, so a filter
    // that eats the key leaves the text unchanged by the time this returns.
    QApplication::sendEvent(widget, &press);
    return edit->text().size() > before;
}

TEST_F(WindowTest, DisableKeyEventOverAWholeSubtreeAndOverAMaskRectangle)
{
    QWidget panel;
    panel.resize(200, 100);
    // The two edits sit at different depths, one in a nested group and one directly in the panel,
    // so the filtering has to go down through the whole subtree to stop both.
    auto* group = new QWidget(&panel);
    group->setGeometry(0, 0, 100, 100);
    auto* inside = new QLineEdit(group);
    inside->setGeometry(10, 10, 50, 20);
    auto* outside = new QLineEdit(&panel);
    outside->setGeometry(120, 10, 50, 20);

    // An empty rectangle means no mask: every control below the panel is affected.
    window->disableKeyEvent(&panel, true, QRect());
    EXPECT_FALSE(keyReaches(inside));
    EXPECT_FALSE(keyReaches(outside));
    window->disableKeyEvent(&panel, false, QRect());
    EXPECT_TRUE(keyReaches(inside));
    EXPECT_TRUE(keyReaches(outside));

    // A mask over the left half, in the panel's coordinates: the control under it stops taking keys, the
    // one beside it keeps them.
    const QRect mask(0, 0, 100, 100);
    window->disableKeyEvent(&panel, true, mask);
    EXPECT_FALSE(keyReaches(inside));
    EXPECT_TRUE(keyReaches(outside));
    // Released with the same mask that it was set with.
    window->disableKeyEvent(&panel, false, mask);
    EXPECT_TRUE(keyReaches(inside));
    // A null widget must be accepted and do nothing; the check is that the call returns.
    window->disableKeyEvent(nullptr, true, QRect());
}

TEST_F(WindowTest, EventFilterInstallReachesEveryDescendantChildrenFirst)
{
    // Notes the name of each object whose event passes through it. It returns false so that the
    // event still goes on to its target, and it looks at QEvent::User alone, so events that Qt
    // sends by itself do not get into the list.
    struct Recorder : QObject
    {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::User)
                order.append(watched->objectName());
            return false;
        }
        QStringList order;
    } recorder;
    QWidget top;
    top.setObjectName(QStringLiteral("top"));
    auto* child = new QWidget(&top);
    child->setObjectName(QStringLiteral("child"));
    auto* grandChild = new QWidget(child);
    grandChild->setObjectName(QStringLiteral("grandChild"));
    window->eventFilterInstall(&top, &recorder);
    for (QWidget* widget : std::initializer_list<QWidget*>{&top, child, grandChild})
    {
        // A user event is not passed up to the parent widget, so each name in the list comes from
        // a filter on that very widget. The names appear in the order of sending.
        QEvent event(QEvent::User);
        QApplication::sendEvent(widget, &event);
    }
    EXPECT_EQ((QStringList{QStringLiteral("top"), QStringLiteral("child"), QStringLiteral("grandChild")}),
              recorder.order);
}

// The A/D INPUT tab shows the audio-input tree in the tree column, also after a click on the common strip and
// then on the A/D strip: the tree is drawn with its tab and its one page button lit (the page it offers is in
// use), and its effect page is the window's page.
TEST_F(WindowTest, TheADInputTabShowsTheAudioInputTreeWithItsPage)
{
    TreeAndInfo* centre = window->getTreeAndInfo();
    // The same checks run for both ways of reaching the tab; SCOPED_TRACE adds the way taken to
    // any failure message.
    auto expectTheADTree = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(2, centre->selectedTree());
        // isVisibleTo() tells whether the tree would be seen if the window were shown, so it gives
        // a true answer while the window is not on screen.
        EXPECT_TRUE(centre->adzNetTree()->isVisibleTo(window.get()));
        EXPECT_FALSE(centre->partTree()->isVisibleTo(window.get()));
        EXPECT_FALSE(centre->multiCommonTree()->isVisibleTo(window.get()));
        EXPECT_EQ(static_cast<CEditor*>(centre->adzNetTree()->aDzNetEffect()), window->getCurrentPage());
        // Each button's face, inside its edge and clear of its word, is the lit orange of a page in use;
        // an empty tree shows the panel's dark ground there.
        const QImage tree = centre->adzNetTree()->grab().toImage();
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
                 centre->adzNetTree()->selectADzNet, centre->adzNetTree()->selectADzNetEffect})
            EXPECT_EQ(QColor(255, 153, 0), tree.pixelColor(button->geometry().topLeft() + QPoint(2, 2)))
                << button->objectName().toStdString();
    };
    window->selectADzNetTab(false);
    expectTheADTree("the tab");
    // Moves to the common strip first and confirms tree 0, so that the next check proves the A/D
    // click brought the tree back and did not just find it still there.
    window->adMixerL()->commonSelectButton()->click();
    EXPECT_EQ(0, centre->selectedTree());
    window->adMixerL()->adSelectButton()->click();
    expectTheADTree("the A/D strip");
}

// A voice renamed in its name field while the pointer rests on it: the INFO area shows the new name at once.
TEST_F(WindowTest, TheInfoAreaFollowsAVoiceRename)
{
    window->selectMultiPart(0, true, false);
    CEditor* page = window->getCurrentPage();
    ASSERT_NE(nullptr, page);
    auto* name = page->findChild<CNameEditor*>(QStringLiteral("voiceNameEdit"));
    ASSERT_NE(nullptr, name);
    // Stands in for the pointer coming to rest on the name field.
    window->showInfoParam(name);
    const QString before = window->infoLabel()->text();
    ASSERT_TRUE(before.contains(QStringLiteral("Voice Name\n  ")));
    // If the voice already had the new name, the last check would pass without any update.
    ASSERT_FALSE(before.contains(QStringLiteral("Horn Warm Pad")));
    // There is no pointer event between this and the next read, so the label has to follow the
    // change of text by itself.
    name->setText(QStringLiteral("Horn Warm Pad"));
    const QString after = window->infoLabel()->text();
    // section() with 0, 0 picks the first line, the heading, which must survive the rename.
    EXPECT_EQ(before.section(QLatin1Char('\n'), 0, 0), after.section(QLatin1Char('\n'), 0, 0));
    // The line break after the name makes the match cover the whole line, so a longer name that
    // merely begins the same way would fail.
    EXPECT_TRUE(after.contains(QStringLiteral("Voice Name\n  Horn Warm Pad\n"))) << after.toStdString();
}

} // namespace WindowTest
