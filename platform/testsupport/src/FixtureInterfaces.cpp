/*
 * Defines the interfaces' destructors here, anchoring their vtables in this library.
 */
#include "platform/testsupport/FixtureInterfaces.h"

namespace TestSupport
{

IFixtureAddOn::~IFixtureAddOn() = default;
IFixtureExtension::~IFixtureExtension() = default;

} // namespace TestSupport
