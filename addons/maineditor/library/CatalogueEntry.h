#pragma once
// The text the memory API gives for an arpeggio or a wave of its catalogue: fields separated by ":", the
// name last; a field before the name is a decimal category code (main category in the bits above the low
// four, sub-category in the low four).

#include <QString>
#include <QStringList>

namespace CatalogueEntry
{

struct Parts
{
    QString name;
    bool hasCode = false;
    unsigned int code = 0;
};

// Splits a catalogue text: the last field is the name (noName when it is empty); the first field, when
// another follows it, is the code (0 when it is no decimal number).
inline Parts split(const QString& text, const QString& noName)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    Parts parts;
    parts.name = fields.last().isEmpty() ? noName : fields.last();
    if (fields.size() > 1)
    {
        parts.hasCode = true;
        parts.code = fields.first().trimmed().toUInt();
    }
    return parts;
}

} // namespace CatalogueEntry
