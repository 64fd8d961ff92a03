#include <gtest/gtest.h>

#include <QLibrary>
#include <QString>

#include <memory>

#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "platform/testsupport/FixtureInterfaces.h"

namespace add_on_loading_test
{

namespace
{

using TestSupport::FixtureFactory;
using TestSupport::IFixtureAddOn;
using TestSupport::IFixtureExtension;

TEST(AddOnLoading, AStagedAddOnCastsToAnInterfaceTypedInAnotherLibrary)
{
    const std::string path = Platform::Paths::addOnFolder() + "libvst_tarnlow_fixture_addon.so";
    ASSERT_EQ(path.rfind(TestSupport::stagedRoot(), 0), 0u) << path;

    QLibrary library(QString::fromStdString(path));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto factory = reinterpret_cast<FixtureFactory>(library.resolve("tarnlow_fixture_factory"));
    ASSERT_NE(factory, nullptr);

    std::unique_ptr<IFixtureAddOn> addOn(factory());
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->answer(), 42);
    // Both interfaces are typed in libvst_tarnlow_testsupport and implemented in the add-on: the cast from
    // one to the other finds the one type information of the other interface.
    auto* extension = dynamic_cast<IFixtureExtension*>(addOn.get());
    ASSERT_NE(extension, nullptr);
    EXPECT_STREQ(extension->name(), "fixture add-on");
    addOn.reset();

    EXPECT_EQ(library.resolve("r7q_factory"), nullptr);
}

} // namespace

} // namespace add_on_loading_test
