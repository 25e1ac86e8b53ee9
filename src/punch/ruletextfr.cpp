/*
 * Translates the English rule texts recorded by the day calculation into the French sentences a
 * clerk reads. One table, built at the first lookup and not changed afterwards, serves both
 * functions: ruleTextFr() returns the sentence or falls back to the text it was given, and
 * hasFrenchRuleText() reports whether an entry exists. The whole English text is the key, with its
 * capitals, spaces and punctuation, so a text reworded in the calculation needs the same rewording
 * here. A mismatch raises no error; the rule then shows in English. The sentences are fixed: they
 * name thresholds such as Thresh_deb and don't carry the day's values.
 */
#include "ruletextfr.h"

#include <QHash>

namespace chronodex::punch {

namespace {

// The engine records its decisions in English; a clerk reads them in French. Each engine text
// has its French sentence here; a test checks that every text the engine can record has one.
const QHash<QString, QString>& frenchRules() {
    // A function-local static is initialised at the first call, not at program start, and C++
    // makes other threads that arrive meanwhile wait until the lambda has finished. The table is
    // therefore filled once and is complete before a caller sees it. The lambda lets the object be
    // const although filling it takes a loop. It must not call frenchRules(), ruleTextFr() or
    // hasFrenchRuleText(): entering the initialisation again from inside itself is undefined
    // behaviour. Building it here also means that a lookup made while another source file sets up
    // its own statics finds a full table.
    static const QHash<QString, QString> texts = [] {
        // Each row holds the English key first and the French sentence second; a swapped row would
        // not be found by its English text. Adjacent literals join without a separator, so a text
        // broken over two lines needs its space inside one of the pieces: "to the hour with " and
        // "CRet_av" make one key. A rule number doesn't identify a row: "rule 1:" opens texts
        // about the start, the end, the breaks, the lateness and the premium. Rows can also differ
        // only in their last words, as "Min_ap set, rule 1" does, ending in 00:00 or in that mark.
        // Compare whole texts before merging rows.
        const char* const pairs[][2] = {
            {"no model with the day's Num_succ and Modele: every rule reads 0, false and 00:00",
             "aucun modèle avec le Num_succ et le Modele du jour : chaque règle lit 0, non et 00:00"},
            {"no card with the day's Num_succ and Num_emp: no premium, empty names",
             "aucune carte avec le Num_succ et le Num_emp du jour : pas de prime, noms vides"},
            {"rule 1: the punched start Deb_jour", "règle 1 : le début poinçonné Deb_jour"},
            {"rule 1: CProfil_deb set and Deb_jour before Deb_emp: the scheduled start Deb_emp",
             "règle 1 : Profil début coché et Deb_jour avant Deb_emp : le début prévu Deb_emp"},
            {"rule 2: CDeb_pcn not set: 0", "règle 2 : « Début poinçoné » non coché : 0"},
            {"rule 2: CDeb_pcn set, minute mod 15 above Thresh_deb: the remainder",
             "règle 2 : « Début poinçoné » coché, minute modulo 15 au-delà de Thresh_deb : le reste"},
            {"rule 2: CDeb_pcn set, minute mod 15 within Thresh_deb: the remainder + 15",
             "règle 2 : « Début poinçoné » coché, minute modulo 15 dans Thresh_deb : le reste + 15"},
            {"rule 3: 15", "règle 3 : 15"},
            {"rule 3: mode \"Q\" with Thresh_tot above 0: Thresh_tot",
             "règle 3 : mode « Q » avec Thresh_tot au-dessus de 0 : Thresh_tot"},
            {"rule 4, mode \"Q\": minute at or past q + 30: Min_av, at most the minutes to the hour with "
             "CRet_av",
             "règle 4, mode « Q » : minute à q + 30 ou après : Min_av, au plus les minutes jusqu'à l'heure "
             "avec CRet_av"},
            {"rule 4, mode \"Q\": minute before q: 0", "règle 4, mode « Q » : minute avant q : 0"},
            {"rule 4, mode \"Q\": minute past 30: 0", "règle 4, mode « Q » : minute après 30 : 0"},
            {"rule 4, mode \"Q\": minute from q to 30: Min_av, at most the minutes to mark 30 with CRet_av",
             "règle 4, mode « Q » : minute de q à 30 : Min_av, au plus les minutes jusqu'à la demie avec "
             "CRet_av"},
            {"rule 4, mode \"D\": minute before 30: 0", "règle 4, mode « D » : minute avant 30 : 0"},
            {"rule 4, mode \"D\": minute 30 or later: Min_av, at most the minutes to the hour with CRet_av",
             "règle 4, mode « D » : minute 30 ou plus : Min_av, au plus les minutes jusqu'à l'heure avec "
             "CRet_av"},
            {"rule 4, mode \"H\": Min_av, at most the minutes to the hour with CRet_av",
             "règle 4, mode « H » : Min_av, au plus les minutes jusqu'à l'heure avec CRet_av"},
            {"rule 4, mode \"P\": Min_av, at most the minutes to the next quarter with CRet_av",
             "règle 4, mode « P » : Min_av, au plus les minutes jusqu'au quart suivant avec CRet_av"},
            {"rule 4: mode \"N\" or another letter: 0", "règle 4 : mode « N » ou une autre lettre : 0"},
            {"mode \"N\": the punched start as it is", "mode « N » : le début poinçonné tel quel"},
            {"mode \"H\", rule 1: minute above Thresh_deb: the next hour minus the allowance",
             "mode « H », règle 1 : minute au-delà de Thresh_deb : l'heure suivante moins le crédit"},
            {"mode \"H\", rule 2: minute within Thresh_deb: the hour",
             "mode « H », règle 2 : minute dans Thresh_deb : l'heure"},
            {"mode \"D\", rule 1: CProfil_deb set, minute above Thresh_deb: the effective start",
             "mode « D », règle 1 : Profil début coché, minute au-delà de Thresh_deb : le début retenu"},
            {"mode \"D\", rule 1: CProfil_deb set, minute within Thresh_deb: the hour",
             "mode « D », règle 1 : Profil début coché, minute dans Thresh_deb : l'heure"},
            {"mode \"D\", rule 2: minute at most 30 and above Thresh_deb: the effective start",
             "mode « D », règle 2 : minute d'au plus 30 et au-delà de Thresh_deb : le début retenu"},
            {"mode \"D\", rule 2: minute within Thresh_deb: the hour",
             "mode « D », règle 2 : minute dans Thresh_deb : l'heure"},
            {"mode \"D\", rule 3: minute 31 or later: the next hour minus the allowance",
             "mode « D », règle 3 : minute 31 ou plus : l'heure suivante moins le crédit"},
            {"mode \"Q\", rule 1: minute within Thresh_deb, CPs_deb set: the hour",
             "mode « Q », règle 1 : minute dans Thresh_deb, seuil payé (CPs_deb) : l'heure"},
            {"mode \"Q\", rule 1: minute within Thresh_deb: the effective start",
             "mode « Q », règle 1 : minute dans Thresh_deb : le début retenu"},
            {"mode \"Q\", rule 2: past Thresh_deb, before q: mark punched-start offset + Au_deb",
             "mode « Q », règle 2 : après Thresh_deb, avant q : repère décalage du début poinçonné + Au_deb"},
            {"mode \"Q\", rule 3: from q to Thresh_deb + 30: mark 30 minus the allowance",
             "mode « Q », règle 3 : de q à Thresh_deb + 30 : la demie moins le crédit"},
            {"mode \"Q\", rule 3: from q to Thresh_deb + 30, past 30 without CPs_deb: the effective start",
             "mode « Q », règle 3 : de q à Thresh_deb + 30, après 30 sans CPs_deb : le début retenu"},
            {"mode \"Q\", rule 4: past Thresh_deb + 30, before q + 30: mark 30 + punched-start offset + "
             "Au_deb",
             "mode « Q », règle 4 : après Thresh_deb + 30, avant q + 30 : repère 30 + décalage du début "
             "poinçonné + "
             "Au_deb"},
            {"mode \"Q\", rule 5: before q + 30: the effective start + 15 minus the punched-start offset",
             "mode « Q », règle 5 : avant q + 30 : le début retenu + 15 moins le décalage du début "
             "poinçonné"},
            {"mode \"Q\", rule 6: at or past q + 30: the next hour minus the allowance",
             "mode « Q », règle 6 : à q + 30 ou après : l'heure suivante moins le crédit"},
            {"mode \"P\", rule 1: minute within Thresh_deb, CPs_deb set: the hour",
             "mode « P », règle 1 : minute dans Thresh_deb, seuil payé (CPs_deb) : l'heure"},
            {"mode \"P\", rule 1: minute within Thresh_deb: the effective start",
             "mode « P », règle 1 : minute dans Thresh_deb : le début retenu"},
            {"mode \"P\", rule 2: minute before Thresh_tot: the effective start",
             "mode « P », règle 2 : minute avant Thresh_tot : le début retenu"},
            {"mode \"P\", rule 3: from Thresh_tot to Au_tot: mark 15 minus the allowance",
             "mode « P », règle 3 : de Thresh_tot à Au_tot : repère 15 moins le crédit"},
            {"mode \"P\", rule 4: within Thresh_deb of mark 15, CPs_deb set: mark 15",
             "mode « P », règle 4 : dans Thresh_deb du repère 15, seuil payé : repère 15"},
            {"mode \"P\", rule 4: within Thresh_deb of mark 15: the effective start",
             "mode « P », règle 4 : dans Thresh_deb du repère 15 : le début retenu"},
            {"mode \"P\", rule 5: before mark 15 + Thresh_tot: the effective start",
             "mode « P », règle 5 : avant le repère 15 + Thresh_tot : le début retenu"},
            {"mode \"P\", rule 6: from 15 + Thresh_tot to 15 + Au_tot: mark 30 minus the allowance",
             "mode « P », règle 6 : de 15 + Thresh_tot à 15 + Au_tot : la demie moins le crédit"},
            {"mode \"P\", rule 7: within Thresh_deb of mark 30, CPs_deb set: mark 30",
             "mode « P », règle 7 : dans Thresh_deb de la demie, seuil payé : la demie"},
            {"mode \"P\", rule 7: within Thresh_deb of mark 30: the effective start",
             "mode « P », règle 7 : dans Thresh_deb de la demie : le début retenu"},
            {"mode \"P\", rule 8: before mark 30 + Thresh_tot: the effective start",
             "mode « P », règle 8 : avant la demie + Thresh_tot : le début retenu"},
            {"mode \"P\", rule 9: from 30 + Thresh_tot to 30 + Au_tot: mark 45 minus the allowance",
             "mode « P », règle 9 : de 30 + Thresh_tot à 30 + Au_tot : repère 45 moins le crédit"},
            {"mode \"P\", rule 10: within Thresh_deb of mark 45, CPs_deb set: mark 45",
             "mode « P », règle 10 : dans Thresh_deb du repère 45, seuil payé : repère 45"},
            {"mode \"P\", rule 10: within Thresh_deb of mark 45: the effective start",
             "mode « P », règle 10 : dans Thresh_deb du repère 45 : le début retenu"},
            {"mode \"P\", rule 11: before mark 45 + Thresh_tot: the effective start",
             "mode « P », règle 11 : avant le repère 45 + Thresh_tot : le début retenu"},
            {"mode \"P\", rule 12: from 45 + Thresh_tot to 45 + Au_tot: the next hour minus the allowance",
             "mode « P », règle 12 : de 45 + Thresh_tot à 45 + Au_tot : l'heure suivante moins le crédit"},
            {"mode \"P\", rule 13: past 45 + Au_tot: the effective start",
             "mode « P », règle 13 : après 45 + Au_tot : le début retenu"},
            {"Deb_arrond not \"D\", \"H\", \"Q\", \"N\" or \"P\": the effective start",
             "Deb_arrond n'est ni « D », « H », « Q », « N » ni « P » : le début retenu"},
            {"rule 1: the punched end Fin_jour", "règle 1 : la fin poinçonnée Fin_jour"},
            {"rule 1: CProfil_fin set and Fin_jour not before Fin_emp: the scheduled end Fin_emp",
             "règle 1 : Profil fin coché et Fin_jour pas avant Fin_emp : la fin prévue Fin_emp"},
            {"mode \"N\": the punched end as it is", "mode « N » : la fin poinçonnée telle quelle"},
            {"Min_ap set, rule 1: past Min_ap and within Thresh_fin of the next mark: 00:00",
             "Min_ap donné, règle 1 : après Min_ap et dans Thresh_fin du repère suivant : 00:00"},
            {"Min_ap set, rule 1: past Min_ap and within Thresh_fin of the next mark: that mark",
             "Min_ap donné, règle 1 : après Min_ap et dans Thresh_fin du repère suivant : ce repère"},
            {"Min_ap set, rule 2: past Min_ap: the mark + Min_ap",
             "Min_ap donné, règle 2 : après Min_ap : le repère + Min_ap"},
            {"Min_ap set, rule 3: within Min_ap, CRet_ap set: the effective end",
             "Min_ap donné, règle 3 : dans Min_ap, CRet_ap coché : la fin retenue"},
            {"Min_ap set, rule 4: within Min_ap: the mark + Min_ap",
             "Min_ap donné, règle 4 : dans Min_ap : le repère + Min_ap"},
            {"Min_ap set, Fin_arrond not \"D\", \"H\", \"Q\" or \"N\": the effective end",
             "Min_ap donné, Fin_arrond n'est ni « D », « H », « Q » ni « N » : la fin retenue"},
            {"Min_ap 0, rule 1: less than Thresh_fin2 past the mark: the mark",
             "Min_ap à 0, règle 1 : moins de Thresh_fin2 après le repère : le repère"},
            {"Min_ap 0, rule 2: within Thresh_fin of the next mark: 00:00",
             "Min_ap à 0, règle 2 : dans Thresh_fin du repère suivant : 00:00"},
            {"Min_ap 0, rule 2: within Thresh_fin of the next mark: that mark",
             "Min_ap à 0, règle 2 : dans Thresh_fin du repère suivant : ce repère"},
            {"Min_ap 0, rule 3: in an odd step of the hour: the effective end",
             "Min_ap à 0, règle 3 : dans un pas impair de l'heure : la fin retenue"},
            {"Min_ap 0, rule 4: Au_fin2 not above 0: the effective end",
             "Min_ap à 0, règle 4 : Au_fin2 pas au-dessus de 0 : la fin retenue"},
            {"Min_ap 0, rule 5: the mark + Au_fin2", "Min_ap à 0, règle 5 : le repère + Au_fin2"},
            {"Fin_jour empty: no", "Fin_jour vide : non"},
            {"Deb_jour later than the rounded end: yes", "Deb_jour plus tard que la fin arrondie : oui"},
            {"Deb_jour not later than the rounded end: no",
             "Deb_jour pas plus tard que la fin arrondie : non"},
            {"rule 1: Min_pause 0: the punched return, no absence is adjusted",
             "règle 1 : Min_pause à 0 : le retour poinçonné, aucune absence n'est ajustée"},
            {"rule 2: within Min_pause + Thresh_brk: paid in full, work counts from the departure",
             "règle 2 : dans Min_pause + Thresh_brk : payée en entier, le travail compte dès la sortie"},
            {"rule 3.1: break, tolerance paid: unpaid the minutes past Min_pause + Thresh_brk",
             "règle 3.1 : pause, seuil payé : non payé les minutes au-delà de Min_pause + Thresh_brk"},
            {"rule 3.2: break without penalty: unpaid the minutes past Min_pause",
             "règle 3.2 : pause sans pénalité : non payé les minutes au-delà de Min_pause"},
            {"rule 3.1: break, tolerance paid, no penalty: unpaid the minutes past Min_pause + Thresh_brk",
             "règle 3.1 : pause, seuil payé, sans pénalité : non payé les minutes au-delà de Min_pause + "
             "Thresh_brk"},
            {"rule 3.3: break past the tolerance: unpaid Au_brk",
             "règle 3.3 : pause au-delà du seuil : non payé Au_brk"},
            {"rule 4: 30-minute lunch, CDin_paye set: unpaid 0",
             "règle 4 : dîner de 30 minutes, « Dîner 30 payé » coché : non payé 0"},
            {"rule 4: 30-minute lunch: unpaid the short lunch length (Din30; 30 when authorising)",
             "règle 4 : dîner de 30 minutes : non payé la durée du dîner court (Din30 ; 30 à "
             "l'autorisation)"},
            {"rule 5.1: 30-minute lunch overrun, tolerance paid: unpaid the minutes past Thresh_dnr, less "
             "the lunch "
             "when CDin_paye",
             "règle 5.1 : dépassement du dîner de 30 minutes, seuil payé : non payé les minutes au-delà de "
             "Thresh_dnr, "
             "moins le dîner s'il est payé"},
            {"rule 5.2: 30-minute lunch overrun without penalty: unpaid all, less the lunch when CDin_paye",
             "règle 5.2 : dépassement du dîner de 30 minutes sans pénalité : non payé tout, moins le dîner "
             "s'il est "
             "payé"},
            {"rule 5.3: 30-minute lunch overrun: unpaid Au_dnr",
             "règle 5.3 : dépassement du dîner de 30 minutes : non payé Au_dnr"},
            {"rule 6: hour lunch, CDin_paye2 set: unpaid 0",
             "règle 6 : dîner d'une heure, « Hre Dîner payé » coché : non payé 0"},
            {"rule 6: hour lunch: unpaid the lunch length (Din60; 60 when authorising)",
             "règle 6 : dîner d'une heure : non payé la durée du dîner (Din60 ; 60 à l'autorisation)"},
            {"rule 7: CDin_pcn set, CDin_paye2 set: the punched return less the paid hour lunch",
             "règle 7 : « Dîner poinçoné » et « Hre Dîner payé » cochés : le retour poinçonné moins l'heure "
             "de dîner "
             "payée"},
            {"rule 7: CDin_pcn set: the punched return, the absence is unpaid as punched",
             "règle 7 : « Dîner poinçoné » coché : le retour poinçonné, l'absence n'est pas payée telle que "
             "poinçonnée"},
            {"rule 8: hour lunch overrun up to 15 minutes: unpaid the lunch + Au_dnr",
             "règle 8 : dépassement du dîner d'une heure jusqu'à 15 minutes : non payé le dîner + Au_dnr"},
            {"rule 9: hour lunch overrun of 16 to 31 minutes: unpaid the lunch + 15 + Au_dnr",
             "règle 9 : dépassement du dîner d'une heure de 16 à 31 minutes : non payé le dîner + 15 + "
             "Au_dnr"},
            {"rule 10: no rule fits: the punched return, the whole absence is unpaid",
             "règle 10 : aucune règle ne s'applique : le retour poinçonné, toute l'absence est non payée"},
            {"rule 1: Deb_arrond \"N\": 0", "règle 1 : Deb_arrond « N » : 0"},
            {"rule 2: CCal_ret_ent not set: 0", "règle 2 : « Calculer retard ent. » non coché : 0"},
            {"rule 3: Ret_ent_man entered by hand", "règle 3 : Ret_ent_man saisi à la main"},
            {"rule 4, mode \"P\": within Thresh_deb of the quarter: 0",
             "règle 4, mode « P » : dans Thresh_deb du quart : 0"},
            {"rule 4, mode \"P\": past Thresh_deb, before Thresh_tot: the minutes past the quarter",
             "règle 4, mode « P » : après Thresh_deb, avant Thresh_tot : les minutes après le quart"},
            {"rule 4, mode \"P\": at or past Thresh_tot: 0",
             "règle 4, mode « P » : à Thresh_tot ou après : 0"},
            {"rule 5, mode \"Q\": past Thresh_deb, before q: the minute of the rounded start",
             "règle 5, mode « Q » : après Thresh_deb, avant q : la minute du début arrondi"},
            {"rule 5, mode \"Q\": on time for the hour or the half hour: 0",
             "règle 5, mode « Q » : à l'heure pour l'heure ou la demie : 0"},
            {"rule 5, mode \"Q\": past Thresh_deb + 30, at most 44: the minutes past the half hour",
             "règle 5, mode « Q » : après Thresh_deb + 30, au plus 44 : les minutes après la demie"},
            {"rule 5, mode \"Q\": past Thresh_deb + 30, before q + 30: the minutes past the half hour",
             "règle 5, mode « Q » : après Thresh_deb + 30, avant q + 30 : les minutes après la demie"},
            {"rule 5, mode \"Q\": at or past the last quarter limit: 0",
             "règle 5, mode « Q » : à la dernière limite de quart ou après : 0"},
            {"rule 6, mode \"D\": within Thresh_deb: 0", "règle 6, mode « D » : dans Thresh_deb : 0"},
            {"rule 6, mode \"D\": minute 30 or later: 0", "règle 6, mode « D » : minute 30 ou plus : 0"},
            {"rule 6, mode \"D\": past Thresh_deb, before 30: the minute of the rounded start",
             "règle 6, mode « D » : après Thresh_deb, avant 30 : la minute du début arrondi"},
            {"rule 7: Deb_arrond not exactly \"P\", \"Q\" or \"D\": 0",
             "règle 7 : Deb_arrond n'est pas exactement « P », « Q » ou « D » : 0"},
            {"nothing unpaid (paid in full or no absence): 0",
             "rien de non payé (payée en entier ou aucune absence) : 0"},
            {"rule 1: unpaid up to M3 - Min_pause: the unpaid minutes",
             "règle 1 : non payé jusqu'à M3 - Min_pause : les minutes non payées"},
            {"rule 2: unpaid up to M6, CDin_30 set: the unpaid minutes less the unpaid 30-minute lunch",
             "règle 2 : non payé jusqu'à M6, « Dîn. 30 minutes » coché : les minutes non payées moins le "
             "dîner de 30 "
             "minutes non payé"},
            {"rule 2: unpaid up to M6: the unpaid minutes",
             "règle 2 : non payé jusqu'à M6 : les minutes non payées"},
            {"rule 3: unpaid from the hour lunch + Thresh_dnr to the hour lunch + 30: the minutes past the "
             "hour lunch",
             "règle 3 : non payé du dîner d'une heure + Thresh_dnr au dîner d'une heure + 30 : les minutes "
             "au-delà du "
             "dîner"},
            {"rule 4: no rule fits: 0", "règle 4 : aucune règle ne s'applique : 0"},
            {"rule 1: Cprime not set on the card: 0",
             "règle 1 : la carte n'a pas droit aux primes (Cprime) : 0"},
            {"no valid Date_trav, so no weekday and no window: 0",
             "pas de Date_trav valide, donc ni jour de la semaine ni plage : 0"},
            {"rule 1: no premium for the weekday: 0",
             "règle 1 : pas de prime pour ce jour de la semaine : 0"},
            {"rule 1: the weekday's window starts or ends at 00:00: 0",
             "règle 1 : la plage du jour commence ou finit à 00:00 : 0"},
            {"rule 2: the day and the window do not meet: 0",
             "règle 2 : la journée et la plage ne se croisent pas : 0"},
            {"rule 3.1: the window opens at or before the rounded start: 0",
             "règle 3.1 : la plage s'ouvre au début arrondi ou avant : 0"},
            {"rule 3.2: the window opens in a work segment: the segments before it and its part up to the "
             "window",
             "règle 3.2 : la plage s'ouvre pendant un segment de travail : les segments d'avant et sa partie "
             "jusqu'à "
             "la plage"},
            {"rule 3.2: the window opens during an absence: the segments before it",
             "règle 3.2 : la plage s'ouvre pendant une absence : les segments d'avant"},
            {"rule 3.3: the window opens in segment 5: the segments before it and its part up to the window",
             "règle 3.3 : la plage s'ouvre pendant le segment 5 : les segments d'avant et sa partie jusqu'à "
             "la plage"},
            {"rule 3.3: the window opens during absence 5: segments 1 to 5",
             "règle 3.3 : la plage s'ouvre pendant l'absence 5 : les segments 1 à 5"},
            {"rule 3.3: the window opens after the rounded end: from the rounded start to the window",
             "règle 3.3 : la plage s'ouvre après la fin arrondie : du début arrondi à la plage"},
            {"rule 3.3: the window opens in the last segment: segments 1 to 5 and the part up to the window",
             "règle 3.3 : la plage s'ouvre pendant le dernier segment : les segments 1 à 5 et la partie "
             "jusqu'à la "
             "plage"},
            {"rule 4.1: the window closes before the start of a day past midnight: the last segment",
             "règle 4.1 : la plage se ferme avant le début d'une journée qui passe minuit : le dernier "
             "segment"},
            {"rule 4.1: the window closes before the rounded start: 0",
             "règle 4.1 : la plage se ferme avant le début arrondi : 0"},
            {"rule 4.2: the window closes at the rounded start: the day total",
             "règle 4.2 : la plage se ferme au début arrondi : le total du jour"},
            {"rule 4.3: the window closes in a work segment: its part after the window and the segments "
             "after it",
             "règle 4.3 : la plage se ferme pendant un segment de travail : sa partie après la plage et les "
             "segments "
             "suivants"},
            {"rule 4.3: the window closes during an absence: the segments after it",
             "règle 4.3 : la plage se ferme pendant une absence : les segments suivants"},
            {"rule 4.4: the window closes in segment 5: its part after the window and the last segment",
             "règle 4.4 : la plage se ferme pendant le segment 5 : sa partie après la plage et le dernier "
             "segment"},
            {"rule 4.4: the window closes during absence 5: the last segment",
             "règle 4.4 : la plage se ferme pendant l'absence 5 : le dernier segment"},
            {"rule 4.4: the window closes in the last segment: from the window to the rounded end",
             "règle 4.4 : la plage se ferme pendant le dernier segment : de la plage à la fin arrondie"},
            {"rule 4.4: the window closes after the rounded end: 0",
             "règle 4.4 : la plage se ferme après la fin arrondie : 0"},
            {"rule 4.4: the window closes after a rounded end past midnight: from the window to the rounded "
             "end",
             "règle 4.4 : la plage se ferme après une fin arrondie passé minuit : de la plage à la fin "
             "arrondie"},
            {"Min_extra + segments 1 to 5 + the last segment; whole days drop out of the hours",
             "Min_extra + segments 1 à 5 + le dernier segment ; les jours entiers ne comptent pas dans les "
             "heures"},
            {"the day total in hours and minutes; stored in Hrs_trav",
             "le total du jour en heures et minutes ; enregistré dans Hrs_trav"},
            {"the day total in hours and minutes; conversion without an end punch: Hrs_trav stays empty",
             "le total du jour en heures et minutes ; conversion sans fin poinçonnée : Hrs_trav reste vide"},
            {"break lateness values above 0", "retards de pause au-dessus de 0"},
            {"rule 5: the day total less the time before and after the window",
             "règle 5 : le total du jour moins le temps avant et après la plage"},
            {"premium time above 0: its hours and minutes, stored in Hrs_prime",
             "temps de prime au-dessus de 0 : ses heures et minutes, enregistrées dans Hrs_prime"},
            {"premium time 0 or less: Hrs_prime stores 0",
             "temps de prime de 0 ou moins : Hrs_prime reçoit 0"},
            {"premium time 0 or less: the conversion leaves Hrs_prime as it is",
             "temps de prime de 0 ou moins : la conversion laisse Hrs_prime tel quel"},
            {"no late absence, no entry lateness, no missing punch: none",
             "aucune absence en retard, aucun retard d'entrée, aucun poinçon manqué : aucun"},
            {"at least one late absence: written", "au moins une absence en retard : écrit"},
            {"entry lateness of 1 minute or more: written", "retard d'entrée d'une minute ou plus : écrit"},
            {"Pcn_manque 1 or more: written", "Pcn_manque de 1 ou plus : écrit"},
            {"worked hours above 0: written", "heures travaillées au-dessus de 0 : écrit"},
            {"Hrs_trav not stored: none", "Hrs_trav non enregistré : aucun"},
            {"worked hours 0: none", "heures travaillées à 0 : aucun"},
        };
        // QHash keeps no order, so a new row can go beside related ones without affecting lookups.
        // What must agree is the limit named in the key and in its sentence. Rule 2 with CDeb_pcn
        // set has two rows: as they are worded, with Thresh_deb at 5, minute 23 leaves 8, which is
        // above 5, and gives 8, while minute 18 leaves 3, which is within 5, and gives 3 + 15 =
        // 18. With the two sentences exchanged, both lookups would still succeed, but each result
        // would be explained by the other's reason.
        QHash<QString, QString> map;
        // The array takes its length from its rows, so a new row needs no count changed. Decoding
        // as UTF-8 matters for the accents and guillemets: read as Latin-1, the two bytes of é
        // would become two characters. insert() replaces the value of a key already present, so of
        // two rows with the same English text the later one would win without notice. A row with a
        // single string, for instance when a lost comma joins its two literals, has a null second
        // pointer; fromUtf8 makes that a null QString, and the joined text becomes a key with an
        // empty sentence.
        for (const auto& pair : pairs)
            map.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        // The finished map becomes the static object itself, by construction in place or by a
        // move, without copying the rows again. Its strings are QStrings with their own decoded
        // text, so nothing in it refers to the pairs array, which ends with the lambda. Until this
        // return completes, the static doesn't count as initialised: if building the map threw,
        // for instance for lack of memory, the exception would reach the caller and the next call
        // would start the build again from the first row.
        return map;
    }();
    // Returning a reference spares a copy and hands every caller the same table. It stays valid
    // until the program destroys its statics at exit, so the destructor of another static object
    // shouldn't rely on it. The const matters beyond style: lookups through it can't add a key,
    // and because nothing writes to the hash after it is built, several threads can read it at the
    // same time without a lock. Adding entries at run time would end that and call for locking
    // around both functions.
    return texts;
}

}  // namespace

// The argument must be the complete text as the calculation recorded it, not a part of it and not
// a composed line. "rule 3: 15" gives "règle 3 : 15", whereas "Rule 3: 15" or "rule 3: 15 " with a
// trailing blank isn't a key and comes back as it was passed. A sentence that is already French
// comes back unchanged too, since the French texts are values and not keys, so translating twice
// does no harm. A null pointer decodes to a null QString, which matches no row and is returned as
// the empty result.
QString ruleTextFr(const char* englishRule) {
    // Decoded the same way as the keys in the table, because QHash finds a key only when both
    // QStrings are equal character for character. The QString owns its characters, so the result
    // doesn't depend on how long the caller keeps the buffer behind englishRule. Keeping it in a
    // variable lets one decoded string serve both as the key and as the fallback. The pointer must
    // lead to a zero-terminated string, since no length is passed and fromUtf8 reads up to the
    // terminator.
    const QString english = QString::fromUtf8(englishRule);
    // value() searches once and returns its second argument when the key is absent; it doesn't
    // insert anything, which the const table would not allow anyway. Falling back to the English
    // text keeps the reason for a result visible, where a blank would hide it. The caller gets no
    // sign that the fallback was used and must ask hasFrenchRuleText() to know. The fallback
    // covers absent keys only: a row with an empty sentence would be found and would return that
    // empty sentence.
    return frenchRules().value(english, english);
}

// Needed because the fallback of ruleTextFr() hides a gap: an untranslated rule still returns
// readable text. Comparing that result with the input would be a weaker check, as it would also
// report a gap for a row whose French happened to equal its English. The answer depends on the
// table alone, not on the day or the model, so a list of rule texts can be checked without running
// a calculation. Like ruleTextFr(), it builds the table if it is the first to be called.
bool hasFrenchRuleText(const char* englishRule) {
    // Looks at the English side only: "rule 3: 15" gives true, while "règle 3 : 15" gives false,
    // and so does a null or empty text. True means that a row exists, not that its sentence is
    // filled in or says the same as the key. The decoding has to stay the same as in ruleTextFr();
    // if they differed for a text outside ASCII, this check could confirm a rule that the other
    // function then shows in English.
    return frenchRules().contains(QString::fromUtf8(englishRule));
}

}  // namespace chronodex::punch
