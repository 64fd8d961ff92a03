/*
 * Tests a built plug-in module the way a host meets it: loaded with dlopen, entered through
 * ModuleEntry and queried through its factory. One test reads the module's file directly to list
 * what it exports. The others use a fixture that resolves the three entry functions, runs the
 * entry before each test and the exit after it. Factory and component code lives in the module, so
 * a test must give up its references before the fixture unloads it. The last test checks the info
 * structures without a module.
 */
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/PluginFactory.h"
#include "vst3lite/Processor.h"

namespace factory_module_test
{

namespace
{

using namespace Steinberg;

// The names of the defined global and weak symbols of a shared object's dynamic symbol table.
std::set<std::string> exportedSymbols(const char* path)
{
    // The file itself is parsed, not the loaded module, so the module needn't be opened for this.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A missing or too short file yields an empty set, which then fails the comparison with the
    // expected names.
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    // Headers are copied out with memcpy because the image is a plain byte array, with no promise
    // that a structure in it is aligned.
    std::memcpy(&header, image.data(), sizeof header);
    for (int i = 0; i < header.e_shnum; ++i)
    {
        Elf64_Shdr section;
        // Section header i lies at e_shoff + i * e_shentsize from the start of the file.
        std::memcpy(&section, image.data() + header.e_shoff + std::size_t(i) * header.e_shentsize,
                    sizeof section);
        // The dynamic symbol table is the one the loader uses, so it shows what other code can
        // link to; an ordinary symbol table may also list internal names.
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // For a symbol table, sh_link holds the index of the section with its names.
        Elf64_Shdr strings;
        std::memcpy(&strings,
                    image.data() + header.e_shoff + std::size_t(section.sh_link) * header.e_shentsize,
                    sizeof strings);
        // The condition demands room for a whole entry. An entry has 24 bytes, so a section of 72
        // bytes is read at 0, 24 and 48.
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + section.sh_offset + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined entries are imports from other libraries, and local ones can't be reached
            // from outside; neither is an export.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            // st_name is an offset into the string section, where each name ends with a
            // terminator.
            names.insert(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

std::string text(const TUID id)
{
    // Sixteen bytes as two hex digits each make 32 characters, plus the terminator.
    char buffer[33];
    FUID(id).toString(buffer);
    return buffer;
}

using GetFactoryFunction = IPluginFactory* (*)();
using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();

// Opens the fixture module and runs its entry; closes it after its exit.
class FixtureModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the module's functions at once, so an unresolved one fails here and
        // not in the middle of a test. RTLD_LOCAL keeps its names from serving other libraries.
        m_handle = dlopen(VST3LITE_FIXTURE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<EntryFunction>(dlsym(m_handle, "ModuleEntry"));
        // Stored in members so that TearDown and the tests can use them; the entry is needed just
        // once and stays local.
        m_exit = reinterpret_cast<ExitFunction>(dlsym(m_handle, "ModuleExit"));
        m_getFactory = reinterpret_cast<GetFactoryFunction>(dlsym(m_handle, "GetPluginFactory"));
        ASSERT_TRUE(entry && m_exit && m_getFactory);
        ASSERT_TRUE(entry(m_handle));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so both the exit
        // function and the handle may still be null.
        if (m_exit)
        {
            EXPECT_TRUE(m_exit());
        }
        // Comes after the exit call, whose code lies in the module.
        if (m_handle)
            dlclose(m_handle);
    }

    void* m_handle = nullptr;
    ExitFunction m_exit = nullptr;
    GetFactoryFunction m_getFactory = nullptr;
};

TEST(ModuleExportsTest, ModuleExportsOnlyItsThreeEntries)
{
    const std::set<std::string> expected{"GetPluginFactory", "ModuleEntry", "ModuleExit"};
    // Comparing whole sets catches both a missing entry and an extra symbol that slipped out.
    EXPECT_EQ(exportedSymbols(VST3LITE_FIXTURE_MODULE), expected);
}

TEST_F(FixtureModuleTest, FactoryListsProcessorThenControllerWithTheirFields)
{
    IPluginFactory* factory = m_getFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Korvel Corporation");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 0);

    // This second interface holds a reference of its own to the factory until the reset near the
    // end.
    auto factory2 = queryAs<IPluginFactory2>(factory);
    ASSERT_TRUE(factory2);
    ASSERT_EQ(factory->countClasses(), 2);
    PClassInfo2 processor;
    PClassInfo2 controller;
    // The order matters: index 0 must be the processor and index 1 the controller.
    ASSERT_EQ(factory2->getClassInfo2(0, &processor), kResultOk);
    ASSERT_EQ(factory2->getClassInfo2(1, &controller), kResultOk);

    EXPECT_EQ(text(processor.cid), "659A6D1CD0FE46A0BE55A481BE5E591F");
    EXPECT_EQ(processor.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(processor.category, "Audio Module Class");
    EXPECT_STREQ(processor.name, "Tarnlow A / Tarnlow B VST");
    EXPECT_EQ(processor.classFlags, 2u);
    EXPECT_STREQ(processor.subCategories, "Instrument|External|OnlyRT|DSPBased");
    EXPECT_STREQ(processor.vendor, "");
    EXPECT_STREQ(processor.version, "1.6.6");
    EXPECT_STREQ(processor.sdkVersion, "VST 3.5.0");

    EXPECT_EQ(text(controller.cid), "52E2848DFB9648B8978782F1A7B30A4D");
    EXPECT_STREQ(controller.category, "Component Controller Class");
    EXPECT_STREQ(controller.name, "Tarnlow A / Tarnlow B VST Controller");
    EXPECT_EQ(controller.classFlags, 0u);
    EXPECT_STREQ(controller.version, "1.6.6");

    // The older, shorter structure must describe the same class as the newer one at that index.
    PClassInfo basic;
    ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
    // Two classes have the indices 0 and 1, so 2 is out of range.
    EXPECT_EQ(factory->getClassInfo(2, &basic), kInvalidArgument);
    // Must precede the release below; otherwise a reference would remain and release wouldn't
    // answer 0.
    factory2.reset();
    EXPECT_EQ(factory->release(), 0u);
}

TEST_F(FixtureModuleTest, SecondCallAddsAReferenceToTheSameFactory)
{
    IPluginFactory* first = m_getFactory();
    IPluginFactory* second = m_getFactory();
    EXPECT_EQ(first, second);
    // Two calls made two references to one object, so the counts left are 1 and then 0.
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    // Once the last reference went, the next call builds a new factory.
    IPluginFactory* fresh = m_getFactory();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->countClasses(), 2);
    EXPECT_EQ(fresh->release(), 0u);
}

TEST_F(FixtureModuleTest, UnknownClassOrInterfaceGivesNoInterfaceAndNull)
{
    IPluginFactory* factory = m_getFactory();
    const FUID unknown(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    // The same ID as the processor's text form in the listing test, split into four words of eight
    // hex digits.
    const FUID processor(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F);
    // Starts as a non-null value, so finding null afterwards proves that createInstance wrote it.
    // It is set again before the second call for the same reason.
    void* obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(unknown, Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(0x1);
    // Here the class exists, but its object doesn't offer the factory interface; the answer is the
    // same as for an unknown class.
    EXPECT_EQ(factory->createInstance(processor, IPluginFactory::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

TEST_F(FixtureModuleTest, ProcessorReportsItsBussesThroughTheBusQueries)
{
    IPluginFactory* factory = m_getFactory();
    const FUID processorId(0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(processorId, Vst::IComponent::iid, &obj), kResultOk);
    // The pointer was asked for as IComponent, so it may be cast back to just that type. adopt
    // takes over the reference that createInstance returned.
    auto component = IPtr<Vst::IComponent>::adopt(static_cast<Vst::IComponent*>(obj));
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kOutput), 2);
    EXPECT_EQ(component->getBusCount(Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ(component->getBusCount(Vst::kEvent, Vst::kOutput), 1);

    struct Expected
    {
        Vst::MediaType type;
        Vst::BusDirection dir;
        int32 index;
        const char16_t* name;
        int32 channels;
    };
    // One row per bus that the counts above announce: two audio outputs with 2 channels, and one
    // event bus each way with 16.
    for (const Expected& row : {Expected{Vst::kAudio, Vst::kOutput, 0, u"Tarnlow A/B 1", 2},
                                Expected{Vst::kAudio, Vst::kOutput, 1, u"Tarnlow A/B 2", 2},
                                Expected{Vst::kEvent, Vst::kInput, 0, u"Midi In", 16},
                                Expected{Vst::kEvent, Vst::kOutput, 0, u"Midi Out", 16}})
    {
        Vst::BusInfo info{};
        ASSERT_EQ(component->getBusInfo(row.type, row.dir, row.index, info), kResultOk);
        EXPECT_EQ(info.mediaType, row.type);
        EXPECT_EQ(info.direction, row.dir);
        EXPECT_EQ(std::u16string(info.name), row.name);
        EXPECT_EQ(info.channelCount, row.channels);
        EXPECT_EQ(info.busType, Vst::kMain);
        EXPECT_EQ(info.flags, uint32(Vst::BusInfo::kDefaultActive));
    }
    Vst::BusInfo info{};
    // The two audio outputs have indices 0 and 1, so 2 is past the end. There is no audio input,
    // so even index 0 is refused below.
    EXPECT_EQ(component->getBusInfo(Vst::kAudio, Vst::kOutput, 2, info), kInvalidArgument);
    EXPECT_EQ(component->getBusInfo(Vst::kAudio, Vst::kInput, 0, info), kInvalidArgument);

    // The audio side is another interface of the same object and sees the busses set up by
    // initialize.
    auto processor = queryAs<Vst::IAudioProcessor>(component);
    ASSERT_TRUE(processor);
    Vst::SpeakerArrangement arrangement = 0;
    ASSERT_EQ(processor->getBusArrangement(Vst::kOutput, 1, arrangement), kResultOk);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kStereo);

    TUID controllerId;
    ASSERT_EQ(component->getControllerClassId(controllerId), kResultOk);
    // The processor names its controller class; the ID must equal the one the factory lists at
    // index 1.
    EXPECT_EQ(text(controllerId), "52E2848DFB9648B8978782F1A7B30A4D");
    EXPECT_EQ(component->terminate(), kResultOk);
    // terminate removes the busses, so the count drops from 2 to 0.
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kOutput), 0);
    // component and processor release theirs when the body ends, still before TearDown unloads the
    // code behind them.
    factory->release();
}

TEST(ClassInfoTest, OverlongTextsAreCutAndTerminated)
{
    const std::string longName(100, 'n');
    const std::string longSub(200, 's');
    // Each text is cut to its field's size less one for the terminator: 31, 63 and 127 characters.
    // The name of 100 and the subcategories of 200 are both well over their limits.
    const PClassInfo2 info(FUID(1, 2, 3, 4).toTUID(), 1, "Audio Module Class With A Category Too Long",
                           longName.c_str(), 0, longSub.c_str(), "v", "1.6.6", "VST 3.5.0");
    EXPECT_EQ(std::string(info.category), "Audio Module Class With A Categ"); // 31 characters
    EXPECT_EQ(std::string(info.name), std::string(63, 'n'));
    EXPECT_EQ(std::string(info.subCategories), std::string(127, 's'));
    const PFactoryInfo factory(longName.c_str(), nullptr, "e", 0);
    EXPECT_EQ(std::string(factory.vendor), std::string(63, 'n'));
    // A null text is stored as an empty one.
    EXPECT_STREQ(factory.url, "");
}

} // namespace
} // namespace factory_module_test
