/*
 * Translates the search bar into one database condition of four terms joined by and. Each box
 * yields a term whether it counts or not, so the condition keeps the same shape; a bad number
 * stops the build and leaves a message instead.
 */
#include "cardsearch.h"

#include <limits>

namespace chronodex::core {

namespace {

using db::Condition;

// A number box's term; false with a message when the text is not a number the field can hold.
bool numberTerm(const std::optional<QString>& typed, const QString& field, const QString& what,
                Condition* term, QString* error) {
    // An absent box still needs a term, so it becomes "field >= 0".
    if (!typed) {
        *term = Condition::compare(field, Condition::Op::Ge, db::Value(std::int64_t(0)));
        return true;
    }
    bool ok = false;
    const qlonglong n = typed->trimmed().toLongLong(&ok);
    // Parsing in 64 bits lets 3000000000 be read and then refused as too large for a 32-bit field,
    // with the same message as letters or an empty box.
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
        *error = QStringLiteral("« %1 » n'est pas un %2 : tapez un nombre entier, sans lettres ni espaces.")
                     .arg(*typed, what);
        return false;
    }
    *term = Condition::eq(field, db::Value(std::int64_t(n)));
    return true;
}

Condition nameTerm(const std::optional<QString>& typed, const QString& field) {
    if (!typed)
        return Condition::compare(field, Condition::Op::Ge, db::Value(QString()));
    return Condition::eq(field, db::Value(*typed));
}

}  // namespace

CardSearchFilter buildCardSearch(const CardSearchTerms& terms) {
    CardSearchFilter out;
    Condition employee, card;
    // The first failing box ends the check, so the clerk sees one message, employee number before
    // card number.
    if (!numberTerm(terms.employeeNumber, QStringLiteral("Num_emp"), QStringLiteral("numéro d'employé"),
                    &employee, &out.error) ||
        !numberTerm(terms.cardNumber, QStringLiteral("Num_car"), QStringLiteral("numéro de carte"), &card,
                    &out.error))
        return out;
    // Case is ignored on the joined condition, which covers both name terms.
    out.condition = (employee && card && nameTerm(terms.firstName, QStringLiteral("Prenom")) &&
                     nameTerm(terms.lastName, QStringLiteral("Nom")))
                        .ignoringCase();
    return out;
}

}  // namespace chronodex::core
