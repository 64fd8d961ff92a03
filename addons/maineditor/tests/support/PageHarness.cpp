#include "PageHarness.h"

#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"

namespace PageKit
{

struct OnlineRig::Parts
{
};

OnlineRig::OnlineRig() : d(std::make_unique<Parts>()) {}

OnlineRig::~OnlineRig() = default;

OnlineRig& OnlineRig::instance()
{
    static OnlineRig rig;
    return rig;
}

bool OnlineRig::available()
{
    return false;
}

R7QIMemAPI* OnlineRig::api() const
{
    return nullptr;
}

bool OnlineRig::isOnline() const
{
    return false;
}

bool OnlineRig::waitOnline(int)
{
    return false;
}

std::vector<Bytes> OnlineRig::parameterChanges() const
{
    return {};
}

void OnlineRig::clearSends() {}

Resolved resolve(R7QIMemAPI*, const QString&, int, int)
{
    return {};
}

QStringList compareWidgetTree(QWidget*, const std::vector<WidgetRow>&)
{
    return {QStringLiteral("not built yet")};
}

QStringList unresolvedAddresses(R7QIMemAPI*, QWidget*)
{
    return {QStringLiteral("not built yet")};
}

QStringList unmappedFonts(QWidget*)
{
    return {QStringLiteral("not built yet")};
}

Edit Edit::drag(int steps)
{
    Edit e;
    e.kind = Drag;
    e.steps = steps;
    return e;
}

Edit Edit::click(QPoint at)
{
    Edit e;
    e.kind = Click;
    e.at = at;
    return e;
}

Edit Edit::typed(const QString& text)
{
    Edit e;
    e.kind = Text;
    e.text = text;
    return e;
}

struct PageHarness::Parts
{
};

PageHarness::PageHarness() : d(std::make_unique<Parts>()) {}

PageHarness::~PageHarness() = default;

R7QIMemAPI* PageHarness::api() const
{
    return nullptr;
}

MainEditorIEditorExtensions* PageHarness::window() const
{
    return nullptr;
}

void PageHarness::adopt(CPartEditor*) {}

void PageHarness::bind(CElementEditor*, int, int) {}

void PageHarness::setVoiceMode(bool) {}

void PageHarness::setDrumVoice(CPartEditor*, int, bool) {}

bool PageHarness::edit(QWidget*, const Edit&)
{
    return false;
}

::testing::AssertionResult PageHarness::expectWrite(const QString&, int, int, int)
{
    return ::testing::AssertionFailure() << "not built yet";
}

::testing::AssertionResult PageHarness::fromInstrument(const QString&, int, int, int)
{
    return ::testing::AssertionFailure() << "not built yet";
}

int PageHarness::editorValue(const QString&, int, int) const
{
    return -1;
}

int PageHarness::instrumentValue(const QString&, int, int) const
{
    return -1;
}

void PageHarness::write(const QString&, int, int, int) {}

QString PageHarness::render(QWidget*, const QString&)
{
    return {};
}

void PageHarness::settle() {}

} // namespace PageKit
