// The controller assign and multi name pages: their forms typed from the tables, the controller names the
// nine pop-ups offer, what each row shows for a value and writes for a pick, label lists for ranges the
// parameters do not have, and the multi name field (trimmed, at most 20 characters, following the model).

#include <QAbstractSlider>
#include <QFocusEvent>
#include <QFont>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "pages/MultiCommonControllerAssign.h"
#include "pages/MultiCommonMultiName.h"
#include "pages/PartCommonControlSet.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/DeviceFonts.h"
#include "widgets/NameEditor.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MultiCommonPagesTest
{

using PageKit::WidgetRow;

// Makes an expected rectangle without a place: x and y stay at -1 and only width and height carry
// a value. With size(-1, -1) no part of the geometry is given, as for the text fields that the
// layout sizes.
QRect size(int width, int height)
{
    return QRect(-1, -1, width, height);
}

// One controller as the page presents it: the object names of its knob, text field and pop-up, and
// the one parameter address that all three share. The names are used to find the children, so they
// must match the object names on the page exactly.
struct Row
{
    const char* dial;
    const char* text;
    const char* popup;
    const char* address;
};

// The nine controllers, top to bottom.
const Row kRows[9] = {
    {"dialRB", "textRB", "selectRB", "00kSystemParam8/kRbControlNumber"},
    {"dialFC1", "textFC1", "selectFC1", "00kSystemParam8/kFc1ControlNumber"},
    {"dialFC2", "textFC2", "selectFC2", "00kSystemParam8/kFc2ControlNumber"},
    {"dialFS", "textFS", "selectFS", "00kSystemParam8/kFsAssign"},
    {"dialAssignKnob1", "textAssignKnob1", "selectAssignKnob1", "00kSystemParam8/kAssign1ControlNumber"},
    {"dialAssignKnob2", "textAssignKnob2", "selectAssignKnob2", "00kSystemParam8/kAssign2ControlNumber"},
    {"dialAssignSw1", "textAssignSw1", "selectAssignSw1", "00kSystemParam8/kAssignableSwitch1Assign"},
    {"dialAssignSw2", "textAssignSw2", "selectAssignSw2", "00kSystemParam8/kAssignableSwitch2Assign"},
    {"dialBC", "textBC", "selectBC", "00kSystemParam8/kBcControlNumber"},
};

TEST(ControllerAssignForm, NineRowsOfKnobTextAndPopupOnOneAddressEach)
{
    MultiCommonControllerAssign page(nullptr);
    std::vector<WidgetRow> rows;
    // Each controller adds three expected widgets, 27 in all, and gives them the same address.
    // That shared address is what keeps knob, field and pop-up in step.
    for (const Row& r : kRows)
    {
        rows.push_back({r.dial, "CPopupDial", size(31, 31), QString::fromLatin1(r.address)});
        rows.push_back({r.text, "CTextSlider", size(-1, -1), QString::fromLatin1(r.address)});
        rows.push_back({r.popup, "CVPopup", size(124, 17), QString::fromLatin1(r.address)});
    }
    // The text fields' width is the layout's: compare their place by name and address only.
    QStringList differences = PageKit::compareWidgetTree(&page, rows);
    // A line is dropped only if it speaks of geometry and also contains " text". A wrong size of a
    // knob or pop-up is still reported, and so is a wrong address or class of a text field.
    differences.removeIf(
        [](const QString& line)
        { return line.contains(QStringLiteral(": geometry")) && line.contains(QStringLiteral(" text")); });
    EXPECT_EQ(QStringList(), differences);
    EXPECT_EQ(QStringLiteral("MultiCommonControllerAssign"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    EXPECT_EQ(Qt::ClickFocus, page.focusPolicy());
    EXPECT_TRUE(page.isKeepOnReplace());
    // Only the foot switch's field cuts its text, marked with the ligature.
    EXPECT_TRUE(page.textFS->trim());
    EXPECT_EQ(QString(QChar(0xFB02)), page.textFS->trimLabel());
    EXPECT_FALSE(page.textRB->trim());
    EXPECT_FALSE(page.textBC->trim());
    EXPECT_EQ(QStringLiteral("%.0f"), page.textAssignSw2->formatLabel());
    EXPECT_EQ(121, page.dialFC2->property("nSubImages").toInt());
    EXPECT_EQ(5, page.dialFC2->tableId());
    EXPECT_EQ(QRect(0, 3, 107, 11), page.selectBC->selectRect());
    EXPECT_EQ(QRect(-2, -78, 129, 173), page.selectBC->popupGeometry());
    // Unbound, the pop-ups have no labels.
    EXPECT_EQ(QString(), page.selectFS->labels());
}

// --- the controller names --------------------------------------------------------------------------------

class ControllerAssignBound : public ::testing::Test
{
protected:
    // The server is obtained before the API, and the editor's dialogs are switched off before the
    // page is bound. The closing settle() lets the work started by initialize() finish, so that
    // each test begins with filled lists.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI;
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        page = std::make_unique<MultiCommonControllerAssign>(nullptr);
        page->initialize(api);
        PagesTestSupport::settle();
    }
    // Undoes SetUp in reverse: the page goes first because it is bound to the API, then the API is
    // released, and the server is given back last, after settle() has let pending work run.
    void TearDown() override
    {
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Writes the model and not the widgets, so what a test sees afterwards has come through the
    // page's own binding. An address that does not resolve ends this helper before anything is
    // written.
    void set(const char* address, int value)
    {
        const PageKit::Resolved a = PageKit::resolve(api, QString::fromLatin1(address), 0, 0);
        ASSERT_TRUE(a.ok()) << address;
        api->write(a.element, a.param, a.channel, value);
        PagesTestSupport::settle();
    }
    // Reads the model directly, which shows that a pick has reached the parameter and not just the
    // widget.
    int get(const char* address)
    {
        const PageKit::Resolved a = PageKit::resolve(api, QString::fromLatin1(address), 0, 0);
        return api->read(a.element, a.param, a.channel);
    }
    // Finds a child by both class and object name. The result is null if either does not match,
    // and the callers use it unchecked, so the names in kRows must be right.
    template <class W> W* widget(const char* name) { return page->findChild<W*>(QString::fromLatin1(name)); }
    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    std::unique_ptr<MultiCommonControllerAssign> page;
};

TEST_F(ControllerAssignBound, TheFootSwitchOffers101NamesTheOthers96WithoutTheFunctions)
{
    const QStringList fs = page->selectFS->labelList();
    ASSERT_EQ(101, fs.size());
    EXPECT_EQ(QStringLiteral("Octave Reset"), fs.last());
    const char* functions[5] = {"ARP Switch", "Play/Stop", "Program Change Inc", "Program Change Dec",
                                "Octave Reset"};
    // The functions follow the 96 controller names, so their values run from 96 for "ARP Switch"
    // to 100 for "Octave Reset", which makes 101 entries.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QString::fromLatin1(functions[i]), fs.at(96 + i));
    for (const Row& r : kRows)
    {
        if (QByteArray(r.popup) == "selectFS")
            continue;
        SCOPED_TRACE(r.popup);
        const QStringList names = widget<CVPopup>(r.popup)->labelList();
        ASSERT_EQ(96, names.size());
        EXPECT_EQ(QStringLiteral("Effects 5 Depth"), names.last());
        // The eight other lists must equal the first 96 entries of the foot switch's list, so one
        // value has the same name in every row.
        EXPECT_EQ(fs.mid(0, 96), names);
        EXPECT_FALSE(names.contains(QStringLiteral("ARP Switch")));
    }
}

TEST_F(ControllerAssignBound, TheNamesAreTheStandardControlChangeNames)
{
    const QStringList names = page->selectFS->labelList();
    ASSERT_EQ(101, names.size());
    // The number is both the controller number and the position in the list. This works because
    // the list starts at 0 and keeps a place for numbers without a name.
    const std::pair<int, const char*> named[] = {
        {0, "off"},
        {1, "Modulation Wheel"},
        {2, "Breath Controller"},
        {4, "Foot Controller"},
        {5, "Portamento Time"},
        {6, "Data Entry MSB"},
        {7, "Channel Volume"},
        {10, "Pan"},
        {11, "Expression Controller"},
        {16, "General Controller 1"},
        {19, "General Controller 4"},
        {32, "Bank Select LSB"},
        {38, "Data Entry LSB"},
        {64, "Sustain Pedal"},
        {65, "Portamento Switch"},
        {66, "Sostenuto"},
        {67, "Soft Pedal"},
        {71, "Harmonic Content"},
        {72, "Release Time"},
        {73, "Attack Time"},
        {74, "Brightness"},
        {75, "Decay Time"},
        {80, "General Controller 5"},
        {83, "General Controller 8"},
        {84, "Portamento Control"},
        {91, "Effects 1 Depth"},
        {95, "Effects 5 Depth"},
    };
    for (const auto& [index, name] : named)
        EXPECT_EQ(QString::fromLatin1(name), names.at(index)) << index;
    // The 62 numbers without a standard name, at the edges of their runs.
    for (int index : {3, 8, 9, 12, 15, 20, 31, 33, 37, 39, 63, 68, 70, 76, 79, 85, 90})
        EXPECT_EQ(QStringLiteral("---"), names.at(index)) << index;
    // The runs checked above hold 1, 2, 4, 12, 5, 25, 3, 4 and 6 numbers, together 62. That leaves
    // 34 named entries among the 96, so a name added or lost anywhere changes this count.
    EXPECT_EQ(62, names.mid(0, 96).count(QStringLiteral("---")));
}

TEST_F(ControllerAssignBound, WithTheModelsFirstValuesThePopupsReadTopToBottom)
{
    const char* expected[9] = {"---",
                               "Expression Controller",
                               "Foot Controller",
                               "ARP Switch",
                               "General Controller 1",
                               "General Controller 2",
                               "---",
                               "---",
                               "Breath Controller"};
    // The values stand in the order of kRows. 22, 86 and 87 have no standard name and read "---",
    // and 96 in the fourth place is the first function, which only the foot switch offers.
    const int values[9] = {22, 11, 4, 96, 16, 17, 86, 87, 2};
    // All nine are written before the first is read, so a write that disturbed another row would
    // show in the second loop.
    for (int i = 0; i < 9; ++i)
        set(kRows[i].address, values[i]);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(QString::fromLatin1(expected[i]), widget<CVPopup>(kRows[i].popup)->shownText())
            << kRows[i].popup;
}

TEST_F(ControllerAssignBound, EachRowShowsTheNameInThePopupAndTheSettingInTheField)
{
    struct Case
    {
        int row;
        int value;
        const char* popup;
        const char* field;
    };
    // The two columns differ on purpose. An unnamed controller such as 3 reads "---" in the pop-up
    // but keeps its number in the field, and the foot switch's functions have shorter or
    // lower-case words there: 96 is "ARP Switch" in one and "arp sw" in the other. Value 0 is
    // "off" in both.
    const Case cases[] = {
        {0, 0, "off", "off"},
        {2, 3, "---", "3"},
        {1, 95, "Effects 5 Depth", "95"},
        {8, 64, "Sustain Pedal", "64"},
        {3, 0, "off", "off"},
        {3, 97, "Play/Stop", "play/stop"},
        {3, 100, "Octave Reset", "octave reset"},
        {3, 96, "ARP Switch", "arp sw"},
    };
    for (const Case& c : cases)
    {
        const Row& r = kRows[c.row];
        SCOPED_TRACE(testing::Message() << r.popup << " " << c.value);
        set(r.address, c.value);
        EXPECT_EQ(QString::fromLatin1(c.popup), widget<CVPopup>(r.popup)->shownText());
        auto* field = widget<CTextSlider>(r.text);
        QString text;
        // The text is worked out from the field's value and then compared with what the field
        // displays, so a display left over from an earlier value is noticed.
        field->stringForValue(field->value(), text);
        EXPECT_EQ(QString::fromLatin1(c.field), text);
        EXPECT_EQ(text, field->displayText());
        EXPECT_EQ(c.value, widget<CPopupDial>(r.dial)->value());
    }
}

TEST_F(ControllerAssignBound, PickingAnEntrySetsItsValueAndAModelChangeRedrawsOnlyItsRow)
{
    // The pick is given by position, which equals the value. A lookup by label would fail here:
    // "---" occurs 62 times and is first found at 3, not at 8.
    page->selectFC1->popupSelected(8); // the "---" at position 8
    PagesTestSupport::settle();
    EXPECT_EQ(8, get("00kSystemParam8/kFc1ControlNumber"));
    EXPECT_EQ(QStringLiteral("---"), page->selectFC1->shownText());
    page->selectFS->popupSelected(98);
    PagesTestSupport::settle();
    EXPECT_EQ(98, get("00kSystemParam8/kFsAssign"));

    set("00kSystemParam8/kBcControlNumber", 2);
    // The texts are noted while the last row stands at 2, so the loop below can tell the one row
    // that has to change from the eight that must not.
    std::vector<QString> before;
    for (const Row& r : kRows)
        before.push_back(widget<CVPopup>(r.popup)->shownText());
    set("00kSystemParam8/kBcControlNumber", 7);
    for (int i = 0; i < 9; ++i)
    {
        const Row& r = kRows[i];
        // Index 8 is the row of the address just written. Its pop-up, knob and field must all have
        // moved from 2 to 7.
        if (i == 8)
        {
            EXPECT_EQ(QStringLiteral("Channel Volume"), widget<CVPopup>(r.popup)->shownText());
            EXPECT_EQ(7, widget<CPopupDial>(r.dial)->value());
            EXPECT_EQ(7, widget<CTextSlider>(r.text)->value());
        }
        else
        {
            EXPECT_EQ(before[static_cast<std::size_t>(i)], widget<CVPopup>(r.popup)->shownText()) << r.popup;
        }
    }
}

TEST_F(ControllerAssignBound, ASecondInitializeRebuildsTheListsAndThePageTakesNoPartInCopyAndPaste)
{
    // Two foreign labels stand in for an outdated list. Exactly 96 entries afterwards mean that
    // initialize() replaced them and did not add to them.
    page->selectRB->setLabels(QStringLiteral("a;b"));
    page->initialize(api);
    PagesTestSupport::settle();
    EXPECT_EQ(96, page->selectRB->labelList().size());
    EXPECT_FALSE(page->canCopy());
    EXPECT_FALSE(page->canPaste());
}

TEST(ControllerAssignLists, ARangeGetsTheNamesFromTheFirstOnNeverMoreThanTheTable)
{
    struct Case
    {
        int minimum;
        int maximum;
        int count;
        const char* last;
    };
    // The count is maximum - minimum + 1, held to the 101 names of the table: 5 to 10 gives 6
    // labels, and -20 to 200 would give 221 but stops at 101. The minimum does not shift the
    // names, so the range 5 to 10 still begins with "off" and ends with the sixth name,
    // "Portamento Time".
    const Case cases[] = {
        {0, 95, 96, "Effects 5 Depth"},  {0, 100, 101, "Octave Reset"},      {0, 0, 1, "off"},
        {5, 10, 6, "Portamento Time"},   {0, 99, 100, "Program Change Dec"}, {0, 150, 101, "Octave Reset"},
        {-20, 200, 101, "Octave Reset"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minimum << " .. " << c.maximum);
        CVPopup popup(nullptr);
        popup.setRange(c.minimum, c.maximum);
        MultiCommonControllerAssign::setControlTargetList(&popup);
        const QStringList names = popup.labelList();
        ASSERT_EQ(c.count, names.size());
        EXPECT_EQ(QStringLiteral("off"), names.first());
        EXPECT_EQ(QString::fromLatin1(c.last), names.last());
    }
    // No pop-up: nothing happens.
    MultiCommonControllerAssign::setControlTargetList(nullptr);
}

// --- the multi name ---------------------------------------------------------------------------------------

TEST(MultiNameForm, OneNameFieldOnTheMultisName)
{
    MultiCommonMultiName page(nullptr);
    const std::vector<WidgetRow> rows = {
        {"multiNameEdit", "CNameEditor", size(-1, -1), QStringLiteral("00kMultiCommonName/kName")}};
    QStringList differences = PageKit::compareWidgetTree(&page, rows);
    // The field's geometry is left out altogether, while its name, class and address still have to
    // match.
    differences.removeIf([](const QString& line) { return line.contains(QStringLiteral(": geometry")); });
    EXPECT_EQ(QStringList(), differences);
    EXPECT_EQ(QStringLiteral("MultiCommonMultiName"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    EXPECT_EQ(20, page.multiNameEdit->maxLength());
    EXPECT_EQ(CNameEditor::TrancateBothSpaces, page.multiNameEdit->trancateMode());
    EXPECT_FALSE(page.multiNameEdit->hasFrame());
    EXPECT_EQ(QColor(0, 0, 0), page.multiNameEdit->baseColor());
    EXPECT_EQ(QColor(255, 153, 0), page.multiNameEdit->textColor());
    EXPECT_EQ(QColor(0, 51, 153), page.multiNameEdit->highlightColor());
    EXPECT_EQ(QColor(0, 255, 255), page.multiNameEdit->highlightedTextColor());
    // The form's family, drawn as a device font at the name's 10 pixels.
    QFont form(QStringLiteral("Ferrule font 7 Bold"));
    // The size is set before the lookup because the whole font is handed over. Comparing with the
    // result of the same function keeps the test free of the name of the family that is finally
    // drawn.
    form.setPixelSize(10);
    EXPECT_EQ(NS_Widgets::drawnDeviceFont(form).family(), page.multiNameEdit->font().family());
    EXPECT_EQ(QString(), page.multiNameEdit->text());
}

// Binds the name page in the same order as the controller fixture, and also keeps the resolved
// address of the name. SetUp does not check that address, so the tests assert name.ok() before
// they rely on store() or stored().
class MultiNameBound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI;
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        page = std::make_unique<MultiCommonMultiName>(nullptr);
        page->initialize(api);
        PagesTestSupport::settle();
        name = PageKit::resolve(api, QStringLiteral("00kMultiCommonName/kName"), 0, 0);
    }
    void TearDown() override
    {
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Puts a name into the model as if it came from elsewhere; after settle() the field should
    // have followed.
    void store(const QString& text)
    {
        api->MAPI_setStringParam(name.element, name.param, name.channel, text);
        PagesTestSupport::settle();
    }
    // Returns the model's text as it is, outer spaces included. Callers that care only about the
    // name trim it themselves.
    QString stored()
    {
        QString text;
        api->MAPI_getStringParam(name.element, name.param, name.channel, text);
        return text;
    }
    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    std::unique_ptr<MultiCommonMultiName> page;
    PageKit::Resolved name;
};

TEST_F(MultiNameBound, ANameFromTheModelIsShownWithoutItsOuterSpaces)
{
    ASSERT_TRUE(name.ok());
    store(QStringLiteral("  Night Drive  "));
    EXPECT_EQ(QStringLiteral("Night Drive"), page->multiNameEdit->text());
    // Only the outer spaces are cut: the two spaces inside this name must survive.
    store(QStringLiteral("Split  Bass"));
    EXPECT_EQ(QStringLiteral("Split  Bass"), page->multiNameEdit->text());
}

TEST_F(MultiNameBound, TypingStopsAt20CharactersAndTheEditIsOneUndoStep)
{
    ASSERT_TRUE(name.ok());
    // This is the value that the undo at the end has to bring back.
    store(QStringLiteral("Old"));
    // The edit begins as the field takes the focus.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(page->multiNameEdit, &focus);
    // With everything selected the first key replaces "Old"; otherwise the three old letters would
    // use up part of the 20 characters.
    page->multiNameEdit->selectAll();
    // These are 25 letters, A to Y. The field takes the first 20, so the text ends at T and the
    // last five keys have no effect.
    QTest::keyClicks(page->multiNameEdit, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(20, page->multiNameEdit->text().size());
    // Return finishes the edit; the model is read only after this and settle().
    QTest::keyClick(page->multiNameEdit, Qt::Key_Return);
    PagesTestSupport::settle();
    EXPECT_EQ(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), stored().trimmed());
    (void)api->MAPI_performUndoRedo(true);
    PagesTestSupport::settle();
    // A single undo must bring back the whole old name. If each key were a step of its own, it
    // would take back just the last one.
    EXPECT_EQ(QStringLiteral("Old"), stored().trimmed());
    EXPECT_EQ(QStringLiteral("Old"), page->multiNameEdit->text());
}

// --- missing skins ----------------------------------------------------------------------------------------

// Takes every picture away from the page and its widgets, as when the skin images are missing.
int clearPictures(QWidget* page)
{
    int cleared = 0;
    QList<QObject*> objects = page->findChildren<QObject*>();
    // findChildren() returns the descendants but not the page itself, whose own background has to
    // go as well.
    objects.prepend(page);
    for (QObject* object : objects)
    {
        const QMetaObject* meta = object->metaObject();
        // Starting at propertyOffset() visits only the properties declared by the object's own
        // class. Those inherited from its base classes are passed over and do not count.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        {
            const QMetaProperty property = meta->property(i);
            // The write comes last in the condition, so it is tried only on writable pixmap
            // properties, and only a successful one is counted.
            if (property.metaType().id() == QMetaType::QPixmap && property.isWritable() &&
                property.write(object, QVariant::fromValue(QPixmap())))
                ++cleared;
        }
    }
    // The caller checks this number, because a run that cleared nothing would let the painting
    // test pass without testing anything.
    return cleared;
}

TEST(ThirdPagesSkins, WithoutTheirPicturesTheThreePagesStillLayOutAndPaint)
{
    PartCommonControlSet controlSet(nullptr);
    MultiCommonControllerAssign assign(nullptr);
    MultiCommonMultiName name(nullptr);
    // The knobs, pop-ups, switches and faders of the control set page, and the background.
    EXPECT_GT(clearPictures(&controlSet), 60);
    // The nine rows hold 27 knobs, fields and pop-ups, so the count has to be higher than one
    // picture for each of them.
    EXPECT_GT(clearPictures(&assign), 27);
    EXPECT_GE(clearPictures(&name), 1);
    // The list goes to the drum type and back again, so the change is made in both directions
    // without pictures.
    for (const bool drum : {false, true, false})
    {
        controlSet.setVoiceType(drum);
        // The control source is changed after the voice type in each pass, to 14 for a drum voice
        // and to 5 otherwise.
        controlSet.changedControlSource2(drum ? 14 : 5);
        // grab() renders the page and its children into a pixmap, so the paint code runs although
        // no window is ever shown.
        EXPECT_FALSE(controlSet.grab().isNull());
    }
    EXPECT_FALSE(assign.grab().isNull());
    EXPECT_FALSE(name.grab().isNull());
}

} // namespace MultiCommonPagesTest
