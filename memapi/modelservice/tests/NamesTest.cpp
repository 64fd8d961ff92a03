/*
 * Checks the texts a memory API gives for its addresses: node paths, parameter names, display and
 * raw strings, and the content of a string leaf. The fixture maps leaves of a fresh model tree and
 * two inside values to addresses, and the tests then ask through the MAPI_ calls and compare
 * status and text together. Where a call must leave its output alone, the text is filled
 * beforehand, so an untouched string can be told from an emptied one. The last test stands apart
 * from the fixture and follows a companion object from the thread that made it to the GUI thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <thread>

#include "ModelServiceTestSupport.h"
#include "modelservice/ModelServiceQObject.h"
#include "platform/appserver/AppServer.h"

namespace names_test
{

using namespace modelservice_testing;

namespace
{

// As a signed int this bit pattern is negative, -2147483640; the calls compared with it answer 0
// on success.
constexpr int kFailure = static_cast<int>(0x80000008u);

// Answers "Online" for 2 alone, so a case with value 2 shows that the asked value really reaches
// the function.
std::string onlineName(int value)
{
    return value == 2 ? "Online" : "Offline";
}

// Pitch's three parameters at (10, 0..2, 0), the Type parameter once more as an index-used address at
// (10, 1, 1), the name leaf at (10, 5, 0), a single leaf at (10, 6, 0); inside values kOnline (220, 4) with a
// value-name function and kMode (220, 1) without, kMode with a display name.
class NamesTest : public ::testing::Test, public TreeFixture
{
protected:
    void SetUp() override
    {
        // The maps are registered on a started API, because start() is what gives it its
        // assistant.
        api.start();
        addAssistantMap(&api, "kPitch", "kLevel", 10, 0, 0, &tree->pitch, 0);
        addAssistantMap(&api, "kPitch", "kType", 10, 1, 0, &tree->pitch, 1);
        // The same leaf under a second channel. Only this address is marked index-used below, so a
        // number at (10, 1, 1) is a position in the value list while at (10, 1, 0) it is the value
        // itself.
        addAssistantMap(&api, "kPitch", "kType", 10, 1, 1, &tree->pitch, 1);
        addIndexUsedMap(&api, 10, 1, 1);
        addAssistantMap(&api, "kPitch", "kName", 10, 5, 0, &tree->name, 0);
        addAssistantMap(&api, "kPitch", "kLeaf", 10, 6, 0, &tree->leaf8, 0);
        addInsideValMap(&api, "kEditorState", "kOnline", 220, 4, 0, 0, 2, 0);
        addInsideValMap(&api, "kEditorState", "kMode", 220, 1, 0, 0, 5, 0);
        addInsideValNameMap(&api, 220, 4, &onlineName);
        // The display name is registered for element and param, without a channel.
        addParamNameMap(&api, 220, 1, "Editor Mode");
    }
    void TearDown() override { api.stop(); }

    // As a member it is built after the TreeFixture base and destroyed before it, so the nodes the
    // maps point at outlive the memory API.
    TestMemAPI api;
};

TEST_F(NamesTest, ThePathRunsFromTheTopNodeToTheArrayAndSkipsUnnamedNodes)
{
    QString path;
    EXPECT_EQ(api.MAPI_getParamPath(10, 0, 0, path), 0);
    EXPECT_EQ(path, QStringLiteral("Voice - Element - Pitch"));

    // A single leaf starts at its parent: here the unnamed root.
    path = QStringLiteral("old");
    EXPECT_EQ(api.MAPI_getParamPath(10, 6, 0, path), 0);
    EXPECT_EQ(path, QString());

    // Filled again because the successful call above emptied it. An inside value has no node,
    // hence no path, and the failure must not touch the text.
    path = QStringLiteral("old");
    EXPECT_EQ(api.MAPI_getParamPath(220, 4, 0, path), kFailure);
    EXPECT_EQ(path, QStringLiteral("old"));
}

TEST_F(NamesTest, ParameterNamesComeFromTheModelUnlessADisplayNameIsRegistered)
{
    QString name;
    bool flag = false;
    EXPECT_EQ(api.MAPI_getParamName(10, 1, 0, name, &flag), 0);
    EXPECT_EQ(name, QStringLiteral("Type"));
    EXPECT_TRUE(flag);

    EXPECT_EQ(api.MAPI_getParamName(10, 6, 0, name, nullptr), 0);
    EXPECT_EQ(name, QStringLiteral("Leaf8"));

    // Registered after the model's name was already read at this address, so the next lookup also
    // shows that the earlier answer is not kept.
    addParamNameMap(&api, 10, 1, "Reverb Type");
    EXPECT_EQ(api.MAPI_getParamName(10, 1, 0, name, nullptr), 0);
    EXPECT_EQ(name, QStringLiteral("Reverb Type"));

    flag = false;
    EXPECT_EQ(api.MAPI_getParamName(220, 1, 0, name, &flag), 0);
    EXPECT_EQ(name, QStringLiteral("Editor Mode"));
    EXPECT_TRUE(flag);

    // An inside value without a display name leaves the name alone.
    name = QStringLiteral("kept");
    EXPECT_EQ(api.MAPI_getParamName(220, 4, 0, name, &flag), 0);
    EXPECT_EQ(name, QStringLiteral("kept"));

    // The flag came back true from the kMode lookup, so a false here shows that a failing call
    // still writes the flag, although it leaves the name alone.
    EXPECT_EQ(api.MAPI_getParamName(99, 0, 0, name, &flag), kFailure);
    EXPECT_FALSE(flag);
    EXPECT_EQ(name, QStringLiteral("kept"));
}

struct DisplayCase
{
    const char* name;
    short element;
    short param;
    short channel;
    int value;
    int status;
    // The expected text after the call; "before" means the call must not have written anything.
    const char* text;
};

class Display : public NamesTest, public ::testing::WithParamInterface<DisplayCase>
{
};

TEST_P(Display, ShowsTheNameTheNumberOrNothing)
{
    const DisplayCase& c = GetParam();
    QString text = QStringLiteral("before");
    // Channel comes first and element and param last here, unlike the order in DisplayCase and in
    // the other calls.
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(c.channel, 0, &text, nullptr, c.value, 0, c.element, c.param),
              c.status);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
}

// Type's names are Off, Hall, Room, Plate, so value 2 shows "Room" and position 3 at the
// index-used address shows "Plate". Values outside 0..3, such as 9 and -3, fall back to their
// decimal text and still succeed. The case names become part of the test names, where googletest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Display,
    ::testing::Values(DisplayCase{"NamedValue", 10, 1, 0, 2, 0, "Room"},
                      DisplayCase{"ValueAboveTheMaximum", 10, 1, 0, 9, 0, "9"},
                      DisplayCase{"NegativeValue", 10, 1, 0, -3, 0, "-3"},
                      DisplayCase{"ParameterWithoutNames", 10, 0, 0, 64, 0, "64"},
                      DisplayCase{"IndexUsedNamesByPosition", 10, 1, 1, 3, 0, "Plate"},
                      DisplayCase{"StringLeafShowsItsText", 10, 5, 0, 0, 0, ""},
                      DisplayCase{"InsideValueWithFunction", 220, 4, 0, 2, 0, "Online"},
                      DisplayCase{"InsideValueWithoutFunction", 220, 1, 0, 2, kFailure, "before"},
                      DisplayCase{"NeitherLeafNorInsideValue", 77, 0, 0, 2, kFailure, "before"}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

TEST_F(NamesTest, WithoutATextTheDisplayAnswersFailure)
{
    // With a text this address and value would give "Room", so the failure comes from the null
    // pointer alone.
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, nullptr, nullptr, 2, 0, 10, 1), kFailure);
}

TEST_F(NamesTest, TheRawTextServesLeavesOnly)
{
    EXPECT_EQ(api.MAPI_getRawStringForValue(10, 1, 0, 1, nullptr), kFailure);
    std::string raw = "before";
    EXPECT_EQ(api.MAPI_getRawStringForValue(10, 1, 0, 1, &raw), 0);
    EXPECT_EQ(raw, "Hall");
    EXPECT_EQ(api.MAPI_getRawStringForValue(10, 1, 0, -3, &raw), 0);
    EXPECT_EQ(raw, "-3");
    // kOnline has a value-name function that the display call uses for this same value; the raw
    // call fails instead.
    raw = "before";
    EXPECT_EQ(api.MAPI_getRawStringForValue(220, 4, 0, 2, &raw), kFailure);
    EXPECT_EQ(raw, "before");
}

TEST_F(NamesTest, AStringLeafKeepsWhatFitsBeforeItsTerminator)
{
    EXPECT_TRUE(api.MAPI_isStringParam(10, 5, 0));
    EXPECT_FALSE(api.MAPI_isStringParam(10, 1, 0));
    EXPECT_FALSE(api.MAPI_isStringParam(99, 0, 0));

    // The leaf has 8 bytes, one of them for the terminator, so the 9 letters of "Keyboards" are
    // cut to the first 7 and the call still reports success.
    EXPECT_EQ(api.MAPI_setStringParam(10, 5, 0, QStringLiteral("Keyboards")), 0);
    QString text;
    EXPECT_EQ(api.MAPI_getStringParam(10, 5, 0, text), 0);
    EXPECT_EQ(text, QStringLiteral("Keyboar"));
    // Filled with ones so that the zero found at index 7 must have been written by serialize().
    char image[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    tree->name.serialize(image, ModelSrv::ModelPartIndex_All);
    EXPECT_EQ(image[7], '\0');

    // A shorter text after a longer one must not leave the old tail behind, as in "Padboar".
    EXPECT_EQ(api.MAPI_setStringParam(10, 5, 0, QStringLiteral("Pad")), 0);
    EXPECT_EQ(api.MAPI_getStringParam(10, 5, 0, text), 0);
    EXPECT_EQ(text, QStringLiteral("Pad"));

    QString display;
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &display, nullptr, 0, 0, 10, 5), 0);
    EXPECT_EQ(display, QStringLiteral("Pad"));

    text = QStringLiteral("kept");
    EXPECT_EQ(api.MAPI_getStringParam(220, 4, 0, text), kFailure);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(api.MAPI_setStringParam(220, 4, 0, QStringLiteral("x")), kFailure);
}

// --- the companion ----------------------------------------------------------------------------------------

// Counts the marshal events the GUI thread's dispatcher runs.
class MarshalCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == TMarshallEvent::eventType())
            ++seen;
        // False lets the event go on to the dispatcher; swallowing it here would stop the very
        // move that the test waits for.
        return false;
    }
    int seen = 0;
};

TEST(Companion, OneMadeOnAWorkerPostsOneMoveRequestAndOneMadeOnTheGuiThreadNone)
{
    CAppServer* server = CAppServer::Instance();
    // Clears events posted earlier, so the counter installed below sees only those of this test.
    drainEvents();
    MarshalCounter counter;
    QObject* dispatcher = CAppServer::s_marshallDispatcher;
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->installEventFilter(&counter);

    ModelServiceQObject* made = nullptr;
    std::thread worker([&] { made = new ModelServiceQObject(nullptr); });
    // The join comes before the draining: it makes the worker's write to `made` visible here and
    // ensures that the request is already queued.
    worker.join();
    drainEvents();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    delete made;

    // Made on the GUI thread, so there is nothing to move and the count stays at 1.
    ModelServiceQObject onGui(nullptr);
    drainEvents();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_EQ(onGui.DSL_moduleName(), QStringLiteral("Tarnlow A / Tarnlow B Editor"));
    EXPECT_STREQ(onGui.DSL_hostAppName(), "Tarnlow A / Tarnlow B Editor");

    dispatcher->removeEventFilter(&counter);
    server->release();
}

} // namespace
} // namespace names_test
