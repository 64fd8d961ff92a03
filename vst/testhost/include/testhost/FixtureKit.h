#pragma once
// What the fixture plug-in modules (the test host's and the standalone program's) share: the journal line
// they append, and the plug-in object that is component and controller at once. Header only: a module links
// none of the test host.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "testhost/Fixture.h"
#include "vst3lite/ComponentBase.h"
#include "vst3lite/EditController.h"

namespace TestHost::FixtureKit
{

// Appends the formatted text as one line (cut to Capacity - 2 bytes) to the journal file named by the
// environment variable (Fixture.h); nothing when it is unset or empty. One write per line, appended, so
// lines from several threads stay whole.
template <std::size_t Capacity> void appendJournalLine(const char* format, va_list arguments)
{
    const char* path = std::getenv(Fixture::kJournalVariable);
    if (!path || !*path)
        return;
    char line[Capacity];
    const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
    if (length < 0)
        return;
    std::size_t size = std::min<std::size_t>(std::size_t(length), sizeof line - 2);
    line[size++] = '\n';
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = write(fd, line, size);
    close(fd);
}

// A component that is its own controller: one state for both faces (every state taken, none written), no
// parameters, every handler taken. Its life is journalled through Journal as "single initialize",
// "single terminate" and "single released"; the module gives it its view.
template <void (*Journal)(const char*, ...)>
class SingleObject : public Steinberg::Vst::AudioEffect, public Steinberg::Vst::IEditController
{
public:
    ~SingleObject() override { Journal("single released"); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (!obj)
            return Steinberg::kInvalidArgument;
        VST3LITE_QUERY_INTERFACE(iid, obj, Steinberg::Vst::IEditController)
        return AudioEffect::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override
    {
        Journal("single initialize");
        return AudioEffect::initialize(context);
    }
    Steinberg::tresult PLUGIN_API terminate() override
    {
        Journal("single terminate");
        return AudioEffect::terminate();
    }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream*) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return 0; }
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32, Steinberg::Vst::ParameterInfo&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue,
                                                        Steinberg::String128) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID, Steinberg::TChar*,
                                                        Steinberg::Vst::ParamValue&) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID,
                                                                 Steinberg::Vst::ParamValue value) override
    {
        return value;
    }
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID,
                                                                 Steinberg::Vst::ParamValue value) override
    {
        return value;
    }
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID) override { return 0; }
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID,
                                                     Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler*) override
    {
        return Steinberg::kResultOk;
    }
};

} // namespace TestHost::FixtureKit
