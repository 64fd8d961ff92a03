// The thread sanitizer build's check of its own suppressions (tsan-planted-races.sh beside it runs it): each
// case either plants a race of the kind this project could make, which the sanitizer must still report
// whatever Qt frames surround it, or runs only Qt's own hand-overs between threads, which the suppressions
// must cover.
//
// Usage: tsan_planted_races <case>
//   posted     a worker started from a queued call races with the thread that started it
//   list       a worker grows a list whose old buffer another thread still reads through a stale pointer
//   image      a worker writes into an image's pixels while Qt Gui copies them on the GUI thread
//   marshall   calls of the application server posted from a worker through Qt's queue: the last one's
//              captured object, let go on the GUI thread, races with the worker
//   qt-own     Qt's own work only: queued calls and bare events from a worker, a guarded pointer made first
//   on
//              a worker, large images converted and scaled on Qt's pool
// A planted case ends with the sanitizer's report (exit code 66); qt-own ends with 0 and no report.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/appserver/AppServer.h"

namespace tsan_planted_races
{
// Written by two threads with nothing between them: the planted race. Of external linkage, so that the
// compiler keeps every write.
extern int plantedValue;
int plantedValue = 0;

namespace
{

// Long enough that the worker's access comes after the other thread's on an idle or a busy machine; the
// sanitizer reports the pair in either order, so the pause only makes the report's wording the same each run.
constexpr auto kPause = std::chrono::milliseconds(200);

__attribute__((noinline)) void plantedWorkerWrite(int value)
{
    std::this_thread::sleep_for(kPause);
    plantedValue = value;
}

__attribute__((noinline)) void plantedOwnerWrite(int value)
{
    plantedValue = value;
}

// A worker started by a queued call, which Qt's event loop delivers: the worker's creation passes through
// the loop's delivery of posted events.
int posted(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<std::thread> worker;
    QMetaObject::invokeMethod(
        &app,
        [&worker]
        {
            worker = std::make_unique<std::thread>([] { plantedWorkerWrite(1); });
            plantedOwnerWrite(2);
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    if (!worker)
    {
        std::fprintf(stderr, "posted: the queued call did not run\n");
        return 1;
    }
    worker->join();
    return 0;
}

__attribute__((noinline)) int plantedStaleRead(const int* stale)
{
    return stale[0];
}

// The owner keeps a pointer into a list's buffer while a worker grows the list: the buffer is reallocated by
// Qt Core's array code under the worker.
int list(int, char**)
{
    QList<int> values(16, 7);
    const int* stale = values.constData();
    std::thread worker(
        [&values]
        {
            std::this_thread::sleep_for(kPause);
            for (int i = 0; i < 100000; ++i)
                values.append(i);
        });
    const int read = plantedStaleRead(stale);
    worker.join();
    return read == 7 ? 0 : 1;
}

__attribute__((noinline)) void plantedPixelWrite(uchar* pixels)
{
    std::this_thread::sleep_for(kPause);
    pixels[0] = 0x55;
}

// A worker writes into an image's pixels while the GUI thread copies the image: the copy's memcpy is Qt
// Gui's.
int image(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    uchar* pixels = picture.bits();
    std::thread worker([pixels] { plantedPixelWrite(pixels); });
    const QImage copy = picture.copy();
    worker.join();
    return copy.isNull() ? 1 : 0;
}

__attribute__((noinline)) void plantedCaptureWrite(int value)
{
    plantedValue = value;
}

// Captured by a call: its destructor runs where the call lets go of it.
struct PlantedCapture
{
    PlantedCapture() = default;
    PlantedCapture(const PlantedCapture&) = delete;
    PlantedCapture& operator=(const PlantedCapture&) = delete;
    ~PlantedCapture() { plantedCaptureWrite(3); }
};

// Calls of the application server's kind, posted by a worker through Qt's queue to its dispatcher (the way
// its events may go besides the server's own queue): Qt's loop delivers and deletes them. The first ones
// carry nothing of the worker's and must pass unreported; the last one holds the only reference to a
// planted object, which goes on the GUI thread while the worker writes what its destructor writes.
int marshall(int, char**)
{
    CAppServer* server = CAppServer::Instance();
    QObject* dispatcher = CAppServer::s_marshallDispatcher.load();
    constexpr int kRounds = 50;
    std::atomic<int> calls{0};
    auto planted = std::make_shared<PlantedCapture>();
    std::thread worker(
        [dispatcher, &calls, planted = std::move(planted)]() mutable
        {
            for (int i = 0; i < kRounds; ++i)
                QCoreApplication::postEvent(dispatcher, new TMarshallEvent(nullptr, [&calls] { ++calls; }));
            auto* last = new TMarshallEvent(nullptr, [&calls, planted] { ++calls; });
            planted.reset();
            QCoreApplication::postEvent(dispatcher, last);
            plantedWorkerWrite(1);
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (calls.load() < kRounds + 1 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    const bool ok = calls.load() == kRounds + 1;
    server->release();
    if (!ok)
        std::fprintf(stderr, "marshall: the posted calls did not all run\n");
    return ok ? 0 : 1;
}

// Qt's own work across threads: what the suppressions are for.
std::atomic<int> queuedCalls{0};

class Sink : public QObject
{
public:
    std::atomic<int> events{0};

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
        {
            ++events;
            return true;
        }
        return QObject::event(event);
    }
};

// Converts and scales a picture large enough that Qt Gui cuts the work into segments on its thread pool.
bool convertLargePictures()
{
    QImage picture(1024, 1024, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    bool ok = true;
    for (int round = 0; round < 4; ++round)
    {
        const QImage converted = picture.convertToFormat(QImage::Format_RGB888);
        const QImage scaled = picture.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ok = ok && !converted.isNull() && !scaled.isNull();
        picture = scaled.scaled(1024, 1024).convertToFormat(QImage::Format_ARGB32);
    }
    return ok;
}

// A guarded pointer to an object made first on a worker (as the heartbeat's watchdog posts a call for the
// console's object): Qt allocates the object's count of guarded pointers there and hands it to the GUI
// thread's guarded pointers through its own atomics. Nothing else orders the two threads until the join.
void guardFirstOnAWorker()
{
    QObject guarded;
    std::thread worker(
        [&guarded]
        {
            const QPointer<QObject> first(&guarded);
            std::this_thread::sleep_for(2 * kPause);
        });
    std::this_thread::sleep_for(kPause);
    {
        const QPointer<QObject> second(&guarded);
    }
    worker.join();
}

// Large pictures on Qt's pool; a guarded pointer made first on a worker; from a worker, bare events posted to
// the GUI thread (as the application server wakes its dispatcher) and a signal of an object of the worker's,
// queued to the GUI thread with its argument.
int qtOwn(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bool ok = convertLargePictures();
    guardFirstOnAWorker();
    Sink sink;
    constexpr int kRounds = 200;
    std::thread worker(
        [&sink]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                QCoreApplication::postEvent(&sink, new QEvent(QEvent::User));
                auto* source = new QObject;
                QObject::connect(source, &QObject::destroyed, &sink, [](QObject*) { ++queuedCalls; });
                delete source;
            }
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((queuedCalls.load() < kRounds || sink.events.load() < kRounds) &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    ok = ok && queuedCalls.load() == kRounds && sink.events.load() == kRounds;
    std::printf("qt-own: %s\n", ok ? "done" : "incomplete");
    return ok ? 0 : 1;
}

} // namespace
} // namespace tsan_planted_races

int main(int argc, char** argv)
{
    using namespace tsan_planted_races;
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s posted|list|image|marshall|qt-own\n", argv[0]);
        return 2;
    }
    const char* name = argv[1];
    // Qt's applications take the program's arguments; the case's name is not one of theirs.
    int qtArgc = 1;
    if (std::strcmp(name, "posted") == 0)
        return posted(qtArgc, argv);
    if (std::strcmp(name, "list") == 0)
        return list(qtArgc, argv);
    if (std::strcmp(name, "image") == 0)
        return image(qtArgc, argv);
    if (std::strcmp(name, "marshall") == 0)
        return marshall(qtArgc, argv);
    if (std::strcmp(name, "qt-own") == 0)
        return qtOwn(qtArgc, argv);
    std::fprintf(stderr, "unknown case: %s\n", name);
    return 2;
}
