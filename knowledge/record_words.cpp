// The record's words: how the record heads itself, names the way each answer took, and
// says that one record corrects another. Data only.
#include "knowledge/knowledge.h"

namespace glx {

const RecordWords& record_words() {
  static const RecordWords words{
      .heading = "GLANDIAX: консультация",
      .record_id = "Запись",
      .revision = "исправление",
      .corrects = "Исправляет запись",
      .dated = "от",
      .void_earlier = "прежняя запись недействительна",
      .corrected_by = "Исправлена записью",
      .version = "Версия",
      .tables = "таблицы",
      .reopened = "Открыта снова запись",
      .still_stands = "пока ни один ответ не изменён, она остаётся в силе",
      .section = "Раздел",
      .answer = "Ответ",
      .enter = "Enter",
      .default_way = "путь по умолчанию",
      .as_answer = "как ответ",
      .unlisted = "нет среди ответов",
      .to_menu = "возврат в меню без заключения",
      .handed_over = "переход в раздел",
      .no_questions = "Вопросов не было.",
      .conclusion = "Заключение",
      .final_conclusion = "Окончательное заключение",
      .left_after_conclusion =
          "Заключение показано; консультация оставлена без окончательного заключения.",
      .no_conclusion = "без заключения",
      .not_ended = "Консультация не завершена.",
      .typed = "Набрано",
      .questions = "Вопросы консультации",
      .publisher = "GLANDIAX",
      .purpose = "Справочная консультация: заключение программы - подсказка врачу, "
                 "решение принимает врач.",
  };
  return words;
}

}  // namespace glx
