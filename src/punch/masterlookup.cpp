/*
 * Answers card and model lookups from two maps, going to the store on a first request. An empty
 * optional in a map records that the store has no such record, so a miss is remembered too. After
 * loadCards() has read a branch, card() answers for that branch from memory alone. open() must
 * come first, because the lookups seek on the two cursors it opens.
 */
#include "masterlookup.h"

#include "db/readscope.h"

namespace chronodex::punch {

MasterLookup::MasterLookup(db::Database& db)
    : m_db(db), m_card(db, QStringLiteral("Card.DB")), m_model(db, QStringLiteral("Model.DB")) {}

db::DbError MasterLookup::open() {
    if (db::DbError e = m_card.open())
        return e;
    if (db::DbError e = m_card.setIndexName(QStringLiteral("ixCardNumCar")))
        return e;
    return m_model.open();
}

// Destroys the map entries, so pointers handed out earlier by card() or model() dangle afterwards.
void MasterLookup::clear() {
    m_cards.clear();
    m_models.clear();
    m_loadedBranches.clear();
}

db::DbError MasterLookup::loadCards(int branch) {
    // A cursor of its own keeps the branch filter off m_card, which card() seeks on.
    db::Table cards(m_db, m_card.fileName());
    QList<db::Row> rows;
    db::DbError e = cards.open();
    if (!e)
        e = cards.setIndexName(QStringLiteral("ixCardNumCar"));
    if (!e)
        e = cards.setFilter(db::Condition::eq(QStringLiteral("Num_succ"), branch));
    if (!e)
        e = cards.fetchAll(&rows);
    if (e)
        return e;
    for (const db::Row& row : std::as_const(rows)) {
        StoredCard card = cardFromRow(cards.def(), row);
        // The key is read before the card is moved, and an entry already present stays.
        m_cards.try_emplace({branch, card.Num_car}, std::move(card));
    }
    // Listed after a complete read; a failed one leaves card() seeking singly.
    m_loadedBranches.append(branch);
    return {};
}

const StoredCard* MasterLookup::card(int branch, int cardNumber, db::DbError* error) {
    if (m_loadedBranches.contains(branch)) {
        const auto it = m_cards.find({branch, cardNumber});
        return it != m_cards.end() && it->second ? &*it->second : nullptr;
    }
    auto [it, inserted] = m_cards.try_emplace({branch, cardNumber});
    if (inserted) {
        db::DbError e;
        if (m_card.findKey({branch, cardNumber}, &e))
            it->second = cardFromTable(m_card);
        if (e) {
            *error = e;
            // An entry left here would later read as "no such card" instead of being looked up
            // again.
            m_cards.erase(it);
            return nullptr;
        }
    }
    return it->second ? &*it->second : nullptr;
}

const StoredModel* MasterLookup::model(int branch, const QString& code, db::DbError* error) {
    auto [it, inserted] = m_models.try_emplace({branch, code});
    if (inserted) {
        db::DbError e;
        if (m_model.findKey({branch, code}, &e))
            it->second = modelFromTable(m_model);
        if (e) {
            *error = e;
            m_models.erase(it);
            return nullptr;
        }
    }
    return it->second ? &*it->second : nullptr;
}

const StoredModel* MasterLookup::firstModelOfBranch(int branch, db::DbError* error) {
    // The branch's first model and its record, from one state of the store.
    db::ReadScope scope(m_db);
    db::DbError e;
    if (!m_model.findKey({branch}, &e)) {
        if (e)
            *error = e;
        return nullptr;
    }
    return model(branch, m_model.value(QStringLiteral("Model")).toText(), error);
}

}  // namespace chronodex::punch
