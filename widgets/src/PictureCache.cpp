/*
 * Keeps one shared block per cache key, so that pictures with equal keys use the same data, and
 * counts how often each block was handed out.
 */
#include "widgets/PictureCache.h"

TCachedData::TCachedData(const QString& key) : m_key(key) {}

TCachedData::~TCachedData() = default;

int TCachedData::users() const
{
    return m_users;
}

TCacheServer::TCacheServer() = default;

TCacheServer::~TCacheServer() = default;

std::shared_ptr<TCachedData> TCacheServer::file(const std::shared_ptr<TCachedData>& block)
{
    if (!block)
        return block;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_blocks.find(block->cacheKey());
    if (found == m_blocks.end())
        found = m_blocks.insert(block->cacheKey(), block);
    // Counted under the lock, for a first filing and a repeat alike.
    ++(*found)->m_users;
    return *found;
}

int TCacheServer::blockCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_blocks.size());
}
