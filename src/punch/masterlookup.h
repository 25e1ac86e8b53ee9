#pragma once

#include <QString>
#include <map>
#include <optional>
#include <utility>

#include "db/table.h"
#include "punchdaymapping.h"

namespace chronodex::punch {

// Cards by branch and card number, models by branch and code: each looked up once and kept
// until clear(). The conversion clears it for every date (another program may change a card
// between two dates, never inside one, whose transaction holds the write lock).
class MasterLookup {
public:
    explicit MasterLookup(db::Database& db);

    db::DbError open();
    void clear();

    // Null when there is none (or on an error, which is then set).
    const StoredCard* card(int branch, int cardNumber, db::DbError* error);
    const StoredModel* model(int branch, const QString& code, db::DbError* error);
    // The first model of a branch in key order (branch, model).
    const StoredModel* firstModelOfBranch(int branch, db::DbError* error);

private:
    db::Table m_card;
    db::Table m_model;
    std::map<std::pair<int, int>, std::optional<StoredCard>> m_cards;
    std::map<std::pair<int, QString>, std::optional<StoredModel>> m_models;
};

}  // namespace chronodex::punch
