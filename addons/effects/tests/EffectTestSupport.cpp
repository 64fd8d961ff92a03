#include "EffectTestSupport.h"

#include <QFile>
#include <QLibrary>

#include <elf.h>

#include <cstring>

namespace effect_test_support
{

std::string format(void (*formatter)(float, char*), float value)
{
    char text[256];
    std::memset(text, 'x', sizeof text);
    formatter(value, text);
    return text;
}

int count(const char* const* items)
{
    int n = 0;
    while (items && items[n])
        ++n;
    return n;
}

QString staged(const char* file)
{
    return QStringLiteral(EFFECT_ADDON_STAGE "/") + QString::fromLatin1(file);
}

IGenericEditorPluginInterface* loadAddOn(const char* file)
{
    QLibrary loaded(staged(file));
    if (!loaded.load())
    {
        ADD_FAILURE() << loaded.errorString().toStdString();
        return nullptr;
    }
    auto factory = reinterpret_cast<R7QFactoryFunction>(loaded.resolve(kAddOnFactorySymbol));
    return factory ? factory() : nullptr;
}

std::set<std::string> exportedNames(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray image = file.readAll();
    std::set<std::string> names;
    if (image.size() < static_cast<qsizetype>(sizeof(Elf64_Ehdr)))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.constData());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.constData() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = image.constData() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.constData() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 0; k < count; ++k)
        {
            const unsigned char binding = ELF64_ST_BIND(symbols[k].st_info);
            if (symbols[k].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(strings + symbols[k].st_name);
        }
    }
    return names;
}

void AddOnsInTheHost::SetUp()
{
    for (const QString& file : m_files)
        m_tree.addFile(file, staged(file.toLatin1().constData()));
    ASSERT_TRUE(m_hosted.open());
    m_component = m_hosted.component;
}

} // namespace effect_test_support
