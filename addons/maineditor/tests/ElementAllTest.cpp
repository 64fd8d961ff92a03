// The all-elements page and its element rows: the rewrite of the rows' addresses to their own elements, the
// wave name and its info text, the pans by mode and voice-pan switch, the wave-library highlight, the forms;
// then, on the simulated instrument, the road of an edit on a row and on the switch column, the instrument's
// changes, the wave library opened from a row, and the renders.

#include <QMetaProperty>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MainEditorTestSupport.h"
#include "PageFormRows.h"
#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "pages/ElementAll.h"
#include "pages/ElementAllParam.h"
#include "panels/TreeAndInfo.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/PluralButtons.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/TwinSlider.h"

namespace ElementAllTest
{

using PageKit::Edit;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// The FC addresses need a part and an element to resolve. kVoicePan belongs to a whole part and is
// passed element 0 throughout.
const QString kWaveSelect = QStringLiteral("FCkVoiceElementParam8/kWaveSelect");
const QString kWaveNumber = QStringLiteral("FCkVoiceElementParam16/kWaveNumber");
const QString kCoarseTune = QStringLiteral("FCkVoiceElementParam8/kCoarseTune");
const QString kVelocityLow = QStringLiteral("FCkVoiceElementParam8/kVelocityLimitLow");
const QString kPan = QStringLiteral("FCkVoiceElementParam8/kPan");
const QString kElementAssign = QStringLiteral("FCkVoiceElementParam8/kElementAssign");
const QString kVoicePan = QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff");

QString address(const QWidget* widget)
{
    // A cast across the class tree, since the widget type does not show its proxy side. A null
    // pointer or a widget without a proxy gives a text that matches no address, so the comparison
    // fails and does not crash.
    const auto* proxy = dynamic_cast<const TMemProxy*>(widget);
    return proxy ? proxy->namedAddress() : QStringLiteral("<no proxy>");
}

QString address(const QObject* object)
{
    const auto* proxy = dynamic_cast<const TMemProxy*>(object);
    return proxy ? proxy->namedAddress() : QStringLiteral("<no proxy>");
}

// Every picture of the object and its descendants taken away, as when the skin images are missing.
void dropPictures(QObject* root)
{
    QList<QObject*> all = root->findChildren<QObject*>();
    // findChildren() leaves out the object it is called on, so the root is added by hand.
    all.prepend(root);
    for (QObject* object : all)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i)
        {
            const QMetaProperty property = meta->property(i);
            // Going by property type reaches each writable picture without a list of widget
            // classes to keep up to date.
            if (property.metaType().id() == QMetaType::QPixmap && property.isWritable())
                property.write(object, QPixmap());
        }
    }
}

// The product memory API, offline, with a wave name text of the test's own for every preset wave (the bank
// and category names are the memory API's own).
// The model of this build keeps one wave bank only (the element's bank parameter ranges 0 .. 0): a bank the
// test gives is answered for every element's bank parameter in its place.
class ScriptedWaves : public PagesTestSupport::SpyMemAPI
{
public:
    // Bank 0 gives the scripted text for any wave number, bank 1 succeeds with an empty name, and
    // a bank above 1 fails without touching the text.
    int MAPI_getWaveName(unsigned int bank, unsigned int, QString* text) override
    {
        if (bank > 1 || !text)
            return IMemAPI::kFailure;
        *text = bank == 0 ? waveName : QString();
        return 0;
    }
    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override
    {
        // Only the bank parameter of the learned element tables is replaced. Other reads, and all
        // reads while bank is -1, go to the model.
        if (bank >= 0 && param == bankParam && isElementTable(element))
            return bank;
        return PagesTestSupport::SpyMemAPI::MAPI_getIndParam(element, param, channel, flag, error);
    }
    // The element tables and the parameter number of the bank, as the memory API resolves them.
    void learnBankAddress()
    {
        for (int element = 0; element < 8; ++element)
        {
            const PageKit::Resolved r =
                PageKit::resolve(this, QStringLiteral("FCkVoiceElementParam8/kWaveSelect"), 0, element);
            if (r.ok())
            {
                // The parameter number is overwritten with each element that resolves, while the
                // tables are collected; isElementTable() only asks whether a table is in the list,
                // so repeats do no harm.
                bankParam = r.param;
                bankTables.append(r.element);
            }
        }
    }
    bool isElementTable(short element) const { return bankTables.contains(element); }

    // Raw text in the form "code:name", handed out as it stands; the row under test has to take it
    // apart.
    QString waveName;
    int bank = -1; // -1: the model's own
    short bankParam = -1;
    QList<short> bankTables;
};

class ElementAllOffline : public testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new ScriptedWaves;
        // No message box may open, since nobody is there to close it and the run would wait.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // Must run before a test sets bank: until then bankParam is -1 and no table is listed, so
        // a scripted bank would go unnoticed.
        api->learnBankAddress();
    }
    void TearDown() override
    {
        // Page and rows are bound to the memory API and have to go before it is released. The
        // events are run next, and the server is let go last.
        page.reset();
        rows.clear();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    void set(const QString& at, int part, int element, int value)
    {
        const PageKit::Resolved r = PageKit::resolve(api, at, part, element);
        // A failed assertion leaves only this helper, not the test calling it; the text names the
        // address because later failures may just follow from this one.
        ASSERT_TRUE(r.ok()) << at.toStdString();
        api->write(r.element, r.param, r.channel, value);
    }
    int get(const QString& at, int part, int element)
    {
        const PageKit::Resolved r = PageKit::resolve(api, at, part, element);
        return r.ok() ? api->read(r.element, r.param, r.channel) : -1;
    }
    // The tests use the value 0 for voice mode and 5 for multi mode, and check the page's
    // isVoiceMode() after it.
    void setMode(bool voice) { api->write(220, 1, 0, voice ? 0 : 5); }
    ElementAllParam* makeRow(int element)
    {
        // The fixture owns the rows, so they are destroyed in TearDown before the memory API. The
        // pointer handed out stays good when the vector grows, since only the owning pointers
        // move.
        rows.push_back(std::make_unique<ElementAllParam>(nullptr, nullptr, element));
        return rows.back().get();
    }
    ElementAll* makePage(int part)
    {
        // The page is bound in two steps: initialise hands it the memory API, and setPart then
        // binds it to the part's values. The events are run so that the tests find it filled.
        page = std::make_unique<ElementAll>(nullptr);
        page->initialize(api);
        page->setPart(part);
        PagesTestSupport::settle();
        return page.get();
    }
    bool panShown(int row) const
    {
        ElementAllParam* r = page->row(row);
        // isVisibleTo() is needed because the page is not shown in these tests, and isVisible()
        // would be false for everything on it.
        return r->dialPan->isVisibleTo(page.get()) && r->textPan->isVisibleTo(page.get());
    }
    bool panHidden(int row) const
    {
        ElementAllParam* r = page->row(row);
        // Not the opposite of panShown(): a row showing only its dial or only its field satisfies
        // neither.
        return !r->dialPan->isVisibleTo(page.get()) && !r->textPan->isVisibleTo(page.get());
    }
    int panRowsShown() const
    {
        int n = 0;
        // A row with dial and field in different states adds 100. Seven good rows and one such row
        // give 107, which cannot pass for 0 or 8.
        for (int r = 0; r < 8; ++r)
            n += panShown(r) ? 1 : (panHidden(r) ? 0 : 100);
        return n;
    }

    CAppServer* server = nullptr;
    ScriptedWaves* api = nullptr;
    std::unique_ptr<ElementAll> page;
    std::vector<std::unique_ptr<ElementAllParam>> rows;
};

// --- the row: addresses
// -------------------------------------------------------------------------------------

// The bound widgets of the row and the parameter of each, as the row's form binds them.
const std::vector<std::pair<const char*, const char*>> kRowBindings = {
    {"saMode", "kVoiceElementParam8/kSaMode"},
    {"elmGroup", "kVoiceElementParam8/kElementGroupNumber"},
    {"velocityLimit", "kVoiceElementParam8/kVelocityLimitLow"},
    {"textLowVelocityLimit", "kVoiceElementParam8/kVelocityLimitLow"},
    {"textHighVelocityLimit", "kVoiceElementParam8/kVelocityLimitHigh"},
    {"noteLimit", "kVoiceElementParam8/kNoteLimitLow"},
    {"textLowNoteLimit", "kVoiceElementParam8/kNoteLimitLow"},
    {"textHighNoteLimit", "kVoiceElementParam8/kNoteLimitHigh"},
    {"dialCoarseTune", "kVoiceElementParam8/kCoarseTune"},
    {"textCoarseTune", "kVoiceElementParam8/kCoarseTune"},
    {"dialFineTune", "kVoiceElementParam8/kFineTune"},
    {"textFineTune", "kVoiceElementParam8/kFineTune"},
    {"dialFilterCutoff", "kVoiceElementParam8/kFilterCutoffFrequency"},
    {"textFilterCutoff", "kVoiceElementParam8/kFilterCutoffFrequency"},
    {"dialPan", "kVoiceElementParam8/kPan"},
    {"textPan", "kVoiceElementParam8/kPan"},
    {"dialLevel", "kVoiceElementParam8/kElementLevel"},
    {"textLevel", "kVoiceElementParam8/kElementLevel"},
};

TEST_F(ElementAllOffline, BeforeInitialiseTheRowCarriesTheCurrentElementAddresses)
{
    ElementAllParam* row = makeRow(3);
    // The form itself writes the addresses for the current element; only initialise() replaces
    // them, as the next test shows.
    for (const auto& [name, parameter] : kRowBindings)
    {
        auto* widget = row->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(address(widget), QStringLiteral("FC") + QLatin1String(parameter)) << name;
    }
    EXPECT_TRUE(row->openWaveLibraryElement->isHidden());
}

// In row 3 the address "FCkVoiceElementParam8/kPan" must become "FE03kVoiceElementParam8/kPan",
// while addresses that do not name the current element stay untouched.
TEST_F(ElementAllOffline, EachRowRewritesEveryCurrentElementAddressToItsOwnElement)
{
    for (int element = 0; element < 8; ++element)
    {
        SCOPED_TRACE(element);
        ElementAllParam* row = makeRow(element);
        // Proxies the form does not have, one level and two levels below the row.
        struct Probe
        {
            // The address set before initialise, the one expected after it, and whether the field
            // sits one level deeper.
            const char* given;
            QString expected;
            bool nested;
        };
        const QString fixed = QStringLiteral("FE0%1").arg(element);
        // The cases mark the limits of the rewrite: other tables, an element already fixed, the
        // bare prefix with nothing after it, lower case and an empty address must come through
        // unchanged.
        const Probe probes[] = {
            {"FEkMultiPartParam8/kVoicePanOnOff", QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"), false},
            {"FDkMicroTuningParam8/kName", QStringLiteral("FDkMicroTuningParam8/kName"), true},
            {"00kEditorState/kMode", QStringLiteral("00kEditorState/kMode"), false},
            {"FE03kVoiceElementParam8/kPan", QStringLiteral("FE03kVoiceElementParam8/kPan"), true},
            {"FC", QStringLiteral("FC"), false},
            {"fckVoiceElementParam8/kPan", QStringLiteral("fckVoiceElementParam8/kPan"), false},
            {"", QString(), true},
            {"FCkVoiceElementParam8/kPan", fixed + QStringLiteral("kVoiceElementParam8/kPan"), true},
        };
        // A plain widget in between, so that a rewrite looking only at the row's direct children
        // would miss the fields below it.
        auto* holder = new QWidget(row);
        std::vector<CTextSlider*> made;
        for (const Probe& probe : probes)
        {
            auto* field = new CTextSlider(probe.nested ? holder : static_cast<QWidget*>(row));
            // Set before initialise(), because that is the call which rewrites the addresses. The
            // fields belong to their Qt parents and go with the row.
            field->setNamedAddress(QString::fromLatin1(probe.given));
            made.push_back(field);
        }

        row->initialize(api);

        for (const auto& [name, parameter] : kRowBindings)
            EXPECT_EQ(address(row->findChild<QWidget*>(QString::fromLatin1(name))),
                      fixed + QLatin1String(parameter))
                << name;
        // The twin sliders' halves, the wave notifiers; the wave label has no address and keeps none.
        EXPECT_EQ(address(row->velocityLimit->lowSlider()), fixed + "kVoiceElementParam8/kVelocityLimitLow");
        EXPECT_EQ(address(row->velocityLimit->highSlider()),
                  fixed + "kVoiceElementParam8/kVelocityLimitHigh");
        EXPECT_EQ(address(row->noteLimit->lowSlider()), fixed + "kVoiceElementParam8/kNoteLimitLow");
        EXPECT_EQ(address(row->noteLimit->highSlider()), fixed + "kVoiceElementParam8/kNoteLimitHigh");
        // The two notifiers carry the bank and the number of the wave. Through them the row learns
        // of a new wave, as no visible widget is bound to either.
        ASSERT_NE(row->waveSelect(), nullptr);
        ASSERT_NE(row->waveNumber(), nullptr);
        EXPECT_EQ(row->waveSelect()->namedAddress(), fixed + "kVoiceElementParam8/kWaveSelect");
        EXPECT_EQ(row->waveNumber()->namedAddress(), fixed + "kVoiceElementParam16/kWaveNumber");
        EXPECT_EQ(address(row->labelWaveLibrary), QString());
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->namedAddress(), probes[i].expected) << probes[i].given;
    }
}

// The same parameter gets other values in a neighbouring element and a neighbouring part, 58 and
// 40 against 70, so a row bound to the wrong one shows it.
TEST_F(ElementAllOffline, AfterSetPartARowReadsAndFollowsItsOwnElementOfThatPart)
{
    set(kCoarseTune, 3, 6, 70);
    set(kCoarseTune, 3, 5, 58);
    set(kCoarseTune, 2, 6, 40);
    ElementAllParam* row = makeRow(6);
    row->initialize(api);
    row->setPart(3);
    PagesTestSupport::settle();
    EXPECT_EQ(row->textCoarseTune->value(), 70);
    EXPECT_EQ(row->dialCoarseTune->value(), 70);

    set(kCoarseTune, 3, 6, 71);
    // No events are run between the write and this check: a bound field follows within the write
    // itself.
    EXPECT_EQ(row->textCoarseTune->value(), 71);
    set(kCoarseTune, 3, 5, 50);
    set(kCoarseTune, 2, 6, 50);
    // Element 5 of the same part and element 6 of another part have just changed, and neither may
    // reach this row.
    EXPECT_EQ(row->textCoarseTune->value(), 71);

    // Another part re-binds every widget.
    row->setPart(2);
    PagesTestSupport::settle();
    // Part 2 held 40 for this element and was set to 50 while the row was on part 3, so the row
    // must read the value anew on re-binding.
    EXPECT_EQ(row->textCoarseTune->value(), 50);
    EXPECT_EQ(row->currentPart(), 2);
}

// --- the row: wave name and info text ---------------------------------------------------------------------

struct WaveCase
{
    const char* what;
    // Answered in place of the model's bank: 0 is the presets, 1 the user waves, and 2 stands for
    // any bank above those.
    int bank;
    int number;
    // The raw text from the memory API, before the row splits it at the colons.
    QString nameText;
    QString label;
    QString info;
};

// The codes fit sixteen to a category: 16 / 16 = 1 gives "Ap", 33 / 16 = 2 gives "Ep", 287 / 16 =
// 17 gives the last one, "Dr", and 288 / 16 = 18 lies beyond the list. Codes that come out as 0
// show "--".
TEST_F(ElementAllOffline, TheWaveNameAndItsInfoTextFollowTheNameTextBankAndNumber)
{
    // One row goes through the cases in turn, so text left over from the case before would show.
    // The last case repeats the first, to prove that a user wave or an odd bank leaves nothing
    // behind.
    const WaveCase cases[] = {
        {"category code and name", 0, 5, QStringLiteral("33:Grand Piano"), QStringLiteral("Grand Piano"),
         QStringLiteral("Part1 - Element1\n  Ep\n  Preset : 5\n  Grand Piano\n")},
        {"lowest code of a category", 0, 6, QStringLiteral("16:Bright"), QStringLiteral("Bright"),
         QStringLiteral("Part1 - Element1\n  Ap\n  Preset : 6\n  Bright\n")},
        {"last category", 0, 7, QStringLiteral("287:Kit"), QStringLiteral("Kit"),
         QStringLiteral("Part1 - Element1\n  Dr\n  Preset : 7\n  Kit\n")},
        {"no colon", 0, 8, QStringLiteral("Sine"), QStringLiteral("Sine"),
         QStringLiteral("Part1 - Element1\n  --\n  Preset : 8\n  Sine\n")},
        {"a middle piece is dropped", 0, 9, QStringLiteral("33:Mid:Name"), QStringLiteral("Name"),
         QStringLiteral("Part1 - Element1\n  Ep\n  Preset : 9\n  Name\n")},
        {"a code that is no number counts as 0", 0, 10, QStringLiteral("Ep:Name"), QStringLiteral("Name"),
         QStringLiteral("Part1 - Element1\n  --\n  Preset : 10\n  Name\n")},
        {"an empty code counts as 0", 0, 11, QStringLiteral(":Name"), QStringLiteral("Name"),
         QStringLiteral("Part1 - Element1\n  --\n  Preset : 11\n  Name\n")},
        {"a code beyond the categories leaves the category empty", 0, 12, QStringLiteral("288:Odd"),
         QStringLiteral("Odd"), QStringLiteral("Part1 - Element1\n  \n  Preset : 12\n  Odd\n")},
        {"a preset without a waveform", 0, 13, QString(), QString(),
         QStringLiteral("Part1 - Element1\n  --\n  Preset : 13\n  \n")},
        {"a user wave has no name", 1, 12, QStringLiteral("33:Ignored"), QString(),
         QStringLiteral("Part1 - Element1\n  --\n  User Wave : 12\n  \n")},
        {"a bank above 1 has no bank name and no name", 2, 7, QStringLiteral("33:Ignored"), QString(),
         QStringLiteral("Part1 - Element1\n  --\n   : 7\n  \n")},
        {"back to the presets", 0, 5, QStringLiteral("33:Grand Piano"), QStringLiteral("Grand Piano"),
         QStringLiteral("Part1 - Element1\n  Ep\n  Preset : 5\n  Grand Piano\n")},
    };
    ElementAllParam* row = makeRow(0);
    row->initialize(api);
    row->setPart(0);
    for (const WaveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Name and bank are changed behind the row's back, with no notice to it.
        api->waveName = c.nameText;
        api->bank = c.bank;
        set(kWaveNumber, 0, 0, c.number);
        // The explicit call is what brings a changed name or bank into the texts; a new wave
        // number alone would not cover cases that differ only in those.
        row->updateWave();
        EXPECT_EQ(row->labelWaveName->text(), c.label);
        EXPECT_EQ(row->waveInfoText(), c.info);
    }
}

TEST_F(ElementAllOffline, AChangeOfTheElementsWaveReReadsTheNameOnItsOwn)
{
    api->waveName = QStringLiteral("33:Grand Piano");
    set(kWaveNumber, 4, 2, 5);
    ElementAllParam* row = makeRow(2);
    row->initialize(api);
    row->setPart(4);
    // Part 4 and element 2 are counted from 0 and read "Part5 - Element3". The text is complete
    // right after setPart(), without events being run.
    ASSERT_EQ(row->waveInfoText(), QStringLiteral("Part5 - Element3\n  Ep\n  Preset : 5\n  Grand Piano\n"));
    set(kWaveNumber, 4, 2, 6);
    // The write alone renews the text; updateWave() is not called here, unlike in the test before.
    EXPECT_EQ(row->waveInfoText(), QStringLiteral("Part5 - Element3\n  Ep\n  Preset : 6\n  Grand Piano\n"));
    // Another element's wave leaves the row alone.
    set(kWaveNumber, 4, 3, 99);
    EXPECT_TRUE(row->waveInfoText().contains(QStringLiteral("Preset : 6\n")));
}

TEST_F(ElementAllOffline, TheInfoTextCountsPartAndElementFromOne)
{
    ElementAllParam* row = makeRow(7);
    row->initialize(api);
    // The highest part and the highest element, where a count from 0 would give "Part15 -
    // Element7".
    row->setPart(15);
    EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part16 - Element8\n")))
        << row->waveInfoText().toStdString();
}

TEST_F(ElementAllOffline, WithoutAMainWindowAClickOnTheWaveNameDoesNothing)
{
    // These rows are made without a main window, so a click has no library to open and must leave
    // the row as it is.
    ElementAllParam* row = makeRow(1);
    row->initialize(api);
    row->setPart(0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent straight to the label, which needs no shown window; the handler has finished when the
    // call returns.
    QCoreApplication::sendEvent(row->labelWaveLibrary, &press);
    EXPECT_TRUE(row->openWaveLibraryElement->isHidden());
}

// --- the row: form ----------------------------------------------------------------------------------------

TEST_F(ElementAllOffline, TheRowsFormGivesEachKindOfWidgetItsLook)
{
    ElementAllParam* row = makeRow(0);
    EXPECT_EQ(row->objectName(), QStringLiteral("ElementAllParam"));
    // The page places its rows at this same size, so a change here also moves the page's layout
    // test.
    EXPECT_EQ(row->size(), QSize(479, 57));
    EXPECT_EQ(row->font().families(), QStringList{QStringLiteral("Ferrule font 8")});
    EXPECT_EQ(row->font().pointSize(), 6);
    EXPECT_FALSE(row->font().bold());
    EXPECT_EQ(row->focusPolicy(), Qt::ClickFocus);

    // The knobs: fixed 23 x 23, the centre strip but for the cutoff's left strip.
    const std::pair<CPopupDial*, const char*> dials[] = {
        {row->dialCoarseTune, ":/img/common/frul_knb_s_center.png"},
        {row->dialFineTune, ":/img/common/frul_knb_s_center.png"},
        {row->dialFilterCutoff, ":/img/common/frul_knb_s_left.png"},
        {row->dialPan, ":/img/common/frul_knb_s_center.png"},
        {row->dialLevel, ":/img/common/frul_knb_s_center.png"},
    };
    for (const auto& [dial, strip] : dials)
    {
        SCOPED_TRACE(dial->objectName().toStdString());
        EXPECT_EQ(dial->size(), QSize(23, 23));
        // Minimum and maximum equal the size, so no layout and no resize can stretch the knob away
        // from its picture strip.
        EXPECT_EQ(dial->minimumSize(), QSize(23, 23));
        EXPECT_EQ(dial->maximumSize(), QSize(23, 23));
        EXPECT_EQ(dial->font().families(), QStringList{QStringLiteral("Ferrule font 7 Bold")});
        EXPECT_EQ(dial->font().pointSize(), 5);
        EXPECT_TRUE(PageFormRows::samePicture(dial->combinedImage(), strip));
        EXPECT_EQ(dial->nSubImages(), 121);
        EXPECT_EQ(dial->disabledImageIndex(), -1);
        EXPECT_EQ(dial->tableId(), 5);
        EXPECT_TRUE(PageFormRows::samePicture(dial->popupImage(), ":/img/common/frul_knb_pop_up.png"));
        // A QRect made of two points includes both corners, so this label area is 51 x 12 pixels,
        // not 50 x 11.
        EXPECT_EQ(dial->popupLabelRect(), QRect(QPoint(22, 76), QPoint(72, 87)));
        EXPECT_EQ(dial->popupLabelColor(), QColor(255, 187, 51));
    }

    // The value fields: numbers with "%.0f", the note names typed as text, the units stripped from the
    // tunes, the pan typed around its centre.
    for (CTextSlider* field : {row->textLowVelocityLimit, row->textHighVelocityLimit, row->textCoarseTune,
                               row->textFineTune, row->textFilterCutoff, row->textPan, row->textLevel})
    {
        SCOPED_TRACE(field->objectName().toStdString());
        // The second argument says whether the field is typed as text: false for numbers here,
        // true for the two note limits below.
        PageFormRows::expectValueField(field, false);
    }
    PageFormRows::expectValueField(row->textLowNoteLimit, true);
    PageFormRows::expectValueField(row->textHighNoteLimit, true);
    // The "$" ties the unit to the end of the text, so it is taken off only where it closes the
    // value.
    EXPECT_EQ(row->textCoarseTune->replaceBefore(), QStringLiteral("semi$"));
    EXPECT_EQ(row->textFineTune->replaceBefore(), QStringLiteral("cent$"));
    EXPECT_TRUE(row->textLevel->replaceBefore().isEmpty());
    EXPECT_FALSE(row->textPan->useTableId());
    // The field shows the raw value minus 64, so raw 64 reads 0 and raw 127 reads 63.
    EXPECT_EQ(row->textPan->rangeOffset(), -64);
    EXPECT_TRUE(row->textLevel->useTableId());

    for (CTwinSlider* twin : {row->velocityLimit, row->noteLimit})
    {
        SCOPED_TRACE(twin->objectName().toStdString());
        EXPECT_EQ(twin->focusPolicy(), Qt::ClickFocus);
        EXPECT_TRUE(PageFormRows::samePicture(twin->sliderImage(), ":/img/common/frul_skb_s.png"));
        // Both corners count again: the knobs move over 111 pixels, from 6 to 116, inside a groove
        // that reaches 3 pixels further on either side.
        EXPECT_EQ(twin->moveDomain(), QRect(QPoint(6, 3), QPoint(116, 13)));
        EXPECT_EQ(twin->entireSliderSize(), QRect(QPoint(3, 3), QPoint(119, 13)));
        EXPECT_EQ(twin->fillColor(), QColor(255, 153, 0));
        EXPECT_EQ(twin->fillRect(), QRect(QPoint(0, 0), QPoint(110, 7)));
        EXPECT_EQ(twin->fillColorAlpha(), 108);
    }

    // The two pop-ups: medium and small lists.
    EXPECT_EQ(row->saMode->selectRect(), QRect(QPoint(0, 3), QPoint(76, 13)));
    // The spin area starts at 77, right after the select area ends at 76, so the two neither
    // overlap nor leave a gap.
    EXPECT_EQ(row->saMode->spinRect(), QRect(QPoint(77, 0), QPoint(93, 16)));
    EXPECT_EQ(row->saMode->textOffset(), QPoint(8, 1));
    EXPECT_EQ(row->saMode->popupGeometry(), QRect(-2, -78, 99, 173));
    EXPECT_TRUE(
        PageFormRows::samePicture(row->saMode->popupBackgroundPixmap(), ":/img/common/frul_pdm_m.png"));
    EXPECT_EQ(row->saMode->selectBackgroundColor(), QColor(225, 102, 0));
    EXPECT_EQ(row->elmGroup->selectRect(), QRect(QPoint(0, 3), QPoint(36, 13)));
    // The small list follows the same rule as the medium one, with the select area ending at 36
    // and the spin area starting at 37.
    EXPECT_EQ(row->elmGroup->spinRect(), QRect(QPoint(37, 0), QPoint(53, 16)));
    EXPECT_EQ(row->elmGroup->textOffset(), QPoint(7, 1));
    EXPECT_EQ(row->elmGroup->popupGeometry(), QRect(-2, -78, 59, 173));
    EXPECT_TRUE(
        PageFormRows::samePicture(row->elmGroup->popupBackgroundPixmap(), ":/img/common/frul_pdm_s.png"));
    EXPECT_TRUE(
        PageFormRows::samePicture(row->elmGroup->itemUpImage(), ":/img/common/frul_pdm_arw_up_s.png"));
    EXPECT_EQ(row->elmGroup->selectBackgroundColor(), QColor(255, 102, 0));
    for (CVPopup* popup : {row->saMode, row->elmGroup})
    {
        EXPECT_EQ(popup->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(popup->foregroundColor(), QColor(255, 153, 0));
        EXPECT_EQ(popup->focusBackgroundColor(), QColor(113, 36, 36));
    }

    // The wave name area: one 123 x 11 rectangle for the highlight, the name (inset) and the click area.
    const QRect area = row->labelWaveLibrary->geometry();
    EXPECT_EQ(area.size(), QSize(123, 11));
    // The highlight lies exactly on the click area; a shift of one of them would light a different
    // place than the one clicked.
    EXPECT_EQ(row->openWaveLibraryElement->geometry(), area);
    // The inset leaves 123 - 12 - 3 = 108 pixels of width and 10 of height for the name.
    EXPECT_EQ(row->labelWaveName->geometry(), area.adjusted(12, 1, -3, 0));
    EXPECT_TRUE(PageFormRows::samePicture(row->openWaveLibraryElement->backgroundPixmap(),
                                          ":/img/editor/frul_bak_wav_select_s.png"));
    EXPECT_EQ(row->labelWaveName->foregroundColor(), QColor(255, 255, 255));
    EXPECT_EQ(row->labelWaveName->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // The click area carries no text of its own, as it shares its place with the name label.
    EXPECT_TRUE(row->labelWaveLibrary->text().isEmpty());
}

// --- the page ---------------------------------------------------------------------------------------------

TEST_F(ElementAllOffline, ThePageStandsTheSwitchColumnAndEightRowsOnTheRowPitch)
{
    // No memory API is given, so these checks concern only what the page's form sets up.
    ElementAll p(nullptr);
    PageFormRows::expectPage(p, "ElementAll", ":/img/editor/frul_bak_efc_elementall.png");
    EXPECT_TRUE(p.isKeepOnReplace());
    for (int n = 0; n < 8; ++n)
    {
        SCOPED_TRACE(n);
        ElementAllParam* r = p.row(n);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->parentWidget(), &p);
        EXPECT_EQ(r->elementIndex(), n);
        // Rows are 57 high on a pitch of 62, which leaves 5 pixels between them. Row 7 starts at
        // 42 + 62 * 7 = 476.
        EXPECT_EQ(r->geometry(), QRect(30, 42 + 62 * n, 479, 57));
    }
    // An index on either side of 0 .. 7 gives null, so callers can test the result and need no
    // range check of their own.
    EXPECT_EQ(p.row(-1), nullptr);
    EXPECT_EQ(p.row(8), nullptr);

    CPluralButtons* column = p.btnsElementSw;
    EXPECT_EQ(column->geometry(), QRect(7, 60, 15, 449));
    EXPECT_EQ(column->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(column->isUndoEnable());
    EXPECT_TRUE(PageFormRows::samePicture(column->buttonImage(), ":/img/editor/frul_nsw_efc_element.png"));
    EXPECT_EQ(column->buttonCount(), 8);
    EXPECT_EQ(column->subImages(), 2);
    EXPECT_EQ(column->startButtonPoint(), QPoint(3, 3));
    // The interval is the gap between two buttons: 53 plus the button's own 9 pixels gives the
    // rows' pitch of 62.
    EXPECT_EQ(column->buttonInterval(), 53);
    EXPECT_TRUE(column->vertical());
    // Button n on the rows' pitch: at (10, 63 + 62 n) on the page, 21 pixels below the top of row n.
    ASSERT_EQ(column->buttonRects().size(), 8);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(column->mapTo(&p, column->buttonRects().at(n).topLeft()), QPoint(10, 63 + 62 * n)) << n;
    // The column's addresses name their elements outright, in button order, so button n stays with
    // element n and does not depend on a current element.
    EXPECT_EQ(
        column->namedAddressList(),
        QStringLiteral("FE00kVoiceElementParam8/kElementAssign;FE01kVoiceElementParam8/kElementAssign;"
                       "FE02kVoiceElementParam8/kElementAssign;FE03kVoiceElementParam8/kElementAssign;"
                       "FE04kVoiceElementParam8/kElementAssign;FE05kVoiceElementParam8/kElementAssign;"
                       "FE06kVoiceElementParam8/kElementAssign;FE07kVoiceElementParam8/kElementAssign"));
    // The page copies every parameter, whatever the mode.
    EXPECT_TRUE(p.excludeCopyParameterList().isEmpty());
    EXPECT_TRUE(p.excludeDiffModeCopyParameterList().isEmpty());
}

TEST_F(ElementAllOffline, SetPartBindsTheSwitchesAndTheRowsToThePartButNeverThePage)
{
    set(kElementAssign, 5, 3, 0);
    set(kElementAssign, 5, 4, 1);
    set(kCoarseTune, 5, 7, 66);
    ElementAll* p = makePage(5);
    EXPECT_EQ(p->currentPart(), 5);
    // Binding goes to the column and the rows one by one. The recorded roots are searched because
    // a binding of the whole page would leave the values looking right.
    for (const PagesTestSupport::SpyMemAPI::Binding& b : api->bindings)
        EXPECT_NE(b.root, p) << "the page as a whole was bound";
    EXPECT_EQ(p->row(7)->textCoarseTune->value(), 66);
    EXPECT_EQ(p->row(7)->currentPart(), 5);
    // The switch column reads element n's switch of the part.
    EXPECT_FALSE(p->btnsElementSw->states().value(3));
    EXPECT_TRUE(p->btnsElementSw->states().value(4));
    set(kElementAssign, 5, 3, 1);
    EXPECT_TRUE(p->btnsElementSw->states().value(3));
    set(kElementAssign, 4, 4, 0);
    // The write before this went to part 4, which must not reach a page that stands on part 5.
    EXPECT_TRUE(p->btnsElementSw->states().value(4));
}

TEST_F(ElementAllOffline, InMultiModeThePansFollowThePartsVoicePanSwitchAtOnce)
{
    // The mode is set before the page is made, so the first state of the pans is already decided
    // by the switch.
    setMode(false);
    set(kVoicePan, 2, 0, 0);
    set(kVoicePan, 4, 0, 1);
    ElementAll* p = makePage(2);
    ASSERT_FALSE(p->isVoiceMode());
    EXPECT_EQ(panRowsShown(), 0);
    set(kVoicePan, 2, 0, 1);
    // Checked with no events run after the write, which is what "at once" in the test's name asks
    // for.
    EXPECT_EQ(panRowsShown(), 8);
    set(kVoicePan, 2, 0, 0);
    EXPECT_EQ(panRowsShown(), 0);
    // Another part's switch does not reach the page; a new part brings its own.
    set(kVoicePan, 3, 0, 1);
    EXPECT_EQ(panRowsShown(), 0);
    // Part 4 had its switch on from the beginning, so the pans must come back through the change
    // of part alone, with no further write.
    p->setPart(4);
    PagesTestSupport::settle();
    EXPECT_EQ(panRowsShown(), 8);
}

// The mode outranks the switch: in voice mode the pans stay, and the switch has its say again only
// on the way back.
TEST_F(ElementAllOffline, InVoiceModeThePansShowWhateverTheVoicePanSwitchSays)
{
    setMode(false);
    set(kVoicePan, 1, 0, 0);
    ElementAll* p = makePage(1);
    ASSERT_EQ(panRowsShown(), 0);
    setMode(true);
    ASSERT_TRUE(p->isVoiceMode());
    EXPECT_EQ(panRowsShown(), 8);
    set(kVoicePan, 1, 0, 1);
    set(kVoicePan, 1, 0, 0);
    // The switch has gone on and off again, so the pans are still shown while it is off. A page
    // that followed the switch here would have hidden them.
    EXPECT_EQ(panRowsShown(), 8);
    // Back to multi mode: the switch decides again at once.
    setMode(false);
    EXPECT_EQ(panRowsShown(), 0);
}

TEST_F(ElementAllOffline, InMultiModeBeforeInitialiseThePansAreHidden)
{
    // Built directly and not through makePage(), because that would initialise the page.
    page = std::make_unique<ElementAll>(nullptr);
    ASSERT_FALSE(page->isVoiceMode());
    ASSERT_EQ(page->voicePanNotifier(), nullptr);
    // There is no notifier to ask yet. The missing switch has to count as off, and the call must
    // cope with the null pointer.
    page->widgetShowHide();
    EXPECT_EQ(panRowsShown(), 0);
}

TEST_F(ElementAllOffline, TheWaveLibraryHighlightShowsOnTheOneRowAsked)
{
    ElementAll* p = makePage(0);
    // Position n in the text stands for row n, so one comparison checks the eight rows together
    // and a failure shows which row is wrong.
    const auto lit = [p]
    {
        QString s;
        for (int n = 0; n < 8; ++n)
            s += p->row(n)->openWaveLibraryElement->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
        return s;
    };
    EXPECT_EQ(lit(), QStringLiteral("00000000"));
    p->openWaveLibrary(5, true);
    EXPECT_EQ(lit(), QStringLiteral("00000100"));
    p->openWaveLibrary(2, true);
    // Lighting row 2 leaves row 5 lit. The page does not put out the other rows, so whoever moves
    // the highlight has to switch the old one off.
    EXPECT_EQ(lit(), QStringLiteral("00100100"));
    p->openWaveLibrary(5, false);
    EXPECT_EQ(lit(), QStringLiteral("00100000"));
    // The tree panels never pass another element; such a call changes nothing.
    p->openWaveLibrary(-1, true);
    p->openWaveLibrary(8, true);
    p->openWaveLibrary(1000, false);
    EXPECT_EQ(lit(), QStringLiteral("00100000"));
    for (int n = 0; n < 8; ++n)
        p->openWaveLibrary(n, false);
    EXPECT_EQ(lit(), QStringLiteral("00000000"));
}

// Values are read again on a refresh, but a second binding on each one would pile up, so the
// recorded counts must stay the same.
TEST_F(ElementAllOffline, RefreshReReadsTheWavesWithoutBindingAgain)
{
    api->waveName = QStringLiteral("33:Before");
    ElementAll* p = makePage(6);
    ASSERT_EQ(p->row(4)->labelWaveName->text(), QStringLiteral("Before"));
    const std::size_t bindings = api->bindings.size();
    const std::size_t plain = api->plainBindings.size();
    // The name changes without any notice, so the rows can learn of it only through the refresh.
    api->waveName = QStringLiteral("33:After");
    p->refresh();
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(p->row(n)->labelWaveName->text(), QStringLiteral("After")) << n;
    EXPECT_EQ(api->bindings.size(), bindings);
    EXPECT_EQ(api->plainBindings.size(), plain);
}

TEST_F(ElementAllOffline, NeitherASwitchedOffElementNorADrumVoiceHidesAnythingOnTheRows)
{
    // In voice mode the pans are shown as well, so the count starts from full rows.
    setMode(true);
    ElementAll* p = makePage(0);
    const auto shownCount = [p]
    {
        int shown = 0;
        for (int n = 0; n < 8; ++n)
            for (QWidget* w : p->row(n)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                shown += w->isVisibleTo(p) ? 1 : 0;
        return shown;
    };
    const int before = shownCount();
    // Guards the comparison: if hardly anything were visible to begin with, an unchanged count
    // would prove nothing. More than 120 means over 15 visible children a row on average.
    ASSERT_GT(before, 8 * 15);
    set(kElementAssign, 0, 3, 0);
    EXPECT_EQ(shownCount(), before);
    p->setVoiceType(true);
    EXPECT_EQ(shownCount(), before);
    EXPECT_EQ(panRowsShown(), 8);
}

TEST_F(ElementAllOffline, APageNeverShownIsDestroyedCleanlyAfterCopyAndPasteUse)
{
    set(kCoarseTune, 9, 1, 61);
    auto temporary = std::make_unique<ElementAll>(nullptr);
    temporary->initialize(api);
    temporary->initialize(api); // a panel that gets its memory API late initialises again
    temporary->setPart(9);
    PagesTestSupport::settle();
    // The value arrives although initialise ran twice, so the second run must not rewrite or lose
    // the addresses set by the first.
    EXPECT_EQ(temporary->row(1)->textCoarseTune->value(), 61);
    // The write after this goes to an address the page was bound to. If the page left a
    // registration behind, that write would reach a destroyed widget.
    temporary.reset();
    PagesTestSupport::settle();
    set(kCoarseTune, 9, 1, 62);
}

TEST_F(ElementAllOffline, WithoutItsPicturesThePageStillBuildsBindsAndDraws)
{
    page = std::make_unique<ElementAll>(nullptr);
    // The pictures are taken away after the form is built and before anything is bound or drawn,
    // so code that works with picture sizes meets empty ones.
    dropPictures(page.get());
    page->initialize(api);
    page->setPart(1);
    page->openWaveLibrary(3, true);
    page->resize(515, 540);
    // grab() paints the page into a picture without showing it, which runs the paint code of the
    // page and its visible children.
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.size(), QSize(515, 540));
    set(kCoarseTune, 1, 3, 65);
    // The rows must still follow the memory API, since their binding does not depend on the
    // pictures.
    EXPECT_EQ(page->row(3)->textCoarseTune->value(), 65);
}

// --- on the simulated instrument --------------------------------------------------------------------------

class ElementAllOnline : public testing::Test
{
protected:
    // When this assertion fails the test body is skipped but TearDown still runs, which is why the
    // check is repeated there.
    void SetUp() override { ASSERT_TRUE(OnlineRig::available()); }
    void TearDown() override
    {
        if (OnlineRig::available())
            kit.setDrumVoice(nullptr, 3, false);
    }
    ElementAll* open(int part)
    {
        // The page is made under the harness's window and handed to the harness before setPart(),
        // which then has a memory API to bind to.
        auto* page = new ElementAll(kit.window());
        kit.adopt(page);
        page->setPart(part);
        kit.settle();
        return page;
    }
    PageHarness kit;
};

TEST_F(ElementAllOnline, EveryAddressResolvesAndEveryFontIsInstalled)
{
    ElementAll* page = open(3);
    EXPECT_EQ(PageKit::unresolvedAddresses(kit.api(), page), QStringList());
    // The rows are asked one by one as well, so a failure names the row whose address does not
    // resolve.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(PageKit::unresolvedAddresses(kit.api(), page->row(n)), QStringList()) << n;
    EXPECT_EQ(PageKit::unmappedFonts(page), QStringList());
}

TEST_F(ElementAllOnline, Row6sVelocityHandleWritesElement6OfThePartOnly)
{
    // Element 6 of part 3 is the target. The neighbouring element and the neighbouring part start
    // at the same value, so a write that strays is seen below.
    kit.write(kVelocityLow, 3, 6, 1);
    kit.write(kVelocityLow, 3, 5, 1);
    kit.write(kVelocityLow, 2, 6, 1);
    ElementAll* page = open(3);
    // Cleared after the page has opened, so that only messages sent by the drag are left to be
    // compared.
    OnlineRig::instance().clearSends();
    CTwinSlider* twin = page->row(6)->velocityLimit;
    // A press on the low knob and a drag to the right (the twin takes positions 1 pixel left and 3 up).
    const QPoint knob(twin->getSliderPos(twin->lowSlider()) + 1 + 3, 3 + 3 + 5);
    // Builds the event with both the local and the global position. Moves pass no changed button
    // but keep the left one among those held, as Qt does in a real drag.
    const auto mouse = [twin](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(at), QPointF(twin->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(twin, &event);
    };
    mouse(QEvent::MouseButtonPress, knob, Qt::LeftButton, Qt::LeftButton);
    // The drag goes in steps of 2 pixels up to 40, so the slider handles a run of moves and not a
    // single jump.
    for (int dx = 2; dx <= 40; dx += 2)
        mouse(QEvent::MouseMove, knob + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, knob + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    kit.settle();
    // Where the knob ends depends on the slider's scale, so the value is read back and not fixed;
    // the checks that follow compare field and instrument with it.
    const int value = kit.editorValue(kVelocityLow, 3, 6);
    EXPECT_GT(value, 1);
    EXPECT_TRUE(kit.expectWrite(kVelocityLow, 3, 6, value));
    EXPECT_EQ(page->row(6)->textLowVelocityLimit->value(), value);
    EXPECT_EQ(kit.editorValue(kVelocityLow, 3, 5), 1);
    // The neighbours are checked on the instrument too, as a stray message could change it without
    // the editor's copy showing anything.
    EXPECT_EQ(kit.instrumentValue(kVelocityLow, 3, 5), 1);
    EXPECT_EQ(kit.instrumentValue(kVelocityLow, 2, 6), 1);
}

TEST_F(ElementAllOnline, APanTypedAroundTheCentreSetsTheRawValue)
{
    kit.write(kPan, 3, 2, 64);
    ElementAll* page = open(3);
    CTextSlider* field = page->row(2)->textPan;
    // The element pan of this model ranges 1 .. 127: -64 asks for 0, which the parameter holds at 1.
    const std::pair<const char*, int> cases[] = {{"63", 127}, {"-63", 1}, {"0", 64}, {"-64", 1}, {"-1", 63}};
    // A typed number is raised by 64: 63 gives 127 and -1 gives 63. The order matters, because -63
    // and -64 both end at 1; with "0" between them the value really changes each time.
    for (const auto& [typed, value] : cases)
    {
        SCOPED_TRACE(typed);
        // Cleared for each case, so a message left from the case before cannot satisfy the check.
        OnlineRig::instance().clearSends();
        ASSERT_TRUE(kit.edit(field, Edit::typed(QString::fromLatin1(typed))));
        EXPECT_TRUE(kit.expectWrite(kPan, 3, 2, value));
        EXPECT_EQ(page->row(2)->dialPan->value(), value);
    }
}

TEST_F(ElementAllOnline, ANoteLimitIsTypedInAnyCaseAndWithSpaces)
{
    const QString noteLow = QStringLiteral("FCkVoiceElementParam8/kNoteLimitLow");
    kit.write(noteLow, 3, 1, 0);
    ElementAll* page = open(3);
    CTextSlider* field = page->row(1)->textLowNoteLimit;
    // Lower case and an inner space must both be accepted, although the instrument writes its
    // names differently.
    ASSERT_TRUE(kit.edit(field, Edit::typed(QStringLiteral("c 3"))));
    // The instrument's note names are padded ("C  3").
    EXPECT_EQ(field->displayText().remove(QLatin1Char(' ')), QStringLiteral("C3"));
    // The number of C3 is read and not assumed, so the test does not depend on how octaves are
    // counted. D#3 must then lie three semitones above it.
    const int c3 = kit.editorValue(noteLow, 3, 1);
    EXPECT_GT(c3, 0);
    ASSERT_TRUE(kit.edit(field, Edit::typed(QStringLiteral("d#3"))));
    EXPECT_EQ(field->displayText().remove(QLatin1Char(' ')), QStringLiteral("D#3"));
    EXPECT_EQ(kit.editorValue(noteLow, 3, 1), c3 + 3);
    EXPECT_TRUE(kit.expectWrite(noteLow, 3, 1, c3 + 3));
}

TEST_F(ElementAllOnline, AClickOnSwitchNTurnsElementNOfThePartOffAndOn)
{
    // Elements 4 and 5 both start switched on, so the value of 4 checked later shows whether the
    // click hit the right button.
    kit.write(kElementAssign, 3, 5, 1);
    kit.write(kElementAssign, 3, 4, 1);
    ElementAll* page = open(3);
    OnlineRig::instance().clearSends();
    // Button n stands at (3, 3 + 62 n) in the column, 9 x 9.
    const QPoint button5(3 + 4, 3 + 62 * 5 + 4);
    // The point is (7, 317), the middle of button 5, whose top lies at 3 + 62 * 5 = 313.
    ASSERT_TRUE(kit.edit(page->btnsElementSw, Edit::click(button5)));
    EXPECT_TRUE(kit.expectWrite(kElementAssign, 3, 5, 0));
    EXPECT_EQ(kit.editorValue(kElementAssign, 3, 4), 1);
    // The row of the switched-off element stays as it was.
    EXPECT_TRUE(page->row(5)->dialCoarseTune->isVisibleTo(page));
    ASSERT_TRUE(kit.edit(page->btnsElementSw, Edit::click(button5)));
    // The second click goes back to 1, so a button toggles its element and does not merely switch
    // it off.
    EXPECT_TRUE(kit.expectWrite(kElementAssign, 3, 5, 1));
}

TEST_F(ElementAllOnline, TheVoicePanSwitchChangedOnTheInstrumentShowsAndHidesTheSixteenPans)
{
    kit.write(kVoicePan, 3, 0, 1);
    ElementAll* page = open(3);
    ASSERT_FALSE(page->isVoiceMode());
    const auto shown = [page]
    {
        int n = 0;
        // Dials and fields are counted apart, so 8 rows give 16, and a row that hides only one of
        // the two spoils the total.
        for (int r = 0; r < 8; ++r)
            n += (page->row(r)->dialPan->isVisibleTo(page) ? 1 : 0) +
                 (page->row(r)->textPan->isVisibleTo(page) ? 1 : 0);
        return n;
    };
    EXPECT_EQ(shown(), 16);
    // The change starts on the instrument's side, so the page must react to an incoming message
    // and not to an edit of its own.
    ASSERT_TRUE(kit.fromInstrument(kVoicePan, 3, 0, 0));
    EXPECT_EQ(shown(), 0);
    ASSERT_TRUE(kit.fromInstrument(kVoicePan, 3, 0, 1));
    EXPECT_EQ(shown(), 16);
}

TEST_F(ElementAllOnline, AValueFromTheInstrumentReachesOnlyItsElementsRow)
{
    ElementAll* page = open(3);
    ASSERT_TRUE(kit.fromInstrument(kCoarseTune, 3, 4, 75));
    EXPECT_EQ(page->row(4)->textCoarseTune->value(), 75);
    EXPECT_EQ(page->row(4)->dialCoarseTune->value(), 75);
    // The rows above and below must not take on 75, as they would if the page sorted the value to
    // a neighbouring element.
    EXPECT_NE(page->row(3)->textCoarseTune->value(), 75);
    EXPECT_NE(page->row(5)->textCoarseTune->value(), 75);
}

TEST_F(ElementAllOnline, AClickOnARowsWaveNameOpensTheWaveLibraryForThatElement)
{
    ElementAll* page = open(3);
    ElementAllParam* row = page->row(6);
    EXPECT_TRUE(row->waveInfoText().startsWith(QStringLiteral("Part4 - Element7\n")));
    // The label is passed as if the mouse stood on it, and the window has to find the row's info
    // text through it.
    kit.window()->showInfoParam(row->labelWaveLibrary);
    kit.settle();
    ASSERT_NE(kit.window()->infoLabel(), nullptr);
    EXPECT_TRUE(kit.window()->infoLabel()->text().contains(QStringLiteral("Part4 - Element7")));
    // The info display is closed again before the click, so it plays no part in what follows.
    kit.window()->hideInfo();

    // The marker stands while the library slides in and goes when it is in: the slide runs on a clock of
    // the test's own, so a slow machine cannot end it before the marker is looked at.
    auto clock = std::make_shared<MainEditorTesting::ManualClock>();
    // The window keeps this function, and the shared pointer in it keeps the clock alive for as
    // long as the function is held.
    kit.window()->setSlideClock([clock] { return clock->now; });
    ASSERT_TRUE(kit.edit(row->labelWaveLibrary, Edit::click()));
    EXPECT_TRUE(kit.window()->isLibraryOpen());
    ASSERT_NE(kit.window()->getTreeAndInfo(), nullptr);
    // Time stands still here, so the slide is still on its way and the marker must be on element
    // 6, the row clicked.
    EXPECT_EQ(kit.window()->getTreeAndInfo()->partTree()->waveLibraryMarker(), 6);

    // The jump is meant to pass the end of the slide. The marker goes only once the event loop
    // runs the next step and sees the new time, hence the wait of up to 5 seconds.
    clock->now += 10000;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return kit.window()->getTreeAndInfo()->partTree()->waveLibraryMarker() == -1; }, 5000))
        << "the marker goes once the library is in";
}

TEST_F(ElementAllOnline, RendersOfThePageNormalAndDrumInVoiceAndMultiMode)
{
    kit.write(kVoicePan, 3, 0, 0);
    for (const bool voice : {true, false})
    {
        kit.setVoiceMode(voice);
        // Voice mode is rendered on part 0 and multi mode on part 3, the part whose voice-pan
        // switch was turned off above. With two voice kinds in each mode this makes four renders,
        // each under its own name.
        ElementAll* page = open(voice ? 0 : 3);
        for (const bool drum : {false, true})
        {
            kit.setDrumVoice(page, page->currentPart(), drum);
            const QString name = QStringLiteral("element_all_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            // The pans show in voice mode only: part 3's voice-pan switch is off.
            EXPECT_EQ(page->row(0)->dialPan->isVisibleTo(page), voice) << name.toStdString();
        }
        // The drum voice is taken back while the same page and mode are still in place, so the
        // next pass starts with a normal voice.
        kit.setDrumVoice(page, page->currentPart(), false);
    }
    // The harness is left in multi mode, which other tests on the simulated instrument count on
    // when they open a page.
    kit.setVoiceMode(false);
}

} // namespace ElementAllTest
