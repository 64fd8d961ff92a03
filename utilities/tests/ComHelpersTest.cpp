/*
 * Checks the helpers that copy strings into allocated 16-bit units, create plug-in instances
 * through registered factories, and dismiss modal dialogs. The instance tests register makeFake,
 * which hands out a FakeInstance whose answers come from globals; the fake notes in other globals
 * how often and with which ids it was initialised. SetUp resets the switches and counters, so a
 * test sets only the answer it cares about before it calls CreateIUnknown. The dialog test needs a
 * QApplication to exist already.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>

#include <cstdlib>
#include <thread>

#include "platform/com/InterfaceIds.h"
#include "platform/com/PlugInRegistry.h"
#include "utilities/ComHelpers.h"
#include "utilities/WidgetHelpers.h"

namespace com_helpers_test
{

namespace
{

// Owns one result of CreateOLEString and gives it back with std::free, which fits only memory from
// malloc and its relatives. It must not be copied, as both copies would free the same block.
struct OleString
{
    unsigned short* units;
    ~OleString() { std::free(units); }
};

TEST(CreateOLEString, CopiesUnitsAndAppendsAZero)
{
    const OleString fromQString{CreateOLEString(QStringLiteral("Tarnlow"))};
    ASSERT_NE(fromQString.units, nullptr);
    const unsigned short expected[] = {'T', 'a', 'r', 'n', 'l', 'o', 'w', 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fromQString.units[i], expected[i]) << "unit " << i;

    const OleString fromUnits{CreateOLEString(expected)};
    ASSERT_NE(fromUnits.units, nullptr);
    // The result must be a block of its own, because OleString frees it and expected is an array
    // on the stack.
    EXPECT_NE(fromUnits.units, expected);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fromUnits.units[i], expected[i]) << "unit " << i;

    // A character outside the basic plane stays two units.
    const OleString clef{CreateOLEString(QString::fromUtf8("\xF0\x9D\x84\x9E"))};
    // U+1D11E less 0x10000 is 0xD11E; its upper ten bits, 0x34, give 0xD834 and its lower ten,
    // 0x11E, give 0xDD1E.
    EXPECT_EQ(clef.units[0], 0xD834);
    EXPECT_EQ(clef.units[1], 0xDD1E);
    EXPECT_EQ(clef.units[2], 0);
}

TEST(CreateOLEString, NullOrEmptyGivesOneZeroUnit)
{
    const unsigned short empty[] = {0};
    for (unsigned short* made :
         {CreateOLEString(static_cast<const unsigned short*>(nullptr)), CreateOLEString(empty),
          CreateOLEString(QString()), CreateOLEString(QStringLiteral(""))})
    {
        const OleString copy{made};
        ASSERT_NE(copy.units, nullptr);
        EXPECT_EQ(copy.units[0], 0);
    }
}

// A plug-in instance whose answers the test sets.
enum class InitialiseInterface
{
    Present,
    Refused,           // QueryInterface fails
    AnsweredWithoutOne // QueryInterface succeeds but hands back no pointer
};

// The factory is a plain function with no argument for a test object, so the fake and the tests
// share these globals. SetUp does not reset the two ids, which mean something only after
// InitialiseInstance has run.
InitialiseInterface g_interface = InitialiseInterface::Present;
HRESULT g_initialiseAnswer = S_OK;
// Instances alive now, counted by FakeInstance's constructor and destructor; 0 at the end of a
// test shows that nothing leaked.
int g_live = 0;
int g_initialiseCalls = 0;
J_GUID g_factorySeen;
J_GUID g_typeSeen;

// Starts with one reference, which belongs to whoever created it, and deletes itself when the
// count reaches 0. The private destructor leaves Release as the way to end it, so it has to be
// made with new.
class FakeInstance final : public IInstanceInitialise
{
public:
    FakeInstance() { ++g_live; }

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown)
        {
            *out = static_cast<IUnknown*>(this);
        }
        else if (iid == IID_IInstanceInitialise)
        {
            if (g_interface == InitialiseInterface::Refused)
                return E_NOINTERFACE;
            // Success with *out still null, and no reference added: the caller has to look at the
            // pointer as well as the status.
            if (g_interface == InitialiseInterface::AnsweredWithoutOne)
                return S_OK;
            *out = static_cast<IInstanceInitialise*>(this);
        }
        else
        {
            return E_NOINTERFACE;
        }
        // A pointer handed out carries a reference of its own, which the receiver gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because m_references is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT InitialiseInstance(const J_GUID* factory, const J_GUID* type) override
    {
        ++g_initialiseCalls;
        g_factorySeen = *factory;
        g_typeSeen = *type;
        return g_initialiseAnswer;
    }

private:
    ~FakeInstance() { --g_live; }

    ULONG m_references = 1;
};

const J_GUID kFactory(0x6A1C0E01u, 0x1B2Cu, 0x4D3Eu, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x01);
const J_GUID kType(0x6A1C0E02u, 0x1B2Cu, 0x4D3Eu, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x02);
const J_GUID kOtherType(0x6A1C0E03u, 0x1B2Cu, 0x4D3Eu, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x03);
const J_GUID kUnknownFactory(0x6A1C0E04u, 0x1B2Cu, 0x4D3Eu, 0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x04);

void* makeFake(CFAllocatorRef, CFUUIDRef type)
{
    // Null for another type lets kOtherType reach a registered factory and still get no instance.
    if (CFUUIDGetUUIDBytes(type) != kType.memoryBytes())
        return nullptr;
    // The cast to IUnknown comes before the pointer turns into void*, because the tests cast that
    // void* straight back to IUnknown.
    return static_cast<IUnknown*>(new FakeInstance);
}

class CreateIUnknownTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_interface = InitialiseInterface::Present;
        g_initialiseAnswer = S_OK;
        g_live = 0;
        g_initialiseCalls = 0;
        ASSERT_TRUE(CFPlugInRegisterFactoryFunction(factoryId(), &makeFake));
    }
    void TearDown() override { CFPlugInUnregisterFactory(factoryId()); }

    static CFUUIDRef factoryId()
    {
        return CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kFactory.memoryBytes());
    }
};

TEST_F(CreateIUnknownTest, InitialisesTheInstanceWithBothRecords)
{
    void* made = CreateIUnknown(kType, kFactory);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_initialiseCalls, 1);
    EXPECT_EQ(g_factorySeen, kFactory);
    EXPECT_EQ(g_typeSeen, kType);
    EXPECT_EQ(g_live, 1);
    // The caller holds the only reference.
    EXPECT_EQ(static_cast<IUnknown*>(made)->Release(), 0u);
    EXPECT_EQ(g_live, 0);
}

TEST_F(CreateIUnknownTest, KeepsAnInstanceWhoseInitialisationAnswersAPositiveStatus)
{
    // S_FALSE is a success code other than 0, so comparing the status with S_OK would drop a good
    // instance.
    g_initialiseAnswer = S_FALSE;
    void* made = CreateIUnknown(kType, kFactory);
    ASSERT_NE(made, nullptr);
    static_cast<IUnknown*>(made)->Release();
}

TEST_F(CreateIUnknownTest, ReleasesAnInstanceWhoseInitialisationFails)
{
    g_initialiseAnswer = E_FAIL;
    // The caller gets null and cannot release anything, so the factory's reference has to be given
    // back inside the call.
    EXPECT_EQ(CreateIUnknown(kType, kFactory), nullptr);
    EXPECT_EQ(g_initialiseCalls, 1);
    EXPECT_EQ(g_live, 0);
}

TEST_F(CreateIUnknownTest, AnswersAnInstanceWithoutTheInterfaceUninitialised)
{
    g_interface = InitialiseInterface::Refused;
    void* made = CreateIUnknown(kType, kFactory);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_initialiseCalls, 0);
    // One Release brings the count to 0, so the refused query left no extra reference behind.
    EXPECT_EQ(static_cast<IUnknown*>(made)->Release(), 0u);
}

TEST_F(CreateIUnknownTest, ReleasesAnInstanceThatAnswersTheInterfaceWithoutAPointer)
{
    g_interface = InitialiseInterface::AnsweredWithoutOne;
    // Here the instance is dropped, whereas after E_NOINTERFACE it is kept: a success without a
    // pointer counts as a failed initialisation.
    EXPECT_EQ(CreateIUnknown(kType, kFactory), nullptr);
    EXPECT_EQ(g_live, 0);
}

TEST_F(CreateIUnknownTest, GivesNullForAnUnknownFactoryOrType)
{
    EXPECT_EQ(CreateIUnknown(kType, kUnknownFactory), nullptr);
    EXPECT_EQ(CreateIUnknown(kOtherType, kFactory), nullptr);
    EXPECT_EQ(g_live, 0);
}

TEST(ModalDialogObserver, DismissesTheOpenModalDialogFromTheEventLoop)
{
    TModalDialogObserver observer(nullptr);
    EXPECT_FALSE(observer.moreProcessingNeeded());
    observer.cancelAllDialogs(); // nothing open: nothing happens

    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(observer.moreProcessingNeeded());
    EXPECT_TRUE(NS_Utilities::isActiveModalWidget());

    // A request from another thread must have no effect, even after the event loop has had a turn.
    std::thread elsewhere([&observer] { observer.cancelAllDialogs(); });
    elsewhere.join();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());

    // On this thread the dismissal is only queued: the dialog is still visible right after the
    // call and closes when events are processed.
    observer.cancelAllDialogs();
    EXPECT_TRUE(dialog.isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(observer.moreProcessingNeeded());
    EXPECT_FALSE(NS_Utilities::isActiveModalWidget());
}

} // namespace

} // namespace com_helpers_test
