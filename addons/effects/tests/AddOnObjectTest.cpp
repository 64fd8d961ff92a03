// The add-on object every effect library instantiates: reference counting and interface lookup, the entry
// records, and the failures of out-of-range entries, null records and foreign widgets. A small add-on of
// three entries stands for the effect libraries here; the real libraries are loaded in the host test.
#include <QWidget>

#include <gtest/gtest.h>

#include "effectaddon/PvxEffectAddOn.h"

namespace add_on_object_test
{

// Counts destructor runs of ThreeEntryAddOn. It outlives the objects, so a test can still read it
// after an add-on has deleted itself.
int destroyed = 0;

// The smallest widget that is also an IEditorExtensions, so GP_extension has something to find. It
// keeps the entry number it was built for, which lets a test see that the number came through
// unchanged.
class Window : public QWidget, public IEditorExtensions
{
public:
    explicit Window(int entry) : entryNumber(entry) {}
    int ppd_save(QVariant*) override { return 0; }
    int ppd_load(const QVariant*) override { return 0; }
    int EX_postInitialize(IMemAPI*) override { return 0; }
    int EX_execute() override { return static_cast<int>(0x80000001u); }
    int EX_module(IGenericEditorPluginInterface**) override { return 0; }
    int entryNumber;
};

// Gives the base template the same set of statics as a real effect library, with three entries so
// that first, last and out-of-range numbers can be told apart.
class ThreeEntryAddOn final : public PvxEffectAddOn<ThreeEntryAddOn>
{
public:
    ~ThreeEntryAddOn() override { ++destroyed; }
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Comp376";
    static constexpr int kEntryCount = 3;
    // Builds a window for whatever number arrives. A null answer for entry 0 or 4 must therefore
    // come from the range check in front of this call.
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface*) { return new Window(entry); }
    PVX_EFFECT_ADDON_STATICS(ThreeEntryAddOn)
};

// The compressor's class id, 571AC43B-F1E4-483F-B516-3DBB619A467F.
J_GUID ThreeEntryAddOn::guid(0x571AC43B, 0xF1E4, 0x483F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46, 0x7F);

// The status expected for entries out of range, null records and foreign widgets; the cast is
// there because the literal does not fit a signed int.
constexpr int kFailure = static_cast<int>(0x80000008u);

TEST(EffectAddOnObject, CountsReferencesAndDeletesItselfAtTheLastRelease)
{
    // The other tests destroy add-ons too and share the counter, so it starts again from zero
    // here.
    destroyed = 0;
    auto* addOn = new ThreeEntryAddOn;
    // A new object already carries one reference, which belongs to whoever created it.
    EXPECT_EQ(addOn->referenceCount(), 1);
    EXPECT_EQ(addOn->AddRef(), 2u);
    EXPECT_EQ(addOn->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(addOn->Release(), 0u);
    // The object is gone after the last release, so the check reads the global counter and not
    // addOn.
    EXPECT_EQ(destroyed, 1);
}

TEST(EffectAddOnObject, AnswersTheUnknownAndAddOnIdsOnly)
{
    auto* addOn = new ThreeEntryAddOn;
    // A value that is not null, so that the checks below show the call really wrote to out.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(addOn->QueryInterface(PlatformCom::uuid("00000000-0000-0000-C000-000000000046"), &out), 0);
    // The pointer is converted to IUnknown before comparing, because a base class may lie at
    // another address than the object itself.
    EXPECT_EQ(out, static_cast<IUnknown*>(addOn));
    // A successful lookup adds a reference: the count goes from 1 to 2 here and to 3 with the
    // second id.
    EXPECT_EQ(addOn->referenceCount(), 2);
    EXPECT_EQ(addOn->QueryInterface(PlatformCom::uuid("6E5CB24E-A0BB-400D-9B75-042334A0C76A"), &out), 0);
    EXPECT_EQ(addOn->referenceCount(), 3);

    out = reinterpret_cast<void*>(1);
    // This id differs from the accepted one in its last digit only, so a comparison of part of the
    // id would be caught. A refusal must clear out and leave the count at 3.
    EXPECT_EQ(addOn->QueryInterface(PlatformCom::uuid("6E5CB24E-A0BB-400D-9B75-042334A0C76B"), &out),
              static_cast<int>(0x80000004u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(addOn->referenceCount(), 3);
    // Three releases balance the creation and the two successful lookups.
    addOn->Release();
    addOn->Release();
    addOn->Release();
}

TEST(EffectAddOnObject, EveryEntryHasTheSameRecordWithoutAMenuEntry)
{
    auto* addOn = new ThreeEntryAddOn;
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 3);
    EXPECT_EQ(status, 0);
    const QByteArray classId = QByteArray::fromHex("571AC43BF1E4483FB5163DBB619A467F");
    for (int entry = 1; entry <= 3; ++entry)
    {
        // Set to a value other than 0 before the call, so a status left over from the previous
        // entry cannot pass as success.
        status = -1;
        TGP_Information* info = addOn->GP_rawInformation(entry, &status);
        ASSERT_NE(info, nullptr) << entry;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(info->classId.toRfc4122(), classId);
        ASSERT_NE(info->title, nullptr);
        EXPECT_EQ(*info->title, QStringLiteral("PVX_Comp376"));
        EXPECT_EQ(info->menuPath, nullptr);
        EXPECT_EQ(info->shortcut, nullptr);
        EXPECT_EQ(info->menuGroup, 2200);
        EXPECT_EQ(info->menuOrder, 2200);
        EXPECT_EQ(info->flags, 1);
        EXPECT_EQ(info->windowControlName[0], 0);
        EXPECT_EQ(info->reserved, 0);
        EXPECT_EQ(info->createId, 0);
        EXPECT_EQ(info->menuId, -1);
        // The record goes back to the add-on once it has been read, so info must not be used after
        // this.
        EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
    }
    // Entries run from 1 to 3, so these are the neighbours on both sides and a negative number.
    for (int entry : {0, 4, -1})
    {
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(entry, &status), nullptr) << entry;
        EXPECT_EQ(status, kFailure);
        // The status pointer is optional; a refusal without one must still answer null.
        EXPECT_EQ(addOn->GP_inforamtion(entry, nullptr), nullptr);
    }
    EXPECT_EQ(addOn->GP_releaseInformation(nullptr), kFailure);
    addOn->Release();
}

TEST(EffectAddOnObject, CreatesTheWindowOfAnEntryAndRefusesOthers)
{
    auto* addOn = new ThreeEntryAddOn;
    int status = -1;
    QWidget* widget = addOn->GP_create(3, &status);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(static_cast<Window*>(widget)->entryNumber, 3);
    status = -1;
    IEditorExtensions* extensions = addOn->GP_extension(widget, &status);
    // QWidget and IEditorExtensions are separate bases of Window, so the expected address is
    // reached by casting down to Window first.
    EXPECT_EQ(extensions, static_cast<IEditorExtensions*>(static_cast<Window*>(widget)));
    EXPECT_EQ(status, 0);
    // GP_create hands over the window, and with no parent to delete it the test does so itself.
    delete widget;

    status = 0;
    EXPECT_EQ(addOn->GP_create(4, &status), nullptr);
    EXPECT_EQ(status, kFailure);
    EXPECT_EQ(addOn->GP_create(0, nullptr), nullptr);

    // An ordinary widget without IEditorExtensions, which has to be refused just like the null
    // pointer below.
    QWidget plain;
    status = 0;
    EXPECT_EQ(addOn->GP_extension(&plain, &status), nullptr);
    EXPECT_EQ(status, kFailure);
    EXPECT_EQ(addOn->GP_extension(nullptr, &status), nullptr);
    EXPECT_EQ(status, kFailure);

    EXPECT_EQ(addOn->GP_initialize(nullptr, nullptr), 0);
    EXPECT_EQ(addOn->GP_uiEvent(1), 0);
    EXPECT_EQ(addOn->GP_terminate(), 0);
    EXPECT_EQ(addOn->GP_selectSubId(nullptr, 1), static_cast<int>(0x80000001u));
    EXPECT_EQ(addOn->GP_queryInterface(QUuid()), nullptr);
    EXPECT_EQ(ThreeEntryAddOn::Init_ThreeEntryAddOn(), 0);
    addOn->Release();
}

TEST(EffectAddOnObject, TheClassIdIsWrittenMostSignificantByteFirst)
{
    const J_GUID touchWah(0x6FF672DD, 0x60B1, 0x4C8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37, 0x38);
    // The first field 6FF672DD must appear as the bytes 6F F6 72 DD and 60B1 as 60 B1. Copying the
    // struct's memory on a little-endian machine would give DD 72 F6 6F instead.
    EXPECT_EQ(PvxClassIdOf(touchWah).toRfc4122(), QByteArray::fromHex("6FF672DD60B14C8C90DBBB79C1A33738"));
}

} // namespace add_on_object_test
