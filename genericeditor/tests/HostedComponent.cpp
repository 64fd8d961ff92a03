/*
 * Sets up and takes down the component, its page and the host window that tests share, with
 * close() undoing whatever part of open() was reached.
 */
#include "HostedComponent.h"

#include "GenericEditorTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace GenericEditorTesting
{

HostedComponent::HostedComponent() : host(std::make_unique<TestSupport::FakeHostView>()) {}

HostedComponent::~HostedComponent()
{
    close();
}

// The pointers are overwritten without a check, so close() must come between two calls.
bool HostedComponent::open(const std::function<bool(CompIMPInitialise&)>& beforeConnect)
{
    component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    component->createMemAPI();
    // The component stays set on this early return; close() or the destructor releases it.
    if (beforeConnect && !beforeConnect(*component))
        return false;
    component->VST_MPConnect();
    page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    page->VST_SetObjects(component);
    host->window()->show();
    void* handle = reinterpret_cast<void*>(host->handle());
    const tagRECT rect{0, 0, 1014, 679};
    if (page->Activate(&handle, &rect, false) != S_OK || !page->view())
        return false;
    page->view()->show();
    return true;
}

void HostedComponent::close()
{
    // Clearing each pointer after its release lets close() run twice or after a failed open(). The
    // page goes first because it was given the component.
    if (page)
    {
        page->Deactivate();
        page->Release();
        page = nullptr;
    }
    if (component)
    {
        component->Release();
        component = nullptr;
    }
    spinUntil([] { return false; }, 20);
}

} // namespace GenericEditorTesting
