#include "masterlookup.h"

namespace chronodex::punch {

MasterLookup::MasterLookup(db::Database& db)
    : m_card(db, QStringLiteral("Card.DB")), m_model(db, QStringLiteral("Model.DB")) {}

db::DbError MasterLookup::open() {
    if (db::DbError e = m_card.open())
        return e;
    if (db::DbError e = m_card.setIndexName(QStringLiteral("ixCardNumCar")))
        return e;
    return m_model.open();
}

void MasterLookup::clear() {
    m_cards.clear();
    m_models.clear();
}

const StoredCard* MasterLookup::card(int branch, int cardNumber, db::DbError* error) {
    auto [it, inserted] = m_cards.try_emplace({branch, cardNumber});
    if (inserted) {
        db::DbError e;
        if (m_card.findKey({branch, cardNumber}, &e))
            it->second = cardFromTable(m_card);
        if (e) {
            *error = e;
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
    db::DbError e;
    if (!m_model.findKey({branch}, &e)) {
        if (e)
            *error = e;
        return nullptr;
    }
    return model(branch, m_model.value(QStringLiteral("Model")).toText(), error);
}

}  // namespace chronodex::punch
