// The arpeggiator page and the micro tuning page on the product memory API offline, with arpeggio names of
// the test's own: the type row and its info text, switch selection, the tempo source and mode rules, the
// arpeggio switch clipboard record (copy, paste as one undo step, short and out-of-range records), the
// form's tab row, and the micro tuning table selection and initialisation.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "memapi/Notifiers.h"
#include "pages/MultiCommonMicroTuning.h"
#include "pages/PartCommonArpeggiator.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/NameEditor.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonArpeggiatorTest
{

// Both directions of the switch clipboard use this format name: the copy test looks the record up
// under it and the paste tests offer their records under it. The record is three little-endian
// 32-bit integers, twelve bytes in all: type, velocity rate offset, gate time rate offset.
const char* const kMime = "application/x-korvel-vst_tarnlow-part-common-arpeggiator-sf";
// 0x80000008 does not fit a signed int, so it is written unsigned and cast; the result is
// negative. The lookups below return it for failure and 0 for success, and leave the caller's text
// untouched when they fail.
const int kFailed = static_cast<int>(0x80000008u);

// The memory API with arpeggio banks, names and categories of the test's own.
class ArpeggioNames : public PagesTestSupport::SpyMemAPI
{
public:
    // Two banks exist: 0 is "PRE" and 1 is "USR". With bankFails set, even these two are refused,
    // which lets a test fail the bank lookup while the name and category lookups still work.
    int MAPI_getArpeggioBankName(unsigned int bank, QString* text) override
    {
        if (bank > 1 || bankFails)
            return kFailed;
        *text = bank == 0 ? QStringLiteral("PRE") : QStringLiteral("USR");
        return 0;
    }
    // The contains() check is needed because QMap::value() gives an empty string for a missing
    // key, and a missing arpeggio would then look like a successful lookup with an empty name.
    int MAPI_getArpeggioName(unsigned int number, QString* text) override
    {
        if (!names.contains(number))
            return kFailed;
        *text = names.value(number);
        return 0;
    }
    // Categories 0 to 3 have names. A type code of 200 asks for category 200 / 16 = 12 and so
    // fails here.
    int MAPI_getArpeggioCategoryName(unsigned int category, QString* text) override
    {
        if (category >= 4)
            return kFailed;
        *text = QStringLiteral("Cat%1").arg(category);
        return 0;
    }
    // The argument is the sub-category part of the type code, the low four bits. Eight names
    // exist, 0 to 7, so half of the values four bits can hold are refused.
    int MAPI_getArpeggioSubCategoryName(unsigned int category, QString* text) override
    {
        if (category >= 8)
            return kFailed;
        *text = QStringLiteral("Sub%1").arg(category);
        return 0;
    }
    // Maps a type number to its raw text, "code:name". The code packs both categories as category
    // * 16 + sub-category: "37:UpOct" is 2 * 16 + 5, shown as Cat2 and Sub5.
    QMap<unsigned int, QString> names;
    bool bankFails = false;
};

// Builds clipboard bytes from a literal list. The QByteArray constructor used here copies the
// bytes, so the result stays valid after the vector is gone.
QByteArray record(std::vector<unsigned char> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// Offers the bytes under the page's own format unless a test names another one to prove that
// foreign data is refused. The clipboard takes ownership of the mime object, so it must not be
// deleted here.
void putOnClipboard(const QByteArray& data, const char* format = kMime)
{
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(format), data);
    QApplication::clipboard()->setMimeData(mime);
}

// Runs the arpeggiator page on the fake API, bound to part 2 (the third part) in multi mode with
// the first switch selected. Tests change the model through set() and read the page's widgets, or
// drive the page and read the model back through get().
class ArpeggiatorPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each Instance() call here is paired with a release() in TearDown.
        server = CAppServer::Instance();
        api = new ArpeggioNames;
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // The numbers are chosen around the bank limit: 8191 is the last preset and 8192 the first
        // user type. Entries 5 to 8 are the irregular texts: no colon, nothing after the colon, a
        // code past the category names, and a code that is not a number.
        api->names = {{1, QStringLiteral("37:UpOct")},   {8191, QStringLiteral("16:Last")},
                      {8192, QStringLiteral("37:Mine")}, {8193, QStringLiteral("18:Second")},
                      {5, QStringLiteral("Plain")},      {6, QStringLiteral("21:")},
                      {7, QStringLiteral("200:Far")},    {8, QStringLiteral("x:Odd")}};
        set(QStringLiteral("00kEditorState/kMode"), 1);
        set(kIndex, 0);
        // The page is made after mode and index are written, so it starts from known editor state.
        // It needs initialize() to give it the API before a part is chosen.
        page = std::make_unique<PartCommonArpeggiator>(nullptr);
        page->initialize(api);
        page->setPart(2);
        page->setVoiceType(false);
        PagesTestSupport::settle();
    }
    // The page goes first because it was given the API pointer, and the server goes last. Clearing
    // the clipboard keeps a record of one test from being offered to the next.
    void TearDown() override
    {
        page.reset();
        QApplication::clipboard()->clear();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Writes one parameter by its address and lets the page catch up before returning. ASSERT_TRUE
    // leaves only this helper, so an address that does not resolve marks the test as failed but
    // the test body runs on.
    void set(const QString& address, int value, int part = 0)
    {
        const PageKit::Resolved at = PageKit::resolve(api, address, part, 0);
        ASSERT_TRUE(at.ok()) << address.toStdString();
        api->write(at.element, at.param, at.channel, value);
        PagesTestSupport::settle();
    }
    int get(const QString& address, int part)
    {
        const PageKit::Resolved at = PageKit::resolve(api, address, part, 0);
        return api->read(at.element, at.param, at.channel);
    }
    // Asks the API for the lowest and highest value of a parameter, so the clamping test compares
    // with the model's own limits and needs no numbers of its own.
    std::pair<int, int> range(const QString& address, int part)
    {
        const PageKit::Resolved at = PageKit::resolve(api, address, part, 0);
        return {api->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr),
                api->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr)};
    }
    // Switch numbers in addresses count from 1, while kIndex counts from 0: index 3 belongs to
    // type(4), velocity(4) and gate(4). The type lives in the 16-bit block, the two offsets in the
    // 8-bit one.
    static QString type(int sf) { return QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf%1").arg(sf); }
    static QString velocity(int sf)
    {
        return QStringLiteral("FEkArpeggioPartParam8/kAssignVelocityRateOffsetSf%1").arg(sf);
    }
    static QString gate(int sf)
    {
        return QStringLiteral("FEkArpeggioPartParam8/kAssignGateTimeRateOffsetSf%1").arg(sf);
    }
    // The order of the five texts must match the rows written out in the tests: bank, category,
    // sub-category, number, name.
    QStringList row() const
    {
        return {page->labelBank->text(), page->labelCategory->text(), page->labelSubCategory->text(),
                page->labelNumber->text(), page->labelName->text()};
    }
    CAppServer* server = nullptr;
    // A raw pointer, because the object is given back with Release() in TearDown and must outlive
    // the page.
    ArpeggioNames* api = nullptr;
    std::unique_ptr<PartCommonArpeggiator> page;
    const QString kIndex = QStringLiteral("00kArpeggioCommonParam8/kIndex");
};

// --- the type row
// -------------------------------------------------------------------------------------------

TEST_F(ArpeggiatorPage, TheTypeRowShowsBankCategorySubCategoryNumberAndName)
{
    struct Case
    {
        int type;
        QStringList row; // bank, category, sub-category, number, name
    };
    // Preset types show their own number, user types count from 1 again: 8193 is 8193 - 8192 + 1 =
    // 2 in bank USR. Codes split by 16, so 18 gives Cat1 and Sub2. Type 0 is the special "Off" row
    // with no number.
    const Case cases[] = {
        {0, {"PRE", "---", "---", "-", "Off"}},
        {8192, {"USR", "Cat2", "Sub5", "1", "Mine"}},
        {8191, {"PRE", "Cat1", "Sub0", "8191", "Last"}},
        {1, {"PRE", "Cat2", "Sub5", "1", "UpOct"}},
        {8193, {"USR", "Cat1", "Sub2", "2", "Second"}},
        // No ":": the whole text is the name, no category.
        {5, {"PRE", "---", "---", "5", "Plain"}},
        // Ending in ":": no name.
        {6, {"PRE", "Cat1", "Sub5", "6", "---"}},
        // Category 200 / 16 = 12 is past the category names: that text stays empty.
        {7, {"PRE", "", "Sub8", "7", "Far"}},
        // A code that is no number reads as 0.
        {8, {"PRE", "Cat0", "Sub0", "8", "Odd"}},
        // A failing name lookup: the number alone.
        {4000, {"PRE", "", "", "4000", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The number goes straight to the page's slot, not through the model. All cases run on one
        // page, so each must also overwrite what the last one left: 4000 follows "Odd" and still
        // has to end with empty category and name labels.
        page->arpSfTypeChanged(c.type);
        // Sub-category 200 & 15 = 8 is past the sub-category names too.
        QStringList expected = c.row;
        // The table's "Sub8" is only a placeholder and is replaced here, since the fake names
        // sub-categories up to 7. A null QString equals an empty one, so the comparison with the
        // label text holds.
        if (c.type == 7)
            expected[2] = QString();
        EXPECT_EQ(expected, row());
    }
}

// The part's voice name (127 pixels) and the arpeggio type's name (101) in their widest letters are wider
// than their boxes: each is drawn cut after a whole letter and ending in an ellipsis, not cut through a
// letter; a name that fits is drawn whole.
TEST_F(ArpeggiatorPage, NamesWiderThanTheirBoxesEndOnAWholeLetterAndAnEllipsis)
{
    // Part 2 is the part the fixture binds the page to, so its voice name is the one on show.
    const PageKit::Resolved at = PageKit::resolve(api, QStringLiteral("FEkVoiceCommon/kName"), 2, 0);
    ASSERT_TRUE(at.ok());
    // The wide name comes first, so the short one also shows that a cut does not stay behind when
    // the text changes.
    for (const QString& name : {QString(20, QLatin1Char('W')), QStringLiteral("Io Pad")})
    {
        ASSERT_EQ(api->MAPI_setStringParam(at.element, at.param, at.channel, name), 0);
        PagesTestSupport::settle();
        // The label keeps the full name as its text; only the drawing is shortened. That is why
        // the cut has to be measured on the drawn label afterwards.
        ASSERT_EQ(page->labelVoiceName->text(), name);
        const int letters = PagesTestSupport::lettersShownBeforeAnEllipsis(page->labelVoiceName);
        if (name.size() == 20)
            EXPECT_TRUE(letters > 0 && letters < 20)
                << "the widest voice name is not cut after a whole letter";
        else
            EXPECT_EQ(letters, name.size()) << "a short voice name is not whole";
    }

    // Adds a user type for this test alone. The "37:" prefix is split off as the code, which
    // leaves exactly the twenty letters in the name label.
    api->names[9000] = QStringLiteral("37:") + QString(20, QLatin1Char('W'));
    page->arpSfTypeChanged(9000);
    ASSERT_EQ(page->labelName->text(), QString(20, QLatin1Char('W')));
    const int letters = PagesTestSupport::lettersShownBeforeAnEllipsis(page->labelName);
    EXPECT_TRUE(letters > 0 && letters < 20) << "the widest type name is not cut after a whole letter";
    page->arpSfTypeChanged(8192);
    EXPECT_EQ(PagesTestSupport::lettersShownBeforeAnEllipsis(page->labelName), 4) << "\"Mine\" is not whole";
}

// The bank name is looked up apart from the type name, so its failure costs only the bank label:
// number, categories and name are still filled in.
TEST_F(ArpeggiatorPage, AFailingBankLookupShowsDashesAndANegativeTypeChangesNothing)
{
    api->bankFails = true;
    page->arpSfTypeChanged(8192);
    EXPECT_EQ((QStringList{"---", "Cat2", "Sub5", "1", "Mine"}), row());
    const QString info = page->infoText();
    // Neither a plain negative number nor an exact negative multiple of the bank size may be split
    // into bank and number. The row and the info text have to keep the last valid type.
    page->arpSfTypeChanged(-1);
    page->arpSfTypeChanged(-8192);
    EXPECT_EQ((QStringList{"---", "Cat2", "Sub5", "1", "Mine"}), row());
    EXPECT_EQ(info, page->infoText());
}

TEST_F(ArpeggiatorPage, ATypeWrittenToTheSelectedSwitchOfTheBoundPartReachesTheRow)
{
    set(type(1), 8192, 2);
    EXPECT_EQ((QStringList{"USR", "Cat2", "Sub5", "1", "Mine"}), row());
    // Another part's switch is not shown.
    set(type(1), 0, 3);
    // Type 0 would have put "Off" in the label, so "Mine" proves that the write to part 3 was not
    // taken for the bound part.
    EXPECT_EQ(QStringLiteral("Mine"), page->labelName->text());
}

TEST_F(ArpeggiatorPage, TheInfoTextNamesTheSwitchAndInMultiModeThePart)
{
    set(kIndex, 2);
    ASSERT_EQ(2, page->selectedSwitch());
    // Parts count from 0 here and from 1 on screen: part 0 is announced as "Part1", just as switch
    // index 2 becomes "ARP3".
    page->setPart(0);
    set(type(3), 8193, 0);
    // Type 8193 carries code 18, so the lines read Cat1, then bank and number as "USR : 2", then
    // the name. The sub-category shown in the row is not part of this text.
    EXPECT_EQ(QStringLiteral("Part1 - ARP3\n  Cat1\n  USR : 2\n  Second\n"), page->infoText());
    // Voice mode keeps arpeggio settings of its own: the switch and type are set there again.
    set(QStringLiteral("00kEditorState/kMode"), 0);
    ASSERT_TRUE(page->isVoiceMode());
    set(kIndex, 2);
    set(type(3), 8193, 0);
    page->refresh();
    // In voice mode the same type gives the same lines, but the first line loses its part prefix.
    EXPECT_EQ(QStringLiteral("ARP3\n  Cat1\n  USR : 2\n  Second\n"), page->infoText());

    set(QStringLiteral("00kEditorState/kMode"), 1);
    set(kIndex, 1);
    page->setPart(2);
    set(type(2), 8193, 2);
    EXPECT_EQ(QStringLiteral("Part3 - ARP2\n  Cat1\n  USR : 2\n  Second\n"), page->infoText());
}

// --- switch selection
// ---------------------------------------------------------------------------------------

TEST_F(ArpeggiatorPage, TheIndexParameterSelectsTheSwitchAndRetargetsItsWidgets)
{
    set(type(4), 8191, 2);
    set(velocity(4), 70, 2);
    set(kIndex, 3);
    // The address is what ties a widget to a switch: choosing index 3 has to move knob and text
    // field of both offsets, and the type notifier as well, to the parameters ending in Sf4.
    EXPECT_EQ(3, page->selectedSwitch());
    EXPECT_TRUE(page->btnArp4->isChecked());
    EXPECT_FALSE(page->btnArp1->isChecked());
    EXPECT_EQ(velocity(4), page->dialVeloRate->namedAddress());
    EXPECT_EQ(velocity(4), page->textVeloRate->namedAddress());
    EXPECT_EQ(gate(4), page->dialGateTime->namedAddress());
    EXPECT_EQ(gate(4), page->textGateTime->namedAddress());
    EXPECT_EQ(type(4), page->typeNotifier()->namedAddress());
    // The 70 was written before this switch was selected, so the knob can only show it if it reads
    // the model again when its address changes.
    EXPECT_EQ(70, page->dialVeloRate->value());
    EXPECT_EQ(QStringLiteral("Last"), page->labelName->text());

    // Another part keeps the switch and reads that part's type.
    set(type(4), 8192, 5);
    page->setPart(5);
    EXPECT_EQ(3, page->selectedSwitch());
    EXPECT_EQ(QStringLiteral("Mine"), page->labelName->text());
}

TEST_F(ArpeggiatorPage, TheTabFrameShowsTheFifthOfTheStripThatHighlightsTheSelectedTab)
{
    // The strip stacks five pictures of the whole tab row, one for each selected tab. Index 3 with
    // a strip of height 5 * h is the part from y = 3 * h to 4 * h.
    const QImage strip = QPixmap(QString::fromLatin1(PartCommonArpeggiator::TabStrip)).toImage();
    ASSERT_FALSE(strip.isNull());
    const int h = strip.height() / 5;
    // Starting at 3 forces a change from the initial tab, 0 then proves the way back, and 4
    // reaches the last fifth of the strip.
    for (int index : {3, 0, 4})
    {
        SCOPED_TRACE(index);
        set(kIndex, index);
        const QImage shown = page->selectArpBackground->backgroundPixmap().toImage();
        EXPECT_EQ(QSize(strip.width(), h), shown.size());
        // QImage treats images of different pixel formats as unequal, so the expected part is
        // converted to the format of the shown one first.
        EXPECT_EQ(strip.copy(0, index * h, strip.width(), h).convertToFormat(shown.format()), shown);
    }
}

// Takes every picture away from the page and its widgets, as when the skin images are missing.
int clearPictures(QWidget* page)
{
    int cleared = 0;
    // findChildren() searches the whole tree below the page but leaves out the page itself, which
    // is therefore put in front.
    QList<QObject*> objects = page->findChildren<QObject*>();
    objects.prepend(page);
    for (QObject* object : objects)
    {
        const QMetaObject* meta = object->metaObject();
        // Starting at propertyOffset() visits the properties that the object's own class declares
        // and leaves out the inherited ones.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        {
            const QMetaProperty property = meta->property(i);
            // The tests are ordered so that write() runs only on writable pixmap properties, and
            // its result decides the count: a refused write is not counted as cleared.
            if (property.metaType().id() == QMetaType::QPixmap && property.isWritable() &&
                property.write(object, QVariant::fromValue(QPixmap())))
                ++cleared;
        }
    }
    return cleared;
}

TEST_F(ArpeggiatorPage, WithoutItsPicturesThePageStillSelectsFlashesAndPaints)
{
    // The lower bound keeps the test meaningful. If no picture had been taken away, the steps
    // below would pass without trying anything.
    EXPECT_GT(clearPictures(page.get()), 40);
    for (int index : {2, 4, 0})
    {
        set(kIndex, index);
        // Copying starts the flash on the selected tab, so the grab that follows paints the page
        // while the outline is up and no picture is loaded.
        page->doCopy();
        EXPECT_FALSE(page->grab().isNull());
    }
    EXPECT_EQ(0, page->selectedSwitch());
}

TEST_F(ArpeggiatorPage, ASecondInitialiseKeepsOneNotifierOfEachKind)
{
    // SetUp has already initialised the page once, so this is the second call. A notifier added on
    // top of the first would raise the counts below to 2.
    page->initialize(api);
    page->setPart(2);
    PagesTestSupport::settle();
    int index = 0;
    int types = 0;
    // Only direct children are counted: those are the page's own notifiers, while any that belong
    // to its widgets sit deeper in the tree.
    for (CSimpleNotifier* n : page->findChildren<CSimpleNotifier*>(QString(), Qt::FindDirectChildrenOnly))
    {
        index += n->namedAddress() == kIndex ? 1 : 0;
        // The type notifier's address ends in the number of the selected switch, so only the fixed
        // part in front is compared.
        types += n->namedAddress().startsWith(QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf")) ? 1 : 0;
    }
    EXPECT_EQ(1, index);
    EXPECT_EQ(1, types);
    set(kIndex, 4);
    EXPECT_EQ(4, page->selectedSwitch());
    set(type(5), 8192, 2);
    EXPECT_EQ(QStringLiteral("Mine"), page->labelName->text());
}

TEST_F(ArpeggiatorPage, AnIndexOutsideTheFiveSwitchesIsIgnored)
{
    set(kIndex, 1);
    // -1 and 5 lie just outside the valid range 0 to 4, and 100 lies far outside it. They go
    // directly to the page's method, so its own range check is what is tested.
    for (int bad : {-1, 5, 100})
    {
        page->selectArpSf(bad);
        EXPECT_EQ(1, page->selectedSwitch()) << bad;
        // Index 1 corresponds to the addresses ending in Sf2, so the knob must still point there
        // after each refused index.
        EXPECT_EQ(velocity(2), page->dialVeloRate->namedAddress()) << bad;
    }
}

// --- mode and tempo
// -----------------------------------------------------------------------------------------

TEST_F(ArpeggiatorPage, VoiceModeHidesTheMultiOnlyWidgets)
{
    const std::vector<QWidget*> multiOnly = {page->onoffArpToVoiceSw, page->onoffArpCommonSw,
                                             page->listSyncQuantizeValue, page->labelVoiceName};
    // isHidden() tells whether a widget itself was hidden. isVisible() would be false for all of
    // them, because the page is never shown in this test.
    for (QWidget* w : multiOnly)
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    set(QStringLiteral("00kEditorState/kMode"), 0);
    for (QWidget* w : multiOnly)
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // These two stand for the widgets both modes share, which the change to voice mode must leave
    // alone.
    EXPECT_FALSE(page->onoffArpSw->isHidden());
    EXPECT_FALSE(page->dialVeloRate->isHidden());
    // A drum voice shows the same page.
    page->setVoiceType(true);
    EXPECT_FALSE(page->dialTempo->isHidden());
    EXPECT_FALSE(page->listKeyMode->isHidden());
}

TEST_F(ArpeggiatorPage, TheTempoKnobGivesWayToExtOnlyOnlineWithAnOutsideClock)
{
    struct Case
    {
        int online;
        int sync;
        int source;
        bool external;
    };
    // The table spells out one rule. Only kOnline 2 can give an outside tempo; then kMidiSync 1
    // means outside whatever the source, 2 follows the source value, and 0 is never outside. So
    // {2, 2, 0} keeps the knob and {2, 2, 1} hides it.
    const Case cases[] = {{0, 1, 1, false}, {0, 2, 1, false}, {2, 0, 1, false}, {2, 1, 0, true},
                          {2, 1, 1, true},  {2, 2, 0, false}, {2, 2, 1, true},  {1, 1, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.online << " " << c.sync << " " << c.source);
        set(QStringLiteral("00kEditorState/kOnline"), c.online);
        set(QStringLiteral("00kSystemSeqParam8/kMidiSync"), c.sync);
        set(QStringLiteral("00kEditorState/kTempoInternalExternal"), c.source);
        EXPECT_EQ(c.external, page->isExternalTempo());
        EXPECT_EQ(c.external, page->dialTempo->isHidden());
        EXPECT_EQ(c.external, page->textTempo->isHidden());
        // The "Ext." label is the exact opposite of the knob and its text field: one of the two
        // sides is always on show, never both.
        EXPECT_EQ(!c.external, page->labelTempoExternal->isHidden());
    }
    set(QStringLiteral("00kEditorState/kOnline"), 0);
}

// --- the switch clipboard record
// ----------------------------------------------------------------------------

TEST_F(ArpeggiatorPage, CopyPutsTwelveLittleEndianBytesOfTheSelectedSwitch)
{
    set(kIndex, 1);
    set(type(2), 8193, 2);
    set(velocity(2), 70, 2);
    set(gate(2), 40, 2);
    page->doCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The pointer is used on the next lines, so a missing clipboard object has to end the test
    // here.
    ASSERT_NE(nullptr, data);
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(kMime)));
    // 8193 is 0x2001, which in little-endian order is 01 20 00 00. The offsets 70 and 40 follow,
    // each padded to four bytes.
    EXPECT_EQ(record({0x01, 0x20, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0}), data->data(QString::fromLatin1(kMime)));
    EXPECT_TRUE(page->canPaste());
}

TEST_F(ArpeggiatorPage, PasteOnTheFifthSwitchOfAnotherPartWritesItsThreeValuesAndOneUndoRestoresThem)
{
    set(type(5), 3, 6);
    set(velocity(5), 60, 6);
    set(gate(5), 50, 6);
    set(type(5), 3, 2);
    set(velocity(5), 60, 2);
    // The same bytes the copy test expects: type 8193, velocity offset 70, gate offset 40. Every
    // value differs from what part 6 holds, so a skipped write would show.
    putOnClipboard(record({0x01, 0x20, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0}));
    page->setPart(6);
    set(kIndex, 4);
    // Empties the undo history, so that the depth read after the paste counts the paste alone and
    // not the writes that prepared the test.
    api->MAPI_flushUndoBuffers();
    page->doPaste();
    PagesTestSupport::settle();
    EXPECT_EQ(8193, get(type(5), 6));
    EXPECT_EQ(70, get(velocity(5), 6));
    EXPECT_EQ(40, get(gate(5), 6));
    // The paste writes the model; the row has to follow from there without being told.
    EXPECT_EQ(QStringLiteral("Second"), page->labelName->text());
    // Nothing else moved.
    EXPECT_EQ(3, get(type(5), 2));
    EXPECT_EQ(60, get(velocity(5), 2));
    // Three parameters were written, yet they must form a single undo step, or one undo would
    // leave the switch half restored.
    EXPECT_EQ(1, api->undoDepth(true));

    (void)api->MAPI_performUndoRedo(true); // undo
    PagesTestSupport::settle();
    EXPECT_EQ(3, get(type(5), 6));
    EXPECT_EQ(60, get(velocity(5), 6));
    EXPECT_EQ(50, get(gate(5), 6));
    // No step may remain after the single undo, which rules out a paste that was saved in several
    // pieces.
    EXPECT_EQ(0, api->undoDepth(true));
}

TEST_F(ArpeggiatorPage, ARecordUnderTwelveBytesOrOfAnotherFormatIsNotOffered)
{
    set(kIndex, 0);
    set(type(1), 5, 2);
    set(velocity(1), 64, 2);
    api->MAPI_flushUndoBuffers();
    struct Case
    {
        QByteArray data;
        const char* format;
    };
    // In turn: no bytes, eleven bytes (one short of a record), a single byte, and a complete
    // record under a format the page does not read.
    const Case cases[] = {{QByteArray(), kMime},
                          {record({0x01, 0x20, 0, 0, 70, 0, 0, 0, 40, 0, 0}), kMime},
                          {record({0x01}), kMime},
                          {record({0x01, 0x20, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0}), "text/plain"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data.size());
        putOnClipboard(c.data, c.format);
        EXPECT_FALSE(page->canPaste());
        // Called although canPaste() has just said no: doPaste() has to check the record itself
        // and must not rely on its caller to have asked.
        page->doPaste();
        PagesTestSupport::settle();
        EXPECT_EQ(5, get(type(1), 2));
        EXPECT_EQ(64, get(velocity(1), 2));
        EXPECT_EQ(0, api->undoDepth(true));
        // The flash tells the user that something was copied or pasted, so a refused paste must
        // not start it.
        EXPECT_FALSE(page->isFlashing());
    }
    QApplication::clipboard()->clear();
    EXPECT_FALSE(page->canPaste());
    // A longer record is taken by its first twelve bytes.
    putOnClipboard(record({0x02, 0, 0, 0, 70, 0, 0, 0, 40, 0, 0, 0, 0xff, 0xff}));
    EXPECT_TRUE(page->canPaste());
    page->doPaste();
    PagesTestSupport::settle();
    // The record holds type 2 and offset 70; the two 0xff bytes after the twelfth are ignored.
    EXPECT_EQ(2, get(type(1), 2));
    EXPECT_EQ(70, get(velocity(1), 2));
}

TEST_F(ArpeggiatorPage, PastedValuesOutsideTheirRangesAreClampedBeforeTheyAreWritten)
{
    set(kIndex, 2);
    // Type -5, velocity offset 1000, gate offset -1000.
    putOnClipboard(record({0xfb, 0xff, 0xff, 0xff, 0xe8, 0x03, 0, 0, 0x18, 0xfc, 0xff, 0xff}));
    // The three fields are read as signed numbers: fb ff ff ff is 0xfffffffb = -5, e8 03 00 00 is
    // 0x3e8 = 1000, and 18 fc ff ff is 0xfffffc18 = -1000. Read as unsigned, -5 would end at the
    // upper limit instead of the lower one.
    page->doPaste();
    PagesTestSupport::settle();
    EXPECT_EQ(range(type(3), 2).first, get(type(3), 2));
    EXPECT_EQ(range(velocity(3), 2).second, get(velocity(3), 2));
    EXPECT_EQ(range(gate(3), 2).first, get(gate(3), 2));
    // Type 0x7fffffff.
    putOnClipboard(record({0xff, 0xff, 0xff, 0x7f, 64, 0, 0, 0, 64, 0, 0, 0}));
    page->doPaste();
    PagesTestSupport::settle();
    // The largest 32-bit value checks the upper limit of the type, after -5 has checked the lower
    // one.
    EXPECT_EQ(range(type(3), 2).second, get(type(3), 2));
}

TEST_F(ArpeggiatorPage, ACopyOrPasteOutlinesTheSelectedTabForHalfASecond)
{
    set(kIndex, 3);
    page->doCopy();
    ASSERT_NE(nullptr, page->flashLabel());
    EXPECT_FALSE(page->flashLabel()->isHidden());
    // The x position is 215 + 58 * 3 = 389. Tab four starts at 215 + 178 = 393 and is 58 wide, so
    // the outline begins four pixels to its left and ends with it at 451.
    EXPECT_EQ(QRect(215 + 58 * 3, 219, 62, 15), page->flashLabel()->geometry());
    const QImage outline = page->flashLabel()->pixmap().toImage();
    EXPECT_EQ(QColor(255, 255, 255), outline.pixelColor(0, 0));
    // The picture is 62 by 15, so (61, 14) is its bottom right pixel.
    EXPECT_EQ(QColor(255, 255, 255), outline.pixelColor(61, 14));
    EXPECT_EQ(QColor(255, 255, 255), outline.pixelColor(9, 14));
    // The middle is fully transparent, so the tab's own picture stays visible through the outline.
    EXPECT_EQ(0, outline.pixelColor(30, 7).alpha());
    // On the bottom row x = 2 is clear while x = 9 is white, although the top row is white from x
    // = 0: the left side runs inwards on its way down.
    EXPECT_EQ(0, outline.pixelColor(2, 14).alpha()) << "the left edge slants";
    QElapsedTimer clock;
    clock.start();
    // Events have to be processed here for the flash to end. The five seconds only stop the test
    // from hanging if it never does; they are not the expected duration.
    while (page->isFlashing() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(page->flashLabel()->isHidden());
}

TEST_F(ArpeggiatorPage, ThePageCopyLeavesTheVoiceNameAndACrossModePasteTheArpTypeToVoiceSwitch)
{
    // Both lists hold named addresses and are compared whole, so an extra entry fails the test
    // just like a missing one.
    EXPECT_EQ(QList<QString>{QStringLiteral("FEkVoiceCommon/kName")}, page->excludeCopyParameterList());
    EXPECT_EQ(QList<QString>{QStringLiteral("FEkMultiPartParam8/kArpTypeToVoiceSwitch")},
              page->excludeDiffModeCopyParameterList());
}

// --- the form
// -----------------------------------------------------------------------------------------------

QRect size(int width, int height)
{
    // The position -1, -1 marks a row that states only a size. Many rows share it, so it cannot be
    // meant as a real place.
    return QRect(-1, -1, width, height);
}

QString ap(const char* p)
{
    // Prefixes a parameter name with the part block that most widgets of this form are bound to.
    return QStringLiteral("FEkArpeggioPartParam8/") + QLatin1String(p);
}

TEST(ArpeggiatorForm, TheWidgetTreeHoldsTheSixtyTwoWidgetsInCreationOrder)
{
    const QString index = QStringLiteral("00kArpeggioCommonParam8/kIndex");
    const QString tempo = QStringLiteral("00kArpeggioCommonParam16/kTempo");
    // These two are object names of container frames. As the last field of a row they name the
    // widget's parent, and the rectangle in that row is relative to that frame.
    const char* tabs = "selectArpBackground";
    const char* sf = "sfBackground";
    // Each row gives object name, class, rectangle, bound address and, where the widget sits in a
    // frame, the parent's name. The two limit sliders carry two addresses, low and high, joined by
    // a semicolon.
    const std::vector<PageKit::WidgetRow> rows = {
        {"selectArpBackground", "CBgFrame", QRect(215, 219, 294, 15), QString()},
        {"btnArp3", "CRadioButton", QRect(120, 0, 58, 15), index, tabs},
        {"btnArp4", "CRadioButton", QRect(178, 0, 58, 15), index, tabs},
        {"btnArp5", "CRadioButton", QRect(236, 0, 58, 15), index, tabs},
        {"btnArp2", "CRadioButton", QRect(62, 0, 58, 15), index, tabs},
        {"btnArp1", "CRadioButton", QRect(0, 0, 62, 15), index, tabs},
        {"listChangeTiming", "CVPopup", size(94, 17), ap("kChangeTiming")},
        {"listHold", "CVPopup", size(94, 17), ap("kHold")},
        {"textTempo", "CTextSlider", QRect(39, 108, 29, 10), tempo},
        {"onoffArpSw", "COnOffButton", size(28, 11), ap("kSwitch")},
        {"onoffArpToVoiceSw", "COnOffButton", size(28, 11),
         QStringLiteral("FEkMultiPartParam8/kArpTypeToVoiceSwitch")},
        {"velocityLimit", "CTwinSlider", size(123, 17),
         ap("kVelocityLimitLow") + ";" + ap("kVelocityLimitHigh")},
        {"noteLimit", "CTwinSlider", size(123, 17), ap("kNoteLimitLow") + ";" + ap("kNoteLimitHigh")},
        {"textVeloLimitLow", "CTextSlider", size(52, 10), ap("kVelocityLimitLow")},
        {"textVeloLimitHigh", "CTextSlider", size(52, 10), ap("kVelocityLimitHigh")},
        {"textNoteLimitLow", "CTextSlider", size(52, 10), ap("kNoteLimitLow")},
        {"textNoteLimitHigh", "CTextSlider", size(52, 10), ap("kNoteLimitHigh")},
        {"dialTempo", "CPopupDial", size(31, 31), tempo},
        {"dialOutputOctaveShift", "CPopupDial", size(31, 31), ap("kOutputOctaveShift")},
        {"textOutputOctaveShift", "CTextSlider", size(29, 10), ap("kOutputOctaveShift")},
        {"onoffArpCommonSw", "COnOffButton", size(28, 11), QStringLiteral("00kArpeggioCommonParam8/kSwitch")},
        {"listSyncQuantizeValue", "CVPopup", size(72, 17),
         QStringLiteral("00kArpeggioCommonParam8/kSynchroQuantizeValue")},
        {"dialStrength", "CPopupDial", size(31, 31), ap("kQuantizeStrength")},
        {"textStrength", "CTextSlider", size(29, 10), ap("kQuantizeStrength")},
        {"dialOctaveRange", "CPopupDial", size(31, 31), ap("kOctaveRange")},
        {"textOctaveRange", "CTextSlider", size(29, 10), ap("kOctaveRange")},
        {"dialUnitMultiply", "CPopupDial", size(31, 31), ap("kUnitMultiply")},
        {"textUnitMultiply", "CTextSlider", size(29, 10), ap("kUnitMultiply")},
        {"dialVelocity", "CPopupDial", size(31, 31), ap("kVelocityRate")},
        {"textVelocity", "CTextSlider", size(29, 10), ap("kVelocityRate")},
        {"dialGateOffset", "CPopupDial", size(31, 31), ap("kGateTimeRate")},
        {"textGateOffset", "CTextSlider", size(29, 10), ap("kGateTimeRate")},
        {"dialSwing", "CPopupDial", size(31, 31), ap("kSwing")},
        {"textSwing", "CTextSlider", size(29, 10), ap("kSwing")},
        {"dialAccentVeloThreshold", "CPopupDial", size(31, 31), ap("kAccentVelocityThreashold")},
        {"textAccenVeloThreshold", "CTextSlider", size(29, 10), ap("kAccentVelocityThreashold")},
        {"onoffKeyOnControl", "COnOffButton", size(28, 11), ap("kRandomSfxKeyonControl")},
        {"dialVeloOffset", "CPopupDial", size(31, 31), ap("kRandomSfxVelocityOffset")},
        {"textVeloOffset", "CTextSlider", size(29, 10), ap("kRandomSfxVelocityOffset")},
        {"listVelocityMode", "CVPopup", size(94, 17), ap("kVelocityMode")},
        {"sfBackground", "QFrame", QRect(10, 248, 497, 82), QString()},
        {"textVeloRate", "CTextSlider", QRect(27, 49, 31, 10), ap("kAssignVelocityRateOffsetSf1"), sf},
        {"textGateTime", "CTextSlider", QRect(89, 49, 31, 10), ap("kAssignGateTimeRateOffsetSf1"), sf},
        {"dialVeloRate", "CPopupDial", QRect(1, 48, 31, 31), ap("kAssignVelocityRateOffsetSf1"), sf},
        {"dialGateTime", "CPopupDial", QRect(63, 48, 31, 31), ap("kAssignGateTimeRateOffsetSf1"), sf},
        {"openArpLibrary", "CExpress", QRect(0, 6, 417, 11), QString(), sf},
        {"labelCategory", "CExpress", QRect(98, 7, 76, 10), QString(), sf},
        {"labelBank", "CExpress", QRect(11, 7, 78, 10), QString(), sf},
        {"labelSubCategory", "CExpress", QRect(183, 7, 65, 10), QString(), sf},
        {"labelNumber", "CExpress", QRect(257, 7, 46, 10), QString(), sf},
        {"labelName", "CExpress", QRect(313, 7, 101, 10), QString(), sf},
        {"labelArpLibrary", "CLabelDisplay", QRect(0, 6, 417, 11), QString(), sf},
        {"onoffRandomSfx", "COnOffButton", size(28, 11), ap("kRandomSfx")},
        {"listTriggerMode", "CVPopup", size(72, 17), ap("kTriggerMode")},
        {"onoffLoop", "COnOffButton", size(28, 11), ap("kLoop")},
        {"onoffStartQuantize", "COnOffButton", size(28, 11), ap("kAccentStartQuantize")},
        {"onoffMidiOut", "COnOffButton", size(28, 11), ap("kMidiOutSwitch")},
        {"listKeyMode", "CVPopup", size(94, 17), ap("kKeyMode")},
        {"lstMidiOutCh", "CVPopup", size(72, 17), ap("kMidiOutChannel")},
        {"listValue", "CVPopup", size(72, 17), ap("kQuantizeValue")},
        {"labelVoiceName", "CLabelDisplay", size(127, 10), QStringLiteral("FEkVoiceCommon/kName")},
        {"labelTempoExternal", "CLabelDisplay", QRect(39, 108, 29, 10), QString()},
    };
    // Guards the table itself: a row lost or doubled during an edit is reported here, before the
    // comparison with the real form.
    ASSERT_EQ(62u, rows.size());
    PartCommonArpeggiator page(nullptr);
    // The comparison returns a list of differences, so matching it with an empty list makes a
    // failure print each mismatch.
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));
}

TEST(MicroTuningForm, TheSelectorTheTableFrameAndTheButton)
{
    std::vector<PageKit::WidgetRow> rows = {{"listMicroTuningNumber", "CVPopup", size(54, 17),
                                             QStringLiteral("00kEditorState/kMicroTuningNumber")},
                                            {"frameNumberAssign", "QFrame", size(475, 140), QString()},
                                            {"editMicroTuningName", "CNameEditor", size(160, 15),
                                             QStringLiteral("FDkSystemMicroTuning/kName"),
                                             "frameNumberAssign"}};
    // The twelve semitones from C to B, where an "s" after the letter marks the sharp. The fields
    // are expected to follow in this order.
    const char* const fields[12] = {"textC",  "textCs", "textD",  "textDs", "textE",  "textF",
                                    "textFs", "textG",  "textGs", "textA",  "textAs", "textB"};
    // The object name also yields the address: field + 4 skips "text", so "textCs" leaves "Cs" and
    // gives the address ending in kKeyCs.
    for (const char* field : fields)
        rows.push_back({field, "CTextSlider", size(29, 10),
                        QStringLiteral("FDkSystemMicroTuningParam8/kKey") + QLatin1String(field + 4),
                        "frameNumberAssign"});
    // Added after the loop, because the button is expected behind the twelve fields. It has no
    // address and no parent frame.
    rows.push_back({"btnMicrotuningInit", "COnOffButton", size(48, 17), QString()});
    MultiCommonMicroTuning page(nullptr);
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));
    EXPECT_EQ(QStringLiteral("MultiCommonMicroTuning"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    // The button triggers an action and holds no state, so a click must not leave it pressed in.
    EXPECT_FALSE(page.btnMicrotuningInit->isCheckable());
    EXPECT_EQ(Qt::NoFocus, page.btnMicrotuningInit->focusPolicy());
    // The format prints no decimals. One of the twelve fields is checked.
    EXPECT_EQ(QStringLiteral("%.0f"), page.textGs->formatLabel());
    // Without its pictures the page still lays out and paints.
    EXPECT_GT(clearPictures(&page), 5);
    EXPECT_FALSE(page.grab().isNull());
}

TEST(ArpeggiatorForm, TheFiveTabsSitInTheTabFrameWithValuesFromLeftToRight)
{
    PartCommonArpeggiator page(nullptr);
    EXPECT_EQ(QStringLiteral("PartCommonArpeggiator"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    EXPECT_EQ(QRect(215, 219, 294, 15), page.selectArpBackground->geometry());
    // The first tab is 62 wide and the other four 58, which fills the frame exactly: 62 + 4 * 58 =
    // 294. The last entry is the kIndex value the tab stands for, one less than the number in its
    // name.
    const std::vector<std::tuple<CRadioButton*, QRect, int>> tabs = {
        {page.btnArp1, QRect(0, 0, 62, 15), 0},
        {page.btnArp2, QRect(62, 0, 58, 15), 1},
        {page.btnArp3, QRect(120, 0, 58, 15), 2},
        {page.btnArp4, QRect(178, 0, 58, 15), 3},
        {page.btnArp5, QRect(236, 0, 58, 15), 4}};
    for (const auto& [tab, geometry, value] : tabs)
    {
        SCOPED_TRACE(tab->objectName().toStdString());
        EXPECT_EQ(page.selectArpBackground, tab->parentWidget());
        EXPECT_EQ(geometry, tab->geometry());
        EXPECT_EQ(value, tab->onValue());
        // All five tabs share one address, so only their on values tell them apart when the
        // parameter changes.
        EXPECT_EQ(QStringLiteral("00kArpeggioCommonParam8/kIndex"), tab->namedAddress());
    }
    // Created third to fifth, then second and first.
    const QList<CRadioButton*> order = page.selectArpBackground->findChildren<CRadioButton*>();
    // The order matters to anything that walks the children of the frame. The size is asserted
    // first because at() must not be called past the end of the list.
    ASSERT_EQ(5, order.size());
    EXPECT_EQ(page.btnArp3, order.at(0));
    EXPECT_EQ(page.btnArp1, order.at(4));
}

TEST(ArpeggiatorForm, TheSwitchGroupStartsOnTheFirstSwitchInsideItsFrame)
{
    PartCommonArpeggiator page(nullptr);
    EXPECT_EQ(QRect(10, 248, 497, 82), page.sfBackground->geometry());
    // The list type is spelled out because the pointers have different classes and a braced list
    // cannot deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{page.dialVeloRate, page.textVeloRate, page.dialGateTime,
                                                      page.textGateTime, page.labelArpLibrary})
        EXPECT_EQ(page.sfBackground, w->parentWidget()) << w->objectName().toStdString();
    // The page has not been given an API here, so these are the addresses the form itself starts
    // with, those of switch 1.
    EXPECT_EQ(QStringLiteral("FEkArpeggioPartParam8/kAssignVelocityRateOffsetSf1"),
              page.dialVeloRate->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkArpeggioPartParam8/kAssignGateTimeRateOffsetSf1"),
              page.textGateTime->namedAddress());
    EXPECT_EQ(QPoint(1, 48), page.dialVeloRate->pos());
    EXPECT_EQ(QPoint(63, 48), page.dialGateTime->pos());
    EXPECT_EQ(QRect(0, 6, 417, 11), page.labelArpLibrary->geometry());
    // In the widget table above this button has the same rectangle as labelArpLibrary, so only one
    // of the two may be on show.
    EXPECT_TRUE(page.openArpLibrary->isHidden());
    // The tempo value and "Ext." share a place; only the value shows at first.
    EXPECT_EQ(page.textTempo->geometry(), page.labelTempoExternal->geometry());
    EXPECT_EQ(QStringLiteral("Ext."), page.labelTempoExternal->text());
    EXPECT_TRUE(page.labelTempoExternal->isHidden());
    EXPECT_FALSE(page.textTempo->isHidden());
    EXPECT_EQ(QStringLiteral("FEkArpeggioPartParam8/kVelocityLimitLow"), page.velocityLimit->lowAddress());
    EXPECT_EQ(QStringLiteral("FEkArpeggioPartParam8/kNoteLimitHigh"), page.noteLimit->highAddress());
    // Only the key mode list names an address for undo here; the other two lists leave theirs
    // empty.
    EXPECT_EQ(QStringLiteral("FEkArpeggioPartParam8/kKeyMode"), page.listKeyMode->undoNamedAddressList());
    EXPECT_EQ(QString(), page.lstMidiOutCh->undoNamedAddressList());
    EXPECT_EQ(QString(), page.listSyncQuantizeValue->undoNamedAddressList());
}

TEST(ArpeggiatorForm, SwitchesAndTabsChangeOnThePress)
{
    PartCommonArpeggiator page(nullptr);
    page.resize(515, 540);
    // Sends a press with no release after it, so a widget that changed only on release would fail.
    // The point (5, 5) lies inside even the smallest target, a switch of 28 by 11.
    const auto press = [](QWidget* w)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    };
    for (COnOffButton* sw : {page.onoffLoop, page.onoffArpSw, page.onoffMidiOut})
    {
        SCOPED_TRACE(sw->objectName().toStdString());
        // The starting state is read and not assumed. Two presses must flip it and bring it back.
        const bool before = sw->isChecked();
        press(sw);
        EXPECT_NE(before, sw->isChecked()) << "switched on by the press";
        press(sw);
        EXPECT_EQ(before, sw->isChecked()) << "switched off by the press";
    }
    press(page.btnArp4);
    EXPECT_TRUE(page.btnArp4->isChecked());
}

TEST(ArpeggiatorForm, APageWithANameKeepsIt)
{
    Ui_PartCommonArpeggiator form;
    CBgFrame frame(nullptr);
    // The name has to be set before setupUi(), which must give its own name only to a widget that
    // has none.
    frame.setObjectName(QStringLiteral("given"));
    form.setupUi(&frame);
    EXPECT_EQ(QStringLiteral("given"), frame.objectName());
}

// --- the micro tuning page
// ----------------------------------------------------------------------------------

class MicroTuningPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI;
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // The table is chosen before the page exists, so the page has to pick up the selection
        // when it is initialised and not only when it changes.
        select(2);
        page = std::make_unique<MultiCommonMicroTuning>(nullptr);
        page->initialize(api);
        PagesTestSupport::settle();
    }
    // Same order as in the arpeggiator fixture: the page before the API it uses, the server last.
    void TearDown() override
    {
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Takes the table from 0, so select(2) is the table shown to the user as number 3.
    void select(int table)
    {
        const PageKit::Resolved at = PageKit::resolve(api, kNumber, 0, 0);
        ASSERT_TRUE(at.ok());
        api->write(at.element, at.param, at.channel, table);
        PagesTestSupport::settle();
    }
    // The fields in semitone order, so that keys()[k] belongs to parameter k + 1 and can be
    // compared with offsets() index by index.
    std::vector<CTextSlider*> keys() const
    {
        return {page->textC,  page->textCs, page->textD,  page->textDs, page->textE,  page->textF,
                page->textFs, page->textG,  page->textGs, page->textA,  page->textAs, page->textB};
    }
    // The twelve offsets of a table (0 to 7) in the model: element 27 + table, parameters 1 to 12.
    std::vector<int> offsets(int table) const
    {
        std::vector<int> out;
        for (short k = 1; k <= 12; ++k)
            out.push_back(api->read(static_cast<short>(27 + table), k, 0));
        return out;
    }
    // Names are kept apart from the offsets: element 19 + table, parameter 1. Table 2 has its name
    // in element 21 and its offsets in element 29.
    QString name(int table) const
    {
        QString text;
        (void)api->MAPI_getStringParam(static_cast<short>(19 + table), 1, 0, text);
        return text;
    }
    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    std::unique_ptr<MultiCommonMicroTuning> page;
    const QString kNumber = QStringLiteral("00kEditorState/kMicroTuningNumber");
};

TEST_F(MicroTuningPage, TheFieldsAddressTheTableTheEditorStateSelects)
{
    // Table 3 (value 2) was selected before the page was made.
    EXPECT_EQ(2, page->listMicroTuningNumber->value());
    // Table 2 gives element 27 + 2 = 29, and the key gives the parameter, from 1 for C to 12 for
    // B.
    EXPECT_EQ(29, page->textC->element);
    EXPECT_EQ(1, page->textC->param);
    EXPECT_EQ(29, page->textB->element);
    EXPECT_EQ(12, page->textB->param);
    EXPECT_EQ(21, page->editMicroTuningName->element);
    select(7);
    // The last table: offsets in 27 + 7 = 34, the name in 19 + 7 = 26.
    EXPECT_EQ(34, page->textFs->element);
    EXPECT_EQ(7, page->textFs->param);
    EXPECT_EQ(26, page->editMicroTuningName->element);
    select(0);
    EXPECT_EQ(27, page->textA->element);
    // The same key is written in the next table first. The field must end on 40 and not take the
    // 50 from a table that is not selected.
    api->write(28, 10, 0, 50);
    api->write(27, 10, 0, 40);
    PagesTestSupport::settle();
    EXPECT_EQ(40, page->textA->value());
}

TEST_F(MicroTuningPage, InitialisingATableThenOneUndoRestoresItsOffsetsAndName)
{
    // Gives the keys the values 43, 46 and so on up to 76, all different, so that offsets restored
    // to the wrong keys would be noticed.
    for (short k = 1; k <= 12; ++k)
        api->write(29, k, 0, 40 + 3 * k);
    (void)api->MAPI_setStringParam(21, 1, 0, QStringLiteral("  Mine"));
    api->write(30, 1, 0, 90); // table 4
    PagesTestSupport::settle();
    const std::vector<int> before = offsets(2);
    // Only the first six characters are compared, which leaves room for whatever the stored name
    // has after them. The full text is kept below for the exact comparison after the undo.
    ASSERT_EQ(QStringLiteral("  Mine"), name(2).left(6));
    const QString stored = name(2);
    // Drops the undo steps of the preparation, so that the depth of 1 below stands for the
    // initialisation alone.
    api->MAPI_flushUndoBuffers();

    page->btnMicrotuningInit->click();
    PagesTestSupport::settle();
    // The test does not fix the values a fresh table gets, only that offsets and name both change.
    EXPECT_NE(before, offsets(2));
    EXPECT_NE(stored, name(2));
    EXPECT_EQ(90, api->read(30, 1, 0)) << "another table is left alone";
    // Twelve offsets and a name are saved as one step, so a single undo brings the whole table
    // back.
    EXPECT_EQ(1, api->undoDepth(true));
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(offsets(2)[k], keys()[k]->value()) << k;

    (void)api->MAPI_performUndoRedo(true); // undo
    PagesTestSupport::settle();
    EXPECT_EQ(before, offsets(2));
    EXPECT_EQ(stored, name(2)) << "the stored name comes back, not the trimmed one shown";
    EXPECT_EQ(QStringLiteral("Mine"), page->editMicroTuningName->text());
    EXPECT_EQ(0, api->undoDepth(true));
}

TEST_F(MicroTuningPage, ASelectorOutsideTheEightTablesInitialisesNothingAndSavesNoUndoStep)
{
    api->write(29, 1, 0, 30);
    PagesTestSupport::settle();
    api->MAPI_flushUndoBuffers();
    // The selector, unbound from its range, takes a number no table has.
    for (int bad : {8, -1})
    {
        // The range is widened because the selector would otherwise not hold 8 or -1, the numbers
        // just outside the valid 0 to 7.
        page->listMicroTuningNumber->setRange(-10, 300);
        // With signals blocked the selector changes its value without passing it on. The page's
        // setter is then called by hand below.
        page->listMicroTuningNumber->blockSignals(true);
        page->listMicroTuningNumber->setValue(bad);
        page->listMicroTuningNumber->blockSignals(false);
        page->setMicroTuningNumber(bad);
        // The fields must stay on table 2, the one the fixture selected, and not move to an
        // element computed from the bad number, such as 27 + 8 = 35.
        EXPECT_EQ(29, page->textC->element) << bad;
        page->initializeMicroTuning();
        PagesTestSupport::settle();
        EXPECT_EQ(0, api->undoDepth(true)) << bad;
        // The 30 written before the loop is still there, so the table the fields address was not
        // initialised in place of the missing one.
        EXPECT_EQ(30, api->read(29, 1, 0)) << bad;
    }
}

TEST_F(MicroTuningPage, TheNameTakesAtMostTwentyCharactersTrimmedAtBothEnds)
{
    EXPECT_EQ(20, page->editMicroTuningName->maxLength());
    EXPECT_EQ(CNameEditor::TrancateBothSpaces, page->editMicroTuningName->trancateMode());
    // The message takes the table from 0 and prints it from 1, so the valid arguments 0 to 7 read
    // as No.1 to No.8.
    EXPECT_EQ(QStringLiteral("Initialize Micro Tuning No.1"), MultiCommonMicroTuning::infoMessage(0));
    EXPECT_EQ(QStringLiteral("Initialize Micro Tuning No.8"), MultiCommonMicroTuning::infoMessage(7));
}

} // namespace PartCommonArpeggiatorTest
