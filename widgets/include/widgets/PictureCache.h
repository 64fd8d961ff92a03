#pragma once

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

#include "widgets/widgets_export.h"

// A block of cut pictures that several widgets of one look can share: a use count and the cache key (the
// widgets' object name). The count is changed only by the cache, under its mutex.
class WIDGETS_EXPORT TCachedData
{
public:
    explicit TCachedData(const QString& key);
    virtual ~TCachedData();

    QString cacheKey() const { return m_key; }
    void clearCacheKey() { m_key.clear(); }
    int users() const;

private:
    friend class TCacheServer;
    QString m_key;
    std::atomic<int> m_users{0};
};

// A picture cache: a widget (a page) that derives from it lets the widgets below it share one block per
// key. Filing a block counts one more user and answers the first block filed under its key. The cache keeps
// the blocks it was given as long as it lives; a widget that shares one keeps it too, so neither outlives the
// other's use. Any thread; one mutex guards the map.
class WIDGETS_EXPORT TCacheServer
{
public:
    TCacheServer();
    virtual ~TCacheServer();

    std::shared_ptr<TCachedData> file(const std::shared_ptr<TCachedData>& block);
    int blockCount() const;

private:
    mutable std::mutex m_mutex; // guards m_blocks
    QMap<QString, std::shared_ptr<TCachedData>> m_blocks;
};
