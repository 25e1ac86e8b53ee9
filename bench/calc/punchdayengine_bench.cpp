/*
 * Measures how fast one PunchDayEngine evaluates punch days, with its trail on and off, and what
 * building two records after each evaluation adds. Models and days are generated once from fixed
 * rules and a fixed seed, then held in a static Mix, so the timed loops only index into them. An
 * iteration is one evaluation, and results are read from the engine after evaluate() has run.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "calc/punchdayengine.h"

using namespace chronodex::calc;

namespace {

// Times are fractions of a day: 8:00 is 480 minutes, stored as 0.3333.
double minutesOfDay(int minutes) {
    return minutes / 1440.0;
}

// A few models as branches use them: quarter rounding with tolerances, half-hour and hour
// rounding, personalised quarters, and a punched lunch; two of them pay evening premiums.
std::vector<ModelRecord> models() {
    // All four share the settings of the loop; list[0] keeps them unchanged, and the others
    // override some below.
    std::vector<ModelRecord> list(4);
    for (ModelRecord& m : list) {
        m.Thresh_deb = 5;
        m.Au_deb = 15;
        m.Thresh_fin = 3;
        m.Thresh_fin2 = 5;
        m.Min_pause = 15;
        m.Thresh_brk = 2;
        m.Thresh_dnr = 5;
        m.M3 = 30;
        m.M6 = 45;
        m.Din30 = 30;
        m.Din60 = 60;
        m.CCal_ret_ent = true;
        m.Deb_emp = minutesOfDay(8 * 60);
        m.Fin_emp = minutesOfDay(16 * 60);
    }
    list[1].Au_brk = 10;
    list[1].CPs_brk = true;
    list[1].Lun_deb = list[1].Mar_deb = list[1].Mer_deb = minutesOfDay(15 * 60);
    list[1].Lun_fin = list[1].Mar_fin = list[1].Mer_fin = minutesOfDay(23 * 60);
    list[1].Lun_prm = list[1].Mar_prm = list[1].Mer_prm = 1.5;
    list[2].Thresh_tot = 5;
    list[2].Au_tot = 10;
    list[2].CDeb_pcn = true;
    list[3].CDin_pcn = true;
    list[3].Ven_deb = list[3].Sam_deb = minutesOfDay(20 * 60);
    // The end (0.1667) is below the start (0.8333), as the window runs past midnight.
    list[3].Ven_fin = list[3].Sam_fin = minutesOfDay(4 * 60);
    list[3].Ven_prm = list[3].Sam_prm = 2;
    return list;
}

// Day shifts with a morning break, a lunch and an afternoon break, some short days, night
// shifts, missing punches and every rounding letter, spread over the week.
std::vector<PunchDayRecord> days(int count) {
    // Every field draws from this one sequence, so adding, removing or reordering a draw changes
    // all the days after it.
    std::mt19937 random(20240304);
    // Gives a whole number from -spread to +spread: jitter(25) takes 0 to 50, less 25.
    const auto jitter = [&](int spread) { return int(random() % (2 * spread + 1)) - spread; };
    const char* const modes[] = {"Q", "Q", "Q", "D", "H", "P", "N"};
    std::vector<PunchDayRecord> list(count);
    for (int i = 0; i < count; ++i) {
        PunchDayRecord& d = list[i];
        d.Num_succ = 1;
        d.Num_emp = 100 + i % 50;
        d.Num_dep = i % 7;
        d.Date_trav = QDate(2024, 3, 4).addDays(i % 14);
        d.Deb_arrond = QString::fromLatin1(modes[random() % 7]);
        // Only the first four entries are drawn here, so the end gets Q three times in four and
        // otherwise D.
        d.Fin_arrond = QString::fromLatin1(modes[random() % 4]);
        d.Min_av = random() % 3 == 0 ? 10 : 0;
        d.Min_ap = random() % 4 == 0 ? 7 : 0;
        d.CDin_30 = random() % 3 == 0;
        d.CDin_paye2 = random() % 5 == 0;
        d.CProfil_deb = random() % 6 == 0;
        d.Pcn_manque = random() % 20 == 0 ? 1 : 0;
        const bool night = random() % 10 == 0;
        const int start = (night ? 22 * 60 : 7 * 60 + 30) + jitter(25);
        d.Deb_jour = minutesOfDay(start);
        const int pairs = int(random() % 4);
        // `t` counts minutes from the midnight before the shift and may pass 1440; it is wrapped
        // only when stored. A start at 7:30 without jitter gives breaks at 9:30, 11:35 (60
        // minutes) and 14:25, and an end at 16:00.
        int t = start + 120 + jitter(20);
        double* outs[] = {&d.Out1, &d.Out2, &d.Out3};
        double* ins[] = {&d.In1, &d.In2, &d.In3};
        for (int k = 0; k < pairs; ++k) {
            const int length = k == 1 ? (d.CDin_30 ? 30 : 60) + jitter(12) : 15 + jitter(6);
            *outs[k] = minutesOfDay(t % 1440);
            *ins[k] = minutesOfDay((t + length) % 1440);
            t += length + 110 + jitter(20);
        }
        if (d.Pcn_manque == 0)
            d.Fin_jour = minutesOfDay((start + 8 * 60 + 30 + jitter(30)) % 1440);
    }
    return list;
}

// The `::` is needed because the members hide the functions of the same name.
struct Mix {
    std::vector<ModelRecord> models = ::models();
    std::vector<PunchDayRecord> days = ::days(4096);
    CardRecord premium{true, "Marie", "Tremblay"};
    CardRecord plain{false, "Luc", "Gagnon"};
};

void evaluateMix(benchmark::State& state, bool trail) {
    static const Mix mix;
    const CalcVariant variants[] = {CalcVariant::Conversion, CalcVariant::Authorisation,
                                    CalcVariant::Editing};
    PunchDayEngine engine;
    engine.setTrailEnabled(trail);
    std::size_t i = 0;
    for (auto _ : state) {
        // With 4 models and 2 cards, models 1 and 3, which carry premium rates, always meet the
        // premium card. As 4096 is a multiple of 4, a day keeps its model, but its variant changes
        // on each pass since 4096 % 3 is 1.
        const PunchDayRecord& day = mix.days[i % mix.days.size()];
        engine.setVariant(variants[i % 3]);
        engine.evaluate(day, &mix.models[i % mix.models.size()], i % 2 ? &mix.premium : &mix.plain);
        benchmark::DoNotOptimize(engine.results().workedHours);
        benchmark::DoNotOptimize(engine.results().premiumTime);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FullEvaluationWithTrail(benchmark::State& state) {
    evaluateMix(state, true);
}
void BM_FullEvaluationWithoutTrail(benchmark::State& state) {
    evaluateMix(state, false);
}

// What a caller pays to write a day's records after its evaluation.
void BM_EvaluationAndRecords(benchmark::State& state) {
    // A separate Mix from the one in evaluateMix, also built before timing starts. The engine
    // keeps its initial variant and trail setting, and every day gets the premium card.
    static const Mix mix;
    PunchDayEngine engine;
    std::size_t i = 0;
    for (auto _ : state) {
        engine.evaluate(mix.days[i % mix.days.size()], &mix.models[i % mix.models.size()], &mix.premium);
        benchmark::DoNotOptimize(engine.tardinessRecord());
        benchmark::DoNotOptimize(engine.deptHoursRecord());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FullEvaluationWithTrail);
BENCHMARK(BM_FullEvaluationWithoutTrail);
BENCHMARK(BM_EvaluationAndRecords);

BENCHMARK_MAIN();
