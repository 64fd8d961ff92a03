/*
 * Copies text into a fixed-size buffer, cutting it to fit and filling the rest with zeros.
 */
#include "effectframework/JTypes.h"

void KVP_CopyText(char* buffer, long size, const char* source)
{
    if (buffer == nullptr || size < 2)
        return;
    const long last = size - 1;
    long i = 0;
    if (source != nullptr)
        for (; i < last && source[i] != '\0'; ++i)
            buffer[i] = source[i];
    // Runs at least once, so the text is terminated; a null source gives an empty text.
    for (; i <= last; ++i)
        buffer[i] = '\0';
}
