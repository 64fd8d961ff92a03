// The fixture add-on: one object with both fixture interfaces, made by the one export.
#include "platform/testsupport/FixtureInterfaces.h"

namespace
{

class FixtureAddOn final : public TestSupport::IFixtureAddOn, public TestSupport::IFixtureExtension
{
public:
    int answer() const override { return 42; }
    const char* name() const override { return "fixture add-on"; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) TestSupport::IFixtureAddOn* tarnlow_fixture_factory()
{
    return new FixtureAddOn;
}
