/*
 * Tests the host object through the calls a plug-in makes: reading its name, creating messages and
 * attribute lists, and asking for a run loop. Creation is driven by a table of class and interface
 * ids with the expected result. The attribute-list test takes its list from the same
 * createInstance call and checks reads against buffers filled with a marker, so a write too far
 * shows up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vst3lite/hosting/HostApplication.h"
#include "vst3lite/hosting/QtRunLoop.h"

namespace host_application_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The adopted pointer takes over the reference that new created, so a host used as a temporary
// ends with its statement.
IPtr<HostApplication> makeHost(std::u16string name, IRunLoop* runLoop = nullptr)
{
    return IPtr<HostApplication>::adopt(new HostApplication(std::move(name), runLoop));
}

TEST(HostApplication, GivesItsNameCutTo127UnitsAndTerminated)
{
    String128 name;
    ASSERT_EQ(makeHost(u"Standalone")->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Standalone");

    const std::u16string longName(200, u'x');
    // The filler makes a missing terminator visible: the cut name fills units 0 to 126, and unit
    // 127 must have become zero.
    std::fill(std::begin(name), std::end(name), u'?');
    ASSERT_EQ(makeHost(longName)->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), std::u16string(127, u'x'));

    EXPECT_EQ(makeHost(u"Standalone")->getName(nullptr), kInvalidArgument);
}

// One case of the creation table: the ids to pass, the result to expect, and the name shown for
// the case in the test's output.
struct CreateRow
{
    const char* name;
    FUID cid;
    FUID iid;
    tresult result;
};

class HostApplicationCreate : public ::testing::TestWithParam<CreateRow>
{
};

TEST_P(HostApplicationCreate, MakesMessagesAndAttributeListsOnly)
{
    const CreateRow& row = GetParam();
    TUID cid;
    TUID iid;
    row.cid.toTUID(cid);
    row.iid.toTUID(iid);
    // A non-null start value proves that a failed call clears the output rather than leaving it
    // alone.
    void* obj = reinterpret_cast<void*>(1);
    // The host is a temporary and gone after this statement; the object made must live on without
    // it.
    ASSERT_EQ(makeHost(u"Host")->createInstance(cid, iid, &obj), row.result);
    if (row.result != kResultOk)
    {
        EXPECT_EQ(obj, nullptr);
        return;
    }
    ASSERT_NE(obj, nullptr);
    auto* unknown = static_cast<FUnknown*>(obj);
    // The object answers the interface it was asked for, and only one reference is the caller's.
    void* again = nullptr;
    ASSERT_EQ(unknown->queryInterface(iid, &again), kResultOk);
    EXPECT_EQ(again, obj);
    // The query added a second reference. Releasing it leaves the caller's one, and the next
    // release must answer 0.
    unknown->release();
    EXPECT_EQ(unknown->release(), 0u);
}

// The last two rows separate the failures: a known class without the requested interface gives
// kNoInterface, while a class the host cannot make gives kResultFalse.
INSTANTIATE_TEST_SUITE_P(
    Table, HostApplicationCreate,
    ::testing::Values(CreateRow{"Message", IMessage::iid, IMessage::iid, kResultOk},
                      CreateRow{"AttributeList", IAttributeList::iid, IAttributeList::iid, kResultOk},
                      CreateRow{"MessageAsUnknown", IMessage::iid, FUnknown::iid, kResultOk},
                      CreateRow{"MessageAsAttributeList", IMessage::iid, IAttributeList::iid, kNoInterface},
                      CreateRow{"UnknownClass", IConnectionPoint::iid, IMessage::iid, kResultFalse}),
    [](const ::testing::TestParamInfo<CreateRow>& info) { return info.param.name; });

// The host's attribute lists carry what plug-ins send each other: no read may pass what was stored.
TEST(HostAttributeList, ReadsAreBoundedByTheStoredSizeAndTheCallersBuffer)
{
    TUID cid;
    IAttributeList::iid.toTUID(cid);
    void* obj = nullptr;
    // The same id serves as class and as interface, so the pointer can be cast straight to
    // IAttributeList.
    ASSERT_EQ(makeHost(u"Host")->createInstance(cid, cid, &obj), kResultOk);
    IPtr<IAttributeList> list = IPtr<IAttributeList>::adopt(static_cast<IAttributeList*>(obj));

    // Longer than a short-text buffer, so it lives on the heap where an over-read is seen.
    const std::u16string stored = u"Tarnlow A/B Editor";
    ASSERT_EQ(list->setString("name", stored.c_str()), kResultOk);

    std::vector<TChar> large(64, u'#');
    // The size is passed in bytes, not in units, hence the factor sizeof(TChar).
    ASSERT_EQ(list->getString("name", large.data(), static_cast<uint32>(large.size() * sizeof(TChar))),
              kResultOk);
    EXPECT_EQ(std::u16string(large.data()), stored);
    // Nothing after the terminator was touched.
    EXPECT_EQ(large[stored.size() + 1], u'#');
    EXPECT_EQ(large.back(), u'#');

    // A buffer of 7 bytes holds 3 units: two characters and the terminator.
    std::vector<TChar> small(8, u'#');
    ASSERT_EQ(list->getString("name", small.data(), 7), kResultOk);
    EXPECT_EQ(std::u16string(small.data()), u"Ta");
    // Unit 3 is the first one past the three that fit; the odd seventh byte must not lead to a
    // partial write there.
    EXPECT_EQ(small[3], u'#');

    const char bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(list->setBinary("data", bytes, sizeof bytes), kResultOk);
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(list->getBinary("data", data, size), kResultOk);
    EXPECT_EQ(size, 5u);
    // Both strings are built with an explicit length, so the comparison covers all five bytes and
    // relies on no terminator.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string(bytes, 5));

    // A read of another kind answers false and leaves the output as it was.
    int64 number = 42;
    EXPECT_EQ(list->getInt("name", number), kResultFalse);
    EXPECT_EQ(number, 42);
    // An unknown key fails in the same way as a value of another kind.
    EXPECT_EQ(list->getString("missing", large.data(), 128), kResultFalse);
}

TEST(HostApplication, OffersARunLoopOnlyWhenGivenOne)
{
    void* obj = nullptr;
    // With no run loop the request falls through to the base class, which refuses it.
    EXPECT_EQ(makeHost(u"Host")->queryInterface(IRunLoop::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    auto runLoop = IPtr<Hosting::QtRunLoop>::adopt(new Hosting::QtRunLoop(Hosting::QtRunLoop::Clock::Manual));
    IPtr<HostApplication> host = makeHost(u"Host", runLoop);
    // The query starts from the IHostApplication pointer, the view of the host a plug-in holds;
    // the answer must be the very run loop passed in, not a wrapper.
    IPtr<IRunLoop> offered = queryAs<IRunLoop>(static_cast<IHostApplication*>(host.get()));
    EXPECT_EQ(offered.get(), static_cast<IRunLoop*>(runLoop.get()));
}

} // namespace
} // namespace host_application_test
