// The words on every modelled-effect panel as a person reads them. The panels draw their own texts into their
// picture (the parameter names are part of the panel's artwork, the value texts are drawn by the panel's text
// fields), so the check walks the panel's controls instead of Qt widgets: every shown value text, at every
// value of its parameter, fits its field in the font the panel draws it with (QFontMetrics), and no two
// shown controls of different parameters lie on each other.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

#include "effectframework/JControl.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JTextEdit.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxcomp376/PvxComp376Editor.h"
#include "pvxeq501/PvxEq501Editor.h"
#include "pvxflanger/PvxFlangerEditor.h"
#include "pvxphaser/PvxPhaserEditors.h"
#include "pvxreverb/PvxReverbEditors.h"
#include "pvxwah/PvxWahEditors.h"

namespace effect_words_test
{

struct Panel
{
    const char* name;
    std::unique_ptr<PvxEditor> (*make)();
};

template <class Widget, PvxEditor::EAssignBlock block> std::unique_ptr<PvxEditor> make()
{
    return std::make_unique<Widget>(nullptr, nullptr, Qt::WindowFlags(), block);
}

const Panel kPanels[] = {
    {"PvxWahTouchEditor", make<PvxWahTouchEditor, PvxEditor::kVoiceInsertion>},
    {"PvxWahAutoEditor", make<PvxWahAutoEditor, PvxEditor::kVoiceInsertion>},
    {"PvxWahPedalEditor", make<PvxWahPedalEditor, PvxEditor::kVoiceInsertion>},
    {"PvxComp376Editor", make<PvxComp376Editor, PvxEditor::kVoiceInsertion>},
    {"PvxEq501Editor", make<PvxEq501Editor, PvxEditor::kVoiceInsertion>},
    {"PvxPhaserStereoEditor", make<PvxPhaserStereoEditor, PvxEditor::kVoiceInsertion>},
    {"PvxPhaserMonoEditor", make<PvxPhaserMonoEditor, PvxEditor::kVoiceInsertion>},
    {"PvxFlangerEditor", make<PvxFlangerEditor, PvxEditor::kVoiceInsertion>},
    {"PvxReverbRoomEditor", make<PvxReverbRoomEditor, PvxEditor::kReverb>},
    {"PvxReverbHallEditor", make<PvxReverbHallEditor, PvxEditor::kReverb>},
};

// The font the panels' canvas draws its texts with (the effect framework's Qt back end).
QFont panelFont()
{
    QFont font;
    font.setPixelSize(7);
    font.setFamily(QStringLiteral("Ferrule font 7 Mono"));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QRect frameInPanel(JControl* control)
{
    JRect frame;
    control->GetSize(frame);
    JPoint origin;
    control->GetEditorOffset(origin);
    return QRect(static_cast<int>(frame.left + origin.x), static_cast<int>(frame.top + origin.y),
                 static_cast<int>(frame.right - frame.left), static_cast<int>(frame.bottom - frame.top));
}

QString boxText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The problems of one panel, one line each.
QStringList problemsOf(PvxEditor& widget)
{
    QStringList problems;
    JGuiEditor* editor = widget.guiEditor();
    if (!editor)
        return {QStringLiteral("no panel")};
    const QFontMetrics metrics(panelFont());
    QList<JControl*> shown;
    for (long i = 0; i < editor->GetNumControls(); ++i)
    {
        JControl* control = editor->GetControlByIndex(i);
        if (!control || !control->IsShow())
            continue;
        // The panel's pictures without a parameter (its background and frames, tagged below 0) lie under the
        // controls by design.
        if (control->GetTag() >= 0)
            shown << control;
        auto* field = dynamic_cast<JDrawTextEdit*>(control);
        if (!field)
            continue;
        const QRect box = frameInPanel(control);
        if (metrics.ascent() + metrics.descent() > box.height() + 1)
            problems << QStringLiteral("the texts of field %1 %2 are %3 pixels high")
                            .arg(control->GetTag())
                            .arg(boxText(box))
                            .arg(metrics.ascent() + metrics.descent());
        // Every value the parameter can take, as the field shows it (the parameters have 128 values at most).
        QString widest;
        for (int step = 0; step <= 127; ++step)
        {
            char text[256] = {};
            field->NormalizedToDisplay(static_cast<float>(step) / 127.0f, text, 255);
            const QString shownText = QString::fromLatin1(text);
            if (metrics.horizontalAdvance(shownText) > metrics.horizontalAdvance(widest))
                widest = shownText;
        }
        if (metrics.horizontalAdvance(widest) > box.width())
            problems << QStringLiteral("\"%1\" of field %2 does not fit: %3 pixels in %4")
                            .arg(widest)
                            .arg(control->GetTag())
                            .arg(metrics.horizontalAdvance(widest))
                            .arg(boxText(box));
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
        {
            const QRect a = frameInPanel(shown.at(i));
            const QRect b = frameInPanel(shown.at(j));
            // A knob and its value field are one control of one parameter.
            if (a.intersects(b) && shown.at(i)->GetTag() != shown.at(j)->GetTag())
                problems << QStringLiteral("control %1 %2 lies on control %3 %4")
                                .arg(shown.at(i)->GetTag())
                                .arg(boxText(a))
                                .arg(shown.at(j)->GetTag())
                                .arg(boxText(b));
        }
    return problems;
}

TEST(EffectWords, EveryValueTextOfEveryPanelFitsItsFieldAndNoControlsLieOnEachOther)
{
    for (const Panel& panel : kPanels)
    {
        std::unique_ptr<PvxEditor> widget = panel.make();
        const QStringList problems = problemsOf(*widget);
        EXPECT_TRUE(problems.isEmpty()) << panel.name << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// The check itself sees a value text wider than its field: a field of the wah's panel made narrow.
TEST(EffectWords, TheCheckSeesATextTooWideForItsField)
{
    std::unique_ptr<PvxEditor> widget = make<PvxWahTouchEditor, PvxEditor::kVoiceInsertion>();
    JGuiEditor* editor = widget->guiEditor();
    ASSERT_NE(editor, nullptr);
    JDrawTextEdit* field = nullptr;
    for (long i = 0; i < editor->GetNumControls() && !field; ++i)
        field = dynamic_cast<JDrawTextEdit*>(editor->GetControlByIndex(i));
    ASSERT_NE(field, nullptr);
    JRect frame;
    field->GetSize(frame);
    field->SetSize(JRect{frame.left, frame.top, frame.left + 6, frame.bottom});
    const QStringList problems = problemsOf(*widget);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QStringLiteral("does not fit")))
        << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace effect_words_test
