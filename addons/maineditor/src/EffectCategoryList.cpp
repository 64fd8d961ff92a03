// The labels of the effect-type pop-ups: each type value of the block with its category, so the pop-up can
// group the types by category ("Dist:Overdrive"). Three long category texts are shortened.
#include "maineditor/MainEditorIEditorExtensions.h"

#include <QStringList>

#include "r7q/R7QIMemAPI.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace EffectCategoryList_cpp
{

// Parameter numbers within the effect block's element: the type itself and the category that it
// belongs to.
constexpr short kTypeIndex = 3;
constexpr short kCategoryIndex = 4;

struct TCategoryClip
{
    const char* category;
    const char* shortForm;
};

// Compared in this order, on the whole text.
constexpr TCategoryClip _EffectCategoryClipTable[] = {
    {"Trem&Rotary", "T&R"},
    {"Distortion", "Dist"},
    {"Compressor", "Comp"},
};

// Returns the text the instrument shows for a value, which need not be the current one. The call's
// result is not looked at, so a value without a text gives an empty string; the pixmap is there
// because the call takes one.
QString displayText(R7QIMemAPI* api, short channel, short element, short param, int value)
{
    QString text;
    QPixmap unused;
    api->MAPI_getDisplayStringForValue(channel, 0, &text, &unused, value, 0, element, param);
    return text;
}

} // namespace EffectCategoryList_cpp
using EffectCategoryList_cpp::_EffectCategoryClipTable;
using EffectCategoryList_cpp::displayText;
using EffectCategoryList_cpp::kCategoryIndex;
using EffectCategoryList_cpp::kTypeIndex;
using EffectCategoryList_cpp::TCategoryClip;

void MainEditorIEditorExtensions::setEffectCategoryTypeList(CVPopup* popup, R7QIMemAPI* memApi, int part)
{
    if (!popup || !memApi)
        return;
    // The pop-up's own element tells which effect block is meant, so it must be bound before this
    // is called.
    const short element = popup->element;
    const auto channel = static_cast<short>(part);
    const int minimum = memApi->MAPI_getIndParamMin(element, kTypeIndex, channel, nullptr);
    const int maximum = memApi->MAPI_getIndParamMax(element, kTypeIndex, channel, nullptr);
    QStringList labels;
    // Both ends are included: a range of 0 to 2 gives three labels, in the order of the values, so
    // label i stands for value minimum + i. A maximum below the minimum gives an empty label text.
    for (int type = minimum; type <= maximum; ++type)
    {
        // The category comes back as a number and is turned into text through the category
        // parameter, not the type parameter.
        const int category =
            memApi->MAPI_getCategoryFromType(element, kTypeIndex, channel, static_cast<short>(type));
        QString categoryText = displayText(memApi, channel, element, kCategoryIndex, category);
        const QString typeText = displayText(memApi, channel, element, kTypeIndex, type);
        for (const TCategoryClip& clip : _EffectCategoryClipTable)
        {
            if (categoryText == QLatin1String(clip.category))
            {
                categoryText = QLatin1String(clip.shortForm);
                break;
            }
        }
        labels.append(categoryText + QLatin1Char(':') + typeText);
    }
    // The semicolon separates labels and the colon separates category from type within one, so two
    // types might read "Dist:Overdrive;Comp:Classic".
    popup->setLabels(labels.join(QLatin1Char(';')));
}
