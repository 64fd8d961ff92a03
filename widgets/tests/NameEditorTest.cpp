#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

#include <gtest/gtest.h>

#include <thread>

#include "NameMemAPI.h"
#include "RecordingMemAPI.h"
#include "WidgetBench.h"
#include "widgets/NameEditor.h"

namespace name_editor_test
{

using widget_bench::NameMemAPI;

constexpr short kElement = 20;
constexpr short kVoiceName = 1;

// Types the text key by key, as the keyboard does.
void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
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

    CNameEditor* editor(CNameEditor::TrancateMode mode = CNameEditor::TrancateNone)
    {
        auto* made = new CNameEditor(&page, "name");
        made->setGeometry(10, 10, 200, 22);
        made->setTrancateMode(mode);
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
        ASSERT_TRUE(made->hasFocus());
        ASSERT_TRUE(made->isEditing());
    }

    widget_bench::FakeSeams seams;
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
    made->selectAll();
    type(made, QStringLiteral("Pad"));
    widget_bench::key(made, Qt::Key_Return);
    EXPECT_EQ(api.writes, (std::vector<QString>{QStringLiteral("Pad")}));
    ASSERT_EQ(api.undoSteps.size(), 1u);
    EXPECT_EQ(api.undoSteps[0].at(0).variant.toString(), QStringLiteral("Init"));
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(made->hasFocus());
    EXPECT_FALSE(made->isEditing());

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

class NameCharacters : public Names, public testing::WithParamInterface<CharacterCase>
{
};

TEST_P(NameCharacters, OnlyPrintableAsciiWithoutTheColonAndWhiteSpacePass)
{
    CNameEditor* made = editor();
    QString text = GetParam().text;
    int position = 0;
    EXPECT_EQ(made->validator()->validate(text, position) == QValidator::Acceptable, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameCharacters,
    testing::Values(CharacterCase{"Letters", QStringLiteral("Init Voice"), true},
                    CharacterCase{"Empty", QString(), true},
                    CharacterCase{"Punctuation", QStringLiteral(R"(!"#$%&'()*+,-./;<=>?@[\]^_`{|}~)"), true},
                    CharacterCase{"Colon", QStringLiteral("A:B"), false},
                    CharacterCase{"Accent", QString::fromUtf8("Caf\u00e9"), false},
                    CharacterCase{"Greek", QString::fromUtf8("\u03b1"), false},
                    CharacterCase{"Tab", QStringLiteral("a\tb"), true}),
    [](const testing::TestParamInfo<CharacterCase>& info) { return info.param.name; });

TEST_F(Names, TypingAColonOrANonAsciiLetterChangesNothingAndASpaceIsTaken)
{
    CNameEditor* made = editor();
    focus(made);
    made->selectAll();
    type(made, QString::fromUtf8("A:\u00e9 B"));
    EXPECT_EQ(made->text(), QStringLiteral("A B"));
}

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
    api.setText(kElement, kVoiceName, QStringLiteral("Theirs"));
    api.notify(kElement, kVoiceName);
    EXPECT_EQ(made->text(), QStringLiteral("Theirs"));
    EXPECT_EQ(aborted, 1);
    EXPECT_FALSE(made->isEditing());
    EXPECT_FALSE(made->hasFocus());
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
    QMenu menu(made);
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(made->mapToGlobal(QPoint(5, 5)));
    widget_bench::drainEvents();
    // The menu takes the keyboard focus while it is open.
    menu.setFocus(Qt::PopupFocusReason);
    widget_bench::drainEvents();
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

TEST_P(NameTrancate, TheShownNameLosesTheSpacesOfTheMode)
{
    api.setText(kElement, kVoiceName, GetParam().stored);
    CNameEditor* made = editor(GetParam().mode);
    EXPECT_EQ(made->text(), GetParam().shown);
    EXPECT_TRUE(api.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTrancate,
    testing::Values(TrancateCase{"None", CNameEditor::TrancateNone, "  ab  ", "  ab  "},
                    TrancateCase{"Left", CNameEditor::TrancateLeftSpaces, "  ab  ", "ab  "},
                    TrancateCase{"Right", CNameEditor::TrancateRightSpaces, "  ab  ", "  ab"},
                    TrancateCase{"Both", CNameEditor::TrancateBothSpaces, "  ab  ", "ab"},
                    TrancateCase{"RightOnlySpaces", CNameEditor::TrancateRightSpaces, "   ", "   "},
                    TrancateCase{"LeftOnlySpaces", CNameEditor::TrancateLeftSpaces, "   ", "   "}),
    [](const testing::TestParamInfo<TrancateCase>& info) { return info.param.name; });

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
    std::thread worker([made]() { made->process(nullptr, 0, 0); });
    worker.join();
    EXPECT_EQ(made->text(), QStringLiteral("Init"));
    widget_bench::drainEvents();
    EXPECT_EQ(made->text(), QStringLiteral("Later"));
}

TEST_F(Names, WithAnotherMemoryAPITheFieldEditsLocallyAndWritesNothing)
{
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
    delete made;
}

} // namespace name_editor_test
