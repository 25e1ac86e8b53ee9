#pragma once

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "db/database.h"

// A fresh data folder with every table, opened, removed at the end of the test.
class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(chronodex::db::Database::createDataFolder(dataFolder(), exportFolder()));
        ASSERT_FALSE(db.open(dataFolder()));
    }
    QString dataFolder() const { return m_dir.filePath("data"); }
    QString exportFolder() const { return m_dir.filePath("export"); }

    QTemporaryDir m_dir;
    chronodex::db::Database db;
};
