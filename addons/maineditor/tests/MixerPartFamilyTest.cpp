// What both multi mixers do alike, run for the small and the large one, in the main window on the product
// memory API offline: the part calls before binding and outside the sixteen parts, solo, the edit marks, and
// the voice drop on the part strips (which drag records a strip takes, what an accepted drop changes, and the
// highlight that frames the strip's voice-name area while a voice is dragged over it).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>

#include <cstring>
#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibraryVoice.h"
#include "library/VoiceRecord.h"
#include "maineditor/EventFilters.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartLBar.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "widgets/OnOffButton.h"

namespace MixerPartFamilyTest
{

using PagesTestSupport::settle;

// The two sizes: the window's mixer, the voice-name area of a strip (the open-library marker's place) and a
// point inside it.
struct SmallPart
{
    using Mixer = MixerPartS;
    // A pointer to the member function that yields the mixer of this size. It is a compile-time
    // constant because SpyWindowTest takes it as a template argument.
    static constexpr auto kOf = &MainEditorIEditorExtensions::partMixerS;
    // Columns 71 to 165 and rows 10 to 20 of the strip. The highlight test derives the expected
    // frame from this rectangle.
    static QRect nameArea() { return QRect(71, 10, 95, 11); }
    static QPoint inside() { return QPoint(100, 15); }
};

struct LargePart
{
    using Mixer = MixerPartL;
    static constexpr auto kOf = &MainEditorIEditorExtensions::partMixerL;
    // The same top left corner and height as in the small strip, but wider: the last column is
    // 330.
    static QRect nameArea() { return QRect(71, 10, 260, 11); }
    static QPoint inside() { return QPoint(200, 15); }
};

// A voice drag record as the voice library writes it: window id, whole-bank flag byte, count, then count
// entries of the bank and number with the one-letter name "V" and no voice data (empty slots); cut to size
// bytes when size is given.
QByteArray voiceRecord(quint64 windowId, quint8 flag, qint32 count, qint32 first, qint32 second,
                       int size = -1)
{
    // The header is 24 zero bytes, of which the id fills 0 to 7, the flag byte 8 and the count 16
    // to 19; the rest stays zero. The numbers are copied in the machine's own byte order.
    QByteArray record(24, '\0');
    std::memcpy(record.data(), &windowId, sizeof windowId);
    record[8] = static_cast<char>(flag);
    std::memcpy(record.data() + 16, &count, sizeof count);
    // The count in the header and the entries behind it agree: 0 leaves the bare 24 bytes, 1 gives
    // 42, 2 gives 60. A record with another count is thus refused for its count and not for
    // missing bytes.
    for (qint32 i = 0; i < count; ++i)
    {
        QByteArray entry(18, '\0');
        // The length 2 covers the letter at byte 16 and the zero byte after it.
        const qint32 nameLength = 2;
        std::memcpy(entry.data(), &first, sizeof first);
        std::memcpy(entry.data() + 4, &second, sizeof second);
        std::memcpy(entry.data() + 8, &nameLength, sizeof nameLength);
        entry[16] = 'V';
        record.append(entry);
    }
    // The cut comes last, so the header still promises an entry that the shortened record no
    // longer holds in full.
    if (size >= 0)
        record.resize(size);
    return record;
}

// Drag events keep only a plain pointer to the mime data, so the caller has to hold the result
// until the event has been delivered.
std::unique_ptr<QMimeData> voiceMime(const QByteArray& record)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("application/x-korvel-vst_tarnlow-voice"), record);
    return mime;
}

// The solo table: current part (1) and solo switch (2) of element 16.
constexpr short kSoloTable = 16;
// The part is stored counting from 0: a stored 2 is the part shown as Part3.
constexpr short kSoloPart = 1;
constexpr short kSoloSwitch = 2;

// The base class depends on the template parameter, which is why the tests reach its members
// through this->.
template <typename Size>
class MixerPartFamilyTest : public MixerTestSupport::SpyWindowTest<typename Size::Mixer, Size::kOf>
{
};

using Sizes = ::testing::Types<SmallPart, LargePart>;
TYPED_TEST_SUITE(MixerPartFamilyTest, Sizes);

TYPED_TEST(MixerPartFamilyTest, NotesAndEditMarksBeforeInitializeLeaveTheButtonsDark)
{
    // A mixer of its own that never gets initialize(), beside the window's mixer, which the other
    // tests use.
    typename TypeParam::Mixer fresh(nullptr, this->window.get());
    fresh.updateNoteOn(3, true);
    fresh.updateVoiceEditFlag(3, true);
    EXPECT_FALSE(fresh.partSelect(3)->noteState());
    EXPECT_FALSE(fresh.partSelect(3)->editFlag());
    // A note-off for a lamp that never lit must not start the note-off timer either.
    fresh.updateNoteOn(3, false);
    fresh.updateVoiceEditFlag(3, true);
    EXPECT_FALSE(fresh.partSelect(3)->noteState());
    EXPECT_FALSE(fresh.partSelect(3)->noteOffTimerActive());
    EXPECT_FALSE(fresh.partSelect(3)->editFlag());
}

TYPED_TEST(MixerPartFamilyTest, PartsOutsideTheSixteenAreIgnoredByEveryPartCall)
{
    auto* mixer = this->mixer;
    // The first number past the end, the one below the start, and one far outside.
    for (int part : {16, -1, 1000})
    {
        mixer->updateNoteOn(part, true);
        mixer->noteStatusClear(part);
        mixer->voiceLibraryOpen(part, true);
        mixer->updateVoiceEditFlag(part, true);
    }
    // Looks at all sixteen parts, since a number that was wrapped or clamped would light the lamp
    // or the library marker of some valid part.
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_FALSE(mixer->partSelect(part)->noteState()) << part;
        EXPECT_TRUE(mixer->strip(part)->openVoiceLibrary->isHidden()) << part;
    }
}

TYPED_TEST(MixerPartFamilyTest, SoloShowsOnlyTheSoloPartWhileTheSwitchIsOn)
{
    auto* mixer = this->mixer;
    // The current solo part is set while the switch is off. No button may be checked on the
    // strength of the part number alone.
    this->api->write(kSoloTable, kSoloPart, 0, 2);
    this->api->write(kSoloTable, kSoloSwitch, 0, 0);
    settle();
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_FALSE(mixer->strip(part)->buttonSolo->isChecked()) << part;
        EXPECT_EQ(this->infoText(mixer->strip(part)->buttonSolo),
                  QStringLiteral("Part%1\nSolo Switch\n  off").arg(part + 1))
            << part;
    }

    this->api->write(kSoloTable, kSoloSwitch, 0, 1);
    settle();
    // The switch is the only thing that changed; the part written before, 2, now decides which
    // button is checked.
    for (int part = 0; part < 16; ++part)
        EXPECT_EQ(mixer->strip(part)->buttonSolo->isChecked(), part == 2) << part;
    EXPECT_EQ(this->infoText(mixer->strip(2)->buttonSolo), QStringLiteral("Part3\nSolo Switch\n  on"));
    // The info text goes with the strip's own state: Part4 still reads off while solo is on for
    // Part3.
    EXPECT_EQ(this->infoText(mixer->strip(3)->buttonSolo), QStringLiteral("Part4\nSolo Switch\n  off"));
}

TYPED_TEST(MixerPartFamilyTest, EditMarksFollowTheWholeDataAndEachPartsVoiceFlag)
{
    // Parameter kAll is written on channel 0 and marks the common button and its twin. For kVoice
    // the channel is the part.
    constexpr short kEditFlag = 219;
    constexpr short kAll = 1;
    constexpr short kVoice = 4;
    auto* mixer = this->mixer;
    this->api->write(kEditFlag, kAll, 0, 1);
    settle();
    EXPECT_TRUE(mixer->commonSelect()->editFlag());
    EXPECT_TRUE(mixer->commonTwin()->editFlag());
    this->api->write(kEditFlag, kAll, 0, 0);
    settle();
    EXPECT_FALSE(mixer->commonSelect()->editFlag());

    this->api->write(kEditFlag, kVoice, 3, 1);
    settle();
    EXPECT_TRUE(mixer->partSelect(3)->editFlag());
    EXPECT_FALSE(mixer->partSelect(2)->editFlag());
    EXPECT_FALSE(mixer->partTwin(3)->editFlag()) << "the twins carry no voice mark";
    this->api->write(kEditFlag, kVoice, 3, 0);
    settle();
    EXPECT_FALSE(mixer->partSelect(3)->editFlag());
}

template <typename Size>
class VoiceDropTest : public MixerTestSupport::SpyWindowTest<typename Size::Mixer, Size::kOf>
{
protected:
    // Records count as the window's own only with this token; the refusal test adds 1 to it to get
    // a foreign one.
    quint64 ownId() const { return VoiceRecord::windowToken(this->window.get()); }

    // Sends a drag enter with the record to strip 4; answers whether it was taken.
    bool enter(const QByteArray& record)
    {
        // The mime data must outlive sendEvent, as the event only points to it.
        auto mime = voiceMime(record);
        // Copy and move are both offered, so the check of dropAction() below shows that the strip
        // itself settles on copy.
        QDragEnterEvent event(QPoint(100, 10), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Starting unaccepted means that a true isAccepted() afterwards comes from the handling of
        // the event. sendEvent delivers at once, so the answer can be read right after it.
        event.setAccepted(false);
        QCoreApplication::sendEvent(this->mixer->strip(4), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    // Sends the drop alone, with no drag enter before it. Tests that need the highlight up first
    // call enter() themselves.
    bool drop(const QByteArray& record)
    {
        auto mime = voiceMime(record);
        QDropEvent event(QPointF(100, 10), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                         Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(this->mixer->strip(4), &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    // isHidden() reports the widget's own hide state, so it gives the right answer while the
    // window is not on the screen.
    bool highlightShown() const { return !this->mixer->strip(4)->dropHighlight()->isHidden(); }
};

TYPED_TEST_SUITE(VoiceDropTest, Sizes);

TYPED_TEST(VoiceDropTest, ForeignShortOrMalformedRecordsAreRefusedWithoutHighlight)
{
    const quint64 own = this->ownId();
    struct Case
    {
        const char* name;
        QByteArray record;
    };
    // Each case departs in one respect from voiceRecord(own, 0, 1, 3, 7). 31 bytes end one byte
    // short of the entry's second number (24 + 8 = 32), and 17 bytes end inside the count.
    const Case cases[] = {
        {"another editor window", voiceRecord(own + 1, 0, 1, 3, 7)},
        {"flag byte set", voiceRecord(own, 1, 1, 3, 7)},
        {"two voices", voiceRecord(own, 0, 2, 3, 7)},
        {"no voice", voiceRecord(own, 0, 0, 3, 7)},
        {"31 bytes", voiceRecord(own, 0, 1, 3, 7, 31)},
        {"17 bytes", voiceRecord(own, 0, 1, 3, 7, 17)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(this->enter(c.record)) << c.name;
        EXPECT_FALSE(this->highlightShown()) << c.name;
        // The drop is sent although the drag enter was refused, so the strip has to check the
        // record again at the drop.
        EXPECT_FALSE(this->drop(c.record)) << c.name;
    }
}

TYPED_TEST(VoiceDropTest, AnAcceptedDropOnStrip4ChangesPart4sVoiceInTheOpenVoiceLibrary)
{
    // Starts from part 0, so that part 4 as the selected part further down can only come from the
    // drop.
    this->window->selectMultiPart(0, true);
    this->window->voiceLibrary();
    settle();
    LibraryVoice* library = this->window->getVoiceLibrary();
    ASSERT_NE(library, nullptr);

    // 9 is the record's bank and 101 its number. The number arrives unchanged in the third
    // parameter read below.
    const QByteArray record = voiceRecord(this->ownId(), 0, 1, 9, 101);
    EXPECT_TRUE(this->enter(record));
    EXPECT_TRUE(this->highlightShown());
    // The drag enter puts the highlight up and the drop takes it down, so the highlight is read
    // between the two.
    EXPECT_TRUE(this->drop(record));
    EXPECT_FALSE(this->highlightShown());
    EXPECT_EQ(this->window->getSelectedPart(), 4);
    // The open library auditions the dropped voice (bank 9 selects 63/9) on part 4.
    EXPECT_EQ(library->part, 4);
    EXPECT_EQ(this->api->MAPI_getIndParam(48, 1, 4, false, nullptr), 63);
    EXPECT_EQ(this->api->MAPI_getIndParam(48, 2, 4, false, nullptr), 9);
    EXPECT_EQ(this->api->MAPI_getIndParam(48, 3, 4, false, nullptr), 101);
}

TYPED_TEST(VoiceDropTest, EveryDropAndLeaveHidesTheHighlight)
{
    const QByteArray good = voiceRecord(this->ownId(), 0, 1, 9, 101);
    ASSERT_TRUE(this->enter(good));
    // A record with two voices is refused, yet the highlight left by the accepted drag enter must
    // still go.
    EXPECT_FALSE(this->drop(voiceRecord(this->ownId(), 0, 2, 9, 101)));
    EXPECT_FALSE(this->highlightShown()) << "a refused drop";

    // The enter is repeated because the refused drop hid the highlight; without it the leave would
    // have nothing to hide.
    ASSERT_TRUE(this->enter(good));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(this->mixer->strip(4), &leave);
    EXPECT_FALSE(this->highlightShown());
}

TYPED_TEST(VoiceDropTest, TheHighlightFramesTheVoiceNameArea)
{
    ASSERT_TRUE(this->enter(voiceRecord(this->ownId(), 0, 1, 9, 101)));
    // The picture is as large as the strip, also in the small mixer, so strip coordinates can be
    // used as pixel positions.
    const QImage image = this->mixer->strip(4)->dropHighlight()->pixmap().toImage();
    EXPECT_EQ(image.size(), QSize(801, 27));
    // The frame runs from the area's top left corner to one pixel inside its right and bottom edges.
    const QRect area = TypeParam::nameArea();
    // For the small strip 71 + 95 - 1 = 165, for the large one 71 + 260 - 1 = 330; the bottom is
    // row 20 in both. QPainter::drawRect with a one-pixel pen reaches one pixel further than its
    // rectangle, so passing it the area as it stands would fail the test at right + 1.
    const int right = area.x() + area.width() - 1;
    const int bottom = area.y() + area.height() - 1;
    const QColor white(255, 255, 255);
    EXPECT_EQ(image.pixelColor(area.x(), area.y()), white);
    EXPECT_EQ(image.pixelColor(right, bottom), white);
    EXPECT_EQ(image.pixelColor(right, 15), white);
    EXPECT_EQ(image.pixelColor(right + 1, 15).alpha(), 0) << "right edge one pixel inside";
    EXPECT_EQ(image.pixelColor(TypeParam::inside()).alpha(), 0) << "transparent inside";
    EXPECT_EQ(image.pixelColor(area.x() - 1, area.y()).alpha(), 0);
}

TYPED_TEST(VoiceDropTest, AStripWithoutMemoryApiTakesNoDrop)
{
    // Without initialize() the strip has no memory API. The record is one that a bound strip
    // accepts, so the refusal is due to the missing API.
    typename TypeParam::Mixer fresh(nullptr, this->window.get());
    auto mime = voiceMime(voiceRecord(this->ownId(), 0, 1, 9, 101));
    QDragEnterEvent event(QPoint(100, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QCoreApplication::sendEvent(fresh.strip(4), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(fresh.strip(4)->dropHighlight()->isHidden());
}

} // namespace MixerPartFamilyTest
