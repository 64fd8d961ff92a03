/*
 * Formats values, loads staged add-ons, reads their exported names and checks records, images and
 * host windows for the effect tests. Some helpers hand plain results back to the caller, while the
 * expect helpers record test failures themselves. An ASSERT ends only the helper it stands in, so
 * a caller that must stop has to ask for the fatal failure. Direct loading and the host fixture
 * take libraries from the same stage folder.
 */
#include "EffectTestSupport.h"

#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QUuid>
#include <QWidget>

#include <elf.h>

#include <cstring>

#include "devicelink/MeterNotifier.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/Notifiers.h"

namespace effect_test_support
{

std::string format(void (*formatter)(float, char*), float value)
{
    char text[256];
    // Without zeros in the buffer, a formatter that forgets its terminator can't pass by luck.
    std::memset(text, 'x', sizeof text);
    formatter(value, text);
    return text;
}

int count(const char* const* items)
{
    int n = 0;
    // A null list counts as empty, and the closing null isn't counted.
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
    // QLibrary doesn't unload when it is destroyed, so the returned object's code outlives this
    // local.
    QLibrary loaded(staged(file));
    if (!loaded.load())
    {
        ADD_FAILURE() << loaded.errorString().toStdString();
        return nullptr;
    }
    // A missing factory symbol gives null without a recorded failure, so callers have to check the
    // result.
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
        // For a symbol table, sh_link is the index of the section holding its names.
        const char* strings = image.constData() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.constData() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 0; k < count; ++k)
        {
            const unsigned char binding = ELF64_ST_BIND(symbols[k].st_info);
            // Undefined symbols are imports, and local ones can't be linked against from outside;
            // neither is an export.
            if (symbols[k].st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(strings + symbols[k].st_name);
        }
    }
    return names;
}

void expectRecords(IGenericEditorPluginInterface* addOn, const char* file, const char* classId,
                   const char* title, int entries)
{
    int status = -1;
    for (int entry = 1; entry <= entries; ++entry)
    {
        TGP_Information* info = addOn->GP_rawInformation(entry, &status);
        ASSERT_NE(info, nullptr);
        // The comparison is with upper-case hex, so classId has to be written that way.
        EXPECT_EQ(info->classId.toRfc4122().toHex().toUpper(), QByteArray(classId)) << file;
        ASSERT_NE(info->title, nullptr);
        EXPECT_EQ(info->title->toStdString(), title);
        EXPECT_EQ(info->menuPath, nullptr);
        // Released last, after the final read of the record.
        EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
    }
}

void expectImage(const PanelImage& image)
{
    const QImage loaded(QString::fromLatin1(image.path));
    ASSERT_FALSE(loaded.isNull()) << image.path;
    EXPECT_EQ(loaded.width(), image.width) << image.path;
    EXPECT_EQ(loaded.height(), image.frameHeight * image.frames) << image.path;
    if (!image.keyed)
        return;
    // Frame n starts at row n * frameHeight, so each frame's own corner is tested.
    for (int frame = 0; frame < image.frames; ++frame)
        EXPECT_EQ(qAlpha(loaded.pixel(0, frame * image.frameHeight)), 0) << image.path << " frame " << frame;
}

Bound boundAddresses(QWidget* window)
{
    Bound bound;
    // Direct children only: notifiers belonging to nested widgets aren't the window's own.
    for (CSimpleNotifier* notifier : window->findChildren<CSimpleNotifier*>(Qt::FindDirectChildrenOnly))
    {
        if (qobject_cast<CMeterNotifier*>(notifier))
            bound.meters << notifier->namedAddress();
        else
            bound.parameters.insert(notifier->namedAddress());
    }
    return bound;
}

void expectHostOpens(CUserInterfaceServer* server, const char* file, const char* classId, int entries,
                     const char* widgetClass, const std::function<void(QWidget*, int)>& check)
{
    const QUuid id = QUuid::fromRfc4122(QByteArray::fromHex(classId));
    for (int subId = 1; subId <= entries; ++subId)
    {
        QWidget* window = nullptr;
        EXPECT_EQ(server->CS_openEditor(id, subId, &window, nullptr, true), 0) << file << " sub-id " << subId;
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->metaObject()->className(), widgetClass);
        if (check)
            check(window, subId);
        // A fatal failure inside check returns only from check, so the loop has to ask for it.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // A non-null start value shows that the refused call itself clears the pointer; it is never
    // dereferenced.
    QWidget* none = reinterpret_cast<QWidget*>(1);
    EXPECT_EQ(server->CS_openEditor(id, entries + 1, &none, nullptr, true), kFailure) << file;
    EXPECT_EQ(none, nullptr);
}

void AddOnsInTheHost::SetUp()
{
    // The libraries have to be in the tree before the host opens over it.
    for (const QString& file : m_files)
        m_tree.addFile(file, staged(file.toLatin1().constData()));
    ASSERT_TRUE(m_hosted.open());
    m_component = m_hosted.component;
}

} // namespace effect_test_support
