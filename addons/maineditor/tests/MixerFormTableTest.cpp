// The form conformance check the mixer tests share: it passes a form that matches its table and names each
// kind of difference (a missing object, a wrong class, place, address, undo list or image, an image of the
// wrong state count, a path without an image).
#include <gtest/gtest.h>

#include <QFrame>
#include <QPixmap>

#include "MixerFormTable.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"

namespace MixerFormTableTest
{

using MixerFormTable::Image;
using MixerFormTable::Row;

const char* const kSelect = ":/img/mixer/frul_nsw_mixr_select_s.png"; // 26 x 20, two states
const char* const kBar = ":/img/mixer/frul_bar_adznet_on_l.png";      // 801 x 27, one state

// A mixer-like form: a row frame with a highlight and a switch, and a strip whose highlight has the same
// object name as the row's.
struct Fixture
{
    // Builds by hand the state that rows() describes, so a change to a name, place, image or
    // address here needs the same change there. Each child is created with a parent and goes away
    // with top.
    Fixture()
    {
        top.setObjectName(QStringLiteral("Top"));
        frame = new QFrame(&top);
        frame->setObjectName(QStringLiteral("frameMultiCommon"));
        frame->setGeometry(2, 18, 801, 27);
        highlight = new CExpress(frame);
        highlight->setObjectName(QStringLiteral("selectL"));
        highlight->setGeometry(QRect(0, 0, 801, 27));
        highlight->setBackgroundPixmap(QPixmap(QString::fromLatin1(kBar)));
        button = new COnOffButton(frame);
        button->setObjectName(QStringLiteral("buttonChorus"));
        button->setGeometry(174, 8, 15, 15);
        button->setCombinedImage(QPixmap(QString::fromLatin1(kSelect)));
        button->setNamedAddress(QStringLiteral("00kEfBypassSwitchParam8/kChorus"));
        strip = new QFrame(&top);
        strip->setObjectName(QStringLiteral("Strip"));
        strip->setGeometry(2, 70, 801, 27);
        auto* stripHighlight = new CExpress(strip);
        stripHighlight->setObjectName(QStringLiteral("selectL"));
        stripHighlight->setGeometry(QRect(0, 0, 801, 27));
    }

    // A row lists object name, class, parent name, geometry, address, undo list and images, in
    // that order; trailing fields that do not apply are left out. The tests below also reach rows
    // 0, 1 and 2 by index, so a new row belongs at the end.
    std::vector<Row> rows() const
    {
        return {
            {"frameMultiCommon", "QFrame", "", {2, 18, 801, 27}},
            {"selectL",
             "CExpress",
             "frameMultiCommon",
             {0, 0, 801, 27},
             "",
             "",
             {{"backgroundPixmap", kBar, 801, 27, 1}}},
            {"buttonChorus",
             "COnOffButton",
             "frameMultiCommon",
             {174, 8, 15, 15},
             "00kEfBypassSwitchParam8/kChorus",
             "",
             {{"combinedImage", kSelect, 26, 20, 2}}},
            {"selectL", "CExpress", "Strip", {0, 0, 801, 27}},
        };
    }

    // The one object held by value. The pointers below refer to widgets beneath it and are not
    // deleted by the fixture.
    QFrame top;
    QFrame* frame = nullptr;
    CExpress* highlight = nullptr;
    COnOffButton* button = nullptr;
    QFrame* strip = nullptr;
};

// Both selectL rows ask for the same class and the same place, 0, 0, 801 x 27, so the parent name
// alone tells the two objects apart.
TEST(MixerFormTable, AFormThatMatchesItsTablePassesAndEqualNamesUnderDifferentParentsStayApart)
{
    Fixture form;
    EXPECT_EQ(QStringList(), MixerFormTable::check(form.top, form.rows()));
}

TEST(MixerFormTable, EachKindOfDifferenceIsNamedWithTheObject)
{
    // Each case spoils one thing in an otherwise matching form and gives the single message that
    // must result.
    const struct
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // form as their argument.
        void (*spoil)(Fixture&);
        const char* expected;
    } cases[] = {
        {"place", [](Fixture& f) { f.button->move(175, 8); },
         "buttonChorus: geometry (175, 8, 15, 15), not (174, 8, 15, 15)"},
        {"address",
         [](Fixture& f) { f.button->setNamedAddress(QStringLiteral("00kEfBypassSwitchParam8/kReverb")); },
         "buttonChorus: address \"00kEfBypassSwitchParam8/kReverb\", not "
         "\"00kEfBypassSwitchParam8/kChorus\""},
        {"image", [](Fixture& f) { f.highlight->setBackgroundPixmap(QPixmap(QString::fromLatin1(kSelect))); },
         "selectL: backgroundPixmap is not :/img/mixer/frul_bar_adznet_on_l.png"},
        {"no image", [](Fixture& f) { f.highlight->setBackgroundPixmap(QPixmap()); },
         "selectL: no picture in backgroundPixmap"},
        {"missing", [](Fixture& f) { delete f.button; },
         "buttonChorus: found 0 times under frameMultiCommon"},
        {"parent", [](Fixture& f) { f.button->setParent(&f.top); },
         "buttonChorus: found 0 times under frameMultiCommon"},
    };
    for (const auto& c : cases)
    {
        // A new form for each case keeps the damage from adding up. After "missing" the button
        // pointer dangles, and the "parent" case would use it.
        Fixture form;
        c.spoil(form);
        const QStringList problems = MixerFormTable::check(form.top, form.rows());
        // The whole list is compared, so a second message fails too. In the "parent" case
        // setParent also moves the button to 0, 0, yet no geometry message may follow: a row whose
        // object is not found gets that one message.
        EXPECT_EQ(QStringList{QString::fromLatin1(c.expected)}, problems) << c.what;
    }
}

// Here the form stays right and the table is changed, one field in each of three rows. The
// messages come in row order, 0, 1, 2, although the edits are made in the order 1, 2, 0.
TEST(MixerFormTable, ClassUndoListAndAnAddressWhereNoneBelongsAreDifferences)
{
    Fixture form;
    std::vector<Row> rows = form.rows();
    rows[1].className = "QFrame";
    rows[2].undo = "00kMultiChorusParam16/kTemplateNumber";
    // Row 0 is the plain QFrame, which has no named address; the check reports it as an empty one.
    rows[0].address = "00kSystemParam8/kMasterVolume";
    const QStringList problems = MixerFormTable::check(form.top, rows);
    EXPECT_EQ(
        (QStringList{
            QStringLiteral("frameMultiCommon: address \"\", not \"00kSystemParam8/kMasterVolume\""),
            QStringLiteral("selectL: class CExpress, not QFrame"),
            QStringLiteral("buttonChorus: undo list \"\", not \"00kMultiChorusParam16/kTemplateNumber\""),
        }),
        problems);
}

TEST(MixerFormTable, AnImageMustBeCompiledInAndHoldExactlyItsStatesOfTheCellSize)
{
    // The arguments are path, cell size and number of states. The image is 26 x 40, which gives
    // two cells of 26 x 20.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(QString::fromLatin1(kSelect), {26, 20}, 2));
    EXPECT_EQ(
        QStringList{QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png: 2 states of 26 x 20, not 3")},
        MixerFormTable::checkImage(QString::fromLatin1(kSelect), {26, 20}, 3));
    // 40 rows do not divide by 15 (10 are left over), so the grid message comes in place of one
    // about the number of states.
    EXPECT_EQ(QStringList{QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png: 26 x 40 is not a grid of "
                                         "26 x 15 cells")},
              MixerFormTable::checkImage(QString::fromLatin1(kSelect), {26, 15}, 2));
    EXPECT_EQ(QStringList{QStringLiteral(":/img/mixer/frul_no_such_image.png: no such image")},
              MixerFormTable::checkImage(QStringLiteral(":/img/mixer/frul_no_such_image.png"), {26, 20}, 2));
    // States stacked in one column of the image's width; or only the image's existence.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(QString::fromLatin1(kSelect), {0, 20}, 2));
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(QString::fromLatin1(kBar), {}, 0));
    // Width 0 takes the image's own 801, and 27 / 9 gives 3 cells where 2 were asked for.
    EXPECT_EQ(QStringList{QStringLiteral(":/img/mixer/frul_bar_adznet_on_l.png: 3 states of 801 x 9, not 2")},
              MixerFormTable::checkImage(QString::fromLatin1(kBar), {0, 9}, 2));
    // The knob strip: 121 states of 23 x 23.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(QStringLiteral(":/img/common/frul_knb_s_center.png"),
                                                        {23, 23}, 121));
}

TEST(MixerFormTable, NumberedAddressesAreJoinedInOrder)
{
    // Both ends of the range count: 1 to 3 gives three addresses, with a semicolon between them
    // and none after the last.
    EXPECT_EQ(QStringLiteral("00kMultiReverbParam16/kParameter1;00kMultiReverbParam16/kParameter2;"
                             "00kMultiReverbParam16/kParameter3"),
              MixerFormTable::numbered("00kMultiReverbParam16/kParameter", 1, 3));
}

} // namespace MixerFormTableTest
