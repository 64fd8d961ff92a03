/*
 * Checks how the parameter storage translates between effect parameters, instrument slots and
 * resource ids, how the wrapper owns and serves an effect and its editor, and how a bound widget
 * carries values both ways. The storage tests feed it tables that stop at an end row, then bind
 * notifiers so that ranges and texts come from the test memory API. The wrapper tests read the
 * order of deletions from a shared log. The widget tests follow an edit out to the memory API's
 * table and a value from the instrument back to the effect and its knob.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QObject>

#include "R7QTestSupport.h"
#include "effectframework/JConvProcs.h"
#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/JR7QWrapper.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"

namespace r7q_storage_wrapper_test
{

using namespace r7q_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

// --- tables
// -------------------------------------------------------------------------------------------------

const KVP_R7QIndexInfo kRows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 10}, {4, -1}, {-2, -1}, {9, 9}};

TEST(R7QStorage, IndexTableMapsBothWays)
{
    JR7QParameterStorage storage;
    storage.SetIndexInfoList(kRows);
    EXPECT_EQ(storage.IndexList().size(), 5u) << "copied up to the end row";
    struct Case
    {
        int slot;
        long index;
    };
    // Slot 9 gives -2 because its row stands after the end row {-2, -1} and is not copied. Slot -1
    // is matched like a number and finds the row {4, -1}.
    for (const Case& c : {Case{10, 3}, Case{4, -2}, Case{0, 0}, Case{2, 2}, Case{9, -2}, Case{-1, 4}})
        EXPECT_EQ(storage.R7QIndexToKVPIndex(c.slot), c.index) << "slot " << c.slot;
    // An answer of -1 has two sources: parameter 4 has a row that holds -1, while 7 and 9 have no
    // row at all.
    for (const Case& c : {Case{10, 3}, Case{-1, 4}, Case{-1, 7}, Case{1, 1}, Case{-1, 9}})
        EXPECT_EQ(storage.KVPIndexToR7QIndex(c.index), c.slot) << "index " << c.index;

    // Slot 3 and parameter 1 both occur twice, so the first match is checked in each direction.
    const KVP_R7QIndexInfo twice[] = {{0, 3}, {1, 3}, {1, 7}, {-2, -1}};
    storage.SetIndexInfoList(twice);
    EXPECT_EQ(storage.R7QIndexToKVPIndex(3), 0) << "the first row wins";
    EXPECT_EQ(storage.KVPIndexToR7QIndex(1), 3);
    EXPECT_EQ(storage.R7QIndexToKVPIndex(10), -2) << "the list was replaced";

    const KVP_R7QIndexInfo none[] = {{-2, -1}};
    storage.SetIndexInfoList(none);
    EXPECT_THAT(storage.IndexList(), IsEmpty());
}

TEST(R7QStorage, BitmapTableEndsAtANullNameOrAZeroId)
{
    JR7QParameterStorage storage;
    // The null name in the second row ends the table although its id is 6, so id 7 is out of
    // reach.
    const KVP_R7QBitmapInfo nullName[] = {{5, ":/img/a.png"}, {6, nullptr}, {7, ":/img/c.png"}, {0, nullptr}};
    storage.SetBitmapInfoList(nullName);
    EXPECT_EQ(storage.BitmapList().size(), 1u);
    EXPECT_STREQ(storage.KVPResourceIDToR7QPixmapName(5), ":/img/a.png");
    EXPECT_EQ(storage.KVPResourceIDToR7QPixmapName(7), nullptr);

    // Here a zero id ends the table although its row has a name. The repeated id 5 is kept, which
    // makes the size 2, but a lookup stops at the first of the two.
    const KVP_R7QBitmapInfo zeroId[] = {{5, ":/img/a.png"}, {5, ":/img/b.png"}, {0, ":/img/c.png"}, {8, "x"}};
    storage.SetBitmapInfoList(zeroId);
    EXPECT_EQ(storage.BitmapList().size(), 2u);
    EXPECT_STREQ(storage.KVPResourceIDToR7QPixmapName(5), ":/img/a.png") << "the first row wins";
    EXPECT_EQ(storage.KVPResourceIDToR7QPixmapName(8), nullptr);
}

// A storage of three parameters (0 .. 1, integer texts) over the table above, with notifiers on three device
// parameters of the memory API.
const KVP_ParameterDefine kDefinitions[] = {{0, 0.0f, 1.0f, 0.0f, "a", "", &_IntConv, nullptr, 0},
                                            {0, 0.0f, 1.0f, 0.0f, "b", "", &_IntConv, nullptr, 0},
                                            {0, 0.0f, 1.0f, 0.0f, "c", "", &_IntConv, nullptr, 0}};
const float kValues[] = {0.0f, 0.0f, 0.0f};
const KVP_BankDefine kBanks[] = {{"Init", kValues}};

// Leaves the storage unbound after SetUp, so that a test can look at that state before it calls
// Bind. Members are destroyed in reverse order: the storage goes first, then the owner given to
// the notifiers, and the memory API last.
class BoundStorage : public testing::Test
{
protected:
    void SetUp() override
    {
        // The three addresses differ in their ranges: 0 .. 127, a single value 5, and -3 .. 4 with
        // a negative end.
        api->add("wide", Parameter{40, 0, 0, 12, 0, 127, 64});
        api->add("single", Parameter{40, 1, 0, 5, 5, 5, 5});
        api->add("narrow", Parameter{40, 2, 0, 1, -3, 4, 0});
        storage.SetIndexInfoList(kRows);
        storage.Create(kDefinitions, kBanks, 1, 3);
    }
    CSimpleNotifier* Notifier(const char* address)
    {
        return CSimpleNotifier::Create(*api, &owner, QString::fromLatin1(address), 0, nullptr);
    }
    // Binds slots 0 to 2, which kRows maps to the effect parameters of the same numbers, so slot
    // and parameter index can be read as one in these tests.
    void Bind()
    {
        storage.SetMemAPI(api.api);
        storage.SetMemProxy(0, Notifier("wide"));
        storage.SetMemProxy(1, Notifier("single"));
        storage.SetMemProxy(2, Notifier("narrow"));
    }

    BlockMemAPIHolder api;
    QObject owner;
    JR7QParameterStorage storage;
};

// UpdateR7QParameterInfo answers true only when it changed the range. The resolution is one part
// in the number of device values: 0 .. 127 has 128 values and gives 1/128, -3 .. 4 has 8 and gives
// 1/8.
TEST_F(BoundStorage, DeviceRangeBecomesTheJLibRangeOnce)
{
    EXPECT_FALSE(storage.UpdateR7QParameterInfo(0)) << "no memory API, no proxy";
    storage.SetMemAPI(api.api);
    EXPECT_FALSE(storage.UpdateR7QParameterInfo(0)) << "no proxy";
    Bind();
    EXPECT_TRUE(storage.UpdateR7QParameterInfo(0));
    EXPECT_FLOAT_EQ(storage.GetJLibMinValue(0), 0.0f);
    EXPECT_FLOAT_EQ(storage.GetJLibMaxValue(0), 127.0f);
    EXPECT_FLOAT_EQ(storage.GetResolution(0), 1.0f / 128.0f);
    EXPECT_FALSE(storage.UpdateR7QParameterInfo(0)) << "nothing changed the second time";

    // With equal ends there is no span to divide, so the definition's range 0 .. 1 stays and the
    // resolution remains 0.01.
    EXPECT_FALSE(storage.UpdateR7QParameterInfo(1)) << "a range of one value";
    EXPECT_FLOAT_EQ(storage.GetJLibMinValue(1), 0.0f);
    EXPECT_FLOAT_EQ(storage.GetJLibMaxValue(1), 1.0f);
    EXPECT_FLOAT_EQ(storage.GetResolution(1), 0.01f);

    EXPECT_TRUE(storage.UpdateR7QParameterInfo(2));
    EXPECT_FLOAT_EQ(storage.GetJLibMinValue(2), -3.0f);
    EXPECT_FLOAT_EQ(storage.GetJLibMaxValue(2), 4.0f);
    EXPECT_FLOAT_EQ(storage.GetResolution(2), 1.0f / 8.0f);

    // The argument is a slot: kRows turns slot 10 into effect parameter 3, but Create made only
    // parameters 0 to 2. The bound notifier alone is therefore not enough.
    storage.SetMemProxy(10, Notifier("wide"));
    EXPECT_FALSE(storage.UpdateR7QParameterInfo(10)) << "effect parameter 3 does not exist";
}

TEST_F(BoundStorage, ProxiesOnlyForSlotsZeroToFifteen)
{
    CSimpleNotifier* notifier = Notifier("wide");
    storage.SetMemProxy(16, notifier);
    storage.SetMemProxy(-1, notifier);
    EXPECT_EQ(storage.GetMemProxyByR7QIndex(16), nullptr);
    EXPECT_EQ(storage.GetMemProxyByR7QIndex(-1), nullptr);
    // The same notifier is found under the other numbering, because slot 10 belongs to parameter
    // 3. Parameter 4 maps to slot -1, which holds no notifier.
    storage.SetMemProxy(10, notifier);
    EXPECT_EQ(storage.GetMemProxyByKVPIndex(3), notifier);
    EXPECT_EQ(storage.GetMemProxyByKVPIndex(4), nullptr) << "an editor-only parameter";
}

TEST_F(BoundStorage, DeviceTextsAreTheInstrumentsOwn)
{
    char text[16];
    storage.JLibToDisplay(0, 12.9f, text, 15);
    EXPECT_STREQ(text, "12") << "unbound: the effect's own formatter";
    Bind();
    storage.JLibToDisplay(0, 12.9f, text, 15);
    EXPECT_STREQ(text, "v12") << "the display text of 12";
    // Rounding down would give -1 here, so this tells truncation from floor.
    storage.JLibToDisplay(0, -0.5f, text, 15);
    EXPECT_STREQ(text, "v0") << "truncated toward zero";
    // The full text would be "v123". The length counts characters without the terminator, so 2
    // leaves "v1".
    storage.JLibToDisplay(0, 123.0f, text, 2);
    EXPECT_STREQ(text, "v1") << "at most two characters";
    // Makes MAPI_getRawStringForValue fail while the notifiers stay bound, which brings back the
    // effect's own formatter.
    api->texts = false;
    storage.JLibToDisplay(0, 12.9f, text, 15);
    EXPECT_STREQ(text, "12") << "the memory API has no text";
    // The buffer still holds "12" from the call before, so the empty result shows that it was
    // written to.
    storage.JLibToDisplay(4, 7.2f, text, 15);
    EXPECT_STREQ(text, "") << "parameter 4 has no definition here";
}

// --- the wrapper
// --------------------------------------------------------------------------------------------

// An effect and a GUI editor that log their ends.
class EndingEffect : public JOldEffect
{
public:
    EndingEffect(JEffectWrapper* wrapper, std::vector<std::string>& log) : JOldEffect(wrapper), log(log) {}
    ~EndingEffect() override { log.push_back("effect deleted"); }
    void Dispose() override { log.push_back("effect disposed"); }

private:
    // A reference to the test's vector, which must outlive this object because the destructor
    // still writes to it.
    std::vector<std::string>& log;
};

class EndingEditor : public JOldGuiEditor
{
public:
    EndingEditor(JEditorWrapper* wrapper, std::vector<std::string>& log) : JOldGuiEditor(wrapper), log(log) {}
    ~EndingEditor() override { log.push_back("editor deleted"); }
    void Close() override { log.push_back("editor closed"); }

private:
    std::vector<std::string>& log;
};

// The wrapper deletes what it was given: an effect when another replaces it, and both parts at its
// own end. The editor has to go first, while the effect it works on still exists.
TEST(R7QWrapper, OwnsEffectAndEditorAndEndsTheEditorFirst)
{
    // Declared outside the inner block so that the entries written by the wrapper's destructor can
    // still be read afterwards.
    std::vector<std::string> log;
    {
        JR7QWrapper wrapper(nullptr);
        auto* effect = new EndingEffect(&wrapper, log);
        auto* editor = new EndingEditor(&wrapper, log);
        wrapper.SetEffect(effect);
        wrapper.SetGuiEditor(editor);
        editor->DoOpen(kKVP_Point00);
        // Setting the pointer already held must not count as a replacement, or the wrapper would
        // delete the object it goes on using.
        wrapper.SetEffect(effect);
        wrapper.SetGuiEditor(editor);
        EXPECT_THAT(log, IsEmpty()) << "the same objects again: nothing";

        // Only the replaced effect is disposed and deleted; the open editor leaves no entry. The
        // log is then cleared, so the last check sees the second effect alone.
        auto* second = new EndingEffect(&wrapper, log);
        wrapper.SetEffect(second);
        EXPECT_THAT(log, ElementsAre("effect disposed", "effect deleted"));
        log.clear();
    }
    EXPECT_THAT(log, ElementsAre("editor closed", "editor deleted", "effect disposed", "effect deleted"));
}

// A wrapper without effect, editor and storage must still answer each of these calls: the property
// calls with false, the image call with null, and the parameter edit by doing nothing.
TEST(R7QWrapper, AnswersWithoutItsPartsAndMakesBackEndsThatNeverOpen)
{
    JR7QWrapper wrapper(nullptr);
    int data = 0;
    EXPECT_FALSE(wrapper.KVP_SetEditorProperty(3, &data));
    EXPECT_FALSE(wrapper.KVP_GetEditorProperty(3, &data));
    EXPECT_FALSE(wrapper.KVP_SetEffectProperty(3, &data));
    EXPECT_FALSE(wrapper.KVP_GetEffectProperty(3, &data));
    wrapper.KVP_SetEffectParameter(0, 0.5f);
    EXPECT_EQ(wrapper.KVP_CreateBitmapImp(1), nullptr) << "no storage, no images";

    KVP_TimeInfo info;
    // A value other than zero beforehand shows that the call overwrites the word instead of
    // leaving it.
    info.words[0] = 9;
    wrapper.KVP_GetTimeInfo(info);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(info.words[i], 0) << i;
    EXPECT_EQ(info.words[13], 2);

    // The caller owns the back ends that the wrapper creates, hence the unique_ptr.
    std::unique_ptr<JTextEditImp> text(wrapper.KVP_CreateTextEditImp());
    std::unique_ptr<JMatrixMenuImp> menu(wrapper.KVP_CreateMatrixMenuImp());
    EXPECT_FALSE(text->TakeFocus(nullptr, kKVP_Point00, 1, 0, 0));
    EXPECT_FALSE(text->LooseFocus(true));
    char buffer[4] = "abc";
    text->GetText(buffer, 3);
    EXPECT_STREQ(buffer, "abc") << "writes nothing";
    EXPECT_FALSE(menu->TakeFocus(nullptr, kKVP_Point00, 1, 0, 0));
    EXPECT_FALSE(menu->LooseFocus(true));
}

TEST(R7QWrapper, ImagesComeFromTheStoragesBitmapTable)
{
    JR7QWrapper wrapper(nullptr);
    JR7QParameterStorage storage;
    storage.SetBitmapInfoList(TestBitmapTable());
    wrapper.SetParameterStorage(&storage);
    std::unique_ptr<JBitmapImp> knob(wrapper.KVP_CreateBitmapImp(kKnobId));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetResourceID(), kKnobId);
    EXPECT_EQ(knob->GetWidth(), 30);
    // The height is that of the whole strip, 31 frames of 30 pixels or 930, not of one frame.
    EXPECT_EQ(knob->GetHeight(), 30 * 31);
    EXPECT_EQ(wrapper.KVP_CreateBitmapImp(99), nullptr);
    // The storage is declared after the wrapper and so is destroyed before it. Clearing the
    // pointer keeps the wrapper from holding a dead one.
    wrapper.SetParameterStorage(nullptr);
}

// The test widget bound to the voice insertion block of a memory API.
class BoundWidget : public testing::Test
{
protected:
    using Binding = PvxInsertionEditorIEditorExtensions<TestFxEditor>;

    void SetUp() override
    {
        // The block has to be in the table before EX_postInitialize, because MAPI_assignServer
        // binds only addresses it finds there.
        api->addBlock(QStringLiteral("FCkVoiceInsertionBlockParam16"), 100, 3);
        widget = std::make_unique<Binding>(nullptr, "fx", Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
        widget->EX_postInitialize(api.api);
        // Drops what the binding itself logged, so the tests see only the events they cause.
        api->clearLog();
    }
    float Effect(long index) { return widget->effect()->DoGetParameter(index); }

    BlockMemAPIHolder api;
    std::unique_ptr<Binding> widget;
};

TEST_F(BoundWidget, AnEditorOnlyEditChangesTheEffectAndSendsNothing)
{
    // kTestIndexTable gives parameter 5 the slot -1, so there is no device parameter to send to
    // and the effect takes the value directly.
    widget->wrapper().KVP_SetEffectParameter(5, 0.25f);
    EXPECT_FLOAT_EQ(Effect(5), 0.25f);
    EXPECT_THAT(api->events(), IsEmpty());
}

TEST_F(BoundWidget, ADeviceEditChangesTheEffectOnlyWhenTheNotifierReportsBack)
{
    CSimpleNotifier* notifier = widget->notifierAt(5);
    ASSERT_NE(notifier, nullptr);
    // Cuts the way back from the notifier to the widget, so the edit can be seen after it was sent
    // and before it is reported.
    QObject::disconnect(notifier, nullptr, widget.get(), nullptr);
    const float before = Effect(3);
    // Parameter 3 stands for slot 5: 0.5 of 0 .. 127 is 63.5, the integer conversion makes it 64.
    widget->wrapper().KVP_SetEffectParameter(3, 0.5f);
    // Slots count from 0 and the address names from 1, so slot 5 is kParameter6.
    EXPECT_THAT(api->events("set"), ElementsAre("set FCkVoiceInsertionBlockParam16/kParameter6=64"));
    EXPECT_FLOAT_EQ(Effect(3), before) << "not reported back yet";
    // Delivers the missing report by hand. The effect ends at 64/127 and not at the 0.5 of the
    // edit, because it takes the whole number the device holds.
    widget->parameterChanged(5, notifier->getValue());
    EXPECT_FLOAT_EQ(Effect(3), 64.0f / 127.0f);
}

TEST_F(BoundWidget, ValuesFromTheInstrumentReachTheEffectAndTheKnobs)
{
    // kParameter11 is slot 10, which kTestIndexTable gives to effect parameter 4.
    api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter11"), 100);
    EXPECT_FLOAT_EQ(Effect(4), 100.0f / 127.0f);
    // The effect has the value at once, but the knob is brought up to date only by the widget's
    // timer.
    Tick(*widget);
    EXPECT_FLOAT_EQ(widget->panel()->knobs[4]->GetValue(), 100.0f / 127.0f) << "at the next tick";
    EXPECT_THAT(api->events("set"), IsEmpty()) << "a received value is not sent back";
}

} // namespace r7q_storage_wrapper_test
