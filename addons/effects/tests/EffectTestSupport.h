#pragma once
// What the modelled-effect tests share: the texts a formatter writes and the length of a table, the staged
// add-on libraries loaded as the host loads them with their exported names, and the component host over a
// temporary install tree holding some of them, its view shown in a fake host window.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// The status of a refused add-on call.
constexpr int kFailure = static_cast<int>(0x80000008u);

// The path of a staged add-on library file.
QString staged(const char* file);
// A new add-on object of a staged library, or null (a failed load is a test failure).
IGenericEditorPluginInterface* loadAddOn(const char* file);
// The names a shared object defines in its dynamic symbol table.
std::set<std::string> exportedNames(const QString& path);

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
