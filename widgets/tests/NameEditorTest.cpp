/*
 * Drives a name field with real key, focus and menu events and checks what it shows, what it
 * writes to its memory server and which signals it sends. The Names fixture puts a CNameEditor on
 * a page, binds it to a NameMemAPI holding the name "Init" and counts accepted and aborted edits.
 * An edit starts with the focus, is confirmed by Return or by the focus moving away, and is
 * dropped by Escape or by a change in the model. Characters the instrument lacks are mapped or
 * refused on entry. The last two tests need no server: they look at the font the field draws with.
 */
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>
#include <QValidator>

#include <gtest/gtest.h>

#include <thread>

#include "NameMemAPI.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/NameEditor.h"
#include "widgets/WordCheck.h"

namespace name_editor_test
{

using widget_bench::NameMemAPI;

constexpr short kElement = 20;
constexpr short kVoiceName = 1;

// Types the text key by key, as the keyboard does (a character outside the basic plane is one key).
void type(QWidget* widget, const QString& text)
{
    // Goes by code points, not by QChar: U+1F3B9 takes two QChars, and sending its halves as two
    // keys would show the field two broken characters instead of one.
    for (const char32_t c : text.toUcs4())
    {
        const QString key = QString::fromUcs4(&c, 1);
        // The key code stays unknown, so the field has just the event's text to go by. sendEvent()
        // delivers before it returns, which lets the events live on the stack and the text be
        // checked right after typing.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(widget, &up);
    }
}

class Names : public testing::Test
{
protected:
    void SetUp() override
    {
        api.addName(QStringLiteral("kVoice"), kElement, kVoiceName, QStringLiteral("Init"));
        page.resize(300, 100);
        page.setFocusPolicy(Qt::ClickFocus);
    }

    // The page owns the field, so tests do not delete it. Anything the model should hold at the
    // first showing, such as a name with spaces, has to be set before this call, because the field
    // already shows the name when it returns.
    CNameEditor* editor(CNameEditor::TrancateMode mode = CNameEditor::TrancateNone)
    {
        auto* made = new CNameEditor(&page, "name");
        made->setGeometry(10, 10, 200, 22);
        made->setTrancateMode(mode);
        // The address is set before the server is assigned to the page, and the assignment reaches
        // the field as the page's child.
        made->setNamedAddress(QStringLiteral("00kName/kVoice"));
        api.MAPI_assignServer(&page, 0);
        QObject::connect(made, &CNameEditor::acceptEdit, [this]() { ++accepted; });
        QObject::connect(made, &CNameEditor::abortEdit, [this]() { ++aborted; });
        return made;
    }

    // Gives the field the keyboard focus as a click would; the edit starts.
    void focus(CNameEditor* made)
    {
        page.show();
        page.activateWindow();
        made->setFocus(Qt::MouseFocusReason);
        widget_bench::drainEvents();
        // A failed ASSERT here leaves this helper but not the test that called it. The helper has
        // to return void for ASSERT to compile.
        ASSERT_TRUE(made->hasFocus());
        ASSERT_TRUE(made->isEditing());
    }

    widget_bench::FakeSeams seams;
    // Declared before the page, so it is destroyed after it: the page deletes its editors while
    // their server still exists.
    NameMemAPI api;
    QWidget page;
    int accepted = 0;
    int aborted = 0;
};

TEST_F(Names, ReturnWritesTheTypedNameOnceAsOneUndoStepAndAcceptsAndReturnAgainWritesNothing)
{
    CNameEditor* made = editor();
    EXPECT_EQ(made->text(), QStringLiteral("Init"));
    focus(made);
    // Without the selection the typed text would be added to "Init" instead of replacing it.
    made->selectAll();
    type(made, QStringLiteral("Pad"));
    widget_bench::key(made, Qt::Key_Return);
    EXPECT_EQ(api.writes, (std::vector<QString>{QStringLiteral("Pad")}));
    ASSERT_EQ(api.undoSteps.size(), 1u);
    // The undo step carries the name from before the edit, while the write carries the new one.
    EXPECT_EQ(api.undoSteps[0].at(0).variant.toString(), QStringLiteral("Init"));
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(made->hasFocus());
    EXPECT_FALSE(made->isEditing());

    // First Return without the focus, then Return in a fresh edit with nothing typed. The name
    // equals the stored one in both cases, so the counts stay at one.
    widget_bench::key(made, Qt::Key_Return);
    focus(made);
    widget_bench::key(made, Qt::Key_Return);
    EXPECT_EQ(api.writes.size(), 1u);
    EXPECT_EQ(api.undoSteps.size(), 1u);
}

TEST_F(Names, FocusMovingAwayConfirmsTheEdit)
{
    CNameEditor* made = editor();
    focus(made);
    made->selectAll();
    type(made, QStringLiteral("Bass"));
    // Hands the focus to the page itself. No Return is sent, so the write and the accept signal
    // can come just from the field losing the focus.
    page.setFocus(Qt::MouseFocusReason);
    widget_bench::drainEvents();
    EXPECT_EQ(api.writes, (std::vector<QString>{QStringLiteral("Bass")}));
    EXPECT_EQ(accepted, 1);
}

struct CharacterCase
{
    const char* name;
    QString text;
    bool accepted;
};

// Names is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class NameCharacters : public Names, public testing::WithParamInterface<CharacterCase>
{
};

TEST_P(NameCharacters, OnlyPrintableAsciiWithoutTheColonAndWhiteSpacePassOrTheirNearestLetters)
{
    CNameEditor* made = editor();
    // A copy, because validate() takes the text and the position by reference and may change both.
    // Comparing with Acceptable makes Intermediate count as refused, just like Invalid.
    QString text = GetParam().text;
    int position = 0;
    EXPECT_EQ(made->validator()->validate(text, position) == QValidator::Acceptable, GetParam().accepted);
}

// The name of a row becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores. "Accent" passes since its letter has a plain form to turn into; the Greek
// letter has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameCharacters,
    testing::Values(CharacterCase{"Letters", QStringLiteral("Init Voice"), true},
                    CharacterCase{"Empty", QString(), true},
                    CharacterCase{"Punctuation", QStringLiteral(R"(!"#$%&'()*+,-./;<=>?@[\]^_`{|}~)"), true},
                    CharacterCase{"Colon", QStringLiteral("A:B"), false},
                    CharacterCase{"Accent", QString::fromUtf8("Caf\u00e9"), true},
                    CharacterCase{"Greek", QString::fromUtf8("\u03b1"), false},
                    CharacterCase{"Tab", QStringLiteral("a\tb"), true}),
    [](const testing::TestParamInfo<CharacterCase>& info) { return info.param.name; });

// Of the five keys, "A" is taken, ":" is refused, the accented letter turns into "e", and the
// space and "B" are taken, which gives "Ae B" and a single word.
TEST_F(Names, TypingAColonIsRefusedWithAWordAnAccentedLetterGivesItsPlainOneAndASpaceIsTaken)
{
    CNameEditor* made = editor();
    QStringList refusals;
    QObject::connect(made, &CNameEditor::characterRefused, [&](const QString& text) { refusals << text; });
    focus(made);
    made->selectAll();
    type(made, QString::fromUtf8("A:\u00e9 B"));
    EXPECT_EQ(made->text(), QStringLiteral("Ae B"));
    EXPECT_EQ(refusals,
              QStringList{QString::fromUtf8(
                  "\u201C:\u201D cannot be part of a name: the instrument has no such character.")});
}

// Name entry as the user types, key by key, what the instrument's names cannot hold: each such character
// becomes the nearest one the instrument has, or is refused with a word that names it; none goes without
// either. What is written on Return is what the field shows.
struct EntryCase
{
    const char* name;
    QString typed;
    QString shown;
    QStringList refused; // the characters named by the words, in order
};

class NameEntry : public Names, public testing::WithParamInterface<EntryCase>
{
};

TEST_P(NameEntry, ACharacterTheInstrumentCannotHoldIsMappedOrRefusedWithAWord)
{
    // The words are rebuilt from the row's refused characters and compared as a whole list, so a
    // missing, extra or misplaced word fails. A character that was mapped silently must not appear
    // in it.
    const EntryCase& row = GetParam();
    CNameEditor* made = editor();
    QStringList words;
    QObject::connect(made, &CNameEditor::characterRefused, [&](const QString& text) { words << text; });
    focus(made);
    made->selectAll();
    type(made, row.typed);
    EXPECT_EQ(made->text(), row.shown);
    QStringList expectedWords;
    for (const QString& character : row.refused)
        expectedWords << QString::fromUtf8("\u201C%1\u201D cannot be part of a name: the instrument has no "
                                           "such character.")
                             .arg(character);
    EXPECT_EQ(words, expectedWords);
    // The tooltip belongs to the whole application and holds one text, so after two refusals just
    // the last word can be read there. Rows without a refusal skip the check, since a tooltip from
    // elsewhere would say nothing about them.
    if (!row.refused.isEmpty())
        EXPECT_EQ(QToolTip::text(), expectedWords.last()) << "the word is shown under the field";
    widget_bench::key(made, Qt::Key_Return);
    // Every row must end in something other than "Init": a name equal to the stored one is not
    // written on Return, and this check would then find no write.
    EXPECT_EQ(api.writes, (std::vector<QString>{row.shown}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameEntry,
    testing::Values(
        EntryCase{"PlainAscii", QStringLiteral("Init Voice"), QStringLiteral("Init Voice"), {}},
        EntryCase{"UmlautCapital", QString::fromUtf8("\u00DCber"), QStringLiteral("Uber"), {}},
        EntryCase{"UmlautSmall", QString::fromUtf8("M\u00FCll"), QStringLiteral("Mull"), {}},
        EntryCase{"AcuteAndGrave", QString::fromUtf8("Caf\u00E9 \u00C0"), QStringLiteral("Cafe A"), {}},
        EntryCase{"Tilde", QString::fromUtf8("Se\u00F1or"), QStringLiteral("Senor"), {}},
        EntryCase{"RingAndCedilla", QString::fromUtf8("\u00C5\u00E7"), QStringLiteral("Ac"), {}},
        EntryCase{"FullWidth", QString::fromUtf8("\uFF30\uFF21\uFF24"), QStringLiteral("PAD"), {}},
        EntryCase{"NoBreakSpace", QString::fromUtf8("A\u00A0B"), QStringLiteral("A B"), {}},
        EntryCase{"TypographicQuotes",
                  QString::fromUtf8("\u2018a\u2019 \u201Cb\u201D"),
                  QStringLiteral("'a' \"b\""),
                  {}},
        EntryCase{"Dashes", QString::fromUtf8("A\u2013B\u2014C"), QStringLiteral("A-B-C"), {}},
        EntryCase{"SharpS",
                  QString::fromUtf8("Stra\u00DFe"),
                  QStringLiteral("Strae"),
                  {QString::fromUtf8("\u00DF")}},
        EntryCase{
            "SlashedO", QString::fromUtf8("\u00D8rn"), QStringLiteral("rn"), {QString::fromUtf8("\u00D8")}},
        EntryCase{"Euro", QString::fromUtf8("5\u20AC"), QStringLiteral("5"), {QString::fromUtf8("\u20AC")}},
        EntryCase{"Colon", QStringLiteral("Pf:Grand"), QStringLiteral("PfGrand"), {QStringLiteral(":")}},
        EntryCase{"Greek",
                  QString::fromUtf8("A\u03B1\u03B2"),
                  QStringLiteral("A"),
                  {QString::fromUtf8("\u03B1"), QString::fromUtf8("\u03B2")}},
        EntryCase{"OutsideTheBasicPlane",
                  QString::fromUtf8("Key\U0001F3B9"),
                  QStringLiteral("Key"),
                  {QString::fromUtf8("\U0001F3B9")}}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// A pasted text goes through the same door: mapped as a whole, or refused as a whole with a word.
TEST_F(Names, APastedNameIsMappedOrRefusedWholeWithAWord)
{
    CNameEditor* made = editor();
    QStringList words;
    QObject::connect(made, &CNameEditor::characterRefused, [&](const QString& text) { words << text; });
    focus(made);
    made->selectAll();
    made->insert(QString::fromUtf8("\u00DCberflug"));
    EXPECT_EQ(made->text(), QStringLiteral("Uberflug"));
    EXPECT_TRUE(words.isEmpty());
    // Typed key by key this would leave " Gro" behind. Inserted in one piece it is refused
    // entirely because of its last letter, with one word that names that letter and not the whole
    // text.
    made->insert(QString::fromUtf8(" Gro\u00DF"));
    EXPECT_EQ(made->text(), QStringLiteral("Uberflug"));
    ASSERT_EQ(words.size(), 1);
    EXPECT_TRUE(words[0].startsWith(QString::fromUtf8("\u201C\u00DF\u201D"))) << words[0].toStdString();
}

// The name shown from the model is not the user's input: nothing is said about it.
TEST_F(Names, ANameShownFromTheModelIsNeverAnsweredWithAWord)
{
    api.setText(kElement, kVoiceName, QStringLiteral("Pf:Grand"));
    CNameEditor* made = editor();
    QStringList words;
    QObject::connect(made, &CNameEditor::characterRefused, [&](const QString& text) { words << text; });
    // The first showing took place inside editor(), before the signal was connected. This call
    // asks the field to take the name from the model again, now with the word list listening.
    made->process(nullptr, 0, 0);
    EXPECT_TRUE(words.isEmpty());
}

// Losing the focus normally confirms an edit. Escape takes the focus away as well, so the zero
// accepts and the empty write list show that the edit was given up before that could happen.
TEST_F(Names, EscapeRestoresTheModelsNameAndAborts)
{
    CNameEditor* made = editor();
    focus(made);
    made->selectAll();
    type(made, QStringLiteral("Lead"));
    widget_bench::key(made, Qt::Key_Escape);
    EXPECT_EQ(made->text(), QStringLiteral("Init"));
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(api.writes.empty());
    EXPECT_FALSE(made->hasFocus());
}

TEST_F(Names, AModelChangeWhileTypingEndsTheEditWithTheNewName)
{
    CNameEditor* made = editor();
    focus(made);
    made->selectAll();
    type(made, QStringLiteral("Mine"));
    // setText() changes the stored name and notify() announces it. The model wins over the
    // half-typed "Mine", which is dropped and counts as an abort.
    api.setText(kElement, kVoiceName, QStringLiteral("Theirs"));
    api.notify(kElement, kVoiceName);
    EXPECT_EQ(made->text(), QStringLiteral("Theirs"));
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(made->isEditing());
    EXPECT_FALSE(made->hasFocus());
    // Lets queued events run before looking for writes, so that a late confirmation of "Mine"
    // caused by the lost focus would still be caught.
    widget_bench::drainEvents();
    EXPECT_TRUE(api.writes.empty());
    EXPECT_EQ(accepted, 0);
}

TEST_F(Names, AContextMenuOpenedWhileEditingDoesNotEndTheEdit)
{
    CNameEditor* made = editor();
    focus(made);
    made->selectAll();
    type(made, QStringLiteral("Menu"));
    // The menu is a child of the field but lives on the stack. It goes at the end of the test,
    // before the page deletes the field, so it is not deleted a second time by its parent.
    QMenu menu(made);
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(made->mapToGlobal(QPoint(5, 5)));
    widget_bench::drainEvents();
    // The menu takes the keyboard focus while it is open.
    menu.setFocus(Qt::PopupFocusReason);
    widget_bench::drainEvents();
    // Makes sure the field has really lost the focus to the menu; otherwise the checks below would
    // pass without testing anything.
    ASSERT_EQ(QApplication::focusWidget(), &menu);
    EXPECT_TRUE(made->isEditing());
    EXPECT_TRUE(api.writes.empty());
    menu.close();
    widget_bench::drainEvents();
    EXPECT_TRUE(made->isEditing());
    EXPECT_TRUE(api.writes.empty());
}

struct TrancateCase
{
    const char* name;
    CNameEditor::TrancateMode mode;
    QString stored;
    QString shown;
};

class NameTrancate : public Names, public testing::WithParamInterface<TrancateCase>
{
};

// The name is stored before the field is made, so its first showing is already the shortened one.
// Showing it that way must not write it back to the model.
TEST_P(NameTrancate, TheShownNameLosesTheSpacesOfTheMode)
{
    api.setText(kElement, kVoiceName, GetParam().stored);
    CNameEditor* made = editor(GetParam().mode);
    EXPECT_EQ(made->text(), GetParam().shown);
    EXPECT_TRUE(api.writes.empty());
}

// A name made up of spaces alone is kept whole in the left and right modes, where cutting would
// leave an empty field.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameTrancate,
    testing::Values(TrancateCase{"None", CNameEditor::TrancateNone, "  ab  ", "  ab  "},
                    TrancateCase{"Left", CNameEditor::TrancateLeftSpaces, "  ab  ", "ab  "},
                    TrancateCase{"Right", CNameEditor::TrancateRightSpaces, "  ab  ", "  ab"},
                    TrancateCase{"Both", CNameEditor::TrancateBothSpaces, "  ab  ", "ab"},
                    TrancateCase{"RightOnlySpaces", CNameEditor::TrancateRightSpaces, "   ", "   "},
                    TrancateCase{"LeftOnlySpaces", CNameEditor::TrancateLeftSpaces, "   ", "   "}),
    [](const testing::TestParamInfo<TrancateCase>& info) { return info.param.name; });

// Nothing is typed here, yet Return writes, unlike with an untouched "Init". The shown "abc"
// differs from the stored "abc   ", and it is the shown text that gets stored.
TEST_F(Names, ConfirmingATrancatedNameWritesItWithoutItsSpaces)
{
    api.setText(kElement, kVoiceName, QStringLiteral("abc   "));
    CNameEditor* made = editor(CNameEditor::TrancateRightSpaces);
    EXPECT_EQ(made->text(), QStringLiteral("abc"));
    focus(made);
    widget_bench::key(made, Qt::Key_Return);
    EXPECT_EQ(api.writes, (std::vector<QString>{QStringLiteral("abc")}));
    EXPECT_EQ(api.text(kElement, kVoiceName), QStringLiteral("abc"));
}

TEST_F(Names, CopyWritesTheNameAsText)
{
    CNameEditor* made = editor();
    // Copies the field into records and reads them back, so the check covers the name as text
    // together with the element and parameter it belongs to.
    const std::vector<TParamInfo> records =
        widget_bench::RecordingMemAPI::readRecords(widget_bench::RecordingMemAPI::copyRecords(*made));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].variant.toString(), QStringLiteral("Init"));
    EXPECT_EQ(records[0].element, kElement);
    EXPECT_EQ(records[0].param, kVoiceName);
}

TEST_F(Names, AChangeAnnouncedOnAnotherThreadIsShownOnTheGuiThread)
{
    CNameEditor* made = editor();
    api.setText(kElement, kVoiceName, QStringLiteral("Later"));
    // process() runs on the worker and may not touch the widget there. The new name is stored
    // before the thread starts, and the join makes sure the call is over before the next check.
    std::thread worker([made]() { made->process(nullptr, 0, 0); });
    worker.join();
    // Still the old name, without a race: the GUI thread is busy with this test and handles the
    // queued update no earlier than drainEvents().
    EXPECT_EQ(made->text(), QStringLiteral("Init"));
    widget_bench::drainEvents();
    EXPECT_EQ(made->text(), QStringLiteral("Later"));
}

TEST_F(Names, WithAnotherMemoryAPITheFieldEditsLocallyAndWritesNothing)
{
    // A server that is not a NameMemAPI. The field still connects to it and can be edited, but the
    // typed name stays in the field and gives neither a write nor an undo step.
    widget_bench::RecordingMemAPI other;
    other.addParameter(QStringLiteral("kName/kVoice"),
                       widget_bench::Parameter{kElement, kVoiceName, 0, 127, 0, std::nullopt, {}});
    auto* made = new CNameEditor(&page, "name");
    made->setGeometry(10, 10, 200, 22);
    made->setNamedAddress(QStringLiteral("00kName/kVoice"));
    other.MAPI_assignServer(&page, 0);
    ASSERT_TRUE(made->isConnected());
    focus(made);
    type(made, QStringLiteral("Solo"));
    widget_bench::key(made, Qt::Key_Return);
    EXPECT_EQ(made->text(), QStringLiteral("Solo"));
    EXPECT_TRUE(other.writes().empty());
    EXPECT_TRUE(other.undoSteps().empty());
    // The server is local to this test and dies before the fixture's page does, so the field is
    // deleted here, while its server still exists.
    delete made;
}

} // namespace name_editor_test

namespace name_editor_glyphs_test
{

// The field as the part's pages make it: the device font of 7 pixels, orange on grey.
TEST(NameGlyphs, EveryCharacterOfTheNameIsDrawnAsItsOwnGlyphNotABlock)
{
    QWidget page;
    page.resize(240, 40);
    auto* field = new CNameEditor(&page, "voiceNameEdit");
    field->setGeometry(17, 12, 206, 15);
    field->setFrame(false);
    field->setBaseColor(QColor(66, 66, 66));
    field->setTextColor(QColor(255, 153, 0));
    QFont device(QStringLiteral("Ferrule font 7 Bold"));
    device.setPixelSize(7);
    device.setStyleStrategy(QFont::NoAntialias);
    field->setFont(device);
    // The qualified call goes straight to the base class's setText(), which puts the text in place
    // without a server.
    field->QLineEdit::setText(QStringLiteral("Grue"));
    // font() is asked for 7 pixels above, but QFontInfo reports the font really in use, which has
    // to be at least 8 pixels high.
    EXPECT_GE(QFontInfo(field->font()).pixelSize(), 8);

    // The glyphs as drawn: the columns holding orange, cut into characters at the empty columns; the last
    // one is the "e", whose eye leaves a hole in it. A pixel is orange when the glyph inks it at least half
    // (halfway from grey 66 to 255, 153, 0).
    const QImage picture = field->grab().toImage();
    // The limits are the midpoints between grey and orange: red (66 + 255) / 2 = 160.5, green (66
    // + 153) / 2 = 109.5 and blue (66 + 0) / 2 = 33.
    const auto orange = [&](int x, int y)
    {
        const QColor c = picture.pixelColor(x, y);
        return c.red() >= 161 && c.green() >= 109 && c.blue() <= 33;
    };
    QList<QPair<int, int>> glyphs;
    for (int x = 0; x < picture.width(); ++x)
    {
        bool inked = false;
        for (int y = 0; y < picture.height() && !inked; ++y)
            inked = orange(x, y);
        // An inked column opens a new run unless the last run ended right before it. Inked columns
        // 3, 4, 5 and 7 give the runs (3, 5) and (7, 7).
        if (inked && (glyphs.isEmpty() || glyphs.last().second != x - 1))
            glyphs.append({x, x});
        else if (inked)
            glyphs.last().second = x;
    }
    // Touching letters would merge into one run and lower the count. The check also has to stop
    // the test here, since last() below needs a list that is not empty.
    ASSERT_EQ(glyphs.size(), 4) << "G, r, u and e, each apart";
    // Starts as a null rectangle; uniting it with the first inked pixel gives that pixel's box,
    // which then grows to the tight box around the letter.
    QRect e;
    for (int x = glyphs.last().first; x <= glyphs.last().second; ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (orange(x, y))
                e |= QRect(x, y, 1, 1);
    int inked = 0;
    for (int x = e.left(); x <= e.right(); ++x)
        for (int y = e.top(); y <= e.bottom(); ++y)
            inked += orange(x, y) ? 1 : 0;
    // A solid block fills its box; an "e" leaves its eye and its opening clear, a third of its box at least
    // (at 8 pixels its eye is one pixel, a quarter of its box, and it reads as a block with a notch).
    EXPECT_GE(3 * (e.width() * e.height() - inked), e.width() * e.height())
        << inked << " of " << e.width() << "x" << e.height();
}

// The field as the pages make it, holding a name whose letters read as others once they touch: each
// letter keeps its gap to the next in the font the field draws.
TEST(NameGlyphs, NoTwoLettersOfTheNameTouch)
{
    QWidget page;
    page.resize(240, 40);
    auto* field = new CNameEditor(&page, "voiceNameEdit");
    field->setGeometry(17, 12, 206, 15);
    field->setFrame(false);
    QFont device(QStringLiteral("Ferrule font 7 Bold"));
    device.setPixelSize(7);
    device.setStyleStrategy(QFont::NoAntialias);
    field->setFont(device);
    field->QLineEdit::setText(QStringLiteral("Horn Warm Pad"));
    // "rn" and "rm" occur in the text above, "Io" and "ll" do not: this loop judges pairs by the
    // font alone, whatever the field holds.
    for (const char* pair : {"rn", "Io", "ll", "rm"})
        EXPECT_FALSE(NS_Widgets::lettersTouch(field->font(), QLatin1Char(pair[0]), QLatin1Char(pair[1])))
            << pair;
    // Looks at the page as a whole, with the text the field holds, so the text has to be set
    // before this. The problems found are joined into the failure message.
    EXPECT_TRUE(NS_Widgets::glyphGapProblems(&page).isEmpty())
        << NS_Widgets::glyphGapProblems(&page).join(QLatin1Char('\n')).toStdString();
}

} // namespace name_editor_glyphs_test
