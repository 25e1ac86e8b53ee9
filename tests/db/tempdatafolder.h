#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "teststore.h"

// A fresh store with every table, opened, removed at the end of the test: a data folder or a
// database on the test server, as the test's parameter says (STORE_KINDS below).
class TempDataFolder : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TestStore>(GetParam(), m_dir.path());
        if (!m_store->skipReason().isEmpty())
            GTEST_SKIP() << m_store->skipReason().toStdString();
        ASSERT_FALSE(chronodex::db::Database::createDataFolder(dataFolder(), exportFolder()));
        ASSERT_FALSE(db.open(dataFolder()));
    }
    void TearDown() override { db.close(); }
    // The store's location: the folder, or the server address.
    QString dataFolder() const { return m_store->location(); }
    QString exportFolder() const { return m_dir.filePath("export"); }

    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store;
    chronodex::db::Database db;
};

// Runs every test of a fixture derived from TempDataFolder on both kinds of store.
#define STORE_KINDS(Fixture)                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                       \
        Stores, Fixture, ::testing::Values(StoreKind::Embedded, StoreKind::Server), \
        [](const ::testing::TestParamInfo<StoreKind>& info) { return storeKindName(info.param); })
