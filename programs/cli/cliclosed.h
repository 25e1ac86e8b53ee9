#pragma once

#include <QDate>
#include <QJsonArray>
#include <QList>

// The dates as a JSON array of "YYYY-MM-DD".
QJsonArray isoDates(const QList<QDate>& dates);

// After a batch (convert, authorise, delete): says on standard error which closed dates it left
// untouched ("3 dates clôturées n'ont pas été touchées : …"), and gives the exit status: 1 when
// it left closed dates and did nothing else, 0 otherwise.
int reportClosedDatesLeft(const char* command, const QList<QDate>& left, bool didSomething);
