#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "Gallery.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/Keyboard.h"

namespace keyboard_test
{

using widget_bench::Parameter;
using widget_bench::pixel;
using widget_bench::RecordingMemAPI;

const QColor kPush(0xe0, 0x30, 0x20);
const QColor kOn(0x20, 0xc0, 0x40);

// The keyboard of the examples: notes 36 .. 96, 84 pixels an octave, white keys 12 x 40, black keys 8 x 24.
void configure(CKeyboard& keyboard)
{
    keyboard.setNoteNumMin(36);
    keyboard.setNoteNumMax(96);
    keyboard.setOctaveWidth(84);
    keyboard.setWhiteKeySize(QSize(12, 40));
    keyboard.setBlackKeySize(QSize(8, 24));
    keyboard.setVelocityMin(1);
    keyboard.setVelocityMax(127);
    keyboard.setPushKeyColor(kPush);
    keyboard.setElementOnKeyColor(kOn);
    keyboard.resize(6 * 84 + 20, 44);
}

// The event position that lands, after the 1 left and 3 up correction, on a keyboard point.
QPoint at(int x, int y)
{
    return QPoint(x + 1, y + 3);
}

// The x of the middle of a white note's lower part on the example keyboard (notes from 36, C at 84 for 48).
int whiteMiddle(int note)
{
    static const int kWhiteIndex[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    return (note / 12 - 3) * 84 + kWhiteIndex[note % 12] * 12 + 6;
}

class Keyboard : public testing::Test
{
protected:
    void SetUp() override
    {
        configure(keyboard);
        keyboard.ensurePolished();
        QObject::connect(&keyboard, &CKeyboard::keyOn,
                         [this](int key, int velocity) { events.emplace_back(key, velocity); });
        QObject::connect(&keyboard, &CKeyboard::keyOff,
                         [this](int key, int velocity) { events.emplace_back(-key, velocity); });
    }

    widget_bench::FakeSeams seams;
    QWidget page;
    CKeyboard keyboard{&page, "keyboard"};
    // keyOn as (note, velocity), keyOff as (-note, velocity), in order.
    std::vector<std::pair<int, int>> events;
};

TEST_F(Keyboard, NoKeyIsFoundWithoutAWhiteKeyWidth)
{
    keyboard.setWhiteKeySize(QSize(0, 40));
    EXPECT_EQ(keyboard.getKeyFromPos(QPoint(90, 30)), CKeyboard::kNoKey);
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(90, 30)), CKeyboard::kNoKey);
    widget_bench::press(&keyboard, at(90, 30));
    EXPECT_TRUE(events.empty());
}

TEST_F(Keyboard, KeyRectanglesFollowTheExampleSizes)
{
    QRect upper;
    QRect lower;
    ASSERT_TRUE(keyboard.getKeyRectangles(48, upper, lower));
    EXPECT_EQ(lower, QRect(QPoint(84, 24), QPoint(95, 39)));
    // C is cut on its right beside C sharp by 8 / 2 - 1 pixels.
    EXPECT_EQ(upper, QRect(QPoint(84, 0), QPoint(92, 23)));
    ASSERT_TRUE(keyboard.getKeyRectangles(49, upper, lower));
    EXPECT_EQ(upper, QRect(QPoint(92, 0), QPoint(99, 23)));
    EXPECT_TRUE(lower.isNull());
    // D is cut on both sides, E on its left.
    ASSERT_TRUE(keyboard.getKeyRectangles(50, upper, lower));
    EXPECT_EQ(upper, QRect(QPoint(99, 0), QPoint(104, 23)));
    ASSERT_TRUE(keyboard.getKeyRectangles(52, upper, lower));
    EXPECT_EQ(upper, QRect(QPoint(111, 0), QPoint(119, 23)));
    // The lowest note has no left cut, the highest no right cut; notes outside the range have none.
    ASSERT_TRUE(keyboard.getKeyRectangles(96, upper, lower));
    EXPECT_EQ(upper, QRect(QPoint(5 * 84, 0), QPoint(5 * 84 + 11, 23)));
    EXPECT_FALSE(keyboard.getKeyRectangles(35, upper, lower));
    EXPECT_FALSE(keyboard.getKeyRectangles(97, upper, lower));
}

TEST_F(Keyboard, KeyUnderAPoint)
{
    const struct
    {
        QPoint point;
        int note;
    } cases[] = {
        {{84, 39}, 48},
        {{95, 39}, 48},
        {{95, 10}, 49},
        {{92, 23}, 48},
        {{93, 23}, 49},
        {{99, 24}, 50},
        {{0, 30}, 36},
        {{5 * 84 + 11, 5}, 96},
        {{93, 40}, CKeyboard::kNoKey},         // below the keys
        {{5 * 84 + 12, 5}, CKeyboard::kNoKey}, // right of the highest note
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyboard.getKeyFromPos(c.point), c.note) << c.point.x() << "," << c.point.y();
}

TEST_F(Keyboard, KeyByXOnlyFindsKeysAboveAndBelowTheKeyboard)
{
    // Below the black keys the white parts count, widened by a pixel to the right.
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(93, 200)), 48);
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(96, 200)), 48);
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(97, 200)), 50);
    // At or above the black keys' bottom the upper parts count.
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(95, -50)), 49);
    EXPECT_EQ(keyboard.getKeyFromPosCalcWidthArea(QPoint(86, 24)), 48);
}

TEST_F(Keyboard, VelocityRisesDownTheKeyAndIsClamped)
{
    const struct
    {
        int y;
        int velocity;
    } cases[] = {{0, 1}, {-5, 1}, {24, 127}, {39, 127}, {10, 55}, {5, 27}};
    for (const auto& c : cases)
        EXPECT_EQ(keyboard.calculationVelocity(QPoint(90, c.y)), c.velocity) << c.y;
    keyboard.setBlackKeySize(QSize(8, 0));
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(90, 10)), 0);
    // One row of black key: nothing to divide by, yet no nonsense velocity.
    keyboard.setBlackKeySize(QSize(8, 1));
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(90, 0)), 1);
    EXPECT_EQ(keyboard.calculationVelocity(QPoint(90, 5)), 127);
}

TEST_F(Keyboard, ClickAndDragSoundKeysInOrder)
{
    widget_bench::press(&keyboard, at(90, 30));
    widget_bench::move(&keyboard, at(90, 31));
    widget_bench::move(&keyboard, at(102, 30));
    widget_bench::release(&keyboard, at(102, 30));
    const std::vector<std::pair<int, int>> expected = {{48, 127}, {-48, 127}, {50, 127}, {-50, 127}};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(keyboard.isLit(48));
    EXPECT_FALSE(keyboard.isLit(50));
    EXPECT_EQ(keyboard.mouseNote(), CKeyboard::kNoKey);
}

TEST_F(Keyboard, DraggingOffTheKeysStopsTheNote)
{
    widget_bench::press(&keyboard, at(95, 5));
    EXPECT_TRUE(keyboard.isLit(49));
    widget_bench::move(&keyboard, at(95, 60));
    const std::vector<std::pair<int, int>> expected = {{49, 27}, {-49, 127}};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(keyboard.isLit(49));
}

TEST_F(Keyboard, TwentyNotesFromAWorkerLightTwentyKeysWithOneSignal)
{
    std::atomic<int> onSignals{0};
    QObject::connect(
        &keyboard, &CKeyboard::emitRecieveNoteOn, &keyboard, [&onSignals] { ++onSignals; },
        Qt::DirectConnection);
    std::thread worker(
        [this]
        {
            for (int note = 40; note < 60; ++note)
                keyboard.receiveNoteOn(0, note, 100);
        });
    worker.join();
    EXPECT_EQ(onSignals.load(), 1);
    widget_bench::drainEvents();
    for (int note = 40; note < 60; ++note)
        EXPECT_TRUE(keyboard.isLit(note)) << note;
    EXPECT_FALSE(keyboard.isLit(60));
    // After the slot ran, the next burst onSignals again; off has its own throttle.
    keyboard.receiveNoteOn(0, 70, 100);
    EXPECT_EQ(onSignals.load(), 2);
    std::atomic<int> offSignals{0};
    QObject::connect(
        &keyboard, &CKeyboard::emitRecieveNoteOff, &keyboard, [&offSignals] { ++offSignals; },
        Qt::DirectConnection);
    std::thread(
        [this]
        {
            keyboard.receiveNoteOff(0, 40, 0);
            keyboard.receiveNoteOff(0, 41, 0);
            keyboard.receiveNoteOff(0, 41, 0);
        })
        .join();
    EXPECT_EQ(offSignals.load(), 1);
    EXPECT_FALSE(keyboard.isLit(41));
    EXPECT_TRUE(keyboard.isLit(42));
}

TEST_F(Keyboard, AStalePendingSignalIsSentAgainAfterTheThrottle)
{
    std::atomic<int> onSignals{0};
    QObject::connect(
        &keyboard, &CKeyboard::emitRecieveNoteOn, &keyboard, [&onSignals] { ++onSignals; },
        Qt::DirectConnection);
    // No event loop runs between: the first signal stays pending.
    std::thread([this] { keyboard.receiveNoteOn(0, 40, 100); }).join();
    seams.timers.advance(500);
    std::thread([this] { keyboard.receiveNoteOn(0, 41, 100); }).join();
    EXPECT_EQ(onSignals.load(), 1);
    seams.timers.advance(1);
    std::thread([this] { keyboard.receiveNoteOn(0, 42, 100); }).join();
    EXPECT_EQ(onSignals.load(), 2);
}

TEST_F(Keyboard, NotesOutsideTheRangeOrBeforePolishAreIgnored)
{
    QWidget other;
    CKeyboard fresh(&other, "fresh");
    configure(fresh);
    std::atomic<int> onSignals{0};
    QObject::connect(
        &fresh, &CKeyboard::emitRecieveNoteOn, &fresh, [&onSignals] { ++onSignals; }, Qt::DirectConnection);
    fresh.receiveNoteOn(0, 60, 100);
    EXPECT_EQ(onSignals.load(), 0);
    fresh.ensurePolished();
    EXPECT_FALSE(fresh.isLit(60));
    fresh.receiveNoteOn(0, 35, 100);
    fresh.receiveNoteOn(0, 97, 100);
    fresh.receiveNoteOn(0, -1, 100);
    EXPECT_EQ(onSignals.load(), 0);
    fresh.receiveNoteOn(0, 60, 100);
    EXPECT_EQ(onSignals.load(), 1);
    fresh.allNoteOff();
    EXPECT_FALSE(fresh.isLit(60));
}

TEST_F(Keyboard, UnboundElementSwitchSignalsOnlyAChange)
{
    int changes = 0;
    QObject::connect(&keyboard, &CKeyboard::elementOnOffChanged, [&changes] { ++changes; });
    EXPECT_EQ(keyboard.getElementOnOffStateValue(24), 0);
    keyboard.setElementOnOff(0, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(24), 1);
    keyboard.setElementOnOff(0, true);
    EXPECT_EQ(changes, 1);
    // Outside the drum range nothing is stored.
    keyboard.setElementOnOffStateValue(23, 1);
    keyboard.setElementOnOffStateValue(97, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(23), -1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(97), -1);
}

// A Shift-drag over the twelve keys 48 .. 59 along the black keys' height, in one jump from C's upper part
// (x 84 .. 92) to B's (x 159 .. 167), from a first key in the given state.
std::vector<int> shiftDrag(CKeyboard& keyboard, widget_bench::FakeSeams& seams, bool firstOn)
{
    keyboard.setDrumMode(true);
    keyboard.setElementOnOff(48 - 24, firstOn);
    keyboard.setElementOnOff(53 - 24, true); // one key in the middle already on
    keyboard.setElementOnOff(54 - 24, false);
    seams.modifiers.held = Qt::ShiftModifier;
    widget_bench::press(&keyboard, at(86, 10), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::move(&keyboard, at(163, 10), Qt::LeftButton, Qt::ShiftModifier);
    widget_bench::release(&keyboard, at(163, 10), Qt::LeftButton, Qt::ShiftModifier);
    std::vector<int> states;
    for (int note = 47; note <= 60; ++note)
        states.push_back(keyboard.getElementOnOffStateValue(note));
    return states;
}

TEST_F(Keyboard, ShiftDragSwitchesEveryKeyItPassesToTheOppositeOfTheFirst)
{
    EXPECT_EQ(shiftDrag(keyboard, seams, false),
              (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    // A Shift-drag sounds nothing.
    EXPECT_TRUE(events.empty());
}

TEST_F(Keyboard, ShiftDragFromAnOnKeySwitchesAllOff)
{
    keyboard.allOnOff(true);
    EXPECT_EQ(shiftDrag(keyboard, seams, true), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(Keyboard, DrumClickSelectsAndSoundsItsKey)
{
    keyboard.setDrumMode(true);
    widget_bench::click(&keyboard, at(whiteMiddle(50), 30));
    EXPECT_EQ(keyboard.getSelectElementValue(), 50);
    const std::vector<std::pair<int, int>> expected = {{50, 127}, {-50, 127}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(50), 0);
}

class BoundKeyboard : public Keyboard
{
protected:
    void SetUp() override
    {
        Keyboard::SetUp();
        api.addParameter(QStringLiteral("kDrum/kOn"), Parameter{30, 1, 0, 1, 0, std::nullopt, {}});
        api.addParameter(QStringLiteral("kDrum/kSelect"), Parameter{31, 2, 0, 72, 0, std::nullopt, {}});
        keyboard.setNamedAddress(QStringLiteral("00kDrum/kOn"));
        keyboard.setElementNamedAddress(QStringLiteral("00kDrum/kSelect"));
        keyboard.setDrumMode(true);
        api.MAPI_assignServer(&page, 0);
        // Each key notifier follows its own element, as the page's part binding leaves them.
        const QList<CSimpleNotifier*> notifiers = keyboard.keyNotifiers();
        for (int i = 0; i < notifiers.size(); ++i)
            notifiers.at(i)->setMemAPIaddress(static_cast<short>(100 + i), 1, 0);
        api.clearRecords();
    }

    RecordingMemAPI api;
};

TEST_F(BoundKeyboard, AReceivedDrumNoteSelectsItsElementOnce100msAfterTheLast)
{
    ASSERT_EQ(keyboard.keyNotifiers().size(), 73);
    keyboard.receiveNoteOn(0, 40, 100);
    widget_bench::drainEvents();
    seams.timers.advance(60);
    keyboard.receiveNoteOff(0, 40, 0);
    keyboard.receiveNoteOn(0, 45, 100);
    widget_bench::drainEvents();
    seams.timers.advance(99);
    EXPECT_TRUE(api.writes().empty());
    seams.timers.advance(1);
    const std::vector<widget_bench::Write> writes = api.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, 31);
    EXPECT_EQ(writes[0].param, 2);
    EXPECT_EQ(writes[0].value, 45 - 24);
    seams.timers.advance(500);
    EXPECT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(keyboard.getSelectElementValue(), 45);
}

TEST_F(BoundKeyboard, ANoteOutsideTheDrumRangeSelectsNothing)
{
    keyboard.receiveNoteOn(0, 97, 100);
    keyboard.receiveNoteOn(0, 23, 100);
    widget_bench::drainEvents();
    seams.timers.advance(200);
    EXPECT_TRUE(api.writes().empty());
}

TEST_F(BoundKeyboard, KeysWriteTheirOwnElementsParameter)
{
    keyboard.setElementOnOff(5, true);
    const std::vector<widget_bench::Write> writes = api.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, 105);
    EXPECT_EQ(writes[0].value, 1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(29), 1);
    EXPECT_EQ(keyboard.getElementOnOffStateValue(30), 0);
    api.clearRecords();
    widget_bench::click(&keyboard, at(whiteMiddle(50), 30));
    ASSERT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(api.writes()[0].element, 31);
    EXPECT_EQ(api.writes()[0].value, 50 - 24);
}

// A part binder as the editor's memory API binds: element e of part p lies at element 1000 p + e. It records
// every call, and can answer that the memory API binds no parts.
class RecordingPartBinder : public NS_Widgets::IPartElementBinder
{
public:
    struct Call
    {
        QObject* notifier;
        int part;
        int element;
    };
    bool bindPartElement(IMemAPI*, QObject* notifier, int part, int element) override
    {
        calls.push_back({notifier, part, element});
        if (!partsKnown)
            return false;
        static_cast<CSimpleNotifier*>(notifier)->setMemAPIaddress(static_cast<short>(1000 * part + element),
                                                                  1, 0);
        return true;
    }
    std::vector<Call> calls;
    bool partsKnown = true;
};

struct InstalledBinder
{
    explicit InstalledBinder(NS_Widgets::IPartElementBinder* binder)
    {
        NS_Widgets::setPartElementBinder(binder);
    }
    ~InstalledBinder() { NS_Widgets::setPartElementBinder(nullptr); }
};

TEST_F(BoundKeyboard, SetPartBindsKeyNotifierIToElementIOfThePart)
{
    RecordingPartBinder binder;
    InstalledBinder installed(&binder);
    keyboard.setPart(3);
    ASSERT_EQ(binder.calls.size(), 73u);
    const QList<CSimpleNotifier*> notifiers = keyboard.keyNotifiers();
    for (int i = 0; i < 73; ++i)
    {
        EXPECT_EQ(binder.calls[i].notifier, notifiers.at(i)) << i;
        EXPECT_EQ(binder.calls[i].part, 3) << i;
        EXPECT_EQ(binder.calls[i].element, i) << i;
    }
    // Key 5 (note 29) now writes element 5 of part 3.
    keyboard.setElementOnOff(5, true);
    ASSERT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(api.writes()[0].element, 3005);
    EXPECT_EQ(keyboard.part(), 3);
}

TEST_F(BoundKeyboard, SetPartBindsNothingWithoutABinderOrWhenTheMemoryAPIHasNoParts)
{
    keyboard.setPart(2); // no binder installed: the notifiers keep their elements
    keyboard.setElementOnOff(5, true);
    ASSERT_EQ(api.writes().size(), 1u);
    EXPECT_EQ(api.writes()[0].element, 105);

    RecordingPartBinder binder;
    binder.partsKnown = false;
    InstalledBinder installed(&binder);
    keyboard.setPart(4);
    EXPECT_EQ(binder.calls.size(), 1u); // refused at the first key: no more calls
}

TEST_F(Keyboard, AnUnboundKeyboardKeepsThePartButBindsNothing)
{
    RecordingPartBinder binder;
    InstalledBinder installed(&binder);
    keyboard.setNamedAddress(QStringLiteral("00kDrum/kOn"));
    keyboard.setPart(1);
    EXPECT_TRUE(binder.calls.empty());
    EXPECT_EQ(keyboard.part(), 1);
}

TEST_F(BoundKeyboard, CopyWritesOneRecordPerKeyInKeyOrder)
{
    api.setValue(102, 1, 0, 1);
    const std::vector<TParamInfo> records =
        RecordingMemAPI::readRecords(RecordingMemAPI::copyRecords(keyboard));
    ASSERT_EQ(records.size(), 73u);
    EXPECT_EQ(records[0].value, 0);
    EXPECT_EQ(records[2].value, 1);
}

TEST_F(Keyboard, LitKeysAreFilledInsideTheirRectangles)
{
    keyboard.receiveNoteOn(0, 48, 100);
    keyboard.receiveNoteOn(0, 49, 100);
    widget_bench::drainEvents();
    keyboard.flushErasePixmap(true);
    const QPixmap buffer = keyboard.doubleBufferPixmap();
    // Note 48's lower part: x 85 .. 94 (its rectangle less a pixel each side).
    EXPECT_EQ(pixel(buffer, 84, 30).alpha(), 0);
    EXPECT_EQ(pixel(buffer, 85, 30), kPush);
    EXPECT_EQ(pixel(buffer, 94, 30), kPush);
    EXPECT_EQ(pixel(buffer, 95, 30).alpha(), 0);
    // The row below the lower part is narrower by one more pixel each side.
    EXPECT_EQ(pixel(buffer, 85, 40).alpha(), 0);
    EXPECT_EQ(pixel(buffer, 86, 40), kPush);
    // Note 49's black key: x 93 .. 98, y 1 .. 22.
    EXPECT_EQ(pixel(buffer, 92, 10).alpha(), 0);
    EXPECT_EQ(pixel(buffer, 93, 10), kPush);
    EXPECT_EQ(pixel(buffer, 98, 10), kPush);
    EXPECT_EQ(pixel(buffer, 99, 10).alpha(), 0);
    EXPECT_EQ(pixel(buffer, 95, 0).alpha(), 0);
    // An unlit key stays clear.
    EXPECT_EQ(pixel(buffer, whiteMiddle(52), 30).alpha(), 0);
}

TEST_F(Keyboard, DrumModeDrawsOnDisabledAndSelectedKeys)
{
    QWidget other;
    CKeyboard drum(&other, "drum");
    configure(drum);
    drum.setDrumKeyMin(48);
    drum.setDrumKeyMax(59);
    drum.setDisableKeyColor(QColor(0x40, 0x40, 0x40));
    drum.setDisableKeyColorAlpha(128);
    drum.setElementSelectKeyColor(QColor(0x20, 0x20, 0xf0));
    drum.ensurePolished();
    drum.setDrumMode(true);
    drum.setElementOnOff(2, true); // note 50
    drum.setMouseElement(52);
    drum.flushErasePixmap(true);
    const QPixmap buffer = drum.doubleBufferPixmap();
    EXPECT_EQ(pixel(buffer, whiteMiddle(50), 30), kOn);
    EXPECT_EQ(pixel(buffer, whiteMiddle(52), 30), QColor(0x20, 0x20, 0xf0));
    EXPECT_EQ(pixel(buffer, whiteMiddle(53), 30).alpha(), 0);
    const QColor disabled = pixel(buffer, whiteMiddle(60), 30);
    EXPECT_EQ(disabled.alpha(), 128);
    EXPECT_EQ(pixel(buffer, whiteMiddle(47), 30).alpha(), 128);
    // A selected key whose element is on is drawn opaque black.
    drum.setMouseElement(50);
    drum.flushErasePixmap(true);
    EXPECT_EQ(pixel(drum.doubleBufferPixmap(), whiteMiddle(50), 30), QColor(Qt::black));
}

TEST_F(Keyboard, DrumKeyboardTogglesKeysByDrag)
{
    QWidget other;
    CDrumKeyboard drum(&other, "drum");
    configure(drum);
    drum.ensurePolished();
    std::vector<int> sounded;
    QObject::connect(&drum, &CKeyboard::keyOn, [&sounded](int key, int) { sounded.push_back(key); });
    drum.setElementOnOff(52 - 24, true);
    // Along the black keys' height every key lies on the way: C's upper part at x 86, G's at x 138.
    widget_bench::press(&drum, at(86, 10));
    widget_bench::move(&drum, at(138, 10));
    widget_bench::release(&drum, at(138, 10));
    for (int note = 48; note <= 55; ++note)
        EXPECT_EQ(drum.getElementOnOffStateValue(note), 1) << note;
    EXPECT_EQ(drum.getElementOnOffStateValue(57), 0);
    EXPECT_EQ(sounded, (std::vector<int>{48, 55}));
    drum.flushErasePixmap(true);
    EXPECT_EQ(pixel(drum.doubleBufferPixmap(), whiteMiddle(50), 30), kOn);
    // A click on an on key switches it off.
    widget_bench::click(&drum, at(whiteMiddle(50), 30));
    EXPECT_EQ(drum.getElementOnOffStateValue(50), 0);
}

// The keyboards of the gallery, read back from their cards: a key at keyboard point (x, y) lies at card point
// (margin + x, margin + y). Keyboard of notes 36 .. 96, C of octave 48 at x 84, black keys 30 high.
class KeyboardGallery : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        written = new QStringList;
        widget_bench::renderKeyboards(folder->path(), *written);
    }
    static void TearDownTestSuite()
    {
        delete written;
        delete folder;
    }
    static QColor at(const QString& name, int x, int y)
    {
        const QImage image(QDir(folder->path()).filePath(name + QStringLiteral(".png")));
        return pixel(image, widget_bench::kGalleryMargin + x, widget_bench::kGalleryMargin + y);
    }

    static QTemporaryDir* folder;
    static QStringList* written;
};

QTemporaryDir* KeyboardGallery::folder = nullptr;
QStringList* KeyboardGallery::written = nullptr;

TEST_F(KeyboardGallery, WritesEveryKeyboardState)
{
    for (const char* name : {"keyboard_idle.png", "keyboard_lit.png", "keyboard_drum_on.png",
                             "keyboard_drum_off.png", "drumkeyboard_selector.png"})
        EXPECT_TRUE(written->contains(QLatin1String(name))) << name;
}

TEST_F(KeyboardGallery, ThePanelShowsKeysAndSeamsWhereTheKeyboardComputesThem)
{
    const QString idle = QStringLiteral("keyboard_idle");
    const QColor white(0xf4, 0xf1, 0xe8);
    const QColor black(0x1c, 0x1c, 0x1e);
    const QColor seam(0x5a, 0x5a, 0x5a);
    // C (48) spans x 84 .. 95; its right column is the seam to D. C sharp spans 92 .. 99, 30 rows high.
    EXPECT_EQ(at(idle, 84, 40), white);
    EXPECT_EQ(at(idle, 94, 40), white);
    EXPECT_EQ(at(idle, 95, 40), seam);
    EXPECT_EQ(at(idle, 96, 40), white);
    EXPECT_EQ(at(idle, 95, 29), black);
    EXPECT_EQ(at(idle, 95, 30), seam);
    EXPECT_EQ(at(idle, 91, 29), white);
}

TEST_F(KeyboardGallery, LitAndDrumKeysShowTheirOverlays)
{
    const QColor white(0xf4, 0xf1, 0xe8);
    const QColor push(0xf0, 0x8c, 0x1e);
    const QString lit = QStringLiteral("keyboard_lit");
    EXPECT_EQ(at(lit, 90, 40), push);                      // 48
    EXPECT_EQ(at(lit, 95, 10), push);                      // 49, black
    EXPECT_EQ(at(lit, 102, 40), white);                    // 50, not lit
    EXPECT_EQ(at(lit, 107, 10), QColor(0x1c, 0x1c, 0x1e)); // 51, black, not lit

    // Drum range 48 .. 84: 50 on, 52 off, 55 selected (off), 40 and 86 disabled.
    const QString on = QStringLiteral("keyboard_drum_on");
    const QColor element = at(on, 102, 40);
    EXPECT_NE(element, white);
    EXPECT_GT(element.green(), element.red());
    EXPECT_EQ(at(on, 114, 40), white);
    EXPECT_EQ(at(on, 138, 40), QColor(0x1f, 0x5f, 0xa8));
    const QColor disabled = at(on, 4 * 12 + 6, 40);
    EXPECT_LT(disabled.red(), white.red());
    EXPECT_NE(disabled, element);
    EXPECT_EQ(at(on, 4 * 84 + 12 + 6, 40), disabled);
    const QString off = QStringLiteral("keyboard_drum_off");
    EXPECT_EQ(at(off, 102, 40), white);
    EXPECT_EQ(at(off, 138, 40), QColor(0x1f, 0x5f, 0xa8));

    const QString selector = QStringLiteral("drumkeyboard_selector");
    EXPECT_EQ(at(selector, 102, 40), element);
    EXPECT_EQ(at(selector, 90, 40), push);
    EXPECT_EQ(at(selector, 4 * 12 + 6, 40), white);
}

} // namespace keyboard_test
