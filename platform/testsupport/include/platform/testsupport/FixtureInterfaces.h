#pragma once

#include "platform/testsupport_export.h"

namespace TestSupport
{

// Interfaces of the fixture add-on (Plugins/libvst_tarnlow_fixture_addon.so). They are typed in this library,
// with default visibility and an out-of-line key function, so their type information exists once; the add-on
// implements both in one object, and a test that casts from one to the other crosses library boundaries.
class TESTSUPPORT_EXPORT IFixtureAddOn
{
public:
    virtual ~IFixtureAddOn();
    virtual int answer() const = 0;
};

class TESTSUPPORT_EXPORT IFixtureExtension
{
public:
    virtual ~IFixtureExtension();
    virtual const char* name() const = 0;
};

// The add-on's one export, "tarnlow_fixture_factory": a new object the caller deletes.
using FixtureFactory = IFixtureAddOn* (*)();

} // namespace TestSupport
