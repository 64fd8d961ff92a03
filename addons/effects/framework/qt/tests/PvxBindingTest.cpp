/*
 * Checks how an effect window is tied to a memory API. EX_postInitialize gives the window sixteen
 * notifiers as direct children, one per parameter of its block, and in the variants with a meter
 * one meter notifier as well. Values then travel both ways: a change in the memory API arrives at
 * the window as a slot and a value, and an edit in the panel is written to the notifier's address.
 * The tests watch this through the window's recorded changes and the memory API's event log, and
 * also cover binding twice, rebinding and binding to null.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>
#include <QVariant>

#include "R7QTestSupport.h"
#include "devicelink/MeterNotifier.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"

namespace pvx_binding_test
{

using namespace r7q_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

// Every block of the instrument that a binding can take, in one memory API: parameters at element 100 +
// block, meters at 200 + block.
void AddBlocks(BlockMemAPI& api)
{
    // The blocks are registered together, so a window that picked the wrong one would still find
    // valid addresses; only comparing the names shows the mistake. Reverb and chorus get no meter
    // table, in line with their variants having no meter.
    api.addBlock(QStringLiteral("FCkVoiceInsertionBlockParam16"), 100, 3,
                 QStringLiteral("FCkVoiceInsertionBlockMeter"), 217);
    api.addBlock(QStringLiteral("FDkMultiInsertionBlockParam16"), 103, 0,
                 QStringLiteral("FDkMultiInsertionBlockMeter"), 214);
    api.addBlock(QStringLiteral("00kMultiMasterEffectParam16"), 104, 0,
                 QStringLiteral("00kMultiMasterEffectMeter"), 216);
    api.addBlock(QStringLiteral("00kMultiReverbParam16"), 102, 0);
    api.addBlock(QStringLiteral("00kMultiChorusParam16"), 101, 0);
}

std::vector<CMeterNotifier*> Meters(QObject& window)
{
    // Only direct children count, which also proves that the window itself is the parent.
    const QList<CMeterNotifier*> found = window.findChildren<CMeterNotifier*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

// The notifiers made for the sixteen slots, without the meter notifiers' own.
std::vector<CSimpleNotifier*> SlotNotifiers(QObject& window)
{
    std::vector<CSimpleNotifier*> found;
    // The search for CSimpleNotifier also returns objects of derived classes, so meter notifiers
    // have to be filtered out by the cast; otherwise a window with a meter would count 17.
    for (CSimpleNotifier* notifier : window.findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<CMeterNotifier*>(notifier) == nullptr)
            found.push_back(notifier);
    return found;
}

// One window class with what it should bind to. A null meter means that the window must not create
// a meter notifier.
struct Variant
{
    const char* name;
    std::function<std::unique_ptr<PvxEditor>()> make;
    const char* table;
    const char* meter;
};

// Defers construction, so each run of the loop gets a fresh window next to its own memory API. The
// block is captured by value because the returned function outlives this call.
template <class Binding> std::function<std::unique_ptr<PvxEditor>()> Maker(PvxEditor::EAssignBlock block)
{
    return [block] { return std::make_unique<Binding>(nullptr, "fx", Qt::WindowFlags(), block); };
}

std::vector<Variant> Variants()
{
    return {
        {"voice insertion",
         Maker<PvxInsertionEditorIEditorExtensions<TestFxEditor>>(PvxEditor::kVoiceInsertion),
         "FCkVoiceInsertionBlockParam16", nullptr},
        {"voice insertion with meter",
         Maker<PvxInsertionEditorIEditorExtensionsWithMeter<TestFxEditor>>(PvxEditor::kVoiceInsertion),
         "FCkVoiceInsertionBlockParam16", "FCkVoiceInsertionBlockMeter/kLevelMeter"},
        {"A/D insertion", Maker<PvxAdInsertionEditorIEditorExtensions<TestFxEditor>>(PvxEditor::kADInsertion),
         "FDkMultiInsertionBlockParam16", nullptr},
        {"A/D insertion with meter",
         Maker<PvxAdInsertionEditorIEditorExtensionsWithMeter<TestFxEditor>>(PvxEditor::kADInsertion),
         "FDkMultiInsertionBlockParam16", "FDkMultiInsertionBlockMeter/kLevelMeter"},
        {"master", Maker<PvxMasterEditorIEditorExtensions<TestFxEditor>>(PvxEditor::kMasterEffect),
         "00kMultiMasterEffectParam16", nullptr},
        {"master with meter",
         Maker<PvxMasterEditorIEditorExtensionsWithMeter<TestFxEditor>>(PvxEditor::kMasterEffect),
         "00kMultiMasterEffectParam16", "00kMultiMasterEffectMeter/kLevelMeter"},
        {"reverb", Maker<PvxReverbEditorIEditorExtensions<TestFxEditor>>(PvxEditor::kReverb),
         "00kMultiReverbParam16", nullptr},
        {"chorus", Maker<PvxChorusEditorIEditorExtensions<TestFxEditor>>(PvxEditor::kChorus),
         "00kMultiChorusParam16", nullptr},
    };
}

TEST(PvxBinding, EachVariantBindsItsBlocksSixteenParametersAndMeter)
{
    // The memory API is declared before the window in each round, so the window and its notifiers
    // are destroyed first. A failed ASSERT leaves the whole test, and the variants after it are
    // then not tried.
    for (const Variant& variant : Variants())
    {
        SCOPED_TRACE(variant.name);
        BlockMemAPIHolder api;
        AddBlocks(*api);
        std::unique_ptr<PvxEditor> window = variant.make();
        // The interface is a separate base of the concrete window, so it is reached by a
        // cross-cast that fails with null if a variant does not implement it.
        auto* extensions = dynamic_cast<IEditorExtensions*>(window.get());
        ASSERT_NE(extensions, nullptr);
        EXPECT_EQ(extensions->EX_postInitialize(api.api), 0);

        EXPECT_EQ(window->memAPI(), api.api);
        for (int slot = 0; slot < 16; ++slot)
        {
            CSimpleNotifier* notifier = window->notifierAt(slot);
            ASSERT_NE(notifier, nullptr) << slot;
            // Slots count from 0 and parameter names from 1: slot 0 is kParameter1 and slot 15 is
            // kParameter16.
            EXPECT_EQ(notifier->namedAddress(),
                      QStringLiteral("%1/kParameter%2").arg(variant.table).arg(slot + 1));
            EXPECT_EQ(notifier->parent(), window.get());
            EXPECT_EQ(notifier->memAPI(), api.api) << "bound";
        }
        EXPECT_EQ(SlotNotifiers(*window).size(), 16u);
        std::vector<CMeterNotifier*> meters = Meters(*window);
        if (variant.meter == nullptr)
        {
            EXPECT_THAT(meters, IsEmpty());
            // Showing and hiding must also work where there is no meter to start or stop.
            window->setVisible(true);
            window->setVisible(false);
            continue;
        }
        ASSERT_EQ(meters.size(), 1u);
        EXPECT_EQ(meters[0]->namedAddress(), QString::fromLatin1(variant.meter));
    }
}

// A voice insertion window with meter, bound to a memory API that knows every block.
class Bound : public testing::Test
{
protected:
    using Window = PvxInsertionEditorIEditorExtensionsWithMeter<TestFxEditor>;

    void SetUp() override
    {
        AddBlocks(*api);
        window = std::make_unique<Window>(nullptr, "fx", Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
        ASSERT_EQ(window->EX_postInitialize(api.api), 0);
        // Binding itself logs events and reports values; clearing them lets a test see only what
        // it causes.
        api->clearLog();
        window->changed.clear();
        window->meterLevels.clear();
    }

    // Declared before the window, so it is destroyed after it.
    BlockMemAPIHolder api;
    std::unique_ptr<Window> window;
};

TEST_F(Bound, SlotFourFollowsParameterFive)
{
    api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter5"), 77);
    // Each entry is a slot and its raw value; the second case checks the last slot, 15.
    EXPECT_THAT(window->changed, ElementsAre(std::pair{4, 77}));
    window->changed.clear();
    api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter16"), 3);
    EXPECT_THAT(window->changed, ElementsAre(std::pair{15, 3}));
}

TEST_F(Bound, BindingTakesTheDeviceRangesIntoThePanel)
{
    // The effect's parameters and the slots are numbered differently: parameters 0 to 4 stand for
    // slots 0, 1, 2, 5 and 10, while parameter 5 belongs to the editor alone and has no slot.
    EXPECT_FLOAT_EQ(window->storage()->GetJLibMaxValue(0), 127.0f);
    EXPECT_FLOAT_EQ(window->storage()->GetJLibMaxValue(4), 127.0f) << "parameter 4 stands for slot 10";
    EXPECT_FLOAT_EQ(window->storage()->GetJLibMaxValue(5), 10.0f)
        << "the editor's own parameter keeps its range";
    EXPECT_THAT(window->panel()->parameterInfoChanges, ElementsAre(0, 1, 2, 3, 4));
    // The memory API reported each value while its notifier was made, before the range was known.
    EXPECT_FLOAT_EQ(window->effect()->DoGetParameter(0), 10.0f / 127.0f);
    EXPECT_FLOAT_EQ(window->effect()->DoGetParameter(3), 60.0f / 127.0f) << "slot 5 holds 60";
}

TEST_F(Bound, TheSameMemoryAPIAgainCreatesNothing)
{
    const std::vector<CSimpleNotifier*> before = SlotNotifiers(*window);
    EXPECT_EQ(window->EX_postInitialize(api.api), 0);
    // Comparing the pointers, not just the count, shows that the notifiers were kept and not
    // rebuilt.
    EXPECT_EQ(SlotNotifiers(*window), before);
    EXPECT_EQ(Meters(*window).size(), 1u);
    EXPECT_THAT(api->events("assign"), IsEmpty());
}

TEST_F(Bound, AnotherMemoryAPIReplacesTheFirstBindingSoEditsAreWrittenOnce)
{
    BlockMemAPIHolder second;
    AddBlocks(*second);
    EXPECT_EQ(window->EX_postInitialize(second.api), 0);
    // The second binding reports its own values to the window, so they are dropped before the edit
    // is checked.
    window->changed.clear();
    EXPECT_EQ(window->memAPI(), second.api);
    EXPECT_EQ(SlotNotifiers(*window).size(), 16u) << "the first set is gone";
    ASSERT_EQ(Meters(*window).size(), 1u) << "and so is the first meter notifier";
    EXPECT_EQ(Meters(*window)[0]->memAPI(), second.api);
    // The storage must point at the new notifier, since edits reach the memory API through it.
    EXPECT_EQ(window->storage()->GetMemProxyByR7QIndex(0), window->notifierAt(0));

    // Parameter 1 is slot 1, written as kParameter2. The raw value is 0.5 x 127 = 63.5, rounded to
    // 64.
    window->wrapper().KVP_SetEffectParameter(1, 0.5f);
    EXPECT_THAT(api->events("set"), IsEmpty());
    EXPECT_THAT(second->events("set"), ElementsAre("set FCkVoiceInsertionBlockParam16/kParameter2=64"));
    api->setFromInstrument(QStringLiteral("FCkVoiceInsertionBlockParam16/kParameter2"), 5);
    // The single entry is the edit itself; the 5 set in the first memory API is absent because its
    // notifiers no longer exist.
    EXPECT_THAT(window->changed, ElementsAre(std::pair{1, 64})) << "the old memory API reaches nothing";
}

TEST_F(Bound, MeterWordsReachTheMeterAndShowingStartsIt)
{
    std::vector<CMeterNotifier*> meters = Meters(*window);
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0]->parent(), window.get()) << "the meter notifier goes with the window";
    // One word carries both channels: the low byte 0x40 is 64 and comes first, the high byte 0x2A
    // is 42.
    meters[0]->setValue(0x2A40);
    EXPECT_THAT(window->meterLevels, ElementsAre(64, 42));

    api->add(QStringLiteral("00kEditorState/kOnline"), Parameter{220, 4, 0, 2, 0, 2, 0});
    window->setVisible(true);
    EXPECT_THAT(api->events("write"), ElementsAre("write")) << "started: asks the instrument for its meter";
    // The meter's timer runs only while the window is shown, so a hidden window does not keep
    // polling.
    EXPECT_TRUE(meters[0]->timer()->isActive());
    window->setVisible(false);
    EXPECT_FALSE(meters[0]->timer()->isActive());
}

TEST(PvxBinding, ExtensionAnswersThroughTheInterface)
{
    using Window = PvxInsertionEditorIEditorExtensions<TestFxEditor>;
    Window window(nullptr, "fx", Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    IEditorExtensions* extensions = &window;
    EXPECT_EQ(extensions->EX_execute(), static_cast<int>(0x80000001u));
    // Saving and loading report success but leave the caller's value as it was.
    QVariant variant(42);
    EXPECT_EQ(extensions->ppd_save(&variant), 0);
    EXPECT_EQ(variant, QVariant(42));
    EXPECT_EQ(extensions->ppd_load(&variant), 0);
    EXPECT_EQ(variant, QVariant(42));

    EXPECT_EQ(extensions->EX_module(nullptr), static_cast<int>(0x80000008u));
    // Merely an address to recognise; the test compares it and does not call through it.
    auto* marker = reinterpret_cast<IGenericEditorPluginInterface*>(&window);
    // Starts out non-null so that the null written by the failing call can be seen.
    IGenericEditorPluginInterface* out = marker;
    EXPECT_EQ(extensions->EX_module(&out), static_cast<int>(0x80000008u));
    EXPECT_EQ(out, nullptr) << "no add-on yet: null is written";
    window.module = marker;
    EXPECT_EQ(extensions->EX_module(&out), 0);
    EXPECT_EQ(out, marker);

    EXPECT_EQ(window.memapi(), nullptr);
    // A null memory API is accepted with result 0 and simply leaves the window unbound.
    EXPECT_EQ(extensions->EX_postInitialize(nullptr), 0);
    EXPECT_THAT(SlotNotifiers(window), IsEmpty()) << "no memory API, no notifiers";
}

} // namespace pvx_binding_test
