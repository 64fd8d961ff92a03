/*
 * Checks the legacy layer, in which classes with older method names sit on top of the current
 * effect, core, MIDI event and GUI editor. Upper-case calls from the framework must arrive at
 * lower-case hooks, and editor commands travel through the wrapper as properties from 10000 up.
 * The editor tests share a rig that opens an editor on a recording wrapper before pages are made,
 * since a page hangs on the root view, and closes it at the end. They follow how a background call
 * builds a page and its picture, and how later calls resize, swap, feed or forget the pages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JOffscreenView.h"
#include "effectframework/JOldEffect.h"
#include "effectframework/JOldGuiEditor.h"
#include "effectframework/JSlider.h"
#include "effectframework/JVuMeter.h"

namespace legacy_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

// A legacy core that logs its hooks.
class HookCore : public JOldPluginCore
{
public:
    HookCore(JEffect* effect, CallLog& log) : JOldPluginCore(effect), log(log) {}
    // The value is cut to a whole number because std::to_string would write a float with six
    // decimals, so 42 is logged as "42" and not as "42.000000".
    void setParameter(long index, float value) override
    {
        log.push_back("setParameter " + std::to_string(index) + " " +
                      std::to_string(static_cast<int>(value)));
    }
    void setProgram(long program) override { log.push_back("setProgram " + std::to_string(program)); }
    void setSampleRate(double rate) override { log.push_back("setSampleRate " + std::to_string(int(rate))); }
    void setBlockSize(long size) override { log.push_back("setBlockSize " + std::to_string(size)); }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }

private:
    CallLog& log;
};

// A legacy editor that keeps the commands it gets.
template <class Base> class CommandEditor : public Base
{
public:
    explicit CommandEditor(JEditorWrapper* wrapper) : Base(wrapper) {}
    // Keeps the data pointer itself, so a test can check that the very address given by the sender
    // arrived; the data behind it is not read.
    void DoCommand(long command, const void* data) override { commands.emplace_back(command, data); }
    std::vector<std::pair<long, const void*>> commands;
};

// --- legacy effect and core
// ---------------------------------------------------------------------------------

TEST(LegacyEffect, MakesALegacyMidiEventAndForgetsItForAnyOtherKind)
{
    RecordingWrapper wrapper;
    JOldEffect effect(&wrapper);
    EXPECT_EQ(effect.GetMIDIEvent(), nullptr);
    effect.DoCreateMidiEvent();
    ASSERT_NE(effect.GetMIDIEvent(), nullptr);

    // The effect takes over the new object, so the test does not delete it. GetMIDIEvent answers
    // null for it because it is not of the legacy kind, while the property still hands it out.
    effect.SetMidiEvent(new JMidiEvent);
    EXPECT_EQ(effect.GetMIDIEvent(), nullptr) << "a plain MIDI event object has no legacy view";
    JMidiEvent* plain = nullptr;
    ASSERT_TRUE(effect.GetEffectProperty(kKVP_PropertyMidiEvent, &plain));
    EXPECT_NE(plain, nullptr) << "the effect still owns it";
    effect.DoDispose();
    EXPECT_EQ(effect.GetMIDIEvent(), nullptr);
}

TEST(LegacyEffect, MeterValuesGoToChannelsInsideTheBufferOnly)
{
    RecordingWrapper wrapper;
    JOldEffect effect(&wrapper);
    effect.setVuValue(0, 0.5f) /* no buffer yet: ignored */;
    effect.DoCreateVuBuffer(2);
    JVuBuffer* buffer = nullptr;
    ASSERT_TRUE(effect.GetEffectProperty(kKVP_PropertyVuBuffer, &buffer));
    ASSERT_NE(buffer, nullptr);
    EXPECT_FLOAT_EQ(buffer->GetValue(0), 0.0f);

    // Channel 1 is the last one of the two; 2 and -1 lie just outside. Had they been clamped to
    // the nearest channel, 0.9 would show up in one of the two values read below.
    effect.setVuValue(1, 0.75f);
    effect.setVuValue(2, 0.9f);
    effect.setVuValue(-1, 0.9f);
    buffer->Update();
    EXPECT_FLOAT_EQ(buffer->GetValue(0), 0.0f);
    EXPECT_FLOAT_EQ(buffer->GetValue(1), 0.75f);

    // The 0.25 is only queued when the reset sets 0.5. If the queue survived the reset, the
    // following Update would bring up 0.25.
    effect.setVuValue(1, 0.25f);
    effect.resetVuValue(1, 0.5f);
    buffer->Update();
    EXPECT_FLOAT_EQ(buffer->GetValue(1), 0.5f) << "the queued level was dropped";
    effect.DoDispose();
}

TEST(LegacyEffect, EditorCommandReachesTheEditorsDoCommandAsProperty10000Plus)
{
    RecordingWrapper wrapper;
    JOldEffect effect(&wrapper);
    CommandEditor<JOldGuiEditor> editor(&wrapper);
    // The wrapper needs both ends: the effect hands the command to it as a property, and it passes
    // that on to the editor. Command 5 travels as 10000 + 5 = 10005, and the editor takes the
    // 10000 off again before DoCommand.
    wrapper.effect = &effect;
    wrapper.editor = &editor;
    const int data = 7;

    effect.DoEditorCommand(5, &data);
    EXPECT_THAT(wrapper.editorProperties, ElementsAre(10005));
    ASSERT_EQ(editor.commands.size(), 1u);
    EXPECT_EQ(editor.commands[0].first, 5);
    EXPECT_EQ(editor.commands[0].second, &data);
}

TEST(LegacyEffect, TimeInfoIsOneRecordRefreshedOnEveryCall)
{
    RecordingWrapper wrapper;
    JOldEffect effect(&wrapper);
    KVP_TimeInfo* first = effect.getTimeInfo(99);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->words[13], 2);
    EXPECT_EQ(first->words[0], 0);
    // Scribbles into the shared record to show that the next call overwrites all of it, also words
    // that are zero. Since both calls return the same address, a caller must copy whatever it
    // wants to keep past the next call.
    first->words[13] = 40;
    first->words[2] = 3;
    KVP_TimeInfo* second = effect.getTimeInfo(0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->words[13], 2) << "refreshed from the wrapper";
    EXPECT_EQ(second->words[2], 0);

    EXPECT_EQ(effect.getOutputLatency(), 0);
    effect.SetOutputLatencyFrame(64);
    EXPECT_EQ(effect.getOutputLatency(), 64);
}

TEST(LegacyCore, UpperCaseOperationsReachTheHooks)
{
    RecordingWrapper wrapper;
    CallLog log;
    JOldEffect effect(&wrapper);
    // The core logs through a reference, so the log is declared before the effect and outlives it.
    auto* core = new HookCore(&effect, log);
    EXPECT_EQ(core->GetOldEffect(), &effect);
    core->SetParameter(3, 42.0f);
    core->SetProgram(2);
    core->SetSampleRate(48000.0);
    core->SetBlockSize(256);
    // Bypass has no hook of its own: switching it on arrives as suspend and switching it off as
    // resume. StartProcess and StopProcess leave no entry, which the exact list below confirms.
    core->SetBypass(true);
    core->SetBypass(false);
    core->StartProcess();
    core->StopProcess();
    EXPECT_THAT(log, ElementsAre("setParameter 3 42", "setProgram 2", "setSampleRate 48000",
                                 "setBlockSize 256", "suspend", "resume"));

    float in[4] = {1, 2, 3, 4};
    // The output is filled with 9, a value that differs from all the input samples, so both a copy
    // of the input and a clearing to zero would be noticed.
    float out[4] = {9, 9, 9, 9};
    float* ins[1] = {in};
    float* outs[1] = {out};
    core->DoProcess(ins, outs, 4);
    EXPECT_THAT(out, ElementsAre(9, 9, 9, 9)) << "nothing is processed";
    // From here the effect holds the core, and the test has no delete for it. The core is handed
    // over after the log was checked, so calls made while it is attached or disposed of cannot
    // disturb the list.
    effect.DoSetPluginCore(core);
    effect.DoDispose();

    JEffect plain(&wrapper);
    JOldPluginCore other(&plain);
    EXPECT_EQ(other.GetOldEffect(), nullptr) << "a plain effect has no legacy view";
}

// --- legacy MIDI event
// --------------------------------------------------------------------------------------

TEST(LegacyMidiEvent, NoteQueriesWithAndWithoutAFrame)
{
    JOldMidiEvent midi;
    signed char keys[128];
    // -5 is not a valid key number, so an entry that still holds it was not written. The array is
    // filled again before the second query for the same reason.
    std::fill(std::begin(keys), std::end(keys), static_cast<signed char>(-5));
    EXPECT_EQ(midi.GetNoteOnInfo(keys), 0);
    EXPECT_EQ(keys[0], -5) << "nothing written without held notes";
    EXPECT_EQ(midi.GetLastNoteon(0), -1);

    // Status bytes from 0x80 up do not fit a signed char as positive numbers, hence the casts. The
    // keys come in the order 64, 60, 72, so rising order and order of arrival give different
    // answers.
    midi.AddEvent(static_cast<signed char>(0x90), 64, 100, 0);
    midi.AddEvent(static_cast<signed char>(0x90), 60, 90, 0);
    midi.AddEvent(static_cast<signed char>(0x90), 72, 80, 10);
    midi.BeginProcess();

    EXPECT_EQ(midi.GetNoteOnInfo(keys), 3);
    EXPECT_THAT(std::vector<int>(keys, keys + 4), ElementsAre(60, 64, 72, -5)) << "rising order";
    std::fill(std::begin(keys), std::end(keys), static_cast<signed char>(-5));
    // With a frame, only notes that have started by then count: at frame 5 these are 64 and 60,
    // and from frame 10 on 72 is added.
    EXPECT_EQ(midi.GetNoteOnInfo(5, keys), 2) << "the third note starts at frame 10";
    EXPECT_THAT(std::vector<int>(keys, keys + 3), ElementsAre(60, 64, -5));
    EXPECT_EQ(midi.GetNoteOnCountA(5), 2);
    EXPECT_EQ(midi.GetNoteOnCountA(10), 3);
    // Keys 64 and 60 both start at frame 0, so the later arrival, 60, counts as the last one until
    // 72 starts.
    EXPECT_EQ(midi.GetLastNoteon(5), 60);
    EXPECT_EQ(midi.GetLastNoteon(10), 72);
    EXPECT_EQ(midi.GetNoteOn(0), 64) << "the oldest held note first";
    // Asking uses up the change: the first call at frame 10 reports it, and the same call repeated
    // finds nothing new.
    EXPECT_TRUE(midi.ChangeNoteOnInfoFlag(10));
    EXPECT_FALSE(midi.ChangeNoteOnInfoFlag(10));
}

TEST(LegacyMidiEvent, ControllerValueOfTheStoredNumber)
{
    JOldMidiEvent midi;
    midi.AddEvent(static_cast<signed char>(0xB0), 7, 100, 0);
    midi.AddEvent(static_cast<signed char>(0xB0), 11, 30, 0);
    midi.AddEvent(static_cast<signed char>(0xB0), 11, 50, 20);
    midi.BeginProcess();
    EXPECT_EQ(midi.GetControlValue(0L), 0) << "controller 0 until a number is stored";
    midi.SetControlChangeNumber(7);
    EXPECT_EQ(midi.GetControlValue(0L), 100);
    // Controller 11 is 30 from frame 0 and 50 from frame 20, so frame 10 still reads 30 and frame
    // 25 reads 50.
    midi.SetControlChangeNumber(11);
    EXPECT_EQ(midi.GetControlValue(10L), 30);
    EXPECT_EQ(midi.GetControlValue(25L), 50);
    // The form with a controller number ignores the stored one, which is 11 at this point.
    EXPECT_EQ(midi.GetControlValue(static_cast<short>(7), 0L), 100);
}

// --- legacy GUI editors
// -------------------------------------------------------------------------------------

// A legacy editor on a recording wrapper with images 1 (312 x 166), 2 (100 x 50) and 3 (312 x 166).
template <class Editor> struct LegacyRig
{
    // The wrapper is declared before the editor, so it is ready for the editor's constructor and
    // outlives it. It must know its images before a background is asked for, because the size of
    // the page is taken from the image.
    LegacyRig()
    {
        wrapper.images = {{1, JPoint{312, 166}}, {2, JPoint{100, 50}}, {3, JPoint{312, 166}}};
        wrapper.editor = &editor;
        editor.DoOpen(kKVP_Point00);
    }
    // Closes while the whole editor still exists. One test has closed it by then, so a second
    // DoClose must do no harm.
    ~LegacyRig() { editor.DoClose(); }

    static JRect Frame(JPane* pane)
    {
        JRect r;
        pane->GetSize(r);
        return r;
    }
    // Returns the bitmap of one of the picture's two looks, the disabled or the normal one.
    // Comparing pointers is enough, since the editor gives the same bitmap again for the same
    // identifier.
    static JBitmap* Back(JBitmapPicture* picture, bool disabled)
    {
        JDrawBack::KVP_DrawBack_DrawInfo info;
        if (disabled)
            picture->GetDisableBackDrawInfo(info);
        else
            picture->GetBackDrawInfo(info);
        return info.bitmap;
    }

    RecordingWrapper wrapper;
    CommandEditor<Editor> editor{&wrapper};
};

TEST(LegacyGuiEditor, MakeBackgroundBuildsAnOffscreenPageWithItsPictureFirst)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    JView* page = rig.editor.GetMainView();
    JBitmapPicture* picture = rig.editor.GetMainBackground();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(dynamic_cast<JOffscreenView*>(page), nullptr);
    EXPECT_EQ(rig.Frame(page), (JRect{0, 0, 312, 166}));
    EXPECT_EQ(rig.Frame(picture), (JRect{0, 0, 312, 166}));
    // The tag -2 keeps the picture apart from parameters, whose indexes start at 0, and from the
    // -1 of an untagged control.
    EXPECT_EQ(picture->GetTag(), -2);
    EXPECT_TRUE(page->HasSubPane(picture));
    EXPECT_EQ(page->GetNumSubPanes(), 1);
    EXPECT_EQ(page->GetSuperView(), rig.editor.GetMainView()->GetSuperView());
    EXPECT_NE(page->GetSuperView(), nullptr) << "the page hangs on the root view";
    JBitmap* bitmap = rig.editor.GetBitmap(1);
    EXPECT_EQ(rig.Back(picture, false), bitmap);
    EXPECT_EQ(rig.Back(picture, true), bitmap);
    EXPECT_TRUE(rig.editor.GetUpdateFlag());
}

TEST(LegacyGuiEditor, SetBackgroundWithoutAPageBuildsIt)
{
    // Each round has a rig of its own, so both calls meet an editor without a page. Whichever look
    // is asked for, the new picture gets the bitmap for both.
    for (bool disabled : {false, true})
    {
        LegacyRig<JOldGuiEditor> rig;
        if (disabled)
            rig.editor.SetDisableBackground(1);
        else
            rig.editor.SetBackground(1);
        ASSERT_NE(rig.editor.GetMainBackground(), nullptr) << disabled;
        JBitmap* bitmap = rig.editor.GetBitmap(1);
        EXPECT_EQ(rig.Back(rig.editor.GetMainBackground(), false), bitmap) << disabled;
        EXPECT_EQ(rig.Back(rig.editor.GetMainBackground(), true), bitmap) << disabled;
        EXPECT_EQ(rig.Frame(rig.editor.GetMainView()), (JRect{0, 0, 312, 166}));
    }
}

TEST(LegacyGuiEditor, SetBackgroundOfAnotherSizeResizesThePictureOnly)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    JBitmap* first = rig.editor.GetBitmap(1);
    // Image 2 is 100 x 50 and image 1 is 312 x 166. Once the page exists, a call changes one look
    // and the frame of the picture, while the page keeps the size it was built with.
    rig.editor.SetDisableBackground(2);
    EXPECT_EQ(rig.Back(rig.editor.GetMainBackground(), true), rig.editor.GetBitmap(2));
    EXPECT_EQ(rig.Back(rig.editor.GetMainBackground(), false), first) << "the normal look stays";
    EXPECT_EQ(rig.Frame(rig.editor.GetMainBackground()), (JRect{0, 0, 100, 50}));
    EXPECT_EQ(rig.Frame(rig.editor.GetMainView()), (JRect{0, 0, 312, 166}));
    rig.editor.SetBackground(3);
    EXPECT_EQ(rig.Back(rig.editor.GetMainBackground(), false), rig.editor.GetBitmap(3));
}

TEST(LegacyGuiEditor, ShowMainAndShowAboutSwapThePages)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    // The about page does not exist yet, and hiding the main page must not depend on it.
    rig.editor.ShowAbout();
    EXPECT_FALSE(rig.editor.GetMainView()->IsShow()) << "no about page: the main one hides all the same";
    rig.editor.MakeAboutBackground(3);
    ASSERT_NE(rig.editor.GetAboutView(), nullptr);
    rig.editor.ShowMain();
    EXPECT_TRUE(rig.editor.GetMainView()->IsShow());
    EXPECT_FALSE(rig.editor.GetAboutView()->IsShow());
    rig.editor.ShowAbout();
    EXPECT_FALSE(rig.editor.GetMainView()->IsShow());
    EXPECT_TRUE(rig.editor.GetAboutView()->IsShow());
    EXPECT_TRUE(rig.editor.GetAboutView()->HasSubPane(rig.editor.GetAboutBackground()));
}

TEST(LegacyGuiEditor, PropertiesTheEditorDoesNotTakeBecomeCommands)
{
    LegacyRig<JOldGuiEditor> rig;
    const int data = 1;
    // The answer is false although the command is delivered, as 10003 - 10000 = 3. The meter
    // buffer is a property the editor takes itself, so it answers true and adds no command.
    EXPECT_FALSE(rig.editor.SetEditorProperty(10003, &data));
    JVuBuffer buffer(1, 0.0f);
    EXPECT_TRUE(rig.editor.SetEditorProperty(kKVP_PropertyVuBuffer, &buffer));
    ASSERT_EQ(rig.editor.commands.size(), 1u);
    EXPECT_EQ(rig.editor.commands[0].first, 3);
    EXPECT_EQ(rig.editor.commands[0].second, &data);
}

TEST(LegacyGuiEditor, SetSizeResizesEveryPageFromItsCorner)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    rig.editor.MakeAboutBackground(3);
    // Unlike a change of background, this resizes the pages together with their pictures.
    rig.editor.SetSize(200, 100);
    EXPECT_EQ(rig.Frame(rig.editor.GetMainView()), (JRect{0, 0, 200, 100}));
    EXPECT_EQ(rig.Frame(rig.editor.GetMainBackground()), (JRect{0, 0, 200, 100}));
    EXPECT_EQ(rig.Frame(rig.editor.GetAboutView()), (JRect{0, 0, 200, 100}));
    EXPECT_EQ(rig.Frame(rig.editor.GetAboutBackground()), (JRect{0, 0, 200, 100}));
    long w = 0, h = 0;
    rig.editor.GetSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}

TEST(LegacyGuiEditor, CloseForgetsThePages)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    rig.editor.MakeAboutBackground(3);
    rig.editor.DoClose();
    EXPECT_EQ(rig.editor.GetMainView(), nullptr);
    EXPECT_EQ(rig.editor.GetMainBackground(), nullptr);
    EXPECT_EQ(rig.editor.GetAboutView(), nullptr);
    EXPECT_EQ(rig.editor.GetAboutBackground(), nullptr);
    // Nothing is compared after these two calls. They must simply find no page and return, since
    // the pages were destroyed by the close.
    rig.editor.ShowMain();
    rig.editor.SetSize(10, 10);
}

TEST(LegacyGuiEditor, MetersAreTaggedByChannelAndFedAtIdle)
{
    LegacyRig<JOldGuiEditor> rig;
    rig.editor.MakeBackground(1);
    // The meter is made with tag 99 to show that AddVuMeter replaces it by the channel, which is
    // how the idle knows the level to hand over.
    auto* meter = new BarMeter(&rig.editor, JRect{10, 10, 110, 16}, 99);
    EXPECT_EQ(rig.editor.AddVuMeter(meter, 1), meter);
    EXPECT_EQ(meter->GetTag(), 1);
    EXPECT_FALSE(meter->GetMouseEnabled());
    EXPECT_TRUE(rig.editor.GetMainView()->HasSubPane(meter));

    JVuBuffer buffer(2, 0.0f);
    rig.editor.SetEditorProperty(kKVP_PropertyVuBuffer, &buffer);
    buffer.SetValue(1, 0.6f, 0);
    buffer.Update();
    TestClock clock;
    RecordingEventImp imp(clock);
    JEvent event(&imp);
    rig.editor.DoIdle(&event, JPoint{500, 500}, 0, 0, 0);
    EXPECT_FLOAT_EQ(meter->GetValue(), 0.6f);
    // The buffer is declared after the rig and is therefore destroyed first, so the editor is
    // given null in its place before the scope ends.
    rig.editor.SetEditorProperty(kKVP_PropertyVuBuffer, nullptr);
}

TEST(LegacyHoverGuiEditor, PanesGoOnTheLayersOfHoverPages)
{
    LegacyRig<JOldHoverGuiEditor> rig;
    rig.editor.MakeBackground(1);
    rig.editor.MakeAboutBackground(3);
    auto* main = dynamic_cast<JHoverView*>(rig.editor.GetMainView());
    auto* about = dynamic_cast<JHoverView*>(rig.editor.GetAboutView());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(about, nullptr);
    // A hover page has two layers, and its background picture belongs on the lower one, the base
    // view, beneath whatever is added to the page.
    EXPECT_TRUE(main->GetBaseView()->HasSubPane(rig.editor.GetMainBackground()));
    EXPECT_TRUE(about->GetBaseView()->HasSubPane(rig.editor.GetAboutBackground()));

    auto* knob = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 0);
    auto* floating = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 1);
    auto* meter = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 5);
    auto* aboutKnob = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 2);
    auto* aboutFloating = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 3);
    auto* aboutMeter = new BarMeter(&rig.editor, JRect{0, 0, 10, 10}, 5);
    // Ordinary controls and meters go on the base view and hover controls on the hover view. The
    // about page follows the same rule through calls of its own, so a pane landing on the wrong
    // page would be noticed too.
    rig.editor.AddEditorControl(knob);
    rig.editor.AddHoverControl(floating);
    rig.editor.AddVuMeter(meter, 0);
    rig.editor.AddAboutEditorControl(aboutKnob);
    rig.editor.AddAboutHoverControl(aboutFloating);
    rig.editor.AddAboutVuMeter(aboutMeter, 1);
    EXPECT_TRUE(main->GetBaseView()->HasSubPane(knob));
    EXPECT_TRUE(main->GetHoverView()->HasSubPane(floating));
    EXPECT_TRUE(main->GetBaseView()->HasSubPane(meter));
    EXPECT_TRUE(about->GetBaseView()->HasSubPane(aboutKnob));
    EXPECT_TRUE(about->GetHoverView()->HasSubPane(aboutFloating));
    EXPECT_TRUE(about->GetBaseView()->HasSubPane(aboutMeter));
    EXPECT_EQ(aboutMeter->GetTag(), 1);

    auto* view = new JView(&rig.editor, JRect{0, 0, 5, 5});
    auto* upper = new JView(&rig.editor, JRect{0, 0, 5, 5});
    EXPECT_EQ(rig.editor.AddEditorView(view), view);
    EXPECT_EQ(rig.editor.AddHoverView(upper), upper);
    EXPECT_TRUE(main->GetBaseView()->HasSubPane(view));
    EXPECT_TRUE(main->GetHoverView()->HasSubPane(upper));
}

TEST(LegacyHoverGuiEditor, TheBackgroundIsDrawnUnderTheControls)
{
    LegacyRig<JOldHoverGuiEditor> rig;
    rig.editor.MakeBackground(1);
    // The frame is 100 x 50, the size of image 2, placed at (10, 10), so it lies wholly within the
    // background.
    rig.editor.AddEditorControl(JBitmapPicture::Create(&rig.editor, JRect{10, 10, 110, 60}, 0,
                                                       rig.editor.GetBitmap(2), kKVP_Point00));
    Screen screen;
    rig.editor.DoUpdate(&screen.canvas, 0, kKVP_Rect0000);
    std::vector<std::string> blits = screen.log->Only({"DrawBitmapCopy"});
    // The log keeps the order of painting, so the background must come first. The number of blits
    // is only a lower limit, and the texts are matched in part, so the test does not depend on
    // which surface was drawn on.
    ASSERT_GE(blits.size(), 2u);
    EXPECT_THAT(blits[0], testing::HasSubstr("#1 0 0 312 166")) << blits[0];
    EXPECT_THAT(blits[1], testing::HasSubstr("#2 10 10 110 60")) << blits[1];
}

} // namespace legacy_test
