// Memory APIs living side by side share the named-address table of their model shape but answer with their
// own model's nodes; registrations made on one after the table, and nodes forgotten by one, stay its own.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "r7q/NamedAddressTable.h"

namespace SharedAddressTableTest
{

class SharedTable : public ConsoleTest::MemApiTest
{
protected:
    static CMA::CoreModelServer& models(R7QIMemAPI* api)
    {
        return api->MAPI_getR7QAssistant()->coreAssistant()->getCoreModel();
    }
    static ModelSrv::ModelPart* elementNode(R7QIMemAPI* api, unsigned short part, unsigned short element)
    {
        return &models(api).voice(part)->element(element)->param8;
    }
    static void expectAddress(R7QIMemAPI* api, const TMemLeaf& leaf, short element, short param,
                              short channel)
    {
        const IMemAPI::TSingleBaseAddress address = api->addressFromLeaf(leaf);
        EXPECT_EQ(address.element, element);
        EXPECT_EQ(address.param, param);
        EXPECT_EQ(address.channel, channel);
    }
    static void expectNoAddress(R7QIMemAPI* api, const TMemLeaf& leaf) { expectAddress(api, leaf, 0, 0, 0); }
};

TEST_F(SharedTable, EachMemoryApiResolvesTheSameAddressesToItsOwnNodes)
{
    R7QIMemAPI* first = make();
    R7QIMemAPI* second = nullptr;
    std::thread worker([&] { second = ConsoleTest::makeMemoryApi(); });
    worker.join();
    const std::unique_ptr<R7QIMemAPI, void (*)(R7QIMemAPI*)> release(second,
                                                                     [](R7QIMemAPI* api)
                                                                     {
                                                                         if (api)
                                                                             api->Release();
                                                                     });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();

    for (R7QIMemAPI* api : {first, second})
    {
        SCOPED_TRACE(api == first ? "first" : "second");
        R7QIMemAPI* other = api == first ? second : first;
        short element = -1;
        short param = -1;
        ASSERT_TRUE(api->searchNamedAddress(QStringLiteral("05kVoiceElementParam8"),
                                            QStringLiteral("kWaveSelect"), 0, element, param));
        EXPECT_EQ(element, 72);
        EXPECT_EQ(param, 2);

        struct Case
        {
            short element;
            short param;
            short channel;
            ModelSrv::ModelPart* node;
            int index;
        };
        const Case cases[] = {
            {72, 2, 9, elementNode(api, 9, 5), 1},                    // 05kVoiceElementParam8/kWaveSelect
            {67, 1, 0, elementNode(api, 0, 0), 0},                    // kElementAssign of element 1
            {50, 12, 15, &models(api).multi()->part(15)->param8, 11}, // kMultiPartParam8/kVolume
            {62, 19, 3, &models(api).voice(3)->common.param8, 22},    // kNumberOfElement
            {40, 3, 0, &models(api).multi()->reverb.param16, 2},      // the reverb's type leaf
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.element << "/" << c.param << "/" << c.channel);
            const TMemLeaf leaf = api->leafFromAddress(c.element, c.param, c.channel);
            EXPECT_EQ(leaf.node, c.node);
            EXPECT_EQ(leaf.index, c.index);
            expectAddress(api, leaf, c.element, c.param, c.channel);
            // The other memory API knows no address of this API's nodes.
            expectNoAddress(other, leaf);
        }
        EXPECT_EQ(api->typeLeaf(40, 3, 0), &models(api).multi()->reverb.param16);
        EXPECT_EQ(api->MAPI_getNumChannels(67, nullptr), 16);
    }

    // A value written through one memory API lands in its own model only.
    ASSERT_EQ(first->MAPI_setIndParam(50, 12, 4, 33, 0, IMemAPI::ePostNone), 0);
    EXPECT_EQ(first->MAPI_getIndParam(50, 12, 4, false, nullptr), 33);
    EXPECT_NE(second->MAPI_getIndParam(50, 12, 4, false, nullptr), 33);
}

TEST_F(SharedTable, AForgottenNodeLeavesTheOtherMemoryApiUntouched)
{
    R7QIMemAPI* first = make();
    R7QIMemAPI* second = make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Element 1 of every part: the table's leaves of element 67 are all on these nodes.
    for (unsigned short part = 0; part < 16; ++part)
        first->forgetNode(elementNode(first, part, 0));

    EXPECT_EQ(first->leafFromAddress(67, 1, 0).node, nullptr);
    EXPECT_EQ(first->leafFromAddress(67, 2, 15).node, nullptr);
    expectNoAddress(first, TMemLeaf{elementNode(first, 0, 0), 1});
    // The named address and the element's params stay; no leaf gives it a channel any more.
    short element = -1;
    short param = -1;
    EXPECT_TRUE(first->searchNamedAddress(QStringLiteral("kVoiceElementParam8"),
                                          QStringLiteral("kWaveSelect"), 0, element, param));
    EXPECT_EQ(element, 67);
    EXPECT_EQ(param, 2);
    int error = -1;
    EXPECT_EQ(first->MAPI_getNumChannels(67, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(first->MAPI_getNumParams(67, nullptr), second->MAPI_getNumParams(67, nullptr));
    // Element 2 keeps its leaves.
    EXPECT_EQ(first->leafFromAddress(68, 1, 0).node, elementNode(first, 0, 1));
    EXPECT_EQ(first->MAPI_getNumChannels(68, nullptr), 16);

    EXPECT_EQ(second->leafFromAddress(67, 1, 0).node, elementNode(second, 0, 0));
    EXPECT_EQ(second->leafFromAddress(67, 2, 15).node, elementNode(second, 15, 0));
    expectAddress(second, TMemLeaf{elementNode(second, 0, 0), 1}, 67, 2, 0);
    EXPECT_EQ(second->MAPI_getNumChannels(67, nullptr), 16);
}

TEST_F(SharedTable, ARegistrationAfterTheTableWinsForItsAddressOnly)
{
    R7QIMemAPI* first = make();
    R7QIMemAPI* second = make();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ModelSrv::ModelPart* common = &models(first).multi()->common.param8;
    const int params = first->MAPI_getNumParams(67, nullptr);
    const int elements = first->MAPI_getNumElements(nullptr);

    // kWaveSelect of element 1, part 0, now on another leaf, under a block and name of its own.
    first->addAssistantMap(QStringLiteral("kOwnBlock"), QStringLiteral("kOwnName"), 67, 2, 0, common, 5);

    const TMemLeaf moved = first->leafFromAddress(67, 2, 0);
    EXPECT_EQ(moved.node, common);
    EXPECT_EQ(moved.index, 5);
    expectAddress(first, moved, 67, 2, 0);
    // The neighbours keep the table's leaves; the table's leaf keeps its first address.
    EXPECT_EQ(first->leafFromAddress(67, 2, 1).node, elementNode(first, 1, 0));
    EXPECT_EQ(first->leafFromAddress(67, 1, 0).node, elementNode(first, 0, 0));
    expectAddress(first, TMemLeaf{elementNode(first, 0, 0), 1}, 67, 2, 0);
    // The own leaf 2 of the multi common node was the table's (kKnobFunctionSelect): its address stays.
    first->addAssistantMap(QStringLiteral("kOwnBlock"), QStringLiteral("kOther"), 67, 3, 0, common, 2);
    expectAddress(first, TMemLeaf{common, 2}, 38, 3, 0);

    short element = -1;
    short param = -1;
    ASSERT_TRUE(first->searchNamedAddress(QStringLiteral("kOwnBlock"), QStringLiteral("kOwnName"), 0, element,
                                          param));
    EXPECT_EQ(element, 67);
    EXPECT_EQ(param, 2);
    EXPECT_FALSE(second->searchNamedAddress(QStringLiteral("kOwnBlock"), QStringLiteral("kOwnName"), 0,
                                            element, param));
    // Same element and params: the counts do not grow.
    EXPECT_EQ(first->MAPI_getNumParams(67, nullptr), params);
    EXPECT_EQ(first->MAPI_getNumElements(nullptr), elements);

    EXPECT_EQ(second->leafFromAddress(67, 2, 0).node, elementNode(second, 0, 0));
    EXPECT_EQ(second->leafFromAddress(67, 2, 0).index, 1);

    // Forgetting the node of the later registration leaves its addresses without a leaf: the table's
    // earlier leaf does not come back.
    first->forgetNode(common);
    EXPECT_EQ(first->leafFromAddress(67, 2, 0).node, nullptr);
    EXPECT_EQ(first->leafFromAddress(67, 3, 0).node, nullptr);
    EXPECT_EQ(first->leafFromAddress(38, 3, 0).node, nullptr);
    EXPECT_EQ(first->leafFromAddress(67, 2, 1).node, elementNode(first, 1, 0));
    EXPECT_EQ(second->leafFromAddress(38, 3, 0).node, &models(second).multi()->common.param8);
}

} // namespace SharedAddressTableTest
