/*
 * Drives the rotary switches and matrix menus through their public calls and checks the hit codes,
 * broadcast values and recorded drawing that come out. On a rotary, a point becomes an angle or a
 * click rectangle, then a position, and an Echo listener collects the resulting value. On a menu,
 * an item index becomes a value and a value selects an item, with or without a parameter storage
 * behind it. Some menus also run inside a JGuiEditor, whose RecordingWrapper supplies the back end
 * and keeps the parameter changes. Listeners, storages and back ends are attached before the step
 * that relies on them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FrameworkTestSupport.h"
#include "effectframework/JMatrixMenu.h"
#include "effectframework/JRotarySwitch.h"

namespace rotary_matrix_test
{

using namespace effect_framework_test_support;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr long kLeft = 1;

// A point whose angle around origin is exactly `degree` (0 down, clockwise on screen).
JPoint PointAt(JPoint origin, long degree)
{
    JVectorToDegree v;
    v.SetOrigin(origin);
    const double a = degree * M_PI / 180.0;
    // Rounding to whole pixels shifts the angle, so one radius may miss the wanted degree. Radii
    // 60 to 94 are tried until GetDegree gives it back exactly. Around (100, 100) such points stay
    // between 6 and 194 and so inside the 200 x 200 frame.
    for (double radius = 60.0; radius < 95.0; radius += 1.0)
    {
        // Screen y grows downwards, so 0 degrees gives (0, +radius), 90 gives (-radius, 0) on the
        // left, and 180 points up.
        const JPoint p{origin.x + std::lround(-std::sin(a) * radius),
                       origin.y + std::lround(std::cos(a) * radius)};
        if (v.GetDegree(p) == degree)
            return p;
    }
    // ADD_FAILURE marks the test as failed without ending it, so a point still has to be returned.
    ADD_FAILURE() << "no point at " << degree << " degrees";
    return origin;
}

// A four-position switch (resolution 0.25) from 225 to 315 degrees, direction 4, on a 200 x 200 frame turning
// about its centre: base degree 90, converted range 135 .. 225 widened by 11 at each end to 124 .. 236
// (screen 214 .. 326).
class Rotary : public testing::Test
{
protected:
    void SetUp() override
    {
        rotary.reset(
            JRotarySwitch::Create(nullptr, JRect{0, 0, 200, 200}, 5, 4, 225, 315, 100, 100, nullptr, 0));
        // A step of 0.25 gives four positions with their centres at 0.125, 0.375, 0.625 and 0.875.
        rotary->SetResolution(0.25f);
        // The echo learns its control before it is registered, so even the first broadcast can be
        // handed back.
        echo.control = rotary.get();
        rotary->AddListener(&echo);
    }

    // A point at a converted degree (screen degree - 90).
    static JPoint At(long converted) { return PointAt(JPoint{100, 100}, converted + 90); }

    std::unique_ptr<JRotarySwitch> rotary;
    Echo echo;
    // The event source is built on the clock and the event on its source, so these three members
    // keep this order.
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// One position spans 90 x 0.25 = 22.5 degrees. Half of that, 11.25, is cut to 11 and added at both
// ends: 225 - 11 = 214 and 315 + 11 = 326. Subtracting the base degree 90 gives 124 and 236.
TEST_F(Rotary, TheDragRangeIsWidenedByHalfAPositionAtEachEnd)
{
    JVectorToDegree v;
    rotary->CreateVectorToDegree(0, false, v);
    EXPECT_EQ(v.GetMinDegree(), 214);
    EXPECT_EQ(v.GetMaxDegree(), 326);
    EXPECT_EQ(v.GetMinDegree_Convert(), 124);
    EXPECT_EQ(v.GetMaxDegree_Convert(), 236);
}

// The widened arc has 112 degrees, so a position takes 28 and the first border lies at 124 + 28 =
// 152. The press reports its raw value, while drags report only a change of position, and then as
// that position's centre: 151 is silent, 154 gives 1.5 x 0.25 = 0.375, and 156 stays in position
// 1.
TEST_F(Rotary, ACircularPressBroadcastsTheWidenedValueAndADragSnapsOnceIntoTheNextPosition)
{
    ASSERT_TRUE(rotary->MouseDown(&event, At(150), kLeft, 0, 1000));
    ASSERT_EQ(echo.got.size(), 1u);
    EXPECT_NEAR(echo.got[0], 26.0f / 112.0f, 1e-6f) << "(150 - 124) / 112 = 0.232, position 0";
    rotary->MouseDragged(&event, At(151), kLeft, 0, 1010);
    EXPECT_EQ(echo.got.size(), 1u) << "still in position 0";
    rotary->MouseDragged(&event, At(154), kLeft, 0, 1020);
    rotary->MouseDragged(&event, At(156), kLeft, 0, 1030);
    EXPECT_THAT(echo.got, ElementsAre(testing::_, 0.375f));
}

// Hit code 3 goes with a refused press, 1 with a usable point and 0 with a point outside the
// frame. The arc starts at 124, and its margin of 18 reaches down to 106, so 110 is still accepted
// while 40 is not.
TEST_F(Rotary, APressBeyondTheArcIsRefused)
{
    EXPECT_EQ(rotary->HitTest(&event, At(40), kLeft, 0, 0), 3);
    EXPECT_FALSE(rotary->MouseDown(&event, At(40), kLeft, 0, 1000));
    EXPECT_THAT(echo.got, IsEmpty());
    EXPECT_EQ(rotary->HitTest(&event, At(110), kLeft, 0, 0), 1) << "inside the arc extended by 112 / 6 = 18";
    EXPECT_EQ(rotary->HitTest(&event, JPoint{250, 100}, kLeft, 0, 0), 0);
    rotary->SetEditMode(1);
    EXPECT_EQ(rotary->HitTest(&event, At(40), kLeft, 0, 0), 1) << "only the circular mode refuses";
}

// With edit reverse on, the arc lies on the opposite side: 214 + 180 - 360 = 34 and 326 + 180 -
// 360 = 146. The value 0.125 is the centre of position 0, so a press at 45 falls in its sector and
// answers 2. The ordinary arc still answers 1, as 270 shows.
TEST_F(Rotary, EditReverseAnswersTwoOppositeTheCurrentPosition)
{
    rotary->SetUseEditReverse(true);
    rotary->SetValue(0.125f);
    // Turned by 180 degrees the widened range lies at screen 34 .. 146, position 0 at 34 .. 62.
    EXPECT_EQ(rotary->HitTest(&event, PointAt(JPoint{100, 100}, 45), kLeft, 0, 0), 2);
    EXPECT_EQ(rotary->HitTest(&event, PointAt(JPoint{100, 100}, 100), kLeft, 0, 0), 3)
        << "opposite position 2: not the grab zone, and outside the arc";
    EXPECT_EQ(rotary->HitTest(&event, PointAt(JPoint{100, 100}, 270), kLeft, 0, 0), 1);
}

// A resolution of 1.0 leaves a single position, so there is nothing to turn to. The point still
// counts as a hit, yet the press is refused and neither a broadcast nor a changed value follows.
TEST_F(Rotary, AOnePositionSwitchWithEditReverseKeepsItsValue)
{
    rotary->SetResolution(1.0f);
    rotary->SetUseEditReverse(true);
    rotary->SetValue(0.5f);
    EXPECT_FALSE(rotary->MouseDown(&event, At(150), kLeft, 0, 1000));
    EXPECT_NE(rotary->HitTest(&event, At(150), kLeft, 0, 0), 0);
    EXPECT_THAT(echo.got, IsEmpty());
    EXPECT_EQ(rotary->GetValue(), 0.5f);
}

TEST(RotaryClicks, ARectangleSelectsItsPositionBeforeAnyDrag)
{
    // These rectangles are stacked to the right of the 40 x 40 frame, so a hit on them cannot come
    // from the circular part. Their order in the array gives the position: y 8 lies in the second
    // one, index 1, whose centre is 1.5 x 0.25 = 0.375.
    const JRect rects[] = {{40, -4, 65, 6}, {40, 6, 65, 16}, {40, 16, 65, 26}, {40, 26, 65, 36}};
    std::unique_ptr<JRotarySwitch> rotary(
        JRotarySwitch::Create(nullptr, JRect{0, 0, 40, 40}, 5, 4, 225, 315, 20, 20, rects, 4));
    rotary->SetResolution(0.25f);
    Echo echo(rotary.get());
    rotary->AddListener(&echo);
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};

    EXPECT_EQ(rotary->HitTest(&event, JPoint{50, 8}, kLeft, 0, 0), 4);
    EXPECT_TRUE(rotary->MouseDown(&event, JPoint{50, 8}, kLeft, 0, 1000));
    EXPECT_THAT(echo.got, ElementsAre(0.375f)) << "no circular value after the click";
    EXPECT_EQ(rotary->PointToClickRectValue(&event, JPoint{50, 36}, kLeft, 0, 0), -1) << "36 is the bottom";
    // The top edge belongs to a rectangle and the bottom edge does not, so neighbours that share a
    // border never both claim a point.
    EXPECT_EQ(rotary->PointToClickRectValue(&event, JPoint{50, -4}, kLeft, 0, 0), 0);

    // An index of -1 stands for the place in the list. Four rectangles are already there, so the
    // new one answers 4.
    rotary->AddClickRect(JRect{0, 50, 10, 60}, -1);
    EXPECT_EQ(rotary->PointToClickRectValue(&event, JPoint{5, 55}, kLeft, 0, 0), 4);
    rotary->ClearClickRects();
    // Neither a null array nor a count of 0 adds anything, so after the clearing no rectangle is
    // left to be hit.
    rotary->AddClickRects(nullptr, 4);
    rotary->AddClickRects(rects, 0);
    EXPECT_EQ(rotary->PointToClickRectValue(&event, JPoint{50, 8}, kLeft, 0, 0), -1);
}

// The strip holds four frames of 30 pixels, one below the other. 0.9 / 0.25 = 3.6 is cut to frame
// 3, which starts at y = 3 x 30 = 90.
TEST(AnimRotary, ShowsTheFrameOfItsPosition)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(3, 30, 120, nullptr));
    std::unique_ptr<JAnimRotarySwitch> rotary(JAnimRotarySwitch::Create(
        nullptr, JRect{0, 0, 30, 30}, 5, &strip, 4, 30, JPoint{0, 0}, 4, 225, 315, 15, 15, nullptr, 0));
    rotary->SetResolution(0.25f);
    rotary->SetValue(0.9f);
    rotary->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #3 0 0 30 30 from 0 90"));
}

// A matrix menu on the plain back end, with a storage of one parameter of three item names.
class Matrix : public testing::Test
{
protected:
    void SetUp() override
    {
        // The rows and values are filled before data() is taken from them. A later push_back could
        // move the vectors' memory and leave the bank and the storage with dangling pointers.
        table.rows.push_back(KVP_ParameterDefine{1, 0.0f, 0.0f, 0.0f, "Mode", "", &kLinearProcs, kNames, 0});
        table.values.push_back(0.0f);
        table.bank.values = table.values.data();
        storage.Create(table.rows.data(), &table.bank, 1, 1);
    }

    // Reads the items back through the menu's own getter; the length 255 leaves the last byte of
    // the buffer for the terminator.
    std::vector<std::string> Names(JMatrixMenu& menu)
    {
        std::vector<std::string> names;
        for (long i = 0; i < menu.GetNumItems(); ++i)
        {
            char name[256];
            menu.GetItemName(i, name, 255);
            names.push_back(name);
        }
        return names;
    }

    std::vector<bool> Checks(JMatrixMenu& menu)
    {
        std::vector<bool> checks;
        for (long i = 0; i < menu.GetNumItems(); ++i)
            checks.push_back(menu.IsCheckItem(i));
        return checks;
    }

    // The null entry ends the list, so the parameter has three items and one step is 1/3.
    static constexpr const char* kNames[] = {"Low", "Mid", "High", nullptr};
    ParameterTable table{0};
    JParameterStorageBase storage;
    TestClock clock;
    RecordingEventImp imp{clock};
    JEvent event{&imp};
};

// Index 1 is inside the list and pushes "b" back, while 7 and -1 are not valid places and append.
// After the removal five items remain with indexes 0 to 4, so 5 is the first index RemoveItem
// refuses.
TEST_F(Matrix, AddItemInsertsAtAValidIndexAndAppendsOtherwise)
{
    JMatrixMenu menu(nullptr, JRect{0, 0, 40, 10}, 0);
    menu.AddItem("a");
    menu.AddItem("b");
    menu.AddItem("c");
    EXPECT_TRUE(menu.AddItem(1, "x"));
    EXPECT_TRUE(menu.AddItem(7, "y"));
    EXPECT_TRUE(menu.AddItem(-1, "z"));
    EXPECT_THAT(Names(menu), ElementsAre("a", "x", "b", "c", "y", "z"));
    EXPECT_TRUE(menu.RemoveItem(0));
    EXPECT_FALSE(menu.RemoveItem(5));
    EXPECT_THAT(Names(menu), ElementsAre("x", "b", "c", "y", "z"));
    EXPECT_TRUE(menu.IsEnableItem(0));
    menu.EnableAllItems(false);
    EXPECT_FALSE(menu.IsEnableItem(4));
    EXPECT_FALSE(menu.IsEnableItem(9));
}

// Three items end at index 2, so 3 leaves the menu without a current item and the caller's text is
// not touched.
TEST_F(Matrix, AnIndexOutsideTheItemsIsNoCurrentItem)
{
    JMatrixMenu menu(nullptr, JRect{0, 0, 40, 10}, 0);
    for (const char* n : {"a", "b", "c"})
        menu.AddItem(n);
    menu.SetCurrentIndex(3);
    EXPECT_EQ(menu.GetCurrentIndex(), -1);
    char text[8] = "keep";
    EXPECT_FALSE(menu.GetCurrentItemName(text, 7));
    EXPECT_STREQ(text, "keep");
    menu.SetCurrentIndex(2);
    EXPECT_TRUE(menu.SetCurrentItemName("a much longer name"));
    // The length leaves out the terminator: 4 characters need a buffer of 5.
    char cut[5];
    EXPECT_TRUE(menu.GetCurrentItemName(cut, 4));
    EXPECT_STREQ(cut, "a mu");
}

// Attaching the storage replaces items added by hand. No resolution is set here, so the step
// follows from the three names: 0.5 x 3 = 1.5 is cut to item 1, and the check mark moves along
// with the selection.
TEST_F(Matrix, ItemsComeFromTheParameterAndTheValueSelectsAndChecks)
{
    JMatrixMenu menu(nullptr, JRect{0, 0, 40, 10}, 0);
    menu.AddItem("stale");
    menu.SetParameterStorage(&storage);
    EXPECT_THAT(Names(menu), ElementsAre("Low", "Mid", "High"));
    EXPECT_EQ(menu.GetCurrentIndex(), 0) << "the stored value 0.0 selects item 0";
    menu.SetValue(0.5f);
    EXPECT_EQ(menu.GetCurrentIndex(), 1);
    EXPECT_THAT(Checks(menu), ElementsAre(false, true, false));
    menu.SetValue(1.0f);
    EXPECT_EQ(menu.GetCurrentIndex(), 2) << "trunc 3, lowered to the last item";
    EXPECT_THAT(Checks(menu), ElementsAre(false, false, true));
    // SetCurrentIndex moves the selection but not the value, so the menu may not skip a SetValue
    // just because the number is the same as before.
    menu.SetCurrentIndex(0);
    menu.SetValue(1.0f);
    EXPECT_EQ(menu.GetCurrentIndex(), 2) << "an unchanged value selects again";
}

// Only an accepted pick broadcasts, whatever the back end answers. The value is (index + 0.5) x
// resolution, so item 1 of three gives 1.5 / 3 = 0.5. Without a storage the resolution has to be
// set by hand.
TEST_F(Matrix, AnAcceptedPickBroadcastsItsItemsCentre)
{
    JMatrixMenu menu(nullptr, JRect{0, 0, 40, 10}, 0);
    Echo echo;
    menu.AddListener(&echo);
    menu.SetResolution(1.0f / 3.0f);
    EXPECT_FALSE(menu.LooseFocus(false));
    EXPECT_THAT(echo.got, IsEmpty());
    EXPECT_FALSE(menu.LooseFocus(true)) << "the plain back end answers false";
    EXPECT_THAT(echo.got, ElementsAre(0.0f)) << "index -1: -0.5 x r held to 0";
    for (const char* n : {"a", "b", "c"})
        menu.AddItem(n);
    menu.SetCurrentIndex(1);
    menu.LooseFocus(true);
    EXPECT_FLOAT_EQ(echo.got.back(), 0.5f);
}

TEST_F(Matrix, ThePopUpOpensAtItsLocationInEditorCoordinates)
{
    RecordingWrapper wrapper;
    JGuiEditor editor(&wrapper);
    editor.DoOpen(JPoint{100, 50});
    auto* menu = new JMatrixMenu(&editor, JRect{10, 20, 31, 40}, 0);
    editor.AddControl(menu);
    JPoint out;
    const struct
    {
        long location;
        JPoint expected;
    } rows[] = {{1, {110, 70}}, {2, {110, 90}}, {3, {131, 70}}, {4, {131, 90}},
                {5, {120, 70}}, {6, {120, 90}}, {9, {103, 54}}};
    for (const auto& row : rows)
    {
        menu->SetLocation(row.location);
        EXPECT_EQ(menu->GetMatrixMenuImp()->GetMenuPoint(JPoint{3, 4}, out), row.expected)
            << "location " << row.location;
    }
    editor.DoClose();
}

// The point lies inside the menu, so the refusal comes from the back end and not from a miss. No
// focus is taken, the selection stays and the wrapper sees no parameter change.
TEST_F(Matrix, APressOnThePlainBackEndChangesNothingAndTakesNoFocus)
{
    RecordingWrapper wrapper;
    JGuiEditor editor(&wrapper);
    editor.DoOpen(kKVP_Point00);
    editor.SetSize(100, 100);
    auto* menu = new JMatrixMenu(&editor, JRect{10, 10, 50, 20}, 0);
    editor.AddControl(menu);
    for (const char* n : {"a", "b"})
        menu->AddItem(n);
    menu->SetCurrentIndex(1);
    EXPECT_FALSE(editor.DoMouseDown(&event, JPoint{20, 15}, kLeft, 0, 1000));
    EXPECT_EQ(editor.GetFocusPane(), nullptr);
    EXPECT_EQ(menu->GetCurrentIndex(), 1);
    EXPECT_TRUE(wrapper.effectParameters.empty());
    editor.DoClose();
}

// With a parameter behind it the menu draws the parameter's text, so renaming item 1 does not
// show. The second menu carries the number 7, which a storage of one parameter does not have, and
// falls back to the name of its current item. The flags 1 | 8 reach DrawText unchanged as 9.
TEST_F(Matrix, ADrawnMenuShowsTheParametersTextOrElseTheItemName)
{
    Screen screen;
    std::unique_ptr<JDrawMatrixMenu> menu(JDrawMatrixMenu::Create(
        nullptr, JRect{0, 0, 40, 10}, 0, JColor{9, 9, 9}, JColor{1, 1, 1}, 1 | 8, 0, 0, 4, 4));
    menu->SetParameterStorage(&storage);
    menu->SetValue(0.5f);
    menu->SetItemName(1, "Renamed");
    menu->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.log->Only({"FillRect", "DrawText"}),
                ElementsAre("screen.FillRect 0 0 40 10", "screen.DrawText 'Mid' 0 0 40 10 flags 9"));

    screen.log->Clear();
    std::unique_ptr<JDrawMatrixMenu> loose(JDrawMatrixMenu::Create(
        nullptr, JRect{0, 0, 40, 10}, 7, JColor{9, 9, 9}, JColor{1, 1, 1}, 1 | 8, 0, 0, 4, 4));
    loose->SetParameterStorage(&storage);
    loose->AddItem("Own");
    loose->SetCurrentIndex(0);
    loose->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.log->Only({"DrawText"}), ElementsAre("screen.DrawText 'Own' 0 0 40 10 flags 9"));
}

// The first drawing happens before the menu has an item and shows frame 0. The value 1.0 then
// selects the last item, 2, whose frame starts at y = 2 x 10 = 20.
TEST_F(Matrix, AnAnimatedMenuShowsTheFrameOfItsItem)
{
    Screen screen;
    JBitmap strip(new RecordingBitmapImp(2, 20, 30, nullptr));
    std::unique_ptr<JAnimMatrixMenu> menu(
        JAnimMatrixMenu::Create(nullptr, JRect{0, 0, 20, 10}, 0, &strip, 3, 10, JPoint{0, 0}, 1, 4));
    menu->Draw(&screen.canvas, 0);
    menu->SetParameterStorage(&storage);
    menu->SetValue(1.0f);
    menu->Draw(&screen.canvas, 0);
    EXPECT_THAT(screen.Blits(), ElementsAre("screen.DrawBitmapCopy #2 0 0 20 10 from 0 0",
                                            "screen.DrawBitmapCopy #2 0 0 20 10 from 0 20"));
}

// A back end with a pop-up the test drives: it takes the focus and picks item 2.
class PopUpMatrixMenuImp : public JMatrixMenuImp
{
public:
    bool TakeFocus(JEvent*, const JPoint&, long, long, unsigned long) override
    {
        SetCurrentIndex(2);
        return true;
    }
    bool LooseFocus(bool) override { return true; }
};

TEST_F(Matrix, WithAPopUpAPressTakesTheFocusAndThePickReturnsAsAValue)
{
    RecordingWrapper wrapper;
    // The back end has to be waiting in the wrapper before the menu is constructed, or the menu
    // would not get this one.
    wrapper.nextMatrixMenuImp = new PopUpMatrixMenuImp;
    JGuiEditor editor(&wrapper);
    // The editor gets the storage before the menu is added. Its three names give the step of 1/3
    // behind the expected 2.5 / 3 for item 2.
    editor.SetEditorProperty(2, &storage);
    editor.DoOpen(kKVP_Point00);
    editor.SetSize(100, 100);
    auto* menu = new JMatrixMenu(&editor, JRect{10, 10, 50, 20}, 0);
    editor.AddControl(menu);
    EXPECT_TRUE(editor.DoMouseDown(&event, JPoint{20, 15}, kLeft, 0, 1000));
    EXPECT_EQ(editor.GetFocusPane(), menu);
    EXPECT_TRUE(menu->LooseFocus(true));
    ASSERT_EQ(wrapper.effectParameters.size(), 1u);
    EXPECT_FLOAT_EQ(wrapper.effectParameters[0].value, 2.5f / 3.0f);
    editor.DoClose();
}

} // namespace rotary_matrix_test
