// The command line and the usage text, in Russian and English.
#include "terminal/options.h"

#include <iostream>
#include <string_view>
#include <utility>

#ifndef GLX_VERSION
#define GLX_VERSION "unknown"
#endif

namespace glx {
namespace {

constexpr std::string_view kUsage =
    "Использование: glandiax [--quiet] [--record ФАЙЛ] [--fhir ФАЙЛ]\n"
    "Консультант врача по эндокринологии: вопросы о находках у больного, на каждом\n"
    "шаге - диагнозы, которые ещё под вопросом; путь ведёт к заключению или обратно\n"
    "в меню. Нужен терминал не меньше 80 x 24.\n"
    "\n"
    "  -q, --quiet    без звука: ни мелодии меню, ни сигнала в конце, ни звонка\n"
    "  --record ФАЙЛ  дописывать в ФАЙЛ каждую законченную консультацию: дата и\n"
    "                 время, раздел, вопросы с ответами, заключение (текст UTF-8)\n"
    "  --fhir ФАЙЛ    дописывать в ФАЙЛ то же как ресурсы HL7 FHIR R4\n"
    "                 QuestionnaireResponse, по одному в строке (NDJSON)\n"
    "  -h, --help     эта справка\n"
    "  --version      версия программы\n"
    "\n"
    "Клавиши: цифры и Enter - ответ; Backspace или стрелка влево стирают символ,\n"
    "Esc - всю строку; Enter без числа - путь вопроса по умолчанию. После\n"
    "заключения: Enter - в меню, Esc - выход. F1 - справка, F2 - назад на один\n"
    "вопрос, F3 - запись консультации. Ctrl+C завершает программу на следующем\n"
    "выводимом экране, Ctrl+Z приостанавливает её.\n"
    "\n"
    "Usage: glandiax [--quiet] [--record FILE] [--fhir FILE]\n"
    "A consultant in endocrinology for doctors, in Russian: it asks about a\n"
    "patient's findings and shows the diagnoses still in question; each path leads\n"
    "to a conclusion or back to the menu. It needs a terminal of at least 80 x 24.\n"
    "\n"
    "  -q, --quiet    no sound: no menu chime, no finish beep, no terminal bell\n"
    "  --record FILE  append every consultation that ends to FILE: date and time,\n"
    "                 section, the questions with their answers, the conclusion\n"
    "  --fhir FILE    append the same as HL7 FHIR R4 QuestionnaireResponse\n"
    "                 resources to FILE, one a line (NDJSON)\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "Keys: digits and Enter answer; Backspace or Left erase a character, Escape the\n"
    "line; Enter alone takes the question's default way. After a conclusion: Enter\n"
    "for the menu, Escape to leave. F1 help, F2 back one question, F3 the record.\n"
    "Ctrl+C ends the program at the next screen it draws; Ctrl+Z suspends it.\n"
    "More in man glandiax (man -L ru glandiax in Russian).\n";

}  // namespace

Options parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      options.exit_status = 0;
      return options;
    }
    if (arg == "--version") {
      out << "glandiax " GLX_VERSION "\n";
      options.exit_status = 0;
      return options;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
      continue;
    }
    // The two files a consultation is written to, each named by the word after it or after '='.
    std::optional<std::string>* file_option = nullptr;
    std::string_view name;
    for (auto [option, field] : {std::pair{std::string_view("--record"), &options.record_file},
                                 std::pair{std::string_view("--fhir"), &options.fhir_file}})
      if (arg == option || (arg.starts_with(option) && arg.substr(option.size(), 1) == "=")) {
        file_option = field;
        name = option;
      }
    if (file_option) {
      std::string_view file;
      if (arg != name) file = arg.substr(name.size() + 1);
      else if (i + 1 < argc) file = argv[++i];
      if (file.empty()) {
        err << "glandiax: " << name << ": нужно имя файла / a file name is needed\n"
            << "glandiax --help: справка / usage\n";
        options.exit_status = 2;
        return options;
      }
      *file_option = std::string(file);
      continue;
    }
    err << "glandiax: неизвестный параметр / unknown option: " << arg << "\n"
        << "glandiax --help: справка / usage\n";
    options.exit_status = 2;
    return options;
  }
  return options;
}

Options parse_options(int argc, const char* const* argv) {
  return parse_options(argc, argv, std::cout, std::cerr);
}

}  // namespace glx
