// The right-click menus as the panels install them: the strips, common frames and select buttons of the
// large mixers, the trees and their buttons, the keyboard panel with its drum-key menu, the arpeggiator
// page's switches, the library panels the window makes, and the context-menu key. The menus are read as
// built instead of run, on the main window with the product memory API offline.
#include <gtest/gtest.h>

#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibraryMulti.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "library/LibraryWave.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "pages/PartCommonArpeggiator.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "panels/Trees.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Keyboard.h"
#include "widgets/RadioButton.h"

namespace AreaMenusTest
{

using PagesTestSupport::settle;

// The menus' texts, typed from the tables of the right-click menus ("-" a separator).
const QStringList kPartStripMenu{"&Undo",
                                 "&Redo",
                                 "&Copy",
                                 "&Paste",
                                 "-",
                                 "&Initialize Current Mixing...",
                                 "I&nitialize Current Part Voice...",
                                 "-",
                                 "Store Global",
                                 "Store Mixing...",
                                 "&Store Voice...",
                                 "-",
                                 "&Mixer",
                                 "&Edit"};
// The short menu has neither copy and paste nor a voice row. It is expected on the common frame,
// the audio input strip and the keyboard panel. The lists are compared whole, so the order of the
// rows and the separators counts too.
const QStringList kMixingOnlyMenu{
    "&Undo", "&Redo",  "-",    "&Initialize Current Mixing...", "-", "Store Global", "Store Mixing...",
    "-",     "&Mixer", "&Edit"};

// A copy of one menu row, taken while the menu is handed to the runner, so a test can check it
// afterwards without holding on to the menu's actions. A separator becomes "-" with no keys and
// counts as enabled.
struct Shown
{
    QString text;
    QString keys;
    bool enabled;
};

// Records what the menu entries ask of the memory API. The drum-key call still goes on to the base
// class, so an entry has its usual effect as well as being recorded.
class HostMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }
    // Records each drum-key initialise: the part, with or without the wave, the keys flagged.
    int MAPI_voiceInitDrum(int part, bool a, bool withWave, bool c, bool* keys) override
    {
        // The key list starts empty and is filled with indices, so a flag array with only entry 24
        // set is kept as {24}.
        DrumInit call{part, withWave, {}};
        // A null array ends the loop at once and leaves the list empty. The 73 flags cover the
        // notes 24 to 96, since 96 - 24 + 1 = 73.
        for (int key = 0; keys && key < 73; ++key)
            if (keys[key])
                call.keys.push_back(key);
        drumInits.push_back(call);
        return SpyMemAPI::MAPI_voiceInitDrum(part, a, withWave, c, keys);
    }
    struct DrumInit
    {
        int part;
        bool withWave;
        std::vector<int> keys;
    };
    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
    std::vector<DrumInit> drumInits;
};

// Runs the main window on a recording memory API and replaces the running of menus by a function
// that notes their rows. A test selects something, sends a right click and then reads the
// selection and the rows that were noted.
class AreaMenusTest : public ::testing::Test
{
protected:
    // The order matters: the window is built first and gets the memory API in EX_postInitialize.
    // The menu runner goes in last, so that only what a test does itself is noted.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new HostMemAPI();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        // The window reads its slide time from the fixture's clock, which no test here moves on.
        // The function holds the fixture, so the window has to be destroyed before the fixture's
        // members go.
        window->setSlideClock([this] { return clock.now; });
        window->EX_postInitialize(api);
        window->show();
        settle();
        // The runner is set on the class and not on one filter object, so it outlives the window
        // unless TearDown takes it out again. It stands in for showing the menu, which would
        // otherwise wait for a user.
        CEventFilter::setMenuRunner(
            [this](QMenu* menu, const QPoint& at)
            {
                ++runs;
                position = at;
                // Only the rows of the latest menu are kept. Pointers returned by entry() are
                // stale from here on.
                shown.clear();
                // The rows are copied before an entry is triggered, so the enabled states are
                // those the menu opened with and not those its action leaves behind.
                for (QAction* action : menu->actions())
                    shown.push_back(
                        action->isSeparator()
                            ? Shown{QStringLiteral("-"), QString(), true}
                            : Shown{action->text(), action->shortcut().toString(), action->isEnabled()});
                // The text has to match exactly, with the "&" of the mnemonic, as in "&Copy". An
                // empty choice triggers nothing, and the menu is only read.
                if (!choose.isEmpty())
                    for (QAction* action : menu->actions())
                        if (action->text() == choose)
                            action->trigger();
            });
    }
    // The runner goes first because it holds a pointer to this fixture. The window is destroyed
    // while the memory API it was given still exists, and the server is released last.
    void TearDown() override
    {
        CEventFilter::setMenuRunner(nullptr);
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    // A right click at the middle of a widget, as the window system sends it.
    void rightClick(QWidget* on)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // the rows of the menu before.
        ASSERT_NE(on, nullptr);
        const QPoint local = on->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, on->mapToGlobal(local));
        // sendEvent delivers at once, so when it returns the menu has been built, noted and ended.
        // That is why the tests can check the rows, the selection and the layout hold right after
        // a click.
        QCoreApplication::sendEvent(on, &event);
    }
    // Gives the rows of the last menu that opened. If a click opens none, the older rows are still
    // there, so a test that must tell the two apart compares the run counter as well.
    QStringList texts() const
    {
        QStringList list;
        for (const Shown& entry : shown)
            list << entry.text;
        return list;
    }
    // Returns null for a text that is not in the menu. The pointer leads into the noted rows and
    // holds only until the next menu opens.
    const Shown* entry(const QString& text) const
    {
        for (const Shown& e : shown)
            if (e.text == text)
                return &e;
        return nullptr;
    }
    template <class T> T* child(QObject* parent, const QString& name) const
    {
        return parent ? parent->findChild<T*>(name) : nullptr;
    }
    // The index counts from 0, so strip six is index 5. The solo button lies inside the strip, so
    // a click on it has to be traced back to the strip it belongs to.
    QWidget* stripControl(int index) const { return window->partMixerL()->strip(index)->buttonSolo; }

    CAppServer* server = nullptr;
    // Handed back with Release() in TearDown instead of being deleted, and kept until the window
    // is gone.
    HostMemAPI* api = nullptr;
    MainEditorTesting::RecordingServices services;
    MainEditorTesting::ManualClock clock;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    std::vector<Shown> shown;
    QPoint position;
    // Set before the right click, because the runner looks at it while the click is still being
    // delivered.
    QString choose;
    // Counts the menus opened, which tells a second menu with the same rows from no menu at all.
    int runs = 0;
};

// --- The large mixers ---

TEST_F(AreaMenusTest, ARightClickOnAControlOfStripSixSelectsPartFiveFirstOnThePartTabOnly)
{
    // Starting from part 0 makes sure that the 5 found below comes from the click.
    window->selectMultiPart(0, true);
    settle();
    rightClick(stripControl(5));
    EXPECT_EQ(window->getSelectedPart(), 5);
    // Area 1 is the part. The strip cases further down expect 0 for the common frame and 2 for the
    // audio input strip.
    EXPECT_EQ(window->getSelectedEditArea(), 1);
    EXPECT_EQ(texts(), kPartStripMenu);
    // Both sides go through QKeySequence, so the spelling of the key names cannot make the
    // comparison fail.
    EXPECT_EQ(entry("&Initialize Current Mixing...")->keys, QKeySequence("Ctrl+Backspace").toString());
    EXPECT_EQ(entry("I&nitialize Current Part Voice...")->keys, QKeySequence("Backspace").toString());

    // On another mixer tab a strip selects nothing; the menu still opens for the selection as it is.
    window->selectADzNetTab(true);
    settle();
    // The same rows are still noted from the click before, so only the counter can show that this
    // click opened a menu of its own.
    const int runsBefore = runs;
    rightClick(stripControl(9));
    EXPECT_EQ(runs, runsBefore + 1);
    EXPECT_EQ(window->getSelectedPart(), 5);
}

// A right click inside a strip or frame selects what it stands for before its menu is built.
struct BarCase
{
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters
    // and digits.
    const char* name;
    bool voiceMode;
    // Leaves another area selected than the one expected after the click, so that an unchanged
    // selection fails the case.
    std::function<void(MainEditorIEditorExtensions&)> before;
    // A function instead of a widget pointer, since the cases are created before any window
    // exists.
    std::function<QWidget*(MainEditorIEditorExtensions&)> target;
    int area;
    QStringList menu;
};

// Joins the window fixture with the parameter, so each case gets a fresh window of its own.
class BarMenuTest : public AreaMenusTest, public ::testing::WithParamInterface<BarCase>
{
};

TEST_P(BarMenuTest, SelectsItsAreaAndOffersItsRows)
{
    const BarCase& c = GetParam();
    if (c.voiceMode)
    {
        // The mode has to change before the case's own selection is made. The fatal assert below
        // stops the case if the window did not follow the write.
        api->write(220, 1, 0, 0);
        settle();
        ASSERT_TRUE(window->isVoiceMode());
    }
    c.before(*window);
    settle();
    rightClick(c.target(*window));
    EXPECT_EQ(window->getSelectedEditArea(), c.area);
    EXPECT_EQ(texts(), c.menu);
}

QWidget* labelOf(QWidget* frame)
{
    return frame ? frame->findChild<QWidget*>(QStringLiteral("label")) : nullptr;
}

// Each case starts away from its target: the first selects part 3 and clicks the common frame,
// while the other two select the common and click a strip. Only the voice strip offers copy, paste
// and the voice rows.
INSTANTIATE_TEST_SUITE_P(
    Strips, BarMenuTest,
    ::testing::Values(
        BarCase{"CommonFrameOfThePartMixer", false,
                [](MainEditorIEditorExtensions& w) { w.selectMultiPart(3, true); },
                [](MainEditorIEditorExtensions& w) { return w.partMixerL()->labelMultiLibrary; }, 0,
                kMixingOnlyMenu},
        BarCase{"AudioInputStripOnItsTab", false,
                [](MainEditorIEditorExtensions& w)
                {
                    w.selectADzNetTab(true);
                    w.selectMultiCommon(true);
                },
                [](MainEditorIEditorExtensions& w)
                { return static_cast<QWidget*>(w.adMixerL()->strip()->dialPan); },
                2, kMixingOnlyMenu},
        BarCase{"VoiceStripInVoiceMode",
                true,
                [](MainEditorIEditorExtensions& w) { w.selectMultiCommon(true); },
                [](MainEditorIEditorExtensions& w)
                { return static_cast<QWidget*>(w.voiceMixerL()->labelVoiceLibrary); },
                1,
                {"&Undo", "&Redo", "&Copy", "&Paste", "-", "I&nitialize Current Voice...", "-",
                 "Store Global", "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// The click has to do two things at once: press the button, so that part 3 is selected, and hold
// the layout while the menu is up. As the menu has ended when rightClick returns, a hold still set
// here would be one that was left behind.
TEST_F(AreaMenusTest, ASelectButtonIsClickedWithoutSlidingAndTheHoldEndsWithTheMenu)
{
    window->selectMultiPart(0, true);
    settle();
    QWidget* select = window->partMixerL()->partSelect(3);
    rightClick(select);
    EXPECT_EQ(window->getSelectedPart(), 3);
    EXPECT_EQ(texts(), kPartStripMenu);
    EXPECT_FALSE(window->getLayoutHold());
}

TEST_F(AreaMenusTest, TheCopyEntryOfAStripCopiesThatPart)
{
    window->selectMultiPart(0, true);
    settle();
    // The clipboard is shared by the whole process. Replacing its content with an empty object,
    // which the clipboard then owns, makes sure that the format found below was put there by this
    // copy.
    QApplication::clipboard()->setMimeData(new QMimeData);
    choose = QStringLiteral("&Copy");
    rightClick(stripControl(3));
    // If the click had not moved the selection from part 0 to part 3, the copy would have been
    // made from the wrong part, so the test stops here.
    ASSERT_EQ(window->getSelectedPart(), 3);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Only the format is checked, which shows that a part was copied. The bytes themselves are not
    // compared.
    EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-korvel-vst_tarnlow-part")));
}

// --- The trees ---

TEST_F(AreaMenusTest, ARightClickOnAPageButtonSelectsThePageWithoutSlidingThePanels)
{
    window->selectMultiPart(2, true);
    settle();
    TreePart* tree = window->getTreeAndInfo()->partTree();
    ASSERT_TRUE(tree->isVisible());
    QAbstractButton* arpeggiatorPage = tree->button(TreePart::ButtonArpeggiator);
    rightClick(arpeggiatorPage);
    // The saved state is used here as a way to read which page the tree has chosen.
    TreePart::KeepState chosen;
    tree->saveState(chosen);
    EXPECT_EQ(chosen.partCommonEditor, TreePart::PartCommonArpeggiatorEditor)
        << "the button was clicked before the menu";
    EXPECT_FALSE(window->isSliding());
    EXPECT_FALSE(window->isPartEditLayout());
    EXPECT_FALSE(window->getLayoutHold()) << "the menu's end lets the slides go again";
    EXPECT_EQ(texts(),
              (QStringList{"&Undo", "&Redo", "&Copy", "&Paste", "-", "I&nitialize Current Part Voice...", "-",
                           "Store Global", "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}))
        << "a tree button of the part area offers copy and paste";

    // A plain click on the same kind of button slides to the part-edit layout.
    tree->button(TreePart::ButtonGeneral)->click();
    // Depending on how far the slide has come, the window is still sliding or already in the
    // part-edit layout, so either one passes.
    settle();
    EXPECT_TRUE(window->isSliding() || window->isPartEditLayout());
}

// A click on the tree's own surface has no page to copy, so copy and paste are absent. The voice
// entry changes its wording with the mode, from "Current Part Voice" to "Current Voice", and the
// second click goes to the panel around the tree.
TEST_F(AreaMenusTest, TheTreeItselfOffersTheVoiceEntryOfTheModeAndNoCopy)
{
    window->selectMultiPart(2, true);
    settle();
    rightClick(window->getTreeAndInfo()->partTree());
    EXPECT_EQ(texts(),
              (QStringList{"&Undo", "&Redo", "-", "I&nitialize Current Part Voice...", "-", "Store Global",
                           "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}));

    api->write(220, 1, 0, 0);
    settle();
    ASSERT_TRUE(window->isVoiceMode());
    window->selectVoicePart(true);
    settle();
    rightClick(window->getTreeAndInfo());
    EXPECT_EQ(texts(),
              (QStringList{"&Undo", "&Redo", "-", "I&nitialize Current Voice...", "-", "Store Global",
                           "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}));
    EXPECT_EQ(entry("I&nitialize Current Voice...")->keys, QKeySequence("Backspace").toString());
}

// --- The keyboard panel ---

class KeyboardMenuTest : public AreaMenusTest
{
protected:
    CKeyboard* keys() const { return window->getKeyboard()->keyboardInstrument; }
    // The middle of the lower part of a white key, or of a black key.
    QWidget* keyAt(int note, QPoint& local) const
    {
        QRect upper, lower;
        // A note without a rectangle on the keyboard gives null and leaves the point unset, which
        // rightClickKey turns into a failure naming the note.
        if (!keys()->getKeyRectangles(note, upper, lower))
            return nullptr;
        // A black key has no lower rectangle, so its upper one is used. On a white key the lower
        // part is taken because no black key reaches into it.
        local = (lower.isNull() ? upper : lower).center();
        return keys();
    }
    // All keys are drawn by one widget, so the key is told only by the position in the event. The
    // plain rightClick would hit whatever key lies at the widget's middle.
    void rightClickKey(int note)
    {
        QPoint local;
        QWidget* widget = keyAt(note, local);
        ASSERT_NE(widget, nullptr) << note;
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
        QCoreApplication::sendEvent(widget, &event);
    }
    // The selected part's voice type: 0 normal, 1 drum.
    void setVoiceType(int type)
    {
        // The write goes to the selected part, so a part has to be selected before this is called.
        api->write(61, 2, static_cast<short>(window->getSelectedPart()), type);
        settle();
    }
};

// Goes from a normal voice to a drum voice and back, clicking the same key 60 each time, so only
// the voice type can account for the change of menu. The last step shows that the drum-key filter
// is taken off again.
TEST_F(KeyboardMenuTest, TheDrumKeyMenuIsOnTheKeyboardOnlyWhileADrumVoicePlays)
{
    window->selectMultiPart(1, true);
    setVoiceType(0);
    ASSERT_FALSE(window->isDrumVoice());
    rightClickKey(60);
    EXPECT_EQ(texts(), kMixingOnlyMenu) << "the panel's own menu on the keys of a normal voice";

    setVoiceType(1);
    ASSERT_TRUE(window->isDrumVoice());
    ASSERT_TRUE(window->getKeyboard()->isDrumKeyFilterInstalled());
    rightClickKey(60);
    EXPECT_EQ(texts(), (QStringList{"Initialize key", "Initialize key(with Wave)"}));
    EXPECT_TRUE(entry("Initialize key")->enabled);
    EXPECT_TRUE(entry("Initialize key(with Wave)")->enabled);
    // The selected value is the note itself, 60, and not the index counted from the first drum
    // key, which would be 36.
    EXPECT_EQ(keys()->getSelectElementValue(), 60) << "the key under the pointer is the one initialised";

    // The rest of the panel keeps the panel's own menu.
    rightClick(window->getKeyboard());
    EXPECT_EQ(texts(), kMixingOnlyMenu);

    setVoiceType(0);
    EXPECT_FALSE(window->getKeyboard()->isDrumKeyFilterInstalled());
    rightClickKey(60);
    EXPECT_EQ(texts(), kMixingOnlyMenu);
}

TEST_F(KeyboardMenuTest, DrumKeyEntriesAreGreyedOutsideTheDrumRangeOrWithoutAPart)
{
    window->selectMultiPart(1, true);
    setVoiceType(1);
    ASSERT_TRUE(window->isDrumVoice());
    // The drum voice's keys run from 24 to 96: 23 lies below them.
    rightClickKey(23);
    // The size is asserted first because the rows are read by index below. Row 0 is the plain
    // initialise and row 1 the one with the wave.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_FALSE(shown[1].enabled);

    // With the multi common selected no voice may be initialised.
    window->selectMultiCommon(true);
    // Part 1 still plays a drum voice, so the drum-key menu comes up again. Key 60 lies inside the
    // range, so the grey rows can only come from the selection.
    settle();
    rightClickKey(60);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_FALSE(shown[1].enabled);
}

TEST_F(KeyboardMenuTest, TheDrumKeyEntryRunsThePanelsKeyInitialise)
{
    window->selectMultiPart(1, true);
    setVoiceType(1);
    // Drops whatever was recorded while the part was being set up, so that the single call
    // expected below belongs to the menu entry.
    api->drumInits.clear();
    choose = QStringLiteral("Initialize key(with Wave)");
    rightClickKey(48);
    // Key 48 is drum key 24 (the drum keys begin at note 24); only that key, with its wave.
    ASSERT_EQ(api->drumInits.size(), 1u);
    EXPECT_EQ(api->drumInits[0].part, 1);
    EXPECT_TRUE(api->drumInits[0].withWave);
    // The flags count from the first drum key: 48 - 24 = 24.
    EXPECT_EQ(api->drumInits[0].keys, std::vector<int>{24});
}

// The switch is read before and after the same toggle, first with a drum voice, where it has to
// stay, and then with a normal one. The second half shows that the toggle works at all and that
// the first result is no accident.
TEST_F(KeyboardMenuTest, ElementTogglesDoNothingOnADrumVoice)
{
    window->selectMultiPart(4, true);
    setVoiceType(1);
    ASSERT_TRUE(window->isDrumVoice());
    const int before = api->read(67, 1, 4);
    window->element1OnOff();
    settle();
    EXPECT_EQ(api->read(67, 1, 4), before);

    setVoiceType(0);
    window->element1OnOff();
    settle();
    // The starting value is not fixed, so the expected one is derived from it: 0 turns to 1, and
    // anything else to 0.
    EXPECT_EQ(api->read(67, 1, 4), before == 0 ? 1 : 0) << "the same toggle on a normal voice";
}

// --- The arpeggiator page and the libraries ---

TEST_F(AreaMenusTest, AnArpeggioSwitchIsSelectedFirstAndOffersCopyAndPasteOfThePage)
{
    window->selectMultiPart(2, true);
    settle();
    // The tree that makes the page owns it; here the test does.
    auto owned = std::make_unique<PartCommonArpeggiator>(window.get());
    PartCommonArpeggiator* page = owned.get();
    // The first switch is checked from here on, so finding the third one checked later proves that
    // the click selected it.
    page->initialize(api);
    // The page is put into the window before the click. It is destroyed at the end of the test
    // body, ahead of the window, and a widget that is deleted leaves its parent, so the window
    // does not delete it again.
    window->edit(page);
    EXPECT_TRUE(page->btnArp1->isChecked()) << "initialise selects the first switch";
    rightClick(page->btnArp3);
    EXPECT_TRUE(page->btnArp3->isChecked());
    EXPECT_EQ(texts(),
              (QStringList{"&Undo", "&Redo", "&Copy", "&Paste", "-", "I&nitialize Current Part Voice...", "-",
                           "Store Global", "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}));
}

struct LibraryCase
{
    const char* name;
    // Opens the library and returns the panel the window holds for it. The test checks it for null
    // and does not delete it.
    std::function<LibrarySuperClass*(MainEditorIEditorExtensions&)> open;
    QStringList menu;
};

// The panels here are made by the window itself, so the menu found is the one the window installs
// on them.
class WindowLibraryMenuTest : public AreaMenusTest, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(WindowLibraryMenuTest, ThePanelTheWindowMakesBringsItsMenu)
{
    api->write(220, 4, 0, 2); // the multi library opens online only
    window->selectMultiPart(2, true);
    settle();
    LibrarySuperClass* panel = GetParam().open(*window);
    ASSERT_NE(panel, nullptr);
    rightClick(panel);
    EXPECT_EQ(texts(), GetParam().menu);
}

// The three menus shrink from case to case: the voice library has all rows, the wave library only
// the open, close and view rows, and the multi library just the first two.
INSTANTIATE_TEST_SUITE_P(
    Panels, WindowLibraryMenuTest,
    ::testing::Values(LibraryCase{"Voice",
                                  [](MainEditorIEditorExtensions& w)
                                  {
                                      w.voiceLibrary();
                                      return w.getVoiceLibrary();
                                  },
                                  {"All &Open", "All C&lose", "-", "C&ategory", "&Bank", "-", "&Copy",
                                   "&Paste", "-", "&Rename", "-", "Clear All &Favorites", "-",
                                   "&Save VST Preset"}},
                      LibraryCase{"Wave",
                                  [](MainEditorIEditorExtensions& w)
                                  {
                                      w.waveLibrary(0);
                                      return w.getWaveLibrary();
                                  },
                                  {"All &Open", "All C&lose", "-", "C&ategory", "&Bank"}},
                      LibraryCase{"Multi",
                                  [](MainEditorIEditorExtensions& w)
                                  {
                                      // Replaces the part selection the test made beforehand. It
                                      // has to come before the library is opened.
                                      w.selectMultiCommon(true);
                                      w.multiLibrary();
                                      return w.getMultiLibrary();
                                  },
                                  {"All &Open", "All C&lose"}}),
    [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

// --- The context-menu key ---

TEST_F(AreaMenusTest, TheContextMenuKeyOpensTheMenuOfTheFocusedControlAtIt)
{
    window->selectMultiPart(0, true);
    settle();
    QWidget* control = stripControl(5);
    ASSERT_NE(control, nullptr);
    // A widget gets the keyboard focus only while its window is the active one, so this comes
    // before setFocus.
    QApplication::setActiveWindow(window.get());
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Menu);
    EXPECT_EQ(runs, 1) << "one menu, not a second one from the key going on";
    EXPECT_EQ(window->getSelectedPart(), 5);
    EXPECT_EQ(texts(), kPartStripMenu);
    EXPECT_EQ(position, control->mapToGlobal(control->rect().center()));

    // Other keys go on to the control untouched.
    QTest::keyClick(control, Qt::Key_Space);
    // The counter stays at one, so an ordinary key opens no menu.
    EXPECT_EQ(runs, 1);
}

} // namespace AreaMenusTest
