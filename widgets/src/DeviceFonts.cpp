#include "widgets/DeviceFonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "widgets/ProductFonts.h"

namespace device_fonts
{

// The pixel sizes with a strike (the build draws one file per size).
constexpr int kStrikePixels[] = {7, 8, 10};

enum class State
{
    Untried,
    InUse,
    Unused,
};

// Written once by the GUI thread under loadMutex, read by any thread.
std::atomic<State> state{State::Untried};

std::mutex& loadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Registers every strike with the font database; false, named once, when one cannot be.
bool registerStrikes()
{
    for (int pixels : kStrikePixels)
    {
        const QString path = QStringLiteral(":/devicefonts/tarnlow-device-%1.bdf").arg(pixels);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0 ||
            !QFontDatabase::applicationFontFamilies(id).contains(NS_Widgets::deviceStrikeFamily(pixels)))
        {
            std::fprintf(stderr,
                         "The %d-pixel device font (%s) could not be loaded; its texts are drawn in %s.\n",
                         pixels, qPrintable(path), qPrintable(NS_Widgets::productFontStandIn()));
            return false;
        }
    }
    return true;
}

// The application going away takes its added fonts with it: the next one loads the strikes again.
void forgetStrikes()
{
    std::lock_guard<std::mutex> lock(loadMutex());
    state.store(State::Untried, std::memory_order_release);
}

bool strikesInUse()
{
    const State known = state.load(std::memory_order_acquire);
    if (known != State::Untried)
        return known == State::InUse;
    const auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return false;
    std::lock_guard<std::mutex> lock(loadMutex());
    if (state.load(std::memory_order_relaxed) == State::Untried)
    {
        const bool wholePixels = qFuzzyCompare(application->devicePixelRatio(), 1.0);
        state.store(wholePixels && registerStrikes() ? State::InUse : State::Unused,
                    std::memory_order_release);
        qAddPostRoutine(forgetStrikes);
    }
    return state.load(std::memory_order_relaxed) == State::InUse;
}

} // namespace device_fonts

QString NS_Widgets::deviceStrikeFamily(int pixels)
{
    for (int strike : device_fonts::kStrikePixels)
        if (strike == pixels)
            return deviceStrikeFamilyPrefix() + QString::number(pixels);
    return {};
}

QFont NS_Widgets::drawnDeviceFont(QFont font)
{
    if (!isProductFontFamily(font.family()))
        return font;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const QString strike = deviceStrikeFamily(pixels);
    // The normal-width face of running text is no device face: it keeps its outlines at every size.
    const bool textFace = font.family().compare(productTextStandIn(), Qt::CaseInsensitive) == 0;
    if (strike.isEmpty() || font.bold() || font.italic() || textFace || !device_fonts::strikesInUse())
    {
        if (font.family().startsWith(deviceStrikeFamilyPrefix()))
            font.setFamily(productFontStandIn());
        return wholePixelDeviceFont(font);
    }
    font.setFamilies({strike, productFontStandIn()});
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>((font.styleStrategy() & ~QFont::PreferAntialias) |
                                                            QFont::NoAntialias));
    return font;
}

bool NS_Widgets::deviceStrikesInUse()
{
    return device_fonts::strikesInUse();
}
