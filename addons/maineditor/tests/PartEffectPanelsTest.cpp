// The panels of a part's effect page on the product memory API offline: the insertion parameter panel's
// binding to a part's block A or B, its title bar and the modelled editors its types open.

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/EffectElementOut.h"
#include "effects/EffectParamPartInsertion.h"
#include "effects/EffectParamVocoder.h"
#include "effects/EffectPartInsertion.h"
#include "platform/appserver/AppServer.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralSliders.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartEffectPanelsTest
{

using EffectTestKit::FixtureEffectHost;

// Each int is cut to one char, so values from 0x80 up keep their bit pattern whether char is
// signed or not: 0xD7 becomes the byte D7. Sixteen of them in order make the RFC 4122 form that
// QUuid::fromRfc4122 reads and toRfc4122 gives back, which is how the table of types below uses
// it.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Writes a value of a part's table entry (the element or block index given), events run.
void writeAt(PagesTestSupport::SpyMemAPI* api, const QString& address, int part, int index, int value)
{
    // The address is turned into an element, a parameter and a channel first, the same three
    // values the read-back checks use. A failing ASSERT leaves only this helper, not the test that
    // called it, so after a bad address the test runs on without the write.
    const PageKit::Resolved at = PageKit::resolve(api, address, part, index);
    ASSERT_TRUE(at.ok()) << address.toStdString();
    api->write(at.element, at.param, at.channel, value);
    PagesTestSupport::settle();
}

// The address names no block, so writeAt's index picks it, 0 for A and 1 for B: writeAt(api,
// kBlockType, 4, 1, 17) gives block B of part 4 the type 17. The part insertion form spells the
// block out instead, as FE00 or FE01.
const QString kBlockType = QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex");

// The offline memory API, with every part-and-block binding recorded.
class PartBlockSpyMemAPI : public EffectTestKit::NamesMemAPI
{
public:
    // The call is noted and then passed to the base class, so the binding still takes effect and
    // the caller gets the base's result.
    int MAPI_assignServerPartBlock(QObject* root, int part, int block) override
    {
        partBlockBindings.push_back({root, part, block});
        return NamesMemAPI::MAPI_assignServerPartBlock(root, part, block);
    }
    struct Binding
    {
        // The pointer is only compared, in boundTo, and not followed, so an entry may outlast the
        // widget it names.
        QObject* root;
        int part;
        int block;
    };
    // The list grows through the whole test. A test that asks about one later step either compares
    // the size before and after it or clears the list first.
    std::vector<Binding> partBlockBindings;
};

// The panel exists from the start but is not yet initialized. Tests install add-ons and write
// block types first and call initialize afterwards, so the first look at the type already finds
// both in place.
class InsertionParamPanel
    : public EffectTestKit::EffectPanelTest<PartBlockSpyMemAPI, EffectParamPartInsertion>
{
protected:
    // The panel must have the memory API before it gets its part and block, because a setPartBlock
    // made earlier binds nothing, as the title bar test checks. The settling at the end delivers
    // queued events, so a test can look at the type or the editor straight away.
    void initialize(int part = 2, int block = 0)
    {
        panel->initialize(api);
        panel->show();
        panel->setPartBlock(part, block);
        PagesTestSupport::settle();
    }
    qint64 title() const { return panel->effectTitleLabel->backgroundPixmap().cacheKey(); }
    // This searches every recorded binding and not just the newest. True means the binding was
    // made at some time since the list was last cleared, not that it still holds.
    bool boundTo(QObject* root, int part, int block) const
    {
        for (const auto& b : api->partBlockBindings)
            if (b.root == root && b.part == part && b.block == block)
                return true;
        return false;
    }
};

TEST_F(InsertionParamPanel, TheTitleBarNamesBlockAOrBAndOtherBlocksKeepIt)
{
    // The pictures by their cache keys: one path gives the same picture however often it is loaded.
    const qint64 a = QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_ins_a.png")).cacheKey();
    const qint64 b = QPixmap(QStringLiteral(":/img/editor/frul_bar_efc_ins_b.png")).cacheKey();
    // A null pixmap has the cache key 0, so two pictures that failed to load would compare equal.
    // Stopping here keeps the later checks from passing on missing pictures.
    ASSERT_NE(a, b);
    EXPECT_EQ(title(), a) << "block A's bar from construction on";
    // Before the first setPartBlock both values are -1, which matches no real part or block, so a
    // first call with part 0 is not mistaken for a repeat of the stored pair.
    EXPECT_EQ(panel->currentPart(), -1);
    EXPECT_EQ(panel->currentBlock(), -1);
    panel->setPartBlock(0, 1);
    EXPECT_EQ(title(), b);
    panel->setPartBlock(5, 1);
    EXPECT_EQ(title(), b) << "a part change keeps the bar";
    panel->setPartBlock(5, 0);
    EXPECT_EQ(title(), a);
    panel->setPartBlock(5, 9);
    EXPECT_EQ(title(), a) << "a block other than A or B keeps the bar";
    // The block index is stored as given, without being limited to 0 or 1, even though the bar
    // takes no notice of it.
    EXPECT_EQ(panel->currentBlock(), 9);
    EXPECT_TRUE(api->partBlockBindings.empty()) << "nothing is bound before initialize";
}

TEST_F(InsertionParamPanel, TheStoredPartAndBlockAgainBindNothingAndRunNoTypeChange)
{
    // This is the add-on of type 17, the same id as in that type's row of the table further down.
    // With it installed and block B set to 17, the panel has an editor open, so a needless second
    // type change would show up as another entry in opens.
    host().install(QUuid(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}")), {1}, QSize(185, 100),
                   false);
    writeAt(api, kBlockType, 2, 1, 17);
    initialize(2, 1);
    ASSERT_TRUE(boundTo(panel.get(), 2, 1));
    ASSERT_TRUE(panel->addOnEditorWidget());
    // Both counts are taken once the first binding has settled, so the comparisons measure the
    // repeated call alone and do not depend on how often the panel binds or asks the host while
    // starting.
    const size_t bindings = api->partBlockBindings.size();
    const size_t opens = host().opens.size();
    panel->setPartBlock(2, 1);
    EXPECT_EQ(api->partBlockBindings.size(), bindings);
    EXPECT_EQ(host().opens.size(), opens) << "no type change asks the host again";

    // Another part: bound and evaluated again, the odd block passed on as given.
    panel->setPartBlock(3, 7);
    EXPECT_TRUE(boundTo(panel.get(), 3, 7));
}

TEST_F(InsertionParamPanel, ThePanelFollowsTheBoundBlocksType)
{
    // Three different types make each reading point to one block: 0 is part 4 block A, 17 is part
    // 4 block B and 48 is part 5 block B. A panel still bound to the block before would show that
    // block's number.
    writeAt(api, kBlockType, 4, 0, 0);
    writeAt(api, kBlockType, 4, 1, 17);
    writeAt(api, kBlockType, 5, 1, 48);
    initialize(4, 0);
    EXPECT_EQ(panel->effectType->value(), 0);
    // No settling follows the calls from here on, so the type has to change inside setPartBlock
    // itself and not through a later event.
    panel->setPartBlock(4, 1);
    EXPECT_EQ(panel->effectType->value(), 17);
    panel->setPartBlock(5, 1);
    EXPECT_EQ(panel->effectType->value(), 48);
    EXPECT_FALSE(panel->typeChangePending()) << "re-binding acts at once";
}

TEST_F(InsertionParamPanel, EachModelledTypeOpensItsAddOnsPartInsertionEntry)
{
    // Each row pairs a type value with the class id its editor is opened by. The bytes stand in
    // the order the id is written as text, so the row for 17 is the {0642D776-...} that the test
    // of the repeated block installs.
    const struct
    {
        int type;
        QByteArray id;
    } rows[] = {
        {17, bytes({0x06, 0x42, 0xD7, 0x76, 0xAA, 0x2E, 0x4A, 0x3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18,
                    0x6E})},
        {21, bytes({0x0B, 0x63, 0x64, 0xF7, 0x50, 0x01, 0x44, 0x4B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A,
                    0x3B})},
        {22, bytes({0xD5, 0x77, 0x37, 0x7B, 0x30, 0x03, 0x49, 0xBB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD,
                    0xA7})},
        {32, bytes({0x57, 0x1A, 0xC4, 0x3B, 0xF1, 0xE4, 0x48, 0x3F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46,
                    0x7F})},
        {35, bytes({0x92, 0xCF, 0xD0, 0xB7, 0x15, 0x5C, 0x45, 0x24, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41,
                    0xA8})},
        {36, bytes({0x6F, 0xF6, 0x72, 0xDD, 0x60, 0xB1, 0x4C, 0x8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37,
                    0x38})},
        {37, bytes({0x6F, 0x3D, 0x7A, 0x35, 0x13, 0x4B, 0x40, 0x86, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6,
                    0x58})},
        {48, bytes({0x6C, 0xF6, 0x42, 0x6E, 0x4B, 0x07, 0x45, 0x3C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E,
                    0x2F})},
    };
    // All the add-ons are installed at once, so a mix-up between two types would still open some
    // editor. Only the comparison of the class id tells them apart.
    for (const auto& row : rows)
        host().install(QUuid::fromRfc4122(row.id), {1}, QSize(185, 100));
    initialize(2, 0);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        // Clearing before each row means back() cannot return the request of the row before, and
        // the ASSERT below makes sure there is an entry before back() is used.
        host().opens.clear();
        writeAt(api, kBlockType, 2, 0, row.type);
        // The type change is run directly, so the result does not depend on when a pending one
        // would come round.
        panel->typeChange();
        ASSERT_FALSE(host().opens.empty());
        EXPECT_EQ(host().opens.back().classId.toRfc4122(), row.id);
        EXPECT_EQ(host().opens.back().subId, 1);
        ASSERT_TRUE(panel->addOnEditorWidget());
        EXPECT_TRUE(boundTo(panel->addOnEditorWidget(), 2, 0)) << "the editor serves the panel's block";
    }
    // Type 1 has no row above. It comes last, while the editor of type 48 is open, so the missing
    // editor at the end shows that the panel let go of the old one as well as that it opened no
    // new one.
    host().opens.clear();
    writeAt(api, kBlockType, 2, 0, 1);
    panel->typeChange();
    EXPECT_TRUE(host().opens.empty());
    EXPECT_FALSE(panel->addOnEditorWidget()) << "a type without an editor gives the knobs";
}

TEST_F(InsertionParamPanel, FromAToBWithTheSameModelledTypeTheOneEditorIsReBoundToB)
{
    host().install(QUuid(QStringLiteral("{6FF672DD-60B1-4C8C-90DB-BB79C1A33738}")), {1}, QSize(185, 100),
                   true);
    // Both blocks hold type 36, so the type value is the same before and after the move from A to
    // B. Only the binding differs, and a panel that looked at the type alone would leave the
    // editor on block A.
    writeAt(api, kBlockType, 3, 0, 36);
    writeAt(api, kBlockType, 3, 1, 36);
    initialize(3, 0);
    QWidget* editor = panel->addOnEditorWidget();
    ASSERT_TRUE(editor);
    // Dropping the bindings made at the start leaves only those of the move for the last check to
    // find.
    api->partBlockBindings.clear();
    panel->setPartBlock(3, 1);
    EXPECT_EQ(panel->addOnEditorWidget(), editor) << "the host hands back the one editor";
    // The parent is checked as well, since the host could hand back the right widget while it no
    // longer sits in the panel.
    EXPECT_EQ(editor->parentWidget(), panel->effectAddOnBackground);
    EXPECT_TRUE(boundTo(editor, 3, 1));
}

// --- the element output panels
// ------------------------------------------------------------------------------

// The arrows by their index: 0-2 the green, blue and orange off arrows, 3-5 the same on; by their cache keys
// (one path gives the same picture however often it is loaded).
qint64 arrow(int index)
{
    // A column's lit arrow is its off index plus 3: output B is 1 when off and 4 when on. The
    // index goes straight into the array, so it must lie between 0 and 5.
    static const char* const paths[6] = {
        ":/img/editor/frul_efc_arw_gre_off.png", ":/img/editor/frul_efc_arw_blu_off.png",
        ":/img/editor/frul_efc_arw_ore_off.png", ":/img/editor/frul_efc_arw_gre_on.png",
        ":/img/editor/frul_efc_arw_blu_on.png",  ":/img/editor/frul_efc_arw_ore_on.png"};
    return NS_Widgets::skinPixmap(QString::fromLatin1(paths[index]), QSize(11, 14)).cacheKey();
}

// Equal keys mean the button holds the very picture arrow() gets. A separately made pixmap with
// the same pixels would have another key.
qint64 imageOf(const CRadioButton* button)
{
    return button->combinedImage().cacheKey();
}

TEST(ElementOutputs, TheSixArrowsDiffer)
{
    // The tests below tell the states apart by these keys alone, so were two of them equal, a dark
    // arrow could pass for a lit one. Starting j at i + 1 takes each of the 15 pairs once.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_NE(arrow(i), arrow(j)) << i << " " << j;
}

TEST(ElementOutputs, AfterConstructionEveryOutputButtonShowsItsOffArrow)
{
    EffectElementOutNormal normal;
    // The columns run A, B, Thru, in the same order as the arrows' colours, so the column number
    // is also the index of the expected off arrow.
    for (int element = 0; element < 8; ++element)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(imageOf(normal.outputButton(element, column)), arrow(column))
                << element << " " << column;
    EffectElementOutDrum drum;
    EXPECT_EQ(imageOf(drum.btnElementOutA), arrow(0));
    EXPECT_EQ(imageOf(drum.btnElementOutB), arrow(1));
    EXPECT_EQ(imageOf(drum.btnElementOutThru), arrow(2));
}

TEST(ElementOutputs, ASwitchedOnElementLightsItsRowOnceAndOnlyItsRow)
{
    EffectElementOutNormal normal;
    // setElementSw counts elements from 0 while the buttons' names count from 1: index 3 is the
    // row of btnElementOut4A, 4B and 4Thru, and its neighbours are the rows 3 and 5.
    normal.setElementSw(3, true);
    EXPECT_EQ(imageOf(normal.btnElementOut4A), arrow(3));
    EXPECT_EQ(imageOf(normal.btnElementOut4B), arrow(4));
    EXPECT_EQ(imageOf(normal.btnElementOut4Thru), arrow(5));
    EXPECT_EQ(imageOf(normal.btnElementOut3A), arrow(0)) << "the neighbours stay dark";
    EXPECT_EQ(imageOf(normal.btnElementOut5Thru), arrow(2));
    // Only the button's address is kept here. Its picture is read after the second call, so the
    // check concerns the state at that point.
    const CRadioButton* before = normal.btnElementOut4B;
    normal.setElementSw(3, true);
    EXPECT_EQ(imageOf(before), arrow(4)) << "the second call changes nothing";
    normal.setElementSw(3, false);
    EXPECT_EQ(imageOf(normal.btnElementOut4B), arrow(1));

    // The drum panel has a single row for the one key it shows, so its setElementSw takes the
    // state and no index.
    EffectElementOutDrum drum;
    drum.setElementSw(true);
    EXPECT_EQ(imageOf(drum.btnElementOutThru), arrow(5));
    drum.setElementSw(false);
    EXPECT_EQ(imageOf(drum.btnElementOutA), arrow(0));
}

TEST(ElementOutputs, ElementIndexesOutsideTheEightAreIgnored)
{
    EffectElementOutNormal normal;
    // Valid indexes are 0 to 7, so -1 and 8 lie just outside either end and 100 far beyond.
    // outputButton returns null for them, which a caller has to expect.
    for (int element : {-1, 8, 100})
    {
        normal.setElementSw(element, true);
        EXPECT_EQ(normal.outputButton(element, 0), nullptr);
    }
    // Had a bad index landed on a real row, one of these arrows would be lit. One column is
    // enough, because setElementSw changes the three arrows of a row together.
    for (int element = 0; element < 8; ++element)
        EXPECT_EQ(imageOf(normal.outputButton(element, 0)), arrow(0));
}

TEST(ElementOutputs, AnElementOffOnOutputBShowsBCheckedWithTheBlueOffArrow)
{
    EffectTestKit::Offline offline;
    EffectElementOutNormal normal;
    offline.api->MAPI_assignServerPart(&normal, 1);
    // FE05 counts from 0 and so belongs to the row named 6. The value 2 selects output B, as the
    // test of the written values shows, and the element switch is then set to 0, which is off.
    writeAt(offline.api, QStringLiteral("FE05kVoiceElementParam8/kInsertionEffectSwitch"), 1, 0, 2);
    writeAt(offline.api, QStringLiteral("FE05kVoiceElementParam8/kElementAssign"), 1, 0, 0);
    // The arrow's look and the button's checked state are separate: switching the row off makes
    // its arrows dark but must leave the chosen output checked.
    normal.setElementSw(5, false);
    EXPECT_TRUE(normal.btnElementOut6B->isChecked());
    EXPECT_FALSE(normal.btnElementOut6A->isChecked());
    EXPECT_FALSE(normal.btnElementOut6Thru->isChecked());
    EXPECT_EQ(imageOf(normal.btnElementOut6B), arrow(1));
}

TEST(ElementOutputs, TheOutputButtonsWriteTheirOwnValues)
{
    EffectTestKit::Offline offline;
    EffectElementOutNormal normal;
    offline.api->MAPI_assignServerPart(&normal, 1);
    const struct
    {
        // The values are not the column numbers: A writes 1, B writes 2 and Thru writes 0. Each
        // click goes to a button other than the one clicked before, so each row is a real change
        // of output.
        CRadioButton* button;
        int value;
    } rows[] = {{normal.btnElementOut2B, 2}, {normal.btnElementOut2Thru, 0}, {normal.btnElementOut2A, 1}};
    for (const auto& row : rows)
    {
        row.button->click();
        PagesTestSupport::settle();
        // The value is read from the memory API and not from the button, so it is the stored
        // result that counts. FE01 is the second element, the row named 2.
        const PageKit::Resolved at = PageKit::resolve(
            offline.api, QStringLiteral("FE01kVoiceElementParam8/kInsertionEffectSwitch"), 1, 0);
        EXPECT_EQ(offline.api->read(at.element, at.param, at.channel), row.value);
    }
}

TEST(ElementOutputs, HidingTheKeySendsLeavesTheSwitchOutputsAndKeyField)
{
    EffectElementOutDrum drum;
    // isHidden tells whether a widget itself is hidden, not whether it is on screen, so these
    // checks work although the panel is never shown. isVisible would be false for all of them.
    drum.setEffectSendVisible(false);
    EXPECT_TRUE(drum.dialChorusSend->isHidden());
    EXPECT_TRUE(drum.textChorusSend->isHidden());
    EXPECT_TRUE(drum.dialReverbSend->isHidden());
    EXPECT_TRUE(drum.textReverbSend->isHidden());
    EXPECT_FALSE(drum.btnElementSw->isHidden());
    EXPECT_FALSE(drum.btnElementOutA->isHidden());
    EXPECT_FALSE(drum.btnElementOutThru->isHidden());
    EXPECT_FALSE(drum.textDrumKey->isHidden());
    drum.setEffectSendVisible(true);
    EXPECT_FALSE(drum.textReverbSend->isHidden());
}

TEST(ElementOutputs, ATypedKeyNameInAnyCaseWithBlanksSelectsTheFirstMatchingKey)
{
    EffectTestKit::Offline offline;
    EffectElementOutDrum drum;
    offline.api->MAPI_assignServerPartElement(&drum, 0, 0);
    // The chosen key is held in the editor state, so its place is looked up once and read again
    // after each typed name.
    const QString selected = QStringLiteral("00kEditorState/kSelectElement");
    const PageKit::Resolved at = PageKit::resolve(offline.api, selected, 0, 0);
    ASSERT_TRUE(at.ok());
    // Key numbers count semitones from C 0 as 0, twelve to the octave: d 1 is 12 + 2 = 14, c#1 is
    // 12 + 1 = 13 and c6 is 6 * 12 = 72. Each row differs from the one before, so a name that was
    // not taken over would leave the wrong number.
    const struct
    {
        const char* typed;
        int key;
    } rows[] = {{"d 1", 14}, {"c#1", 13}, {"  C 0", 0}, {"c6", 72}};
    // A double-click opens the key field's text editor; the typed text is then accepted.
    const auto type = [&drum](const QString& text)
    {
        const QPointF centre = QRectF(drum.textDrumKey->rect()).center();
        // A real double-click reaches a widget as press, release, double-click and release, so the
        // same four events are sent in that order.
        for (QEvent::Type kind : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        {
            // On a release the left button is still the one that caused the event but is no longer
            // held down, so the set of held buttons is empty.
            const Qt::MouseButtons held = kind == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(kind, centre, drum.textDrumKey->mapToGlobal(centre), Qt::LeftButton, held,
                              Qt::NoModifier);
            // sendEvent delivers at once and does not take the event over, so the event can live
            // on the stack.
            QCoreApplication::sendEvent(drum.textDrumKey, &event);
        }
        drum.textDrumKey->acceptStr(text);
    };
    for (const auto& row : rows)
    {
        type(QString::fromLatin1(row.typed));
        PagesTestSupport::settle();
        EXPECT_EQ(offline.api->read(at.element, at.param, at.channel), row.key) << row.typed;
    }
    // Counted as above, B8 would be 8 * 12 + 11 = 107. The field finds no such key, so the 72 of
    // the last row stays selected.
    type(QStringLiteral("B8"));
    PagesTestSupport::settle();
    EXPECT_EQ(offline.api->read(at.element, at.param, at.channel), 72)
        << "no key of that name: nothing changes";
}

// --- the part insertion panel
// -------------------------------------------------------------------------------

// The panel in a holder that adopts its three selectors, as the page does.
struct InsertionPanelOnHolder
{
    InsertionPanelOnHolder()
    {
        holder.resize(300, 300);
        panel = new EffectPartInsertion(&holder);
        // The casts give the braced list a single element type, which a loop over it needs.
        for (QWidget* selector : {static_cast<QWidget*>(panel->selectInsertionEffectA),
                                  static_cast<QWidget*>(panel->selectInsertionEffectB),
                                  static_cast<QWidget*>(panel->selectVocoder)})
        {
            // Changing the parent hides a widget in Qt, so its state is read before the move and
            // set again after it. Otherwise the selectors would all start hidden and the first
            // checks would fail.
            const bool shown = !selector->isHidden();
            selector->setParent(&holder);
            selector->setVisible(shown);
        }
        holder.show();
    }
    // The holder is the Qt parent of the panel and of the moved selectors and deletes them with
    // itself, so the plain panel pointer needs no delete.
    QWidget holder;
    EffectPartInsertion* panel;
};

TEST(PartInsertionPanel, EachFaceShowsOnlyItsOwnSelectorsAndHidingHidesAll)
{
    InsertionPanelOnHolder on;
    EffectPartInsertion* panel = on.panel;
    panel->show();
    EXPECT_FALSE(panel->selectInsertionEffectA->isHidden());
    EXPECT_FALSE(panel->selectInsertionEffectB->isHidden());
    EXPECT_TRUE(panel->selectVocoder->isHidden());

    panel->stackInsertionVocoder->setCurrentIndex(1);
    EXPECT_TRUE(panel->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(panel->selectInsertionEffectB->isHidden());
    EXPECT_FALSE(panel->selectVocoder->isHidden());

    // The selectors are children of the holder and not of the panel, so Qt does not hide them
    // along with it. The panel has to hide them itself.
    panel->hide();
    EXPECT_TRUE(panel->selectVocoder->isHidden());
    EXPECT_TRUE(panel->selectInsertionEffectA->isHidden());
    // A face change while hidden keeps every selector hidden.
    panel->stackInsertionVocoder->setCurrentIndex(0);
    EXPECT_TRUE(panel->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(panel->selectVocoder->isHidden());

    // The face goes back to the vocoder while the panel is hidden, so show() has to choose the
    // selector from the stack's index as it stands at that moment.
    panel->stackInsertionVocoder->setCurrentIndex(1);
    panel->show();
    EXPECT_FALSE(panel->selectVocoder->isHidden());
    // raise() moves a widget to the end of its parent's list of children, which is also the
    // stacking order, so the last child is the topmost.
    EXPECT_EQ(on.holder.children().last(), panel->selectVocoder) << "raised above its siblings";
}

TEST(PartInsertionPanel, FocusEnteringABlockClicksItsSelector)
{
    EffectPartInsertion panel;
    QSignalSpy pressedA(panel.selectInsertionEffectA, SIGNAL(pressed()));
    QSignalSpy pressedB(panel.selectInsertionEffectB, SIGNAL(pressed()));
    QSignalSpy pressedVocoder(panel.selectVocoder, SIGNAL(pressed()));
    // Emitting the signal stands in for moving the real focus, which would need an active window.
    emit panel.insertionEffectB->hadFocus(true);
    EXPECT_EQ(pressedB.count(), 1);
    EXPECT_EQ(pressedA.count(), 0);
    emit panel.vocoder->hadFocus(true);
    EXPECT_EQ(pressedVocoder.count(), 1);
}

TEST(PartInsertionPanel, VoiceModeThenMultiModeBringsBackTheMultiVocoderBackground)
{
    EffectPartInsertion panel;
    // QImage compares by pixels, so a background that was loaded anew still counts as the same
    // picture, which a cache key would not promise.
    const QImage multi = panel.vocoderBackground->backgroundPixmap().toImage();
    const QImage insertion = panel.insertionBackground->backgroundPixmap().toImage();
    // This fixes that the panel starts with the multi picture. Without it the later checks would
    // show only a return to whatever the panel began with.
    ASSERT_EQ(multi, QPixmap(QStringLiteral(":/img/editor/frul_bak_ins_vcd_par_com.png")).toImage());
    panel.voiceMode(true);
    EXPECT_EQ(panel.vocoderBackground->backgroundPixmap().toImage(),
              QPixmap(QStringLiteral(":/img/editor/frul_bak_ins_vcd_voi_com.png")).toImage());
    panel.voiceMode(false);
    EXPECT_EQ(panel.vocoderBackground->backgroundPixmap().toImage(), multi);
    EXPECT_EQ(panel.insertionBackground->backgroundPixmap().toImage(), insertion);
}

TEST(PartInsertionPanel, TheFormBindsBothBlocksTheVocoderAndTheConnection)
{
    EffectPartInsertion panel;
    // FE00 is block A and FE01 is block B, while the vocoder type and the connection belong to the
    // part's insertion as a whole and carry no number. If the two were swapped, the widgets of one
    // block would edit the other.
    EXPECT_EQ(panel.insertionEffectAType->namedAddress(),
              QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex"));
    EXPECT_EQ(panel.insertionEffectBPreset->namedAddress(),
              QStringLiteral("FE01kVoiceInsertionBlockParam16/kTemplateNumber"));
    EXPECT_EQ(panel.vocoderType->namedAddress(), QStringLiteral("FEkVoiceInsertionParam16/kTypeIndex"));
    EXPECT_EQ(panel.insertionEffectConnectType->namedAddress(),
              QStringLiteral("FEkVoiceInsertionParam8/kConnectType"));
    // The undo list reaches beyond the widget's own address: first the type, then the template
    // number, then the parameters from 1 on. Only its start is checked here, and the vocoder's
    // list below is checked at its other end, parameter 32.
    EXPECT_TRUE(panel.insertionEffectBCategory->undoNamedAddressList().startsWith(QStringLiteral(
        "FE01kVoiceInsertionBlockParam16/kTypeIndex;FE01kVoiceInsertionBlockParam16/kTemplateNumber;"
        "FE01kVoiceInsertionBlockParam16/kParameter1;")));
    EXPECT_TRUE(panel.vocoderType->undoNamedAddressList().endsWith(
        QStringLiteral(";FEkVoiceInsertionParam16/kParameter32")));
    EXPECT_EQ(panel.stackInsertionVocoder->currentIndex(), 0);
}

// --- the vocoder panel
// --------------------------------------------------------------------------------------

TEST(VocoderPanel, NoWidgetEditsParameterNineAndTheBandsAreFifteenToTwentyFour)
{
    EffectParamVocoder panel;
    const QList<QWidget*> widgets = panel.findChildren<QWidget*>();
    for (QWidget* widget : widgets)
    {
        // The property is read by name, so widgets of every class are covered without casts. One
        // that lacks it gives an empty string, which splits into nothing, and one that edits
        // several values has each address of its list checked.
        const QString address = widget->property("namedAddress").toString();
        for (const QString& one : address.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            EXPECT_NE(one, QStringLiteral("FEkVoiceInsertionParam16/kParameter9"))
                << widget->objectName().toStdString();
    }
    // Band n is parameter 14 + n, so band 1 is parameter 15 and band 10 is parameter 24.
    EXPECT_EQ(panel.textVocoBPF01->namedAddress(), QStringLiteral("FEkVoiceInsertionParam16/kParameter15"));
    EXPECT_EQ(panel.textVocoBPF10->namedAddress(), QStringLiteral("FEkVoiceInsertionParam16/kParameter24"));
    // The dial carries the number of its parameter: leaving out nine makes a gap and does not move
    // the later dials down by one.
    EXPECT_EQ(panel.vocoderDialParam10->namedAddress(),
              QStringLiteral("FEkVoiceInsertionParam16/kParameter10"));
    EXPECT_EQ(panel.bpfGain->namedAddressList().split(QLatin1Char(';')).size(), 10);
}

TEST(VocoderPanel, TheResetButtonSetsTheTenBandGainsToSixtyFour)
{
    EffectTestKit::Offline offline;
    EffectParamVocoder panel;
    offline.api->MAPI_assignServerPart(&panel, 3);
    // The type is written and settled before the gains, so nothing the panel does in answer to it
    // can overwrite them.
    writeAt(offline.api, QStringLiteral("FEkVoiceInsertionParam16/kTypeIndex"), 3, 0, 1);
    // The gains lie on both sides of 64, and one is 64 already, so the reset has to raise some
    // bands, lower others and leave one as it is.
    const int start[10] = {46, 82, 50, 70, 60, 64, 47, 81, 55, 75};
    for (int band = 0; band < 10; ++band)
        writeAt(offline.api, QStringLiteral("FEkVoiceInsertionParam16/kParameter%1").arg(15 + band), 3, 0,
                start[band]);
    panel.templateAll0->click();
    PagesTestSupport::settle();
    for (int band = 0; band < 10; ++band)
    {
        const PageKit::Resolved at = PageKit::resolve(
            offline.api, QStringLiteral("FEkVoiceInsertionParam16/kParameter%1").arg(15 + band), 3, 0);
        EXPECT_EQ(offline.api->read(at.element, at.param, at.channel), 64)
            << band << " range " << panel.textVocoBPF01->minimum() << ".." << panel.textVocoBPF01->maximum();
    }
    // The loop above reads the stored values; this checks that a widget follows them, band 3 going
    // from 50 to 64.
    EXPECT_EQ(panel.textVocoBPF03->value(), 64);
}

} // namespace PartEffectPanelsTest
