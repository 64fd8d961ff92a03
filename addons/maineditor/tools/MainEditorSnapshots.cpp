// maineditor_snapshots <folder>: assembles the editor as a host does (the component made through its factory
// export, its memory API, the MIDI port objects, the view object on a host view over a Qt widget of
// 1014 x 679) offscreen, with the main editor add-on loaded from the "Plugins" folder of the install tree
// (TARNLOW_ROOT), and writes one picture per state of the main window to the folder:
//
//     maineditor_mix_edit.png        the mix-edit layout after start-up
//     maineditor_part_edit.png       the part-edit layout
//     maineditor_name_field.png      its part name field holding "Horn Warm Pad", with a margin around it
//     maineditor_adznet_mixing_compare.png  the audio-input tab of the part-edit layout in a mixing compare
//     maineditor_*_library.png       each library slid in over the mix-edit layout (the multi library with
//                                    the editor online), and maineditor_*_library_bank.png in its bank view
//     maineditor_voice_library_rename.png  the voice library's bank view with its rename field open
//     maineditor_voice_compare.png   the voice compare's tints
//     maineditor_startup_error.png   the start-up error "No Audio Port Connection"
//     maineditor_lock_overlay.png    the lock overlay while the instrument compares
//     maineditor_sync_50.png         the synchronisation overlay with its bar at 50 %, the host's menu bar
//                                    disabled under it (its titles still stand out by 3:1)
//     maineditor_strip_menu.png      the right-click menu of part strip 6, drawn where it opens
//     maineditor_page_*.png          every page of the part and multi common trees, the other mixers, and the
//                                    effect panels a part shows only in some states: a drum voice's element
//                                    outputs, the vocoder, the audio input's insertion in both modes
//     sheet_dialog_*.png             every dialog the menus open, at its own size: first those of the offline
//                                    editor, then, with the editor online, those of the instrument's memory,
//                                    and the synchronisation dialog the online button opens
//
// With --daw-host the plug-in's connection names a host of the DAW family, and the program draws only the
// dialog offered there alone (sheet_dialog_vsti_setup.png). Every picture's words are checked (widgets/
// WordCheck.h) with the table of intended exceptions below.
//
// The window is driven through its meta-object, as the add-on's classes are its own. Checks the pictures'
// size and the red frame of the error box; answers 0 when everything was written and checked, else 1 with
// the reason on the error output.
#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "memapi/EditorAddresses.h"
#include "memapi/IMemAPI.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/HostView.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"
#include "vstapi/EditorConnect.h"
#include "widgets/Captions.h"
#include "widgets/WordCheck.h"

namespace MainEditorSnapshots_cpp
{

constexpr int kWidth = 1014;
constexpr int kHeight = 679;

void settle()
{
    for (int round = 0; round < 5; ++round)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The editor opens its window from posted events; on a loaded machine under the sanitizers that has taken
// more than 20 s, so the bound is only a last resort against a window that never comes.
QWidget* findMainWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 120000)
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0)
                return widget;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return nullptr;
}

// The intended exceptions of the words check, with the reason.
const QList<NS_Widgets::WordException> kWordExceptions = {
    {QStringLiteral("no caption names Keyboard/keyboardInstrument"),
     QStringLiteral("the on-screen keyboard is its own picture")},
    {QStringLiteral("selectNormalElement lies on selectElement"),
     QStringLiteral("the part tree's element column is one radio zone behind the eight element tabs")},
    {QStringLiteral("CLibraryList/COnOffButton lies on CLibraryList/COnOffButton"),
     QStringLiteral("a library's two header buttons, 12 pixels apart, reach 3 pixels further for the mouse")},
    {QStringLiteral("KeyFollowGraph lies on KeyFollowGraph2"),
     QStringLiteral("a key-follow graph draws its second curve on a twin of the same place")},
    {QStringLiteral("cutoffkeyFollowGraph lies on hpfkeyFollowGraph"),
     QStringLiteral("the cutoff and high-pass key-follow curves share one graph's place")},
    {QStringLiteral("CenterKey lies on KeyFollowSens"),
     QStringLiteral("a key-follow graph's centre key slider runs under its sensitivity slider's foot")},
    {QStringLiteral("no caption names ElementAllParam Limit"),
     QStringLiteral("an element row's velocity and note ranges show their limits in the fields under them")},
    {QStringLiteral("storeBackground/ lies on storeUserBankList/"),
     QStringLiteral(
         "the store dialog keeps empty scroll controls where its list brings its own, above them")},
    // Names beside their control on its line, read along the line, whose far end comes nearer to a control
    // of the line above or below than to their own.
    {QStringLiteral("caption \"ASSIGN SW lies nearer"),
     QStringLiteral("the keyboard panel's assign switches are named at their left, on their own line")},
    {QStringLiteral("caption \"MUTE\" of buttonMuteAll lies nearer"),
     QStringLiteral("the mixers' mute-all switch is named at its left, in the gap above the first strip")},
    {QStringLiteral("caption \"CONNECT\" of insertionEffectConnectType lies nearer"),
     QStringLiteral("the insertion's connection is named at its left inside the INSERTION A frame")},
    {QStringLiteral("caption \"STARTUP MODE\" of lstStartupMode lies nearer"),
     QStringLiteral("the set-up's start-up mode is named at its left, on its own line")},
    {QStringLiteral("caption \"KEYBOARD VELOCITY\" of btnVelocityFix lies nearer"),
     QStringLiteral("the set-up's keyboard velocity is named at its left, on its own line")},
    {QStringLiteral("caption \"MULTI COMMON\" of btnMaster lies nearer"),
     QStringLiteral("the initialise dialog's common switch is named at its right, on its own line")},
    {QStringLiteral("caption \"PRESET (FAVORITES)\" of btnPresetFavorites lies nearer"),
     QStringLiteral("the data sync's preset switch is named at its right, on its own line")},
    {QStringLiteral("caption \"STORE GLOBAL\" of btnStore lies nearer"),
     QStringLiteral("the hardware utility's store button is named at its left, on its own line")},
    {QStringLiteral("caption \"BPF GAIN\" of textVocoBPF01 lies nearer"),
     QStringLiteral("the vocoder's band gains are named once, at the left of their row")},
    {QStringLiteral("caption \"LFO Wave\" of lfoWave lies nearer"),
     QStringLiteral("the drum LFO's wave switches are named once, at the right of their block")},
    {QStringLiteral("caption \"C>R\" of dialChorusSendToReverb lies nearer to selectReverb"),
     QStringLiteral(
         "the chorus's send to reverb is named at its right; the REVERB bar below reaches under it")},
    {QStringLiteral("no free place for the caption of EffectSuperClass/effectType"),
     QStringLiteral("an effect's type selector stands between its category and its preset under the effect's "
                    "title bar, which names it")},
    {QStringLiteral("no caption names EffectSuperClass/stackEffectParam/EffectParamSuperClass/effectType"),
     QStringLiteral("an effect's type selector stands between its category and its preset under the effect's "
                    "title bar, which names it")},
    // Colours the forms give, just short of the least contrast.
    {QStringLiteral("of Keyboard/labelCtrlSet stands out"),
     QStringLiteral("the controller-set labels are grey 153 on grey 51 as the panel gives them (4.43)")},
    {QStringLiteral("\"Not Assigned\" stands out from its ground by 3.94"),
     QStringLiteral(
         "the set-up dialogs' port lists show an absent port in the dark orange those dialogs give "
         "them (3.94)")},
};

// The problems of the words on every window drawn, in order.
QStringList& wordProblems()
{
    static QStringList problems;
    return problems;
}

// The forms shown in at least one picture, by object name and class.
QSet<QString>& drawnForms()
{
    static QSet<QString> forms;
    return forms;
}

// Whether an intended exception names the problem: all of its words are in it.
bool excepted(const QString& problem)
{
    for (const NS_Widgets::WordException& e : kWordExceptions)
    {
        bool all = true;
        for (const QString& word : e.match.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            all = all && problem.contains(word);
        if (all)
            return true;
    }
    return false;
}

void checkWords(QWidget* window, const QString& name)
{
    wordProblems() << NS_Widgets::wordProblems(window, name, kWordExceptions);
    // Each caption names its own control; every word is large enough and stands out from its ground.
    for (const QStringList& rule :
         {NS_Widgets::captionNearnessProblems(window), NS_Widgets::legibilityProblems(window),
          NS_Widgets::glyphGapProblems(window)})
        for (const QString& problem : rule)
            if (!excepted(problem))
                wordProblems() << name + QStringLiteral(": ") + problem;
    // A form is known by its object name, or by its class or a class it derives from (the libraries share
    // their base's form) where its owner renamed it.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets << window;
    for (QWidget* widget : std::as_const(widgets))
        if (widget->isVisible())
        {
            drawnForms() << widget->objectName();
            for (const QMetaObject* meta = widget->metaObject(); meta; meta = meta->superClass())
                drawnForms() << QString::fromLatin1(meta->className());
        }
}

bool save(QWidget* top, const QDir& folder, const char* name, QImage* image = nullptr)
{
    settle();
    checkWords(top, QString::fromLatin1(name));
    const QImage picture = top->grab().toImage();
    if (picture.size() != QSize(kWidth, kHeight))
    {
        std::fprintf(stderr, "%s: the picture is %dx%d, not %dx%d\n", name, picture.width(), picture.height(),
                     kWidth, kHeight);
        return false;
    }
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!picture.save(path, "PNG"))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", name, qPrintable(path));
        return false;
    }
    if (image)
        *image = picture;
    return true;
}

// The part's name field on its General page holding a name whose letters read as others once they touch,
// with a margin of its page around it (read back by the OCR test name_field_words); the name the field held
// comes back. The field only shows the name: nothing is sent.
bool saveNameField(QWidget* top, const QDir& folder)
{
    settle();
    QLineEdit* field = nullptr;
    for (QLineEdit* edit : top->findChildren<QLineEdit*>(QStringLiteral("voiceNameEdit")))
        if (edit->isVisible())
            field = edit;
    if (!field)
    {
        std::fprintf(stderr, "maineditor_name_field.png: no part name field is shown\n");
        return false;
    }
    const QString held = field->text();
    field->setText(QStringLiteral("Horn Warm Pad"));
    settle();
    checkWords(top, QStringLiteral("maineditor_name_field.png"));
    const QRect area(field->mapTo(top, QPoint(0, 0)) - QPoint(6, 6), field->size() + QSize(12, 12));
    const QString path = folder.filePath(QStringLiteral("maineditor_name_field.png"));
    const bool written = top->grab(area).toImage().save(path, "PNG");
    field->setText(held);
    if (!written)
        std::fprintf(stderr, "maineditor_name_field.png: cannot write %s\n", qPrintable(path));
    return written;
}

bool call(QWidget* window, const char* method, QGenericArgument a = QGenericArgument(),
          QGenericArgument b = QGenericArgument())
{
    if (QMetaObject::invokeMethod(window, method, Qt::DirectConnection, a, b))
        return true;
    std::fprintf(stderr, "the main window has no %s\n", method);
    return false;
}

// The lock overlay's orange over the dark panels: red above green above blue.
bool checkLockTint(const QImage& image)
{
    const QColor seen = image.pixelColor(30, 600);
    if (seen.red() > seen.green() && seen.green() > seen.blue() && seen.red() > 120)
        return true;
    std::fprintf(stderr, "the lock overlay at (30, 600) is %d, %d, %d, not orange\n", seen.red(),
                 seen.green(), seen.blue());
    return false;
}

// The sync bar at 50 %: 285 of the 571 pixels of the bar's rectangle (x 220, y 426 in the window, 24 lower in
// the picture) in the bar's orange, the rest darker.
bool checkSyncBar(const QImage& image)
{
    const QColor bar = image.pixelColor(300, 456);
    const QColor lastOfBar = image.pixelColor(220 + 284, 456);
    const QColor rest = image.pixelColor(220 + 285, 456);
    const QColor far = image.pixelColor(740, 456);
    // The bar is translucent over the mixer's skin, so its pixels are alike in hue, not equal.
    auto orange = [](const QColor& c) { return c.red() > c.green() && c.green() > c.blue(); };
    if (orange(bar) && orange(lastOfBar) && bar.red() > rest.red() + 30 &&
        lastOfBar.red() > rest.red() + 30 && lastOfBar.red() > far.red() + 30)
        return true;
    std::fprintf(stderr, "the sync bar is not 285 pixels of orange: %d,%d,%d | %d,%d,%d | %d,%d,%d\n",
                 bar.red(), bar.green(), bar.blue(), lastOfBar.red(), lastOfBar.green(), lastOfBar.blue(),
                 rest.red(), rest.green(), rest.blue());
    return false;
}

// The menu bar of the host window the editor sits in; null when there is none.
QMenuBar* hostMenuBar(QWidget* window)
{
    for (QWidget* above = window; above; above = above->parentWidget())
        if (auto* host = qobject_cast<QMainWindow*>(above))
            return host->menuBar();
    return nullptr;
}

// While the synchronisation (a dialog) holds the window the host's menu bar is disabled, yet a person still
// sees that its menus are there: in the picture the ink of every title stands out from its square by at
// least 3:1 (the guidelines' least contrast for a control's parts).
bool checkDisabledMenuTitles(QWidget* top, QWidget* window, const QImage& image)
{
    QMenuBar* bar = hostMenuBar(window);
    if (!bar || bar->isEnabled())
    {
        std::fprintf(stderr, "the host's menu bar is %s under the synchronisation\n",
                     bar ? "enabled" : "missing");
        return false;
    }
    for (QAction* action : bar->actions())
    {
        const QRect square = bar->actionGeometry(action).translated(bar->mapTo(top, QPoint(0, 0)));
        if (!action->isVisible() || square.isEmpty())
            continue;
        const QColor ground = image.pixelColor(square.topLeft() + QPoint(1, 1));
        double most = 1.0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                most = std::max(most, NS_Widgets::contrastRatio(image.pixelColor(x, y), ground));
        if (most < 3.0)
        {
            std::fprintf(stderr,
                         "the disabled menu title \"%s\" stands out from its square by %.2f:1, under 3:1\n",
                         qPrintable(action->text()), most);
            return false;
        }
    }
    return true;
}

// Right-clicks the strip of part 6 and writes the window with the menu drawn where it opened; the menu must
// hold the fourteen entries of a part strip in multi mode (three of them separators). The picture is taken
// once the menu is open and the window has enabled the host's menu bar again (it does so a moment after the
// synchronisation overlay goes), not after a fixed time, so the bar's titles look the same on every run.
bool saveStripMenu(QWidget* top, QWidget* window, const QDir& folder)
{
    QWidget* strip = window->findChild<QWidget*>(QStringLiteral("MixerPartLBar6"));
    if (!strip)
    {
        std::fprintf(stderr, "the main window has no strip MixerPartLBar6\n");
        return false;
    }
    QMenuBar* bar = hostMenuBar(window);
    bool written = false;
    bool barEnabled = false;
    int entries = 0;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                         if (!menu || !menu->isVisible())
                             return;
                         barEnabled = !bar || bar->isEnabled();
                         if (!barEnabled && waited.elapsed() < 10000)
                             return;
                         poll.stop();
                         entries = static_cast<int>(menu->actions().size());
                         QImage picture = top->grab().toImage();
                         {
                             QPainter painter(&picture);
                             painter.drawPixmap(top->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))),
                                                menu->grab());
                         }
                         const QString path = folder.filePath(QStringLiteral("maineditor_strip_menu.png"));
                         written = barEnabled && picture.save(path, "PNG");
                         menu->hide();
                     });
    poll.start();
    const QPoint local(120, 12);
    QContextMenuEvent request(QContextMenuEvent::Mouse, local, strip->mapToGlobal(local));
    QCoreApplication::sendEvent(strip, &request);
    poll.stop();
    settle();
    if (!barEnabled)
    {
        std::fprintf(stderr, "the host's menu bar was still disabled under the strip menu\n");
        return false;
    }
    if (!written || entries != 14)
    {
        std::fprintf(stderr, "the strip menu was %s with %d entries, not 14\n",
                     written ? "written" : "not written", entries);
        return false;
    }
    return true;
}

// Clicks the main window's button of that name as a user does; false when there is none to click.
bool clickButton(QWidget* window, const char* name)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (button->isVisible() && button->isEnabled())
        {
            button->click();
            settle();
            return true;
        }
    std::fprintf(stderr, "the main window shows no button %s to click\n", name);
    return false;
}

// Clicks the select button of a row of the mixer shown, counted from the top: 0 the multi common row (its
// "G"), 1 the first part.
bool clickMixerRow(QWidget* window, int row)
{
    QList<QAbstractButton*> rows;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (qstrcmp(button->metaObject()->className(), "CMixerPartSelect") == 0 && button->isVisible())
            rows << button;
    std::sort(rows.begin(), rows.end(),
              [&](QAbstractButton* a, QAbstractButton* b)
              { return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y(); });
    if (row >= rows.size())
    {
        std::fprintf(stderr, "the main window shows no mixer row %d to select\n", row);
        return false;
    }
    rows.at(row)->click();
    settle();
    return true;
}

// The libraries, each opened by its slot (the arpeggio library on the first arpeggio slot, the wave library
// on the first element) and slid in over the mix-edit layout, drawn in the view it opens in and, for those
// that have one, in the bank view its bank switch shows; the category switch then gives the view back. The
// multi library opens only while the editor is online.
struct LibraryEntry
{
    const char* slot;
    bool numbered;
    const char* picture;
    const char* bankPicture;
    const char* renamePicture;
};
const LibraryEntry kLibraries[] = {
    {"voiceLibrary", false, "maineditor_voice_library.png", "maineditor_voice_library_bank.png",
     "maineditor_voice_library_rename.png"},
    {"arpeggioLibrary", true, "maineditor_arpeggio_library.png", "maineditor_arpeggio_library_bank.png",
     nullptr},
    {"waveLibrary", true, "maineditor_wave_library.png", "maineditor_wave_library_bank.png", nullptr},
};
const LibraryEntry kMultiLibrary = {"multiLibrary", false, "maineditor_multi_library.png", nullptr, nullptr};

// The voice library's bank view with the rename field open on the third voice of Normal User 1 (its row
// follows the eight preset banks' 128 voices each), then the rename given up.
bool saveRename(QWidget* top, QWidget* window, const QDir& folder, const char* picture)
{
    constexpr int kThirdUserVoice = 8 * 128 + 2;
    QWidget* panel = nullptr;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->inherits("LibraryVoice") && widget->isVisible())
            panel = widget;
    if (!panel ||
        !QMetaObject::invokeMethod(panel, "doRename", Qt::DirectConnection, Q_ARG(int, kThirdUserVoice)))
    {
        std::fprintf(stderr, "the voice library shows no rename\n");
        return false;
    }
    settle();
    QWidget* field = nullptr;
    for (QWidget* widget : panel->findChildren<QWidget*>())
        if (widget->inherits("CNameEditor") && widget->isVisible())
            field = widget;
    if (!field)
    {
        std::fprintf(stderr, "the voice library's rename opened no name field\n");
        return false;
    }
    const bool ok = save(top, folder, picture);
    return QMetaObject::invokeMethod(panel, "nameEditorAbort", Qt::DirectConnection) && ok;
}

bool saveLibrary(QWidget* top, QWidget* window, const QDir& folder, const LibraryEntry& library)
{
    const bool opened =
        library.numbered ? call(window, library.slot, Q_ARG(int, 0)) : call(window, library.slot);
    bool ok = opened && call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 0)) &&
              save(top, folder, library.picture);
    if (ok && library.bankPicture)
        ok = clickButton(window, "buttonBank") && save(top, folder, library.bankPicture) &&
             (!library.renamePicture || saveRename(top, window, folder, library.renamePicture)) &&
             clickButton(window, "buttonCategory");
    return ok && call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 0));
}

bool saveLibraries(QWidget* top, QWidget* window, const QDir& folder)
{
    bool ok = true;
    for (const LibraryEntry& library : kLibraries)
        ok = ok && saveLibrary(top, window, folder, library);
    return ok;
}

// The pages of the part and multi common trees, each opened by its tree button in the edit screen, and the
// other mixers: the large audio-input mixer, and voice mode's large and small mixers.
struct PageEntry
{
    const char* button;
    const char* picture;
};
const PageEntry kPartPages[] = {
    {"selectPartCommonArpeggiator", "maineditor_page_arpeggiator.png"},
    {"selectPartCommonControlSet", "maineditor_page_control_set.png"},
    {"selectPartCommonLFO", "maineditor_page_part_lfo.png"},
    {"selectPartCommonEffect", "maineditor_page_part_effect.png"},
    {"selectElementOscillatorPitch", "maineditor_page_oscillator_pitch.png"},
    {"selectElementFilter", "maineditor_page_filter.png"},
    {"selectElementFilterScale", "maineditor_page_filter_scale.png"},
    {"selectElementAmplitude", "maineditor_page_amplitude.png"},
    {"selectElementAmplitudeScale", "maineditor_page_amplitude_scale.png"},
    {"selectElementLFOEQ", "maineditor_page_element_lfo_eq.png"},
    {"selectNormalElementAll", "maineditor_page_element_all.png"},
    {"selectPartCommonGeneral", "maineditor_page_part_general.png"},
};
const PageEntry kCommonPages[] = {
    {"selectMultiCommonEffect", "maineditor_page_multi_effect.png"},
    {"selectMultiCommonMasterFXEQ", "maineditor_page_master_fx_eq.png"},
    {"selectMultiCommonMultiName", "maineditor_page_multi_name.png"},
    {"selectGlobalSettings", "maineditor_page_global_settings.png"},
    {"selectGlobalSettingsControllerAssign", "maineditor_page_controller_assign.png"},
    {"selectGlobalSettingsMicroTuning", "maineditor_page_micro_tuning.png"},
};

bool savePages(QWidget* top, QWidget* window, const QDir& folder)
{
    bool ok = call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3));
    for (const PageEntry& page : kPartPages)
        ok = ok && clickButton(window, page.button) && (!page.picture || save(top, folder, page.picture));
    ok = ok && clickMixerRow(window, 0);
    for (const PageEntry& page : kCommonPages)
        ok = ok && clickButton(window, page.button) && (!page.picture || save(top, folder, page.picture));
    ok = ok && call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) &&
         call(window, "selectADzNetTab", Q_ARG(bool, false)) &&
         save(top, folder, "maineditor_adznet_mixer.png") &&
         call(window, "selectPartTab", Q_ARG(bool, false));
    // Voice mode, as the mode button switches it: the voice mixers, large and beside a page.
    ok = ok && clickButton(window, "btnVoice") && save(top, folder, "maineditor_voice_mode.png") &&
         call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3)) &&
         save(top, folder, "maineditor_voice_part_edit.png") &&
         call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) && clickButton(window, "btnMulti") &&
         clickMixerRow(window, 1);
    return ok;
}

// Sets a parameter as an edit does, by its named address (channel: the part, or 0); false when the model
// does not take the value.
bool setParameter(IMemAPI* api, const char* address, int channel, int value)
{
    QObject holder;
    CSimpleNotifier* parameter =
        api ? CSimpleNotifier::Create(*api, &holder, QString::fromLatin1(address), channel, nullptr)
            : nullptr;
    if (parameter)
        parameter->setValue(value);
    settle();
    if (parameter && parameter->getValue() == value)
        return true;
    std::fprintf(stderr, "the parameter %s did not take %d\n", address, value);
    return false;
}

// A parameter's value by its named address; -1 when the model does not know it.
int parameterValue(IMemAPI* api, const char* address, int channel)
{
    QObject holder;
    CSimpleNotifier* parameter =
        api ? CSimpleNotifier::Create(*api, &holder, QString::fromLatin1(address), channel, nullptr)
            : nullptr;
    return parameter ? parameter->getValue() : -1;
}

// Switches the audio input's insertion on or off in multi mode. The instrument runs a limited number of
// insertions at once, so the parts' switches go off first (their values kept in parts) and come back after.
bool setAudioInsertion(IMemAPI* api, bool on, QList<int>& parts)
{
    constexpr const char* kPartSwitch = "FEkMultiPartParam8/kInsertionSwitch";
    constexpr const char* kAudioSwitch = "00kMultiAudioInputPartParam8/kInsertionSwitch";
    constexpr int kParts = 16;
    bool ok = true;
    if (on)
    {
        parts.clear();
        for (int part = 0; part < kParts; ++part)
        {
            parts << parameterValue(api, kPartSwitch, part);
            ok = ok && setParameter(api, kPartSwitch, part, 0);
        }
        return ok && setParameter(api, kAudioSwitch, 0, 1);
    }
    ok = setParameter(api, kAudioSwitch, 0, 0);
    for (int part = 0; part < static_cast<int>(parts.size()); ++part)
        ok = ok && setParameter(api, kPartSwitch, part, parts.at(part));
    return ok;
}

// The part of the first mixer row, which savePages leaves selected.
constexpr int kFirstPart = 0;

// The effect panels a part shows only in some states, each drawn in its state, which is then undone: the
// vocoder as the first part's insertion, the element outputs of a drum voice, and the audio input's insertion
// (always shown in voice mode, in multi mode while its switch is on).
bool saveEffectStates(QWidget* top, QWidget* window, IMemAPI* api, const QDir& folder)
{
    constexpr const char* kInsertionType = "FEkVoiceInsertionParam16/kTypeIndex";
    constexpr const char* kConnectType = "FEkVoiceInsertionParam8/kConnectType";
    constexpr const char* kVoiceType = "FEkVoiceCommon/kType";
    constexpr int kVocoderConnect = 3;
    bool ok =
        call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3)) &&
        clickButton(window, "selectPartCommonEffect") && setParameter(api, kInsertionType, kFirstPart, 1) &&
        setParameter(api, kConnectType, kFirstPart, kVocoderConnect) &&
        clickButton(window, "selectVocoder") && save(top, folder, "maineditor_page_part_vocoder.png") &&
        setParameter(api, kConnectType, kFirstPart, 0) && setParameter(api, kInsertionType, kFirstPart, 0);
    ok = ok && setParameter(api, kVoiceType, kFirstPart, 1) &&
         clickButton(window, "selectPartCommonEffect") &&
         save(top, folder, "maineditor_page_part_effect_drum.png") &&
         setParameter(api, kVoiceType, kFirstPart, 0);
    // Voice mode shows the audio input's insertion without its switch.
    ok = ok && call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) &&
         clickButton(window, "btnVoice") && call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3)) &&
         call(window, "selectADzNetTab", Q_ARG(bool, false)) &&
         save(top, folder, "maineditor_page_audio_input_insertion.png") &&
         call(window, "selectPartTab", Q_ARG(bool, false)) &&
         call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) && clickButton(window, "btnMulti") &&
         clickMixerRow(window, 1);
    // Multi mode shows it while the audio input's insertion switch is on.
    QList<int> partSwitches;
    ok = ok && call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3)) &&
         call(window, "selectADzNetTab", Q_ARG(bool, false)) && setAudioInsertion(api, true, partSwitches) &&
         save(top, folder, "maineditor_page_audio_input_insertion_multi.png") &&
         setAudioInsertion(api, false, partSwitches) && call(window, "selectPartTab", Q_ARG(bool, false)) &&
         call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) && clickMixerRow(window, 1);
    return ok;
}

// When a dialog's menu entry is offered and enabled: in the offline editor, once the editor is online (the
// instrument answered), or only in a host of the DAW family (the tool's second run, --daw-host).
enum class Offered
{
    Offline,
    Online,
    DawHost
};

// The dialogs the menus open, by the words of their entries, and the object names of their forms. Each is
// opened through its menu entry as a user does, drawn at its own size to sheet_<name>.png, checked and
// closed again.
struct DialogEntry
{
    const char* entry;
    const char* form;
    const char* picture;
    Offered offered;
};
const DialogEntry kDialogs[] = {
    {"Data Sync...", "bulkDialog", "sheet_dialog_data_sync.png", Offered::Offline},
    {"Setup...", "setup", "sheet_dialog_setup.png", Offered::Offline},
    {"Import...", "import", "sheet_dialog_import.png", Offered::Offline},
    {"Store Voice...", "storeSuperClass", "sheet_dialog_store_voice.png", Offered::Offline},
    {"Initialize Current Mixing...", "initMixing", "sheet_dialog_initialize_mixing.png", Offered::Offline},
    {"Initialize Current Part Voice...", "initPart", "sheet_dialog_initialize_part_voice.png",
     Offered::Offline},
    {"About", "about", "sheet_dialog_about.png", Offered::Offline},
    {"Hardware Utility...", "utility", "sheet_dialog_hardware_utility.png", Offered::Online},
    {"Store Mixing...", "storeSuperClass", "sheet_dialog_store_mixing.png", Offered::Online},
    {"VSTi Setup...", "setupVSTi", "sheet_dialog_vsti_setup.png", Offered::DawHost},
};

QAction* menuAction(QWidget* top, const QString& words)
{
    for (QMenu* menu : top->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (QString(action->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == words)
                return action;
    return nullptr;
}

QWidget* shownForm(const char* form)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(form) && widget->isVisible())
            return widget;
    return nullptr;
}

// The menu entry, once the editor has enabled it (it enables its menus a moment after a change of state);
// null when it is not offered or stays disabled.
QAction* enabledEntry(QWidget* top, const char* entry)
{
    QElapsedTimer waited;
    waited.start();
    for (;;)
    {
        QAction* action = menuAction(top, QString::fromLatin1(entry));
        if ((action && action->isEnabled()) || waited.elapsed() > 5000)
            return action && action->isEnabled() ? action : nullptr;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Draws the form a user's action has just shown at its own size, checks its words and closes it.
bool saveShownForm(const QDir& folder, const char* form, const char* picture, const char* action)
{
    settle();
    QWidget* window = shownForm(form);
    if (!window)
    {
        std::fprintf(stderr, "%s showed no %s\n", action, form);
        return false;
    }
    checkWords(window, QString::fromLatin1(picture));
    bool ok = window->grab().toImage().save(folder.filePath(QString::fromLatin1(picture)), "PNG");
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", picture);
    window->close();
    settle();
    return ok;
}

// Draws every dialog offered in this state; each must be offered and enabled, and show its form.
bool saveDialogs(QWidget* top, const QDir& folder, Offered state)
{
    bool ok = true;
    for (const DialogEntry& dialog : kDialogs)
    {
        if (dialog.offered != state)
            continue;
        QAction* action = enabledEntry(top, dialog.entry);
        if (!action)
        {
            std::fprintf(stderr, "the menu entry %s is not offered or stays disabled\n", dialog.entry);
            ok = false;
            continue;
        }
        action->trigger();
        ok = saveShownForm(folder, dialog.form, dialog.picture, dialog.entry) && ok;
    }
    return ok;
}

// The editor's online state, as the instrument's answer to the editor's request sets it.
void setOnline(IMemAPI* api, bool online)
{
    using namespace EditorAddresses;
    (void)api->MAPI_setIndParam(kEditorState, kOnline, 0, online ? kOnlineValue : 0, 0xFFFFFFFFu,
                                IMemAPI::ePostUpdate);
    settle();
}

// The plug-in's connection in a host of the DAW family, which offers its audio inputs for the instrument's
// outputs; nothing is sent anywhere.
class DawHostConnection : public VstIVstConnect
{
public:
    void writeMidi(const void*, std::int32_t) override {}
    std::vector<VSTiAudioPort::AudioPortInfo>* getAudioPortList() override { return &m_ports; }
    void setAudioPortList(const char**) override {}
    std::vector<VSTiMidiPort::MidiOutPortInfo>* getMidiOutPortList() override { return nullptr; }
    void setMidiOutPort(const char*) override {}
    void editorPartSyncMidiCh(std::uint32_t) override {}
    void storeUserBank(VoiceBank::Bank, std::int32_t) override {}
    void keyMouseEventNotification(std::int32_t, std::uint32_t) override {}
    void valueChangedNotification(std::uint32_t) override {}
    void changeLatencyTrigger() override {}
    bool isAudioPortConnectNecessaryHost() override { return false; }
    VSTHostType::HostType getVSTHostType() override { return VSTHostType::kDAWHost; }

private:
    std::vector<VSTiAudioPort::AudioPortInfo> m_ports{{"Audio Input 1/2 (Stereo Bus)", "in-1"},
                                                      {"Audio Input 3/4 (Stereo Bus)", "in-2"},
                                                      {"Audio Input 5", "in-3"},
                                                      {"Audio Input 6", "in-4"}};
};

// The forms of the caption table that no picture shows; every form must be drawn in some picture.
QStringList undrawnForms()
{
    QFile file(QStringLiteral(":/captions/captions.json"));
    QHash<QString, NS_Widgets::CaptionTable> forms;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !NS_Widgets::parseCaptionTables(file.readAll(), forms, error))
        return {QStringLiteral("the caption table cannot be read: %1").arg(error)};
    QStringList names = forms.keys();
    names.sort();
    QStringList undrawn;
    for (const QString& form : std::as_const(names))
    {
        // The dialogs of the DAW host's run are drawn there.
        bool elsewhere = false;
        for (const DialogEntry& dialog : kDialogs)
            elsewhere =
                elsewhere || (dialog.offered == Offered::DawHost && form == QLatin1String(dialog.form));
        if (!drawnForms().contains(form) && !elsewhere)
            undrawn << QStringLiteral("the form %1 is drawn in no picture").arg(form);
    }
    return undrawn;
}

} // namespace MainEditorSnapshots_cpp

using MainEditorSnapshots_cpp::call;
using MainEditorSnapshots_cpp::checkDisabledMenuTitles;
using MainEditorSnapshots_cpp::checkLockTint;
using MainEditorSnapshots_cpp::checkSyncBar;
using MainEditorSnapshots_cpp::clickButton;
using MainEditorSnapshots_cpp::DawHostConnection;
using MainEditorSnapshots_cpp::findMainWindow;
using MainEditorSnapshots_cpp::kHeight;
using MainEditorSnapshots_cpp::kMultiLibrary;
using MainEditorSnapshots_cpp::kWidth;
using MainEditorSnapshots_cpp::Offered;
using MainEditorSnapshots_cpp::save;
using MainEditorSnapshots_cpp::saveDialogs;
using MainEditorSnapshots_cpp::saveEffectStates;
using MainEditorSnapshots_cpp::saveLibraries;
using MainEditorSnapshots_cpp::saveLibrary;
using MainEditorSnapshots_cpp::saveNameField;
using MainEditorSnapshots_cpp::savePages;
using MainEditorSnapshots_cpp::saveShownForm;
using MainEditorSnapshots_cpp::saveStripMenu;
using MainEditorSnapshots_cpp::setOnline;
using MainEditorSnapshots_cpp::settle;
using MainEditorSnapshots_cpp::undrawnForms;
using MainEditorSnapshots_cpp::wordProblems;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool dawHost = argc == 3 && qstrcmp(argv[2], "--daw-host") == 0;
    if (argc < 2 || (argc == 3 && !dawHost) || argc > 3)
    {
        std::fprintf(stderr, "usage: maineditor_snapshots <folder> [--daw-host]\n");
        return 1;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
    {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    component->createMemAPI();
    // In a DAW host the plug-in hands its connection to the memory API before the view opens.
    DawHostConnection connection;
    auto* product = dynamic_cast<R7QIMemAPI*>(component->memApi());
    if (dawHost && product)
        product->MAPI_setVSTConnectInterface(&connection);
    component->VST_MPConnect();
    QWidget top;
    top.resize(kWidth, kHeight);
    auto* container = new QWidget(&top);
    container->setGeometry(0, 0, kWidth, kHeight);
    top.show();
    QtHostView view(container);
    auto* page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    page->VST_SetObjects(component);
    void* handle = reinterpret_cast<void*>(handleOfHostView(&view));
    const tagRECT rect{0, 0, kWidth, kHeight};
    bool ok = page->Activate(&handle, &rect, false) == S_OK;
    if (!ok)
        std::fprintf(stderr, "the view did not activate\n");
    // The host shows the view; the first showing opens the default editors.
    if (ok)
        page->Show(1);

    QWidget* window = ok ? findMainWindow() : nullptr;
    if (ok && !window)
    {
        std::fprintf(stderr,
                     "no main editor window was opened (is the add-on staged in the Plugins folder?)\n");
        ok = false;
    }
    if (ok && dawHost)
        ok = saveDialogs(&top, folder, Offered::DawHost);
    else if (ok)
    {
        QImage error;
        ok = save(&top, folder, "maineditor_mix_edit.png") &&
             call(window, "screenShift", Q_ARG(bool, true), Q_ARG(int, 3)) &&
             save(&top, folder, "maineditor_part_edit.png") && saveNameField(&top, folder) &&
             call(window, "selectADzNetTab", Q_ARG(bool, false)) &&
             call(window, "showCompare", Q_ARG(int, 0), Q_ARG(bool, true)) &&
             save(&top, folder, "maineditor_adznet_mixing_compare.png") &&
             call(window, "showCompare", Q_ARG(int, 0), Q_ARG(bool, false)) &&
             call(window, "selectPartTab", Q_ARG(bool, false)) &&
             call(window, "screenShift", Q_ARG(bool, false), Q_ARG(int, 3)) &&
             saveLibraries(&top, window, folder) &&
             call(window, "showCompare", Q_ARG(int, 1), Q_ARG(bool, true)) &&
             save(&top, folder, "maineditor_voice_compare.png") &&
             call(window, "showCompare", Q_ARG(int, 1), Q_ARG(bool, false)) &&
             call(window, "initialError", Q_ARG(int, 5000),
                  Q_ARG(QString, QStringLiteral("No Audio Port Connection"))) &&
             save(&top, folder, "maineditor_startup_error.png", &error);
        QImage lock, sync;
        ok = ok && call(window, "initialError", Q_ARG(int, 0), Q_ARG(QString, QString())) &&
             call(window, "selfCompare", Q_ARG(bool, true)) &&
             save(&top, folder, "maineditor_lock_overlay.png", &lock) && checkLockTint(lock) &&
             call(window, "selfCompare", Q_ARG(bool, false)) && call(window, "waitSync", Q_ARG(bool, true)) &&
             call(window, "progressSync", Q_ARG(int, 50)) &&
             save(&top, folder, "maineditor_sync_50.png", &sync) && checkSyncBar(sync) &&
             checkDisabledMenuTitles(&top, window, sync) && call(window, "waitSync", Q_ARG(bool, false)) &&
             saveStripMenu(&top, window, folder) && savePages(&top, window, folder) &&
             saveEffectStates(&top, window, component->memApi(), folder) &&
             saveDialogs(&top, folder, Offered::Offline);
        // The offline editor's online button opens the synchronisation dialog.
        ok = ok && clickButton(window, "btnOnline") &&
             saveShownForm(folder, "syncDialog", "sheet_dialog_sync.png", "the online button");
        // The dialogs of the instrument's own memory, offered once the editor is online.
        if (ok && component->memApi())
        {
            setOnline(component->memApi(), true);
            ok = saveLibrary(&top, window, folder, kMultiLibrary) &&
                 saveDialogs(&top, folder, Offered::Online);
            setOnline(component->memApi(), false);
        }
        // The red frame of the error box, below the 24-pixel menu bar.
        if (ok && error.pixelColor(220, 450) != QColor(204, 0, 0))
        {
            const QColor seen = error.pixelColor(220, 450);
            std::fprintf(stderr, "the error box's frame at (220, 450) is %d, %d, %d, not 204, 0, 0\n",
                         seen.red(), seen.green(), seen.blue());
            ok = false;
        }
        if (window)
            call(window, "initialError", Q_ARG(int, 0), Q_ARG(QString, QString()));
    }

    if (ok && !dawHost)
        wordProblems() << undrawnForms();
    for (const QString& problem : std::as_const(wordProblems()))
        std::fprintf(stderr, "words: %s\n", qPrintable(problem));
    if (!wordProblems().isEmpty())
    {
        std::fprintf(stderr, "%d problems with the words on the windows\n",
                     static_cast<int>(wordProblems().size()));
        ok = false;
    }

    page->Deactivate();
    if (dawHost && product)
        product->MAPI_setVSTConnectInterface(nullptr);
    page->Release();
    component->Release();
    settle();
    return ok ? 0 : 1;
}
