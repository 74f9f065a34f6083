// The comatose states of diabetes: five comas told apart in at most four questions, CO1-CO9.
// A node table: each entry reads as its node block, the script and then the ending.
#include "knowledge/knowledge.h"

namespace glx {

const Section& comas_section() {
  static constexpr SectionData table{"CO", {
      // CO1, reached from: MENU answer 7
      {"CO1",
       {banner(),
        ask(22, 2, "Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)")},
       answers({"CO2", "CO9", "MENU"}, "CO2")},
      // CO2, reached from: CO1 answer 1; CO1 any other answer
      {"CO2",
       {put(3, 28, "(повышеный сахар крови)"),
        put(6, 1, "1- Молочнокислая кома"),
        put(8, 1, "2- Церебральная кома"),
        put(10, 1, "3- Гиперосмолярная кома"),
        put(12, 1, "4- Диабетическая (кетоацидотическая) кома"),
        ask(22, 2, "Клинические и лабораторные признаки кетоацидоза есть ?(1-да,2-нет,ENTER)")},
       answers({"CO3", "CO4", "MENU"}, "CO3")},
      // CO3, reached from: CO2 answer 1; CO2 any other answer
      {"CO3",
       {banner(),
        put(3, 28, "(повышеный сахар крови)"),
        put(12, 19, "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА")},
       go("FINISH")},
      // CO4, reached from: CO2 answer 2
      {"CO4",
       {blank(12, 1, 52),
        blank(22, 2, 77),
        ask(22, 2, "Уровень гипергликемии ?(1-очень высокий,2-умереный,ENTER)")},
       answers({"CO5", "CO6", "MENU"}, "CO5")},
      // CO5, reached from: CO4 answer 1; CO4 any other answer
      {"CO5",
       {banner(),
        put(3, 28, "(повышеный сахар крови)"),
        put(11, 28, "ЭТО ГИПЕРОСМОЛЯРНАЯ КОМА"),
        put(13, 1, "а) определить уровень натрия в плазме (повышен)"),
        put(14, 1, "б) определить признаки гиповолемического колапса и сгущения крови")},
       go("FINISH")},
      // CO6, reached from: CO4 answer 2
      {"CO6",
       {blank(10, 1, 34),
        ask(22, 2, "Пожилой возраст,неврологическая симптоматика есть ?(1-да,2-нет,ENTER)")},
       answers({"CO7", "CO8", "MENU"}, "CO7")},
      // CO7, reached from: CO6 answer 1; CO6 any other answer
      {"CO7",
       {banner(),
        put(3, 28, "(повышеный сахар крови)"),
        put(12, 30, "ЭТО ЦЕРЕБРАЛЬНАЯ КОМА")},
       go("FINISH")},
      // CO8, reached from: CO6 answer 2
      {"CO8",
       {banner(),
        put(3, 28, "(повышеный сахар крови)"),
        put(11, 29, "ЭТО МОЛОЧНОКИСЛАЯ КОМА"),
        put(13, 1, "а) определить клинически дыхание Куссмауля"),
        put(15, 1, "б) определить кислотно-щелочной баланс (метаболич. ацидоз)"),
        put(17, 1, "в) опред. содержание в крови лактата (повыш.) и пирувата (сниж.)")},
       go("FINISH")},
      // CO9, reached from: CO1 answer 2
      {"CO9",
       {banner(),
        put(3, 29, "(пониженый сахар крови)"),
        put(11, 27, "ЭТО ГИПОГЛИКЕМИЧЕСКАЯ КОМА"),
        put(13, 1, "а) уточнить анамнез:передозировка инсулина,несвоевременный прием пищи"),
        put(14, 1, "б) учесть клинику:быстрое начало,симптомы наруш. деятельности коры мозга,"),
        put(15, 1, "судороги,потливость и др."),
        put(16, 1, "в) учесть быстрый эффект от введения глюкозы (при своевременной диагностике)")},
       go("FINISH")},
  }};
  return section_of<table>();
}

}  // namespace glx
