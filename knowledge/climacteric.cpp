// Pathological climacteric, CL1-CL16.
// A node table: each entry reads as its node block, the script and then the ending.
#include "knowledge/knowledge.h"

namespace glx {

const Section& climacteric_section() {
  static constexpr SectionData table{"CL", {
      // CL1, reached from: MENU answer 6
      {"CL1",
       {banner(),
        put(8, 1, "Если у женщины старше 45 лет наблюдаются невротические жалобы,диабет,артериаль-"),
        put(9, 1, "ная гипертензия,болевой кардиальный синдром,нарушение ритма сердца,избыточный"),
        put(10, 1, "вес,обязательно выясните - нет ли у нее патологического климакса"),
        put(22, 2, "Возраст к моменту появления приливов и чувства жара ?"),
        ask(23, 1, "(1-до 40-45 лет,2-старше 40-45 лет,ENTER)")},
       answers({"CL2", "CL10", "MENU"}, "CL2")},
      // CL2, reached from: CL1 answer 1; CL1 any other answer
      {"CL2",
       {banner(),
        put(3, 30, "(возраст до 40-45 лет)"),
        put(6, 1, "1- Прием медикаментов (никотиновая к-та,компламин,хлористый кальций и др.)"),
        put(8, 1, "2- Карциноидный синдром"),
        put(10, 1, "3- Вегето-сосудистая дистония"),
        put(22, 2, "Связь приливов с эмоциями,регионарная потливость,отсутствие синхроных"),
        ask(23, 1, "висцеральных нарушений есть ?(1-да,2-нет,ENTER)")},
       answers({"CL3", "CL5", "MENU"}, "CL3")},
      // CL3, reached from: CL2 answer 1; CL2 any other answer
      {"CL3",
       {banner(),
        put(3, 30, "(возраст до 40-45 лет)")},
       continue_with("CL4")},
      // CL4, reached from: CL3 (continues); CL16
      {"CL4",
       {put(11, 23, "ЭТО ВЕГЕТО-СОСУДИСТАЯ ДИСТОНИЯ"),
        put(13, 1, "а) уточнить связь приливов с эмоциями,наличие регионарной потливости,"),
        put(14, 1, "отсутств. синхронных висцеральных нарушений"),
        put(15, 1, "б) консультация невропатолога")},
       go("FINISH")},
      // CL5, reached from: CL2 answer 2
      {"CL5",
       {banner(),
        put(3, 30, "(возраст до 40-45 лет)"),
        put(6, 1, "1- Прием медикаментов"),
        put(8, 1, "2- Карциноидный синдром"),
        put(22, 2, "Анамнестические указания на прием медикаментов (препараты никотиновой к-ты,"),
        ask(23, 1, "компламин,хлористый кальций и др.) есть ?(1-да,2-нет,ENTER)")},
       answers({"CL6", "CL8", "MENU"}, "CL6")},
      // CL6, reached from: CL5 answer 1; CL5 any other answer
      {"CL6",
       {banner(),
        put(3, 30, "(возраст до 40-45 лет)")},
       continue_with("CL7")},
      // CL7, reached from: CL6 (continues); CL15
      {"CL7",
       {put(11, 26, "ЭТО МЕДИКАМЕНТОЗНЫЕ ПРИЛИВЫ"),
        put(13, 1, "а) уточнить синхронную связь с приемом медикаментов и устранение приливов"),
        put(14, 1, "после отмены препарата")},
       go("FINISH")},
      // CL8, reached from: CL5 answer 2
      {"CL8",
       {banner(),
        put(3, 30, "(возраст до 40-45 лет)")},
       continue_with("CL9")},
      // CL9, reached from: CL8 (continues); CL11
      {"CL9",
       {put(11, 28, "ЭТО КАРЦИНОИДНЫЙ СИНДРОМ"),
        put(13, 1, "а) синхронная связь с болями в животе,поносами, или бронхоспазмом"),
        put(14, 1, "б) определить в моче 5-ОУИК")},
       go("FINISH")},
      // CL10, reached from: CL1 answer 2
      {"CL10",
       {banner(),
        put(3, 28, "(возраст старше 40-45 лет)"),
        put(22, 2, "Синхронная связь приливов с болями в животе и поносами или"),
        ask(23, 1, "бронхоспазмами есть ?(1-да,2-нет,ENTER)")},
       answers({"CL11", "CL12", "MENU"}, "CL11")},
      // CL11, reached from: CL10 answer 1; CL10 any other answer
      {"CL11",
       {banner(),
        put(3, 28, "(возраст старше 40-45 лет)")},
       go("CL9")},
      // CL12, reached from: CL10 answer 2
      {"CL12",
       {put(22, 2, "Диффузная потливость и нарушение овариально-менструального цикла есть ?"),
        blank(23, 1, 44),
        ask(23, 2, "(1- да, 2- нет, ENTER)")},
       answers({"CL13", "CL14", "MENU"}, "CL13")},
      // CL13, reached from: CL12 answer 1; CL12 any other answer
      {"CL13",
       {banner(),
        put(3, 28, "(возраст старше 40-45 лет)"),
        put(12, 24, "ЭТО КЛИМАКТЕРИЧЕСКИЙ АНГИОНЕВРОЗ")},
       go("FINISH")},
      // CL14, reached from: CL12 answer 2
      {"CL14",
       {put(22, 2, "Анамнестические указания на прием медикаментов (никотиновая к-та,хлористый"),
        ask(23, 1, "кальций,компламин и др.) есть ?(1-да,2-нет,ENTER)")},
       answers({"CL15", "CL16", "MENU"}, "CL15")},
      // CL15, reached from: CL14 answer 1; CL14 any other answer
      {"CL15",
       {banner(),
        put(3, 28, "(возраст старше 40-45 лет)")},
       go("CL7")},
      // CL16, reached from: CL14 answer 2
      {"CL16",
       {banner(),
        put(3, 28, "(возраст старше 40-45 лет)")},
       go("CL4")},
  }};
  return section_of<table>();
}

}  // namespace glx
