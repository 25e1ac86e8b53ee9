#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <random>

#include "import/importrowmapping.h"

using namespace chronodex;
using namespace chronodex::import;

namespace {

// An Import.DB row with the given key; the row id tells rows apart in the checks.
db::Row punch(int card, int day, int minute, int code, std::int64_t rid) {
    QList<db::Value> v(ImportFieldCount);
    v[Num_succ] = 1;
    v[Card_id] = card;
    v[Date_trav] = QDate(2026, 3, 1).addDays(day);
    v[Punch_time] = minute / 1440.0;
    v[Code_val] = code;
    return {rid, v};
}

// Two dates of punches of a few cards, with equal times on one card, in key order.
QList<db::Row> inKeyOrder() {
    QList<db::Row> rows;
    std::int64_t rid = 1;
    for (int card : {7, 12, 30})
        for (int day : {0, 1}) {
            int code = 0;
            for (int minute : {300, 480, 480, 1020}) {
                rows.append(punch(card, day, minute, minute == 480 ? code++ : 0, rid));
                ++rid;
            }
        }
    return rows;
}

std::vector<std::int64_t> rids(const QList<db::Row>& rows) {
    std::vector<std::int64_t> out;
    for (const db::Row& r : rows)
        out.push_back(r.rid);
    return out;
}

enum class Arrangement { KeyOrder, DateIndexOrder, Reversed, Shuffled, ThreeRuns };

class SortInKeyOrderTest : public testing::TestWithParam<Arrangement> {};

// The rows come back in key order however they were read: in key order already, as the date
// index gives them (one run per date), or in any other order.
TEST_P(SortInKeyOrderTest, GivesTheKeyOrder) {
    const QList<db::Row> expected = inKeyOrder();
    QList<db::Row> rows = expected;
    const auto dateThenCard = [](const db::Row& a, const db::Row& b) {
        const auto key = [](const db::Row& r) {
            return std::make_tuple(r.values[Date_trav].toDate(), r.values[Card_id].toInt(),
                                   r.values[Punch_time].toDouble(), r.values[Code_val].toInt(), r.rid);
        };
        return key(a) < key(b);
    };
    switch (GetParam()) {
        case Arrangement::KeyOrder:
            break;
        case Arrangement::DateIndexOrder:
            std::sort(rows.begin(), rows.end(), dateThenCard);
            break;
        case Arrangement::Reversed:
            std::reverse(rows.begin(), rows.end());
            break;
        case Arrangement::Shuffled:
            std::shuffle(rows.begin(), rows.end(), std::mt19937(42));
            break;
        case Arrangement::ThreeRuns:
            std::sort(rows.begin(), rows.end(), dateThenCard);
            std::rotate(rows.begin(), rows.begin() + 5, rows.end());
            break;
    }
    sortInKeyOrder(&rows);
    EXPECT_EQ(rids(rows), rids(expected));
}

std::string arrangementName(const testing::TestParamInfo<Arrangement>& info) {
    static const char* const names[] = {"KeyOrder", "DateIndexOrder", "Reversed", "Shuffled", "ThreeRuns"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Arrangements, SortInKeyOrderTest,
                         testing::Values(Arrangement::KeyOrder, Arrangement::DateIndexOrder,
                                         Arrangement::Reversed, Arrangement::Shuffled,
                                         Arrangement::ThreeRuns),
                         arrangementName);

}  // namespace
