#pragma once
// Helpers of the parameter-model tests: an updater that records what it hears.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "modelsrv/ModelUpdater.h"

namespace CmaTest
{

// Records every (index, value) it is handed and every initialise event. The log lives outside
// the updater because the leaf array owns (and deletes) its updaters.
template <typename T> struct UpdateLog
{
    std::vector<std::pair<unsigned short, T>> updates;
    std::vector<std::string> texts;
    int initializeEvents = 0;

    void clear()
    {
        updates.clear();
        texts.clear();
        initializeEvents = 0;
    }
    // The number of updates heard for one index.
    int countFor(unsigned short index) const
    {
        int n = 0;
        for (const auto& u : updates)
            n += u.first == index ? 1 : 0;
        return n;
    }
};

template <typename T> class RecordingUpdater : public ModelSrv::ModelUpdater<T>
{
public:
    explicit RecordingUpdater(UpdateLog<T>& target) : log(target) {}
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        log.updates.emplace_back(index, value);
    }
    void update(ModelSrv::ModelPart*, const char* text, unsigned short) override
    {
        log.texts.emplace_back(text != nullptr ? text : "");
    }
    void initialize(ModelSrv::ModelPart*) override { ++log.initializeEvents; }

private:
    UpdateLog<T>& log;
};

} // namespace CmaTest
