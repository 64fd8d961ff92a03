/*
 * Tests aggregation with an Outer object that owns a Colour and a Shape. Queries and references on
 * either part are expected to act on Outer, while each part keeps its own count of 1. The fixture
 * makes a fresh Outer for each test, and the test must drop the last reference itself. TearDown
 * then checks through g_deleted and the factory's instance count that all three objects are gone.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/com/ComObject.h"
#include "platform/com/InterfaceIds.h"

namespace com_object_test
{

namespace
{

using PlatformCom::TComObjectCore;

// These ids have static storage, which lets SubObject take them as reference template arguments.
constexpr CFUUIDBytes IID_IColour = PlatformCom::uuid("3F2A0001-5E1D-4C6B-9B7E-2D4C6A8E0001");
constexpr CFUUIDBytes IID_IShape = PlatformCom::uuid("3F2A0002-5E1D-4C6B-9B7E-2D4C6A8E0002");
constexpr CFUUIDBytes IID_IOuter = PlatformCom::uuid("3F2A0003-5E1D-4C6B-9B7E-2D4C6A8E0003");
// An id whose lookup the shape answers with a status of its own, to show it passes through unchanged.
constexpr CFUUIDBytes IID_IRefusedByShape = PlatformCom::uuid("3F2A0004-5E1D-4C6B-9B7E-2D4C6A8E0004");
constexpr CFUUIDBytes kFactory = PlatformCom::uuid("3F2A00FF-5E1D-4C6B-9B7E-2D4C6A8E00FF");

// Destructor runs since SetUp; a complete teardown gives 3: Outer, Colour and Shape.
int g_deleted = 0;

class IColour : public IUnknown
{
public:
    virtual int colour() = 0;

protected:
    // Protected, so nobody can delete through the interface; objects go away through Release.
    ~IColour() = default;
};

class IShape : public IUnknown
{
public:
    virtual int corners() = 0;

protected:
    ~IShape() = default;
};

// A sub-object in the common pattern: its own lookup answers IUnknown and its interface.
template <class Interface, const CFUUIDBytes& Iid> class SubObject : public Interface, public TComObjectCore
{
public:
    // The factory id is a mere placeholder: with false as the last argument the constructor does
    // not read it.
    explicit SubObject(IUnknown* outer) : TComObjectCore(outer, &SubObject::lookup, IID_IUnknown, false) {}
    // Virtual because Release deletes through SubObject while the object is really a Colour or a
    // Shape.
    virtual ~SubObject() { ++g_deleted; }

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override { return queryInterface(this, iid, out); }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override
    {
        return release([this] { delete this; });
    }

    static HRESULT lookup(IUnknown* self, CFUUIDBytes iid, void** out)
    {
        // Holds only in the Shape instantiation; Colour answers the same id with E_NOINTERFACE.
        if (iid == IID_IRefusedByShape && Iid == IID_IShape)
        {
            *out = nullptr;
            return E_NOTIMPL;
        }
        return answerInterface(static_cast<SubObject*>(static_cast<Interface*>(self)), iid, out, {Iid});
    }
};

class Colour final : public SubObject<IColour, IID_IColour>
{
public:
    using SubObject::SubObject;
    int colour() override { return 7; }
};

class Shape final : public SubObject<IShape, IID_IShape>
{
public:
    using SubObject::SubObject;
    int corners() override { return 4; }
};

// An aggregating object with two sub-objects, counted as an instance of kFactory.
class Outer final : public IUnknown, public TComObjectCore
{
public:
    Outer() : TComObjectCore(nullptr, &Outer::lookup, kFactory, true)
    {
        // The parts store this pointer without adding a reference, so Outer's count stays 1. A
        // counted reference back would keep it from reaching 0.
        colour = new Colour(this);
        shape = new Shape(this);
    }
    virtual ~Outer()
    {
        // Drops the reference each part has held since its construction. This belongs in the
        // destructor body, where Outer's TComObjectCore base still exists for the parts to
        // consult.
        colour->Release();
        shape->Release();
        ++g_deleted;
    }

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override { return queryInterface(this, iid, out); }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override
    {
        return release([this] { delete this; });
    }

    static HRESULT lookup(IUnknown* self, CFUUIDBytes iid, void** out)
    {
        auto* outer = static_cast<Outer*>(self);
        // Outer answers first, so IUnknown always yields Outer. Had the parts been asked first,
        // Colour would have answered IUnknown with itself.
        if (answerInterface(outer, iid, out, {IID_IOuter}) == S_OK)
            return S_OK;
        // Shape comes last, so its status is the one passed on when neither part has the
        // interface.
        const HRESULT result = aggregateQuery(
            iid, out, {static_cast<IColour*>(outer->colour), static_cast<IShape*>(outer->shape)});
        // aggregateQuery does not touch *out for a null part, so the result is cleared here.
        if (result != S_OK)
            *out = nullptr;
        return result;
    }

    Colour* colour;
    Shape* shape;
};

CFUUIDRef factory()
{
    return CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kFactory);
}

class Aggregation : public testing::Test
{
protected:
    void SetUp() override
    {
        g_deleted = 0;
        outer = new Outer;
    }
    void TearDown() override
    {
        // Each test releases its object; a test that failed early leaves it.
        EXPECT_EQ(g_deleted, 3);
        // The registry outlives each test, so an instance left counted here would also upset the
        // next test's expected count of 1.
        EXPECT_EQ(PlatformCom::factoryInstanceCount(factory()), 0);
    }

    Outer* outer = nullptr;
};

TEST_F(Aggregation, SubObjectsAreFoundThroughTheOuterObjectAndCountOnIt)
{
    EXPECT_EQ(PlatformCom::factoryInstanceCount(factory()), 1);

    void* found = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_IShape, &found), S_OK);
    // The stored pointer is an IUnknown*; this cast from void* relies on IShape having its
    // IUnknown base at the same address.
    auto* shape = static_cast<IShape*>(found);
    EXPECT_EQ(shape->corners(), 4);
    EXPECT_EQ(outer->referenceCount(), 2);
    EXPECT_EQ(outer->shape->referenceCount(), 1);

    // From one sub-object to the other, through the outer object.
    found = nullptr;
    ASSERT_EQ(shape->QueryInterface(IID_IColour, &found), S_OK);
    auto* colour = static_cast<IColour*>(found);
    EXPECT_EQ(colour->colour(), 7);
    EXPECT_EQ(outer->referenceCount(), 3);

    // Outer's count runs 1 at creation, 2 with shape, 3 with colour and 4 here. The two releases
    // of colour bring it to 2, and shape's release to 1.
    EXPECT_EQ(colour->AddRef(), 4u);
    EXPECT_EQ(outer->referenceCount(), 4);
    EXPECT_EQ(outer->colour->referenceCount(), 1);
    colour->Release();
    colour->Release();
    EXPECT_EQ(shape->Release(), 1u);
    EXPECT_EQ(g_deleted, 0);

    EXPECT_EQ(outer->Release(), 0u); // the last one: the outer object and both sub-objects go
    EXPECT_EQ(g_deleted, 3);
}

TEST_F(Aggregation, AnUnknownIdGivesNoInterfaceAndANullResult)
{
    // Starts non-null, so a null afterwards proves that the failed query cleared it.
    void* found = &found;
    // The literal pins the numeric value of E_NOINTERFACE, which comparing with the constant would
    // not.
    EXPECT_EQ(outer->QueryInterface(PlatformCom::uuid("3F2A0099-5E1D-4C6B-9B7E-2D4C6A8E0099"), &found),
              static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(found, nullptr);
    found = &found;
    EXPECT_EQ(
        outer->colour->QueryInterface(PlatformCom::uuid("3F2A0099-5E1D-4C6B-9B7E-2D4C6A8E0099"), &found),
        static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(found, nullptr);
    // Failed queries must not leave a reference behind.
    EXPECT_EQ(outer->referenceCount(), 1);
    outer->Release();
}

TEST_F(Aggregation, TheLastSubObjectsAnswerIsPassedOn)
{
    void* found = &found;
    EXPECT_EQ(outer->QueryInterface(IID_IRefusedByShape, &found), E_NOTIMPL);
    EXPECT_EQ(found, nullptr);

    // Without a last sub-object the answer is "no such interface".
    found = &found;
    // Shape answers E_NOTIMPL first, then the null entry replaces that status with E_NOINTERFACE.
    EXPECT_EQ(TComObjectCore::aggregateQuery(IID_IRefusedByShape, &found,
                                             {static_cast<IShape*>(outer->shape), nullptr}),
              E_NOINTERFACE);
    outer->Release();
}

TEST_F(Aggregation, IUnknownOfASubObjectIsTheOuterObject)
{
    void* found = nullptr;
    ASSERT_EQ(outer->shape->QueryInterface(IID_IUnknown, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(outer));
    // The query raised the count to 2; this returns it to 1 and the next release ends the object.
    static_cast<IUnknown*>(found)->Release();
    outer->Release();
}

// Pins the member layout for 8-byte pointers: the table pointer at 0, the 4-byte count at 8,
// padding up to 16, then three pointers at 16, 24 and 32. Reordering the members of TComObjectCore
// breaks this test.
TEST_F(Aggregation, CommonMembersFollowTheVirtualTable)
{
    const auto* base = reinterpret_cast<const char*>(static_cast<IUnknown*>(outer));
    const TComObjectCore* core = outer;
    const auto at = [base](const void* member) { return reinterpret_cast<const char*>(member) - base; };
    EXPECT_EQ(at(&core->refCount), 8);
    EXPECT_EQ(at(&core->outer), 16);
    EXPECT_EQ(at(&core->nonDelegatingQuery), 24);
    EXPECT_EQ(at(&core->factoryId), 32);
    EXPECT_EQ(core->outer, nullptr);
    EXPECT_EQ(outer->shape->outer, static_cast<IUnknown*>(outer));
    EXPECT_TRUE(CFEqual(core->factoryId, factory()));
    // Only Outer registers with a factory, so a part's factoryId stays null.
    EXPECT_EQ(outer->shape->factoryId, nullptr);
    outer->Release();
}

} // namespace

} // namespace com_object_test
