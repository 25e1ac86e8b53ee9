#pragma once

#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <utility>

#include "db/table.h"
#include "punchdaymapping.h"

namespace chronodex::punch {

// Cards by branch and card number, models by branch and code: each looked up once and kept
// until clear(). The conversion clears it for every date whose transaction finds that somebody
// wrote to the store since the previous date (another program may change a card between two
// dates, never inside one, whose transaction holds the write lock) and loads the branch's cards
// at once: one read of a few thousand cards costs less than a lookup each.
class MasterLookup {
public:
    explicit MasterLookup(db::Database& db);

    db::DbError open();
    void clear();
    // Reads every card of a branch now; a card number of that branch then needs no lookup (one
    // that is not there has no card). Two cards with one number: the first in index order wins,
    // as a lookup finds it.
    db::DbError loadCards(int branch);

    // Null when there is none (or on an error, which is then set).
    const StoredCard* card(int branch, int cardNumber, db::DbError* error);
    const StoredModel* model(int branch, const QString& code, db::DbError* error);
    // The first model of a branch in key order (branch, model).
    const StoredModel* firstModelOfBranch(int branch, db::DbError* error);

private:
    db::Database& m_db;
    db::Table m_card;
    db::Table m_model;
    std::map<std::pair<int, int>, std::optional<StoredCard>> m_cards;
    QList<int> m_loadedBranches;
    std::map<std::pair<int, QString>, std::optional<StoredModel>> m_models;
};

}  // namespace chronodex::punch
