#pragma once
// The product's named-address table: every parameter of the instrument model gets a named address
// ("05kVoiceElementParam8/kWaveSelect") and a numeric one (element, param, channel) bound to its model leaf,
// and the memory API holds the editor state, the edit flags and the meters as inside values.
//
// assistantLUT fills the memory API's table while the product assistant initialises, after the model server
// exists and the memory API's maps are empty; every mapped node then carries the assistant's updater. The
// leaves and their names are recorded once per process and model shape (the elements of each voice) into a
// table every memory API of that shape shares, binding only its own nodes to it; a memory API that already
// holds registrations gets them registered one by one instead, with the same answers. The
// registration functions do nothing for a null memory API, or, where they need it, for one that is not the
// product memory API. No lock: nothing else uses the memory API while the table is built.

#include <string>

#include "console/console_export.h"

class ModelServiceAssistant;
class ModelServiceIMemAPI;
namespace CMA
{
class Assistant;
}

// Builds the table into the memory API the assistant belongs to, from the core's model server.
CONSOLE_EXPORT void assistantLUT(ModelServiceAssistant* assistant, CMA::Assistant* core);

// Registration: the numbers are narrowed to int16, the names converted as ASCII. An instance block is
// registered as "%02d" + block at element first + instance; instance 0 also under the plain block name.
CONSOLE_EXPORT void addAssistantMapEx(ModelServiceIMemAPI* api, const char* block, const char* name,
                                      int first, int param, int instance, int channel, void* node, int index);
CONSOLE_EXPORT void addAssistantMapEx(ModelServiceIMemAPI* api, const char* block, const char* name,
                                      int first, int firstParam, int blockInstance, int paramInstance,
                                      int channel, void* node, int index);
CONSOLE_EXPORT void addAssistantTypeMap(ModelServiceIMemAPI* api, const char* block, const char* name,
                                        int element, int param, int channel, void* node, int index);
CONSOLE_EXPORT void addAssistantTypeMapEx(ModelServiceIMemAPI* api, const char* block, const char* name,
                                          int first, int param, int instance, int channel, void* node,
                                          int index);
CONSOLE_EXPORT void addInsideValMapEx(ModelServiceIMemAPI* api, const char* block, const char* name,
                                      int first, int param, int instance, int channel, int minimum,
                                      int maximum, int defaultValue);
CONSOLE_EXPORT void addVoiceModeParamMap(ModelServiceIMemAPI* api, void* multiNode, int multiIndex,
                                         void* voiceNode, int voiceIndex);
CONSOLE_EXPORT void addVSTAssistantMap(ModelServiceIMemAPI* api, int element, int param, int channel,
                                       void* node, int index);
CONSOLE_EXPORT void addVSTInsideValMap(ModelServiceIMemAPI* api, int element, int param, int channel);

// The value names of the editor state: a drum key 0 to 72 ("C# 1"), a micro-tuning table 0 to 7 ("8");
// empty outside.
CONSOLE_EXPORT std::string getDrumKeyName(int key);
CONSOLE_EXPORT std::string getMicroTuningNumberName(int number);
