/*
 * Passes encoded pages from the layout's thread to readers under one mutex. Encoding is done
 * before locking, to keep the lock short, and signals go out after unlocking, because the mutex is
 * not recursive and a directly connected slot may call count or page.
 */
#include "pagestore.h"

#include <QMutexLocker>

namespace chronodex::reports {

void PageStore::begin(const PageFormat& format) {
    QMutexLocker lock(&m_mutex);
    PageSink::begin(format);
}

bool PageStore::addPage(Page page) {
    if (m_refused)
        return false;
    const QByteArray bytes = encodePage(page);
    int count = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_pages.append(bytes);
        count = int(m_pages.size());
    }
    emit pagesAdded(count);
    return true;
}

void PageStore::end() {
    m_complete = true;
    emit completed();
}

int PageStore::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_pages.size());
}

Page PageStore::page(int index) const {
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_pages.size())
        return {};
    // Pages are only appended, so a cached index stays valid.
    if (index != m_cachedIndex) {
        m_cached = decodePage(m_pages[index]);
        m_cachedIndex = index;
    }
    return m_cached;
}

PageFormat PageStore::pageFormat() const {
    QMutexLocker lock(&m_mutex);
    return m_format;
}

}  // namespace chronodex::reports
