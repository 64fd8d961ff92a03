#pragma once
// The add-on object template with its status codes and entry records lives beside the add-on contract it
// implements (memapi/EditorAddOn.h), where the main editor and the effect add-ons reach it too.
#include "memapi/EditorAddOn.h"
