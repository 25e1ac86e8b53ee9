/*
 * Checks the table of calculation rules from two sides. The first test walks the table itself:
 * ids, names and the French and English sentences. The second runs PunchDayEngine over many
 * generated days and gathers the rule ids from its trail, to show that each rule in the table is
 * reached. Sweep makes those days from one generator with a fixed seed; its state moves on with
 * each draw, so adding, removing or reordering a draw changes all the values drawn after it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <random>

#include "calc/calcrule.h"
#include "calc/punchdayengine.h"

using namespace chronodex::calc;

namespace {

TEST(CalcRuleTable, EveryIdHasItsOwnNameAndBothSentences) {
    const auto rules = calcRuleTexts();
    // An assertion that stops the test, because the loop indexes the table up to kCalcRuleCount
    // and would read past the end of a shorter one.
    ASSERT_EQ(int(rules.size()), kCalcRuleCount);
    QSet<QString> names, french, english;
    for (int i = 0; i < kCalcRuleCount; ++i) {
        const CalcRuleText& r = rules[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(int(r.id), i);
        // Compares addresses, not contents: the lookup by id must return the table's own entry.
        // With the check above, this ties each id to its position in the table.
        EXPECT_EQ(&calcRuleText(r.id), &r);
        const QString fr = QString::fromUtf8(r.french);
        const QString en = QString::fromUtf8(r.english);
        EXPECT_FALSE(fr.isEmpty());
        EXPECT_FALSE(en.isEmpty());
        EXPECT_NE(fr, en);
        // Two rules with one sentence could not be told apart by the clerk.
        EXPECT_FALSE(names.contains(QString::fromLatin1(r.name)));
        EXPECT_FALSE(french.contains(fr));
        EXPECT_FALSE(english.contains(en));
        names.insert(QString::fromLatin1(r.name));
        french.insert(fr);
        english.insert(en);
        // French puts a space before the colon; only a clock time has one without ("00:00").
        static const QRegularExpression unspacedColon(QStringLiteral("[^ \\d]:"));
        EXPECT_FALSE(fr.contains(unspacedColon)) << r.french;
        EXPECT_FALSE(fr.contains(QLatin1Char('"'))) << r.french;  // French quotes are « »
    }
}

// A deterministic sweep of days: the raw output of mt19937 is the same on every machine.
class Sweep {
public:
    // Both ends are included: between(0, 5) takes the raw output modulo 6 and gives 0 to 5. high
    // must not be below low, since high = low - 1 would make the divisor zero. The standard
    // distributions are avoided here because their results may differ between library
    // implementations, unlike the raw output.
    int between(int low, int high) { return low + int(m_rng() % quint32(high - low + 1)); }
    bool oneIn(int n) { return between(1, n) == 1; }
    double minuteOfDay() { return between(0, 1439) / 1440.0; }

    // Sets only the fields listed here and leaves the others as they were, so the caller passes
    // fresh records for each day. None of the three pointers may be null.
    void fill(PunchDayRecord* day, ModelRecord* model, CardRecord* card) {
        static const char* const modes[] = {"N", "H", "D", "Q", "P", "q", "x", ""};
        // 4 January 2026 is a Sunday, so adding 0 to 6 days can reach each of the seven weekdays
        // that the model has fields for. One day in ten has an invalid date instead.
        day->Date_trav = oneIn(10) ? QDate() : QDate(2026, 1, 4).addDays(between(0, 6));
        day->Deb_arrond = QString::fromLatin1(modes[between(0, 7)]);
        day->Fin_arrond = QString::fromLatin1(modes[between(0, 7)]);
        // A running clock in minutes, starting between 05:00 and 11:40. It only grows, so the
        // punches stay in order; the modulo 1440 is applied when a value is stored, so 1500 is
        // stored as 01:00 of the next day.
        int t = between(300, 700);
        day->Deb_jour = t / 1440.0;
        double* outs[] = {&day->Out1, &day->Out2, &day->Out3, &day->Out4, &day->Out5};
        double* ins[] = {&day->In1, &day->In2, &day->In3, &day->In4, &day->In5};
        // Fills the pairs from the back, so that the last one drawn is always Out5 and In5. With
        // three pairs k runs 2, 1, 0 and the indexes 4 - k are 2, 3, 4, which sets Out3/In3 to
        // Out5/In5. A draw of 0 starts k at -1 and leaves all the pairs unset.
        for (int k = between(0, 5) - 1; k >= 0; --k) {
            t += between(20, 150);
            *outs[4 - k] = (t % 1440) / 1440.0;
            // The step may be 0, which gives a return at the same minute as the exit.
            t += between(0, 110);
            *ins[4 - k] = (t % 1440) / 1440.0;
        }
        day->Fin_jour = oneIn(8) ? 0 : ((t + between(10, 300)) % 1440) / 1440.0;
        day->CProfil_deb = oneIn(4);
        day->CProfil_fin = oneIn(4);
        day->Min_av = oneIn(3) ? between(0, 20) : 0;
        day->Min_ap = oneIn(3) ? between(0, 20) : 0;
        day->CDin_30 = oneIn(2);
        day->CDin_paye = oneIn(3);
        day->CDin_paye2 = oneIn(3);
        day->Ret_ent_man = oneIn(6) ? between(0, 20) : 0;
        day->Pcn_manque = oneIn(6) ? 1 : 0;
        model->Deb_emp = between(360, 540) / 1440.0;
        model->Fin_emp = between(900, 1100) / 1440.0;
        model->Thresh_deb = between(0, 10);
        model->Au_deb = between(0, 15);
        model->CPs_deb = oneIn(2);
        model->Thresh_tot = between(0, 14);
        model->Au_tot = between(0, 15);
        model->CDeb_pcn = oneIn(2);
        model->CRet_av = oneIn(2);
        model->CRet_ap = oneIn(2);
        model->Thresh_fin = between(0, 10);
        model->Thresh_fin2 = between(0, 10);
        model->Au_fin2 = between(0, 10);
        model->Min_pause = oneIn(4) ? 0 : between(5, 20);
        model->Thresh_brk = between(0, 5);
        model->Au_brk = oneIn(3) ? between(1, 15) : 0;
        model->CPs_brk = oneIn(2);
        model->M3 = between(20, 40);
        model->M6 = between(40, 70);
        model->Din30 = 30;
        model->Din60 = 60;
        model->Thresh_dnr = between(0, 10);
        model->Au_dnr = oneIn(3) ? between(1, 15) : 0;
        model->CPs_dnr = oneIn(2);
        model->CDin_pcn = oneIn(4);
        model->CCal_ret_ent = !oneIn(5);
        double* from[] = {&model->Dim_deb, &model->Lun_deb, &model->Mar_deb, &model->Mer_deb,
                          &model->Jeu_deb, &model->Ven_deb, &model->Sam_deb};
        double* to[] = {&model->Dim_fin, &model->Lun_fin, &model->Mar_fin, &model->Mer_fin,
                        &model->Jeu_fin, &model->Ven_fin, &model->Sam_fin};
        double* premium[] = {&model->Dim_prm, &model->Lun_prm, &model->Mar_prm, &model->Mer_prm,
                             &model->Jeu_prm, &model->Ven_prm, &model->Sam_prm};
        // The two times of a weekday are drawn independently, so the second may lie before the
        // first or either may be zero.
        for (int d = 0; d < 7; ++d) {
            *from[d] = oneIn(7) ? 0 : minuteOfDay();
            *to[d] = oneIn(7) ? 0 : minuteOfDay();
            *premium[d] = oneIn(4) ? 0 : 1;
        }
        card->Cprime = !oneIn(5);
    }

private:
    std::mt19937 m_rng{20260103};
};

// Every rule in the table is one the engine can reach: a rule no day ever reaches is a rule the
// engine lost, or a branch that records another rule's id.
TEST(CalcRuleTable, EveryRuleIsRecordedForSomeDay) {
    QSet<int> recorded;
    Sweep sweep;
    // Stops as soon as all the rules have been seen; 20000 days is only the limit for when some
    // rule stays unreached.
    for (int i = 0; i < 20000 && recorded.size() < kCalcRuleCount; ++i) {
        PunchDayRecord day;
        ModelRecord model;
        CardRecord card;
        sweep.fill(&day, &model, &card);
        // The records are filled in any case and then withheld by passing null, which lets the
        // rules for an absent model or card come up too.
        const bool noModel = sweep.oneIn(40);
        const bool noCard = sweep.oneIn(20);
        for (CalcVariant variant :
             {CalcVariant::Conversion, CalcVariant::Authorisation, CalcVariant::Editing}) {
            // The same day goes through all three variants, each with an engine of its own, so
            // each trail read below belongs to one evaluation.
            PunchDayEngine engine(variant);
            engine.evaluate(day, noModel ? nullptr : &model, noCard ? nullptr : &card);
            for (const TrailEntry& e : engine.trail())
                recorded.insert(int(e.rule));
        }
    }
    // Checks rule by rule instead of comparing counts, so a failure names each rule that was not
    // reached.
    for (const CalcRuleText& r : calcRuleTexts())
        EXPECT_TRUE(recorded.contains(int(r.id))) << r.name << ": " << r.english;
}

}  // namespace
