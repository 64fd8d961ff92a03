#pragma once

#include <functional>
#include <memory>

class CompIMPInitialise;
class CompIPropertyPage;

namespace TestSupport
{
class FakeHostView;
}

namespace GenericEditorTesting
{

// A component over the add-ons of the install tree, connected to its memory API (a FakeMemAPI while a
// FakeFactoryScope lives), its property page activated at 1014 x 679 in a fake host window on screen.
class HostedComponent
{
public:
    HostedComponent();
    ~HostedComponent();
    // Makes, connects and activates; false when the page does not activate or has no view. Given,
    // beforeConnect runs once the memory API exists, before the component connects to it (a test binds its
    // plug-in connection there); false from it ends open with false.
    bool open(const std::function<bool(CompIMPInitialise&)>& beforeConnect = {});
    // Deactivates and releases both objects, then runs the posted events once; again does nothing.
    void close();

    CompIMPInitialise* component = nullptr;
    CompIPropertyPage* page = nullptr;
    std::unique_ptr<TestSupport::FakeHostView> host;
};

} // namespace GenericEditorTesting
