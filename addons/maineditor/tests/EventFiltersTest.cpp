// The right-click menus: what each kind of area offers and greys, read from the built menu instead of
// running it, on the main window with the product memory API offline.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibraryArpeggio.h"
#include "library/LibraryMulti.h"
#include "library/LibraryProgram.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "library/LibraryWave.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerPartLBar.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"

namespace EventFiltersTest
{

using PagesTestSupport::settle;

// One entry as shown: its text ("-" a separator), shortcut and whether it is greyed.
struct Entry
{
    QString text;
    QString keys;
    bool enabled = true;
};

// The host kind is a plain member read at each call, so a test can switch it between two menus
// without building a new window.
class HostMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }
    VSTHostType::HostType hostType = VSTHostType::kOtherHost;
};

// A right click is sent as an event, the filter builds its menu, and the runner set here copies
// the rows into shown instead of opening a pop-up. The tests then compare those copies, so they
// don't depend on the menu still existing.
class EventFiltersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new HostMemAPI();
        // A dialog waiting for an answer would block the test run.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        settle();
        CEventFilter::setMenuRunner(
            [this](QMenu* menu, const QPoint&)
            {
                // Counted before the nested click below, so a second menu would show up as 2.
                ++runs;
                // Cleared on each run, so shown holds the rows of the latest menu.
                shown.clear();
                for (QAction* action : menu->actions())
                    shown.push_back(
                        action->isSeparator()
                            ? Entry{QStringLiteral("-"), QString(), true}
                            : Entry{action->text(), action->shortcut().toString(), action->isEnabled()});
                if (nested)
                    rightClick(nested);
            });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is taken out before the members it writes to are
        // destroyed.
        CEventFilter::setMenuRunner(nullptr);
        // The window was given the API in SetUp, so it is destroyed before the API is released.
        window.reset();
        api->Release();
        settle();
        server->release();
    }
    // True when the event was handled and also accepted. The points are fixed because the runner
    // ignores the position.
    bool rightClick(QObject* on)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(100, 100));
        return QCoreApplication::sendEvent(on, &event) && event.isAccepted();
    }
    QStringList texts() const
    {
        QStringList list;
        for (const Entry& entry : shown)
            list << entry.text;
        return list;
    }
    // The pointer refers into shown and goes stale at the next right click, which clears the list.
    // It is null when no row has that text, which also serves to test for a missing row.
    const Entry* entry(const QString& text) const
    {
        for (const Entry& e : shown)
            if (e.text == text)
                return &e;
        return nullptr;
    }

    CAppServer* server = nullptr;
    HostMemAPI* api = nullptr;
    MainEditorTesting::RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
    std::vector<Entry> shown;
    int runs = 0;
    QObject* nested = nullptr;
};

TEST_F(EventFiltersTest, ARightClickOnAPartStripSelectsItsPartFirst)
{
    auto* strip = new MixerPartLBar(window.get(), window.get(), 0, 0);
    strip->setPart(5);
    // The click is sent to a child of the strip, so the test also shows that the filter covers
    // what lies inside it.
    auto* knob = new QPushButton(strip);
    auto* filter = new CPartBarEventFilter(window.get(), window.get());
    window->eventFilterInstall(strip, filter);
    // Part 0 is selected first, so a selection of 5 afterwards can only come from the right click.
    window->selectMultiPart(0, true);
    settle();

    rightClick(knob);
    EXPECT_EQ(window->getSelectedPart(), 5);
    EXPECT_EQ(texts(), (QStringList{"&Undo", "&Redo", "&Copy", "&Paste", "-", "&Initialize Current Mixing...",
                                    "I&nitialize Current Part Voice...", "-", "Store Global",
                                    "Store Mixing...", "&Store Voice...", "-", "&Mixer", "&Edit"}));
    ASSERT_TRUE(entry("&Initialize Current Mixing..."));
    // Both sides pass through QKeySequence::toString(), so the comparison doesn't depend on how
    // the key names are spelled.
    EXPECT_EQ(entry("&Initialize Current Mixing...")->keys, QKeySequence("Ctrl+Backspace").toString());
    EXPECT_EQ(entry("I&nitialize Current Part Voice...")->keys, QKeySequence("Backspace").toString());
}

TEST_F(EventFiltersTest, TheWindowsOwnMenuHasNoCopyOrPasteAndNoEdgeSeparators)
{
    rightClick(window.get());
    EXPECT_EQ(texts(), (QStringList{"&Undo", "&Redo", "-", "&Initialize Current Mixing...", "-",
                                    "Store Global", "Store Mixing...", "-", "&Mixer", "&Edit"}));
    EXPECT_FALSE(entry("&Undo")->enabled) << "nothing to undo yet";

    api->write(220, 1, 0, 0); // voice mode
    settle();
    // Checked first, since the shorter menu below is expected because of this mode.
    ASSERT_TRUE(window->isVoiceMode());
    rightClick(window.get());
    EXPECT_EQ(texts(),
              (QStringList{"&Undo", "&Redo", "-", "Store Global", "Store Mixing...", "-", "&Mixer", "&Edit"}))
        << "two separator rows with nothing between leave one separator";
}

TEST_F(EventFiltersTest, KeysPassThroughAndARequestDuringTheMenuIsConsumed)
{
    CMixerOtherEventFilter filter(window.get(), nullptr);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // False means that the filter lets the event go on to the widget.
    EXPECT_FALSE(filter.eventFilter(window.get(), &key));

    // The runner now sends a second right click while the first menu counts as running. Were it
    // not consumed, the runner would call itself again and again, as nested stays set.
    nested = window.get();
    rightClick(window.get());
    EXPECT_EQ(runs, 1);
}

struct LibraryCase
{
    const char* name;
    int kind; // 0 voice, 1 arpeggio, 2 wave, 3 multi
    VSTHostType::HostType host;
    int view;
    // Expected rows in order, with "-" for a separator.
    QStringList texts;
    // The one row expected to be disabled. An empty text matches no row, so then all of them must
    // be enabled.
    QString greyed;
};

class LibraryMenuTest : public EventFiltersTest, public ::testing::WithParamInterface<LibraryCase>
{
};

TEST_P(LibraryMenuTest, OffersItsRowsWithTheCurrentViewGreyed)
{
    const LibraryCase& c = GetParam();
    api->hostType = c.host;
    LibrarySuperClass* panel = nullptr;
    // Destroyed at the end of the test body, before TearDown destroys the window. Qt drops a
    // destroyed filter from the objects it watches.
    std::unique_ptr<CEventFilter> filter;
    switch (c.kind)
    {
    case 0:
        panel = new LibraryVoice(window.get(), window.get());
        filter.reset(new CVoiceLibraryEventFilter(api, panel, nullptr));
        break;
    case 1:
        panel = new LibraryArpeggio(window.get(), window.get());
        filter.reset(new CWaveARPLibraryEventFilter(api, panel, nullptr));
        break;
    case 2:
        panel = new LibraryWave(window.get(), window.get());
        filter.reset(new CWaveARPLibraryEventFilter(api, panel, nullptr));
        break;
    default:
        panel = new LibraryMulti(window.get(), window.get());
        filter.reset(new CSimpleLibraryEventFilter(api, panel, nullptr));
        break;
    }
    // The view is a member of LibraryProgram, so panels of another type are skipped. It must be
    // set before the right click, because the menu is built from it at that moment.
    if (auto* program = dynamic_cast<LibraryProgram*>(panel))
        program->view = c.view;
    panel->installEventFilter(filter.get());
    rightClick(panel);
    EXPECT_EQ(texts(), c.texts);
    for (const Entry& e : shown)
    {
        if (e.text != QLatin1String("-"))
        {
            // With "C&ategory" as the greyed row, "All &Open" differs from it and must be enabled,
            // while "C&ategory" itself must not be.
            EXPECT_EQ(e.enabled, e.text != c.greyed) << e.text.toStdString();
        }
    }
}

// The case name becomes the end of the test name, so it has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LibraryMenuTest,
    ::testing::Values(LibraryCase{"WaveInCategoryView",
                                  2,
                                  VSTHostType::kOtherHost,
                                  1,
                                  {"All &Open", "All C&lose", "-", "C&ategory", "&Bank"},
                                  "C&ategory"},
                      LibraryCase{"ArpeggioInBankView",
                                  1,
                                  VSTHostType::kStandaloneHost,
                                  2,
                                  {"All &Open", "All C&lose", "-", "C&ategory", "&Bank"},
                                  "&Bank"},
                      LibraryCase{"Multi", 3, VSTHostType::kOtherHost, 1, {"All &Open", "All C&lose"}, ""}),
    [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

TEST_F(EventFiltersTest, TheVoiceLibraryOffersSaveVstPresetOnlyInAPlugInHost)
{
    for (VSTHostType::HostType host : {VSTHostType::kStandaloneHost, VSTHostType::kDAWHost})
    {
        api->hostType = host;
        auto* panel = new LibraryVoice(window.get(), window.get());
        // Lives for one round of the loop. The panel is deleted at the end of the round while the
        // filter still exists, so the next host starts with a new pair.
        CVoiceLibraryEventFilter filter(api, panel, nullptr);
        panel->installEventFilter(&filter);
        rightClick(panel);
        const bool plugIn = host != VSTHostType::kStandaloneHost;
        EXPECT_EQ(entry("&Save VST Preset") != nullptr, plugIn);
        EXPECT_EQ(shown.back().text, plugIn ? "&Save VST Preset" : "Clear All &Favorites");
        // The plug-in menu is two rows longer, the preset row being the last of them.
        EXPECT_EQ(shown.size(), plugIn ? 14u : 12u) << "every row is made, separators included";
        delete panel;
    }
}

} // namespace EventFiltersTest
