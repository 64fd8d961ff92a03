// The bundle's entry: its factory and classes, and the editor server's place.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "PluginTestSupport.h"
#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/Environment.h"
#include "vst3lite/AssistantInterfaces.h"
#include "vst3lite/hosting/Module.h"
#include "vstplugin/ModuleConstants.h"

namespace plugin_factory_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using plugin_test_support::idText;
using Steinberg::Vst::Hosting::Module;

TEST(PluginFactory, ListsTheProcessorThenTheControllerWithTheirInformation)
{
    std::string error;
    std::unique_ptr<Module> module = Module::load(Platform::Paths::pluginBundle(), &error);
    ASSERT_TRUE(module) << error;

    const PFactoryInfo info = module->factoryInfo();
    EXPECT_STREQ(info.vendor, "Korvel Corporation");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 0);

    const std::vector<PClassInfo2> classes = module->classes();
    ASSERT_EQ(classes.size(), 2u);
    const PClassInfo2& processor = classes[0];
    // VST 3 hosts store this class id in their projects to find the plug-in again, so it has to
    // stay the same from release to release.
    EXPECT_EQ(idText(processor.cid), "659A6D1CD0FE46A0BE55A481BE5E591F");
    // The largest signed 32-bit number, by which VST 3 means that the number of instances has no
    // limit.
    EXPECT_EQ(processor.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(processor.category, "Audio Module Class");
    EXPECT_STREQ(processor.name, "Tarnlow A / Tarnlow B VST");
    // Bit 0, kDistributable in VST 3, is clear: the host is not told that the processor and the
    // controller may run on different computers.
    EXPECT_EQ(processor.classFlags, 2u);
    EXPECT_STREQ(processor.subCategories, "Instrument|External|OnlyRT|DSPBased");
    EXPECT_STREQ(processor.vendor, "");
    EXPECT_STREQ(processor.version, "1.6.6");
    EXPECT_STREQ(processor.sdkVersion, "VST 3.5.0");

    const PClassInfo2& controller = classes[1];
    // The processor gives this same id in getControllerClassId, so a change here has to be made on
    // both sides.
    EXPECT_EQ(idText(controller.cid), "52E2848DFB9648B8978782F1A7B30A4D");
    EXPECT_EQ(controller.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(controller.category, "Component Controller Class");
    EXPECT_STREQ(controller.name, "Tarnlow A / Tarnlow B VST Controller");
    EXPECT_EQ(controller.classFlags, 0u);
    EXPECT_STREQ(controller.subCategories, "");
    EXPECT_STREQ(controller.version, "1.6.6");
    EXPECT_STREQ(controller.sdkVersion, "VST 3.5.0");
}

TEST(PluginFactory, ASecondGetPluginFactoryGivesTheSameFactoryWithOneMoreReference)
{
    std::string error;
    std::unique_ptr<Module> module = Module::load(Platform::Paths::pluginBundle(), &error);
    ASSERT_TRUE(module) << error;
    using GetFactory = IPluginFactory* (*)();
    // The lookup goes through the handle the module already holds, so it finds the entry of that
    // same loaded library.
    auto getFactory = reinterpret_cast<GetFactory>(dlsym(module->handle(), "GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);

    // The module holds the reference of the first call.
    IPluginFactory* second = getFactory();
    EXPECT_EQ(second, module->factory());
    // The module's reference and the second call's make 2, and addRef makes 3. The two releases
    // give back addRef's and the second call's, which leaves the module its own one.
    EXPECT_EQ(second->addRef(), 3u);
    EXPECT_EQ(second->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
}

TEST(PluginFactory, TheClassesMakeAProcessorThatNamesTheControllerAndAController)
{
    std::string error;
    // Declared before the processor and the controller, so that these are released first and the
    // module is destroyed last.
    std::unique_ptr<Module> module = Module::load(Platform::Paths::pluginBundle(), &error);
    ASSERT_TRUE(module) << error;

    IPtr<IComponent> processor = module->createInstance<IComponent>(VstR7qModule::Vstr7qUid);
    ASSERT_TRUE(processor);
    EXPECT_TRUE(queryAs<IAudioProcessor>(processor));
    TUID controllerClass{};
    ASSERT_EQ(processor->getControllerClassId(controllerClass), kResultOk);
    EXPECT_EQ(idText(controllerClass), "52E2848DFB9648B8978782F1A7B30A4D");

    // The class id comes from the processor's answer and not from a constant, so the pair is made
    // the way a host makes it.
    IPtr<IEditController> controller = module->createInstance<IEditController>(FUID(controllerClass));
    ASSERT_TRUE(controller);
    EXPECT_TRUE(queryAs<IUnitInfo>(controller));
    EXPECT_TRUE(queryAs<IExternalEffectUsingSKI>(controller));
    EXPECT_TRUE(queryAs<IDependent>(controller));
    // Handed to the assistant directly, never through queryInterface.
    EXPECT_FALSE(queryAs<::IExternalPlugin>(controller));
}

struct RootRow
{
    const char* name;
    std::optional<std::string> root;
};

class ServerLibraryPath : public ::testing::TestWithParam<RootRow>
{
};

// This shows just that the two functions agree under the same root; the exact path is pinned by
// the literal in the test after the rows.
TEST_P(ServerLibraryPath, IsWhereThePathsLayerPutsTheServer)
{
    TestSupport::ScopedEnvironment root("TARNLOW_ROOT", GetParam().root);
    EXPECT_EQ(VstR7qModule::serverLibraryPath(), Platform::Paths::serverLibrary());
}

// The row names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Roots, ServerLibraryPath,
                         ::testing::Values(RootRow{"Absolute", "/opt/tarnlow"},
                                           RootRow{"TrailingSlashes", "/opt/tarnlow//"},
                                           RootRow{"Relative", "stage/tree"}, RootRow{"Unset", std::nullopt}),
                         [](const ::testing::TestParamInfo<RootRow>& info) { return info.param.name; });

TEST(ServerLibraryPathText, IsTheSupportFolderOfTheModelAndTheVersionedServerName)
{
    TestSupport::ScopedEnvironment root("TARNLOW_ROOT", "/opt/tarnlow");
    EXPECT_EQ(VstR7qModule::serverLibraryPath(),
              "/opt/tarnlow/lib/korvel-vst/Tarnlow AB/libvst_tarnlow_vstserver.so.1");
}

} // namespace
} // namespace plugin_factory_test
