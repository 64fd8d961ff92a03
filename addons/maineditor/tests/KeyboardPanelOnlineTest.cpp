// The keyboard panel of the main window on the simulated instrument: what a quick-setup button puts on the
// MIDI wire, the knob-function and arpeggio buttons written at the press, the knob function sent by
// the instrument, and renders of the panel (normal and drum, online and offline).

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

#include "PageHarness.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "panels/Keyboard.h"
#include "platform/midi/MidiLoopback.h"
#include "siminstrument/SimInstrument.h"
#include "widgets/Keyboard.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"

namespace KeyboardPanelOnlineTest
{

namespace Loopback = Platform::MidiLoopback;
using Bytes = std::vector<std::uint8_t>;

const QString kKnobFunction = QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect");
const QString kArpIndex = QStringLiteral("00kArpeggioCommonParam8/kIndex");

// What the editor sent the instrument's editor port since the last clear.
std::vector<Bytes> sentToInstrument(PageKit::PageHarness& kit)
{
    // The loopback logs sends to all destinations; those to the instrument's destination 4 are
    // kept, in the order they went out.
    std::vector<Bytes> out;
    for (const Loopback::Send& send : Loopback::sends())
        if (send.destination == kit.instrument().destination(4))
            out.push_back(send.bytes);
    return out;
}

// With release false the button stays held down, so a test can look at the value before the
// release. Both events are delivered before the function returns.
void press(QWidget* widget, bool release)
{
    const QPoint at = widget->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    if (!release)
        return;
    // The last button argument is the state after the event, hence NoButton on a release and
    // LeftButton on the press.
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

class KeyboardPanelOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; that is why TearDown
        // asks for the rig again before it touches the kit.
        ASSERT_TRUE(PageKit::OnlineRig::available());
        keyboard = kit.window()->getKeyboard();
        ASSERT_NE(keyboard, nullptr);
        part = kit.window()->getSelectedPart();
    }
    void TearDown() override
    {
        // The render test leaves the part with a drum voice, so the normal voice is put back here
        // for the tests that follow.
        if (PageKit::OnlineRig::available())
            kit.setDrumVoice(nullptr, part, false);
    }
    PageKit::PageHarness kit;
    Keyboard* keyboard = nullptr;
    int part = 0;
};

TEST_F(KeyboardPanelOnline, TheSecondQuickSetupButtonSendsQuickSetupIndexOne)
{
    ASSERT_TRUE(keyboard->online());
    // Settling before the clear lets sends still pending from the set-up go out, so they are not
    // counted below.
    kit.settle();
    PageKit::OnlineRig::instance().clearSends();
    keyboard->btnQuickSetup2->click();
    kit.settle();
    // The whole message is compared, from the system exclusive start 0xF0 to its end 0xF7.
    const Bytes expected{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x70, 0x02, 0x00, 0x01, 0xF7};
    // Counted, not just searched for, so that a message sent twice fails as well.
    int found = 0;
    for (const Bytes& bytes : sentToInstrument(kit))
        if (bytes == expected)
            ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(KeyboardPanelOnline, AKnobFunctionButtonWritesItsValueAtThePress)
{
    // Starts from 0, so the 2 read below can come only from the press.
    kit.write(kKnobFunction, 0, 0, 0);
    press(keyboard->btnFuncSelEq, false);
    kit.settle();
    EXPECT_EQ(kit.editorValue(kKnobFunction, 0, 0), 2) << "written before the release";
    // Sends a second press and then the release, which ends the held state left by the first call.
    press(keyboard->btnFuncSelEq, true);
    EXPECT_TRUE(kit.expectWrite(kKnobFunction, 0, 0, 2));
    EXPECT_FALSE(keyboard->eqBackground->isHidden());
    EXPECT_TRUE(keyboard->toneBackground->isHidden());
}

TEST_F(KeyboardPanelOnline, TheInstrumentsKnobFunctionShowsItsGroupAlone)
{
    kit.write(kKnobFunction, 0, 0, 0);
    // Feeds the value in from the instrument's side, so the panel must follow without any click.
    ASSERT_TRUE(kit.fromInstrument(kKnobFunction, 0, 0, 3));
    EXPECT_FALSE(keyboard->effectBackground->isHidden());
    for (QFrame* other : {keyboard->toneBackground, keyboard->egBackground, keyboard->eqBackground,
                          keyboard->audioInputBackground})
        EXPECT_TRUE(other->isHidden()) << other->objectName().toStdString();
    EXPECT_TRUE(keyboard->btnFuncSelEffect->isChecked());
    // Puts the function back to 0, because the instrument and its editor state may be shared with
    // later tests.
    kit.write(kKnobFunction, 0, 0, 0);
}

TEST_F(KeyboardPanelOnline, TheThirdArpeggioButtonSelectsArpeggioIndexTwo)
{
    kit.write(kArpIndex, 0, 0, 0);
    press(keyboard->btnArp3, false);
    kit.settle();
    EXPECT_EQ(kit.editorValue(kArpIndex, 0, 0), 2) << "written before the release";
    press(keyboard->btnArp3, true);
    kit.settle();
    // The index is the editor's own choice of switch; it stays in the editor's model.
    EXPECT_EQ(kit.editorValue(kArpIndex, 0, 0), 2);
    EXPECT_TRUE(keyboard->btnArp3->isChecked());
    kit.write(kArpIndex, 0, 0, 0);
}

TEST_F(KeyboardPanelOnline, RendersOfThePanelNormalAndDrumOnlineAndOffline)
{
    for (const bool drum : {false, true})
    {
        kit.setDrumVoice(nullptr, part, drum);
        // The voice type is read again only on request here, so the panel is told to update before
        // its drum state is checked.
        keyboard->updateVoiceChange(true);
        kit.settle();
        ASSERT_EQ(keyboard->drumVoice(), drum);
        for (const bool online : {true, false})
        {
            // Only the panel is told that it is online (2) or offline (0); the simulated
            // instrument stays connected.
            keyboard->onlineChanged(online ? 2 : 0);
            const QString name = QStringLiteral("keyboard_panel_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          online ? QStringLiteral("online") : QStringLiteral("offline"));
            const QString path = kit.render(keyboard, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            EXPECT_TRUE(QFile::exists(path));
        }
        // Ends each pass online, so the second voice type starts from the same state as the first.
        keyboard->onlineChanged(2);
    }
}

} // namespace KeyboardPanelOnlineTest
