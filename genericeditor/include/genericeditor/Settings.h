#pragma once

#include <QString>

#include <memory>

#include "genericeditor/genericeditor_export.h"

class QSettings;

// The user's settings of the editor component: user scope, the editor's settings organisation and the
// application name "TarnlowEditor". The preferences and the port objects' lasting port ids live there.
namespace GenericEditorSettings
{

// Opens the settings and reads them once. A file that cannot be read (its form is broken, or it cannot be
// opened) is copied aside and reported, naming the file and the copy, before anyone writes to it.
GENERICEDITOR_EXPORT std::unique_ptr<QSettings> open();

// Copies the settings' file aside next to it, once per file and run, and reports why with both names; answers
// the copy's path (empty when the file is missing, was kept aside before, or could not be copied). Called
// before the editor replaces what it cannot use.
GENERICEDITOR_EXPORT QString keepAside(const QSettings& settings, const char* why);

} // namespace GenericEditorSettings
