/*
 * Writes dates as ISO text for JSON results, and turns the closed dates a batch left alone into a
 * message and an exit status.
 */
#include "cliclosed.h"

#include <QStringList>

#include "clicommand.h"
#include "tables/closeddates.h"

QJsonArray isoDates(const QList<QDate>& dates) {
    QJsonArray out;
    for (const QDate& d : dates)
        out.append(d.toString(Qt::ISODate));
    return out;
}

int reportClosedDatesLeft(const char* command, const QList<QDate>& left, bool didSomething) {
    if (left.isEmpty())
        return 0;
    QStringList dates;
    for (const QDate& d : left)
        dates.append(d.toString(Qt::ISODate));
    const QString text = chronodex::tables::ClosedDates::untouchedText(int(left.size())) +
                         QStringLiteral(" : ") + dates.join(QStringLiteral(", "));
    // When nothing was done the message is a failure, told in JSON too if asked for; otherwise it
    // is only a notice on standard error.
    if (!didSomething)
        return cliFailure(command, text);
    cliErr() << "chronodex-cli " << command << ": " << text << "\n";
    cliErr().flush();
    return 0;
}
