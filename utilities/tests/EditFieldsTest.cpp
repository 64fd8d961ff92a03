/*
 * Drives the in-place number and text editors, the line edit they share and the grid layout, and
 * checks what they show and report. In the editor tests doEdit puts a box over an owner widget,
 * setText or insert stands for typing, and a key event, a focus event or a direct call ends the
 * edit. Results come back through signals, which lambdas collect in local variables or fixture
 * members. Tests that need real focus show a window and run the event loop; the others send the
 * events by hand to widgets that are not shown.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <vector>

#include "utilities/EditFields.h"

namespace edit_fields_test
{

namespace
{

using namespace NS_Utilities;

// Sends the stroke straight to the widget, so it needs neither focus nor a visible window, and the
// handlers have run when this returns. The events carry no text, so this suits keys such as Escape
// and Return but types no character.
void sendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Delivers only the event: QApplication::focusWidget() does not change. The reason matters, since
// a plain QLineEdit selects its whole text on Tab focus but not on mouse focus, and on FocusOut
// does not finish an edit when the reason is a popup or a window switch.
void sendFocus(QWidget* widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(widget, &event);
}

// An owner widget with a numeric in-place editor that records what it proposes.
class NumberOwner : public testing::Test
{
protected:
    void SetUp() override
    {
        // The size is what the geometry test counts on: 40 x 12 gives a box of 40 x 13 that takes
        // six characters. The position is not zero, so a box placed in the coordinates of the
        // owner's parent would be noticed.
        owner.setGeometry(30, 40, 40, 12);
        QObject::connect(editor, &CNumEdit::numberProposed,
                         [this](double value) { proposals.push_back(value); });
        // The text is read inside the signal, because that shows whether the old text was already
        // back when the abort was announced.
        QObject::connect(editor, &CNumEdit::aborted,
                         [this]
                         {
                             ++aborts;
                             textAtAbort = editor->editBox()->text();
                         });
    }

    // Must stay declared above the editor: members are initialised in the order of declaration,
    // and the editor's initialiser takes this address.
    QWidget owner;
    CNumEdit* editor = new CNumEdit(&owner, nullptr);
    std::vector<double> proposals;
    int aborts = 0;
    QString textAtAbort;
};

// The text and the expected result are read as UTF-8, which the euro sign needs; the format is in
// printf style and is handed to doEdit as it is.
struct ShownNumberCase
{
    const char* text;
    const char* format;
    const char* shown;
};

// The number at the front of the text is written again through the format, so the unit goes and
// the format sets the decimals: "3" with %.2f is shown as 3.00. A text without a number, such as
// "Off", gives 0.
TEST_F(NumberOwner, ShowsTheNumberBeforeTheFirstLetterInTheFormat)
{
    const ShownNumberCase cases[] = {
        {"-12.5dB", "%.1f", "-12.5"},
        {"12ms", "%.0f", "12"},
        {"Off", "%.0f", "0"},
        {"3", "%.2f", "3.00"},
        {"1,50\u20AC", "%.1f", "1,50\u20AC"}, // a euro amount is shown as it is
        {"7 Hz", "%.0f", "7"},
    };
    // One editor serves all the cases, so each doEdit must also replace the text and the selection
    // left by the case before.
    for (const ShownNumberCase& c : cases)
    {
        editor->doEdit(QString::fromUtf8(c.text), c.format);
        CCustomLineEdit* box = editor->editBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown)) << c.text;
        // The whole text is selected, so the first character typed replaces it.
        EXPECT_EQ(box->selectedText(), box->text()) << c.text;
        EXPECT_FALSE(box->isHidden());
    }
}

TEST_F(NumberOwner, TheBoxCoversTheOwnerAndTheLineAboveIt)
{
    editor->doEdit(QStringLiteral("1"), "%.0f");
    CCustomLineEdit* box = editor->editBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &owner);
    // In the owner's own coordinates the box starts one pixel above the top edge and is one pixel
    // taller than the owner, 12 + 1 = 13, so its lower edge meets the owner's.
    EXPECT_EQ(box->geometry(), QRect(0, -1, 40, 13));
    EXPECT_EQ(box->maxLength(), 6);
    EXPECT_FALSE(box->hasFrame());
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(box->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);

    box->setText(QStringLiteral("123456"));
    // Puts the cursor at the end with nothing selected, because insert replaces a selection. The
    // box already holds its six characters, so the 7 finds no room and the text stays.
    box->end(false);
    box->insert(QStringLiteral("7"));
    EXPECT_EQ(box->text(), QStringLiteral("123456"));

    // The next edit uses the same box.
    editor->doEdit(QStringLiteral("2"), "%.0f");
    EXPECT_EQ(editor->editBox(), box);
    // findChildren also finds hidden boxes, so a count of one proves that the second edit left no
    // earlier box behind.
    EXPECT_EQ(owner.findChildren<CCustomLineEdit*>().size(), 1);
}

// The colours go into the palette when the box is made. They must be set before the first doEdit;
// a later change does not reach the existing box, which the next doEdit uses again.
TEST_F(NumberOwner, TheBoxKeepsTheColoursItWasMadeWith)
{
    editor->setBackgroundColor(QColor(10, 20, 30));
    editor->setForegroundColor(QColor(200, 210, 220));
    editor->doEdit(QStringLiteral("1"), "%.0f");
    CCustomLineEdit* box = editor->editBox();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(200, 210, 220));
    editor->setBackgroundColor(QColor(1, 1, 1));
    editor->doEdit(QStringLiteral("1"), "%.0f");
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(10, 20, 30));
}

TEST_F(NumberOwner, EscapeRestoresTheTextOfFocusTimeThenAborts)
{
    editor->doEdit(QStringLiteral("-12.5dB"), "%.1f");
    CCustomLineEdit* box = editor->editBox();
    // The box keeps the text it holds when it gets the focus, so this event has to come between
    // doEdit and setText. What Escape brings back is the shown "-12.5", not the "-12.5dB" given to
    // doEdit.
    sendFocus(box, QEvent::FocusIn);
    box->setText(QStringLiteral("99"));

    sendKey(box, Qt::Key_Escape);
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(textAtAbort, QStringLiteral("-12.5"));
    EXPECT_TRUE(proposals.empty());
    EXPECT_TRUE(box->isHidden());
}

TEST_F(NumberOwner, ReturnProposesTheNumber)
{
    editor->doEdit(QStringLiteral("0"), "%.1f");
    CCustomLineEdit* box = editor->editBox();
    box->setText(QStringLiteral("-3.5"));
    sendKey(box, Qt::Key_Return);
    ASSERT_FALSE(proposals.empty());
    // The number of proposals is left open: there must be at least one, and each must carry the
    // value typed. A receiver should therefore cope with the same number arriving again.
    for (double value : proposals)
        EXPECT_EQ(value, -3.5);
    EXPECT_EQ(aborts, 0);
    EXPECT_TRUE(box->isHidden());
}

// A plain QLineEdit does not emit editingFinished on focus loss while its validator finds the text
// unacceptable, so the box has to see to this itself. The lone minus then counts as 0, proposed
// exactly once.
TEST_F(NumberOwner, LosingTheFocusWithUnacceptableTextStillProposes)
{
    editor->doEdit(QStringLiteral("5"), "%.0f");
    CCustomLineEdit* box = editor->editBox();
    int finished = 0;
    QObject::connect(box, &QLineEdit::editingFinished, [&finished] { ++finished; });
    box->setText(QStringLiteral("-")); // not yet a number
    sendFocus(box, QEvent::FocusOut);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(proposals, std::vector<double>{0.0});
}

TEST(InPlaceEditor, AnAbortGivesTheFocusBackWithoutAProposal)
{
    QWidget window;
    window.resize(100, 50);
    auto* owner = new QWidget(&window);
    owner->setGeometry(10, 10, 40, 12);
    // Without a focus policy the owner would be an unlikely taker of the focus that the abort
    // hands back.
    owner->setFocusPolicy(Qt::ClickFocus);
    window.show();
    window.activateWindow();
    // Showing and activating a window take effect through events, so the loop has to run before
    // focus can be relied on.
    QApplication::processEvents();
    CNumEdit editor(owner, nullptr);
    int proposals = 0;
    int aborts = 0;
    QObject::connect(&editor, &CNumEdit::numberProposed, [&proposals] { ++proposals; });
    QObject::connect(&editor, &CNumEdit::aborted, [&aborts] { ++aborts; });

    // Both kinds of text are tried because focus loss treats them differently in a QLineEdit, and
    // an abort moves the focus away from the box. Neither way may turn into a proposal.
    for (const char* typed : {"-", "42"}) // unacceptable, acceptable
    {
        editor.doEdit(QStringLiteral("5"), "%.0f");
        QApplication::processEvents();
        CCustomLineEdit* box = editor.editBox();
        // Stops the test if the box never got the focus, as the checks on giving it back would
        // then prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->setText(QString::fromLatin1(typed));
        editor.abortInput();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), owner) << typed;
        EXPECT_TRUE(box->isHidden()) << typed;
    }
    EXPECT_EQ(aborts, 2);
    EXPECT_EQ(proposals, 0);
}

// Return hides the box while it has the focus. The edit must be over by then, so that a later move
// of the focus to another widget does not propose the number a second time.
TEST(InPlaceEditor, AnAcceptedEditProposesNothingWhenTheFocusMovesLater)
{
    QWidget window;
    window.resize(100, 50);
    auto* owner = new QWidget(&window);
    owner->setGeometry(10, 10, 40, 12);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(60, 10, 30, 12);
    elsewhere->setFocusPolicy(Qt::ClickFocus);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    CNumEdit editor(owner, nullptr);
    std::vector<double> proposals;
    QObject::connect(&editor, &CNumEdit::numberProposed, [&proposals](double v) { proposals.push_back(v); });

    editor.doEdit(QStringLiteral("5"), "%.0f");
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor.editBox());
    editor.editBox()->setText(QStringLiteral("8"));
    sendKey(editor.editBox(), Qt::Key_Return);
    // The count is taken after Return instead of being fixed at one, so only proposals made by the
    // later focus change can fail the test.
    const size_t proposed = proposals.size();
    ASSERT_GE(proposed, 1u);
    EXPECT_TRUE(editor.editBox()->isHidden());

    elsewhere->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(proposals.size(), proposed);
}

// With no widget to cover, doEdit makes no box, and accepting or aborting afterwards must cope
// with that: both calls return and no abort is signalled. Callers have to be ready for editBox()
// being null.
TEST(InPlaceEditor, WithoutAWidgetParentDoesNothing)
{
    CNumEdit numbers(nullptr, nullptr);
    int emitted = 0;
    QObject::connect(&numbers, &CNumEdit::aborted, [&emitted] { ++emitted; });
    numbers.doEdit(QStringLiteral("1"), "%.0f");
    numbers.acceptInput();
    numbers.abortInput();
    EXPECT_EQ(numbers.editBox(), nullptr);
    EXPECT_EQ(emitted, 0);
    CStrEdit texts(nullptr, "texts");
    texts.doEdit(QStringLiteral("A"), QRegularExpression());
    EXPECT_EQ(texts.editBox(), nullptr);
}

// The owner is 50 x 14, which gives a box of 50 x 15 with room for five characters. The pattern is
// applied to each insertion, not only when the edit ends.
TEST(TextEditor, ProposesTheTextAndRefusesWhatThePatternDoesNot)
{
    QWidget owner;
    owner.resize(50, 14);
    CStrEdit editor(&owner, "name");
    std::vector<QString> proposals;
    QObject::connect(&editor, &CStrEdit::stringProposed,
                     [&proposals](const QString& t) { proposals.push_back(t); });

    editor.doEdit(QStringLiteral("AB"), QRegularExpression(QStringLiteral("[A-Z]*")));
    CCustomLineEdit* box = editor.editBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxLength(), 5);
    EXPECT_EQ(box->geometry(), QRect(0, -1, 50, 15));
    EXPECT_EQ(box->selectedText(), QStringLiteral("AB"));
    // Drops the selection made by doEdit; otherwise the next insert would replace "AB". From "AB"
    // the "c" is refused, then "CDEF" is cut to the three characters that fit, which gives
    // "ABCDE".
    box->end(false);
    box->insert(QStringLiteral("c"));    // refused by the pattern
    box->insert(QStringLiteral("CDEF")); // only up to five characters
    EXPECT_EQ(box->text(), QStringLiteral("ABCDE"));

    sendKey(box, Qt::Key_Return);
    ASSERT_FALSE(proposals.empty());
    EXPECT_EQ(proposals.front(), QStringLiteral("ABCDE"));
}

// A default-constructed expression means no restriction: the blank, the small letters and the
// exclamation mark, which [A-Z]* would refuse, all get in.
TEST(TextEditor, AnEmptyPatternAcceptsAnyText)
{
    QWidget owner;
    CStrEdit editor(&owner, nullptr);
    editor.doEdit(QString(), QRegularExpression());
    CCustomLineEdit* box = editor.editBox();
    box->insert(QStringLiteral("a b!"));
    EXPECT_EQ(box->text(), QStringLiteral("a b!"));
}

struct MenuEntry
{
    const char* text;
    const char* shortcut;
};

// Leaves the separators out, so the entries have fixed places: 0 Undo, 1 Redo, 2 Cut, 3 Copy, 4
// Paste. The pointers are borrowed and must not be used after the menu's actions are gone.
std::vector<QAction*> entriesOf(QMenu& menu)
{
    std::vector<QAction*> entries;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            entries.push_back(action);
    return entries;
}

TEST(CustomLineEdit, ContextMenuOffersTheEditEntries)
{
    QWidget parent;
    CCustomLineEdit field(&parent, "field");
    field.setText(QStringLiteral("abc"));
    QMenu menu;
    field.createMenu(&menu);

    const MenuEntry expected[] = {
        {"&Undo", "Ctrl+Z"}, {"&Redo", "Ctrl+Y"},  {"Cu&t", "Ctrl+X"},
        {"&Copy", "Ctrl+C"}, {"&Paste", "Ctrl+V"},
    };
    const std::vector<QAction*> entries = entriesOf(menu);
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(entries[i]->text(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(entries[i]->shortcut(), QKeySequence(QString::fromLatin1(expected[i].shortcut)));
    }
    // Five entries and one separator. The separator sits at index 2 among all actions, which is
    // why Cut is at 3 there but at 2 in the filtered list.
    ASSERT_EQ(menu.actions().size(), 6u);
    EXPECT_TRUE(menu.actions()[2]->isSeparator()); // before Cut
    EXPECT_FALSE(entries[2]->isEnabled());         // nothing selected
    EXPECT_FALSE(entries[3]->isEnabled());

    field.selectAll();
    // The enabled states belong to the moment the menu is filled, so a fresh menu is made after
    // the selection has changed.
    QMenu withSelection;
    field.createMenu(&withSelection);
    EXPECT_TRUE(entriesOf(withSelection)[2]->isEnabled());
    EXPECT_TRUE(entriesOf(withSelection)[3]->isEnabled());
    entriesOf(withSelection)[3]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
}

struct PasteCase
{
    const char* clipboard;
    bool numeric; // a numeric box, else a text box with the pattern [A-Z]+
    bool enabled;
};

// "-" is only the beginning of a number, so Paste is off for it, just as for "abc". The number box
// was opened with %.0f and still takes "12.5": the format shapes the text shown, not what may be
// pasted.
TEST(CustomLineEdit, PasteIsOfferedOnlyForTextTheValidatorAccepts)
{
    const PasteCase cases[] = {
        {"abc", true, false},  {"12.5", true, true}, {"-", true, false},
        {"abc", false, false}, {"ABC", false, true}, {"AB1", false, false},
    };
    QWidget owner;
    CNumEdit numbers(&owner, nullptr);
    QWidget textOwner;
    CStrEdit texts(&textOwner, nullptr);
    numbers.doEdit(QStringLiteral("1"), "%.0f");
    texts.doEdit(QString(), QRegularExpression(QStringLiteral("[A-Z]+")));

    for (const PasteCase& c : cases)
    {
        // The clipboard has to hold the text before createMenu runs, since Paste is judged against
        // it there.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        QMenu menu;
        (c.numeric ? numbers.editBox() : texts.editBox())->createMenu(&menu);
        EXPECT_EQ(entriesOf(menu)[4]->isEnabled(), c.enabled)
            << c.clipboard << (c.numeric ? " numeric" : " text");
    }

    // Without a validator Paste is always offered.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    CCustomLineEdit plain(&owner, "plain");
    QMenu menu;
    plain.createMenu(&menu);
    EXPECT_TRUE(entriesOf(menu)[4]->isEnabled());
}

TEST(CustomLineEdit, EndOfEditKeysNeverReachTheParent)
{
    QWidget parent;
    CCustomLineEdit field(&parent, "field");
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Key events start out accepted, so without this the check below would pass even if the
        // field did nothing. Qt hands a key event that stays ignored on to the parent widget,
        // where Return or Escape could act on a dialog.
        press.ignore();
        QCoreApplication::sendEvent(&field, &press);
        EXPECT_TRUE(press.isAccepted()) << key;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        release.ignore();
        QCoreApplication::sendEvent(&field, &release);
        EXPECT_TRUE(release.isAccepted()) << key;
    }
}

// Items of a fixed size, placed where the layout says.
class FixedItems final : public CGridLayout
{
public:
    // Names the item for which createItem returns null. Zero skips none, because the numbering
    // does not start at 0.
    explicit FixedItems(int skipped = 0) : m_skipped(skipped) {}
    std::vector<QPoint> placed;

protected:
    // The item is made as a child of the frame, which thereby owns it. It records where the layout
    // wants it and leaves the position as it was, so the steps between items are the layout's own
    // work.
    QWidget* createItem(QWidget* frame, QPoint& position, int number, int) override
    {
        if (number == m_skipped)
            return nullptr;
        auto* item = new QWidget(frame);
        item->setGeometry(QRect(position, QSize(10, 20)));
        placed.push_back(position);
        return item;
    }

private:
    int m_skipped;
};

// The count per line means items in a column when horizontal is false, and items in a row when it
// is true.
struct GridCase
{
    const char* name;
    int count;
    int perLine;
    bool horizontal;
    int skipped;
    std::vector<QPoint> positions;
    QSize frameSize;
};

// A step is the item plus the gap: 10 + 3 = 13 across and 20 + 2 = 22 down. Five items, two to a
// column, stand at x = 0, 13 and 26, so the frame is 26 + 10 = 36 wide and 22 + 20 = 42 high. A
// last line that is not full still counts towards the frame.
TEST(GridLayout, PlacesItemsInColumnsOrRows)
{
    // Items are 10 x 20; 3 pixels between columns, 2 between rows.
    const GridCase cases[] = {
        {"FiveTwoPerColumn", 5, 2, false, 0, {{0, 0}, {0, 22}, {13, 0}, {13, 22}, {26, 0}}, QSize(36, 42)},
        {"FiveTwoPerRow", 5, 2, true, 0, {{0, 0}, {13, 0}, {0, 22}, {13, 22}, {0, 44}}, QSize(23, 64)},
        {"NoColumnCompleted", 2, 3, false, 0, {{0, 0}, {0, 22}}, QSize(10, 42)},
        {"NoRowCompleted", 2, 3, true, 0, {{0, 0}, {13, 0}}, QSize(23, 20)},
        {"ZeroPerLineCountsAsOne", 3, 0, false, 0, {{0, 0}, {13, 0}, {26, 0}}, QSize(36, 20)},
        {"ANullItemTakesNoPlace", 3, 2, false, 2, {{0, 0}, {0, 22}}, QSize(10, 42)},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QWidget parent;
        FixedItems layout(c.skipped);
        int created = 0;
        QObject::connect(&layout, &CGridLayout::widgetCreated, [&created](QWidget*) { ++created; });
        QFrame* frame = layout.createGroup(&parent, QPoint(5, 6), 0, c.count, c.perLine, 3, 2, c.horizontal,
                                           QPoint(0, 0));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->parentWidget(), &parent);
        EXPECT_EQ(layout.placed, c.positions);
        EXPECT_EQ(frame->pos(), QPoint(5, 6));
        EXPECT_EQ(frame->size(), c.frameSize);
        EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
        // The signal goes out once per number, even where no item was made: the case with a null
        // item places two widgets and still counts three. A slot must not take the count for the
        // number of widgets.
        EXPECT_EQ(created, c.count);
    }
}

// A null argument makes the layout use its own parent for the frame. With one item per line the
// second starts a new column at 1 + 10 + 4 = 15. The parent owns the layout, so nothing deletes it
// here.
TEST(GridLayout, TheShortFormUsesTheFieldsAndTheLayoutsParent)
{
    QWidget parent;
    auto* layout = new FixedItems;
    layout->setParent(&parent);
    layout->itemCount = 2;
    layout->itemsPerLine = 1;
    layout->horizontalGap = 4;
    layout->firstItemPosition = QPoint(1, 1);
    layout->groupPosition = QPoint(7, 8);
    QFrame* frame = layout->createGroup(nullptr);
    EXPECT_EQ(frame->parentWidget(), &parent);
    EXPECT_EQ(frame->pos(), QPoint(7, 8));
    EXPECT_EQ(layout->placed, (std::vector<QPoint>{{1, 1}, {15, 1}}));
}

} // namespace

} // namespace edit_fields_test
