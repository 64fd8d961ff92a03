#pragma once
// What the modelled-effect tests share: the texts a formatter writes and the length of a table, the staged
// add-on libraries loaded as the host loads them with their exported names, and the component host over a
// temporary install tree holding some of them, its view shown in a fake host window.

#include <QString>
#include <QStringList>

class CUserInterfaceServer;
class QWidget;

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "GenericEditorTestSupport.h"
#include "HostedComponent.h"
#include "genericeditor/CompIMPInitialise.h"
#include "memapi/AddOnInterface.h"

namespace effect_test_support
{

// What a formatter writes for a value (into a buffer filled with 'x' first).
std::string format(void (*formatter)(float, char*), float value);
// The entries of a null-ended list.
int count(const char* const* items);

// The text a formatter (named for the failure message) writes for a value.
struct FormatterCase
{
    const char* name;
    void (*formatter)(float, char*);
    float value;
    const char* text;
};

// Each case's formatter writes the case's text.
template <std::size_t N> void expectFormats(const FormatterCase (&cases)[N])
{
    for (const FormatterCase& c : cases)
        EXPECT_EQ(format(c.formatter, c.value), c.text) << c.name << " of " << c.value;
}

// The status of a refused add-on call.
constexpr int kFailure = static_cast<int>(0x80000008u);

// The path of a staged add-on library file.
QString staged(const char* file);
// A new add-on object of a staged library, or null (a failed load is a test failure).
IGenericEditorPluginInterface* loadAddOn(const char* file);
// The names a shared object defines in its dynamic symbol table.
std::set<std::string> exportedNames(const QString& path);

// The records of an add-on's entries 1 .. entries (GP_rawInformation): each with the class id (its sixteen
// bytes in hex) and the title, without a menu path, and released again. The file names the failures.
void expectRecords(IGenericEditorPluginInterface* addOn, const char* file, const char* classId,
                   const char* title, int entries);

// The named addresses of a window's own notifiers: its parameters' and its meters'.
struct Bound
{
    std::set<QString> parameters;
    QStringList meters;
};
Bound boundAddresses(QWidget* window);

// An image a panel names, as the skins give it: its width, the height of one frame, the frames stacked
// vertically, and whether the panel keys it on magenta (each frame's top-left pixel clear).
struct PanelImage
{
    const char* path;
    int width;
    int frameHeight;
    int frames;
    bool keyed;
};
void expectImage(const PanelImage& image);
template <std::size_t N> void expectImages(const PanelImage (&images)[N])
{
    for (const PanelImage& image : images)
        ASSERT_NO_FATAL_FAILURE(expectImage(image));
}

// The component host opens each entry 1 .. entries of the class id (its sixteen bytes in hex) as a window of
// the widget class, which check then looks at (with the sub-id), and refuses entry entries + 1 with no
// window. The file names the failures.
void expectHostOpens(CUserInterfaceServer* server, const char* file, const char* classId, int entries,
                     const char* widgetClass, const std::function<void(QWidget*, int)>& check = {});

// The file names of a table of libraries (each row with a `file`).
template <class Library, std::size_t N> QStringList filesOf(const Library (&libraries)[N])
{
    QStringList files;
    for (const Library& library : libraries)
        files << QString::fromLatin1(library.file);
    return files;
}

// The component host over a temporary install tree holding the given staged libraries, its property page
// activated in a fake host window.
class AddOnsInTheHost : public ::testing::Test
{
protected:
    explicit AddOnsInTheHost(QStringList files) : m_files(std::move(files)) {}
    void SetUp() override;

    QStringList m_files;
    GenericEditorTesting::AddOnTree m_tree;
    GenericEditorTesting::FakeFactoryScope m_factory;
    GenericEditorTesting::HostedComponent m_hosted;
    CompIMPInitialise* m_component = nullptr;
};

} // namespace effect_test_support
