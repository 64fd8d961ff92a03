#pragma once
// Texts shared by the import and store lists.

#include <QString>

namespace ImportStoreText
{
// The name shown for an empty voice name.
inline const QString NoVoiceName = QStringLiteral("---");

// The place numbered n from 0: "n+1  (L-NN)", the bank letter A advanced by n / 16 and the place n % 16 + 1
// within it (two blanks before the parenthesis): 0 "1  (A-01)", 16 "17  (B-01)", 127 "128  (H-16)".
inline QString placeText(int number)
{
    return QString::asprintf("%d  (%c-%02d)", number + 1, 'A' + number / 16, number % 16 + 1);
}

// The voice name of a list text: what follows its last ":" (the whole text without one), "---" when empty.
inline QString displayName(const QString& text)
{
    const QString name = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
    return name.isEmpty() ? NoVoiceName : name;
}
} // namespace ImportStoreText
