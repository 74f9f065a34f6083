// The command line and the usage text, in Russian and English.
#include "terminal/options.h"

#include <iostream>
#include <string_view>
#include <utility>

#include "knowledge/knowledge.h"

#ifndef GLX_VERSION
#define GLX_VERSION "unknown"
#endif

namespace glx {
namespace {

constexpr std::string_view kUsage =
    "Использование: glandiax [--quiet] [--record ФАЙЛ] [--fhir ФАЙЛ] [--no-record]\n"
    "                        [--record-default]\n"
    "Консультант врача по эндокринологии: вопросы о находках у больного, на каждом\n"
    "шаге - диагнозы, которые ещё под вопросом; путь ведёт к заключению или обратно\n"
    "в меню. Нужен терминал не меньше 80 x 24.\n"
    "\n"
    "  -q, --quiet    без звука: ни мелодии меню, ни сигнала в конце, ни звонка\n"
    "  --record ФАЙЛ  дописывать в ФАЙЛ каждую законченную консультацию: дата и\n"
    "                 время, раздел, вопросы с ответами, заключение (текст UTF-8)\n"
    "  --fhir ФАЙЛ    дописывать в ФАЙЛ то же как ресурсы HL7 FHIR R4\n"
    "                 QuestionnaireResponse, по одному в строке (NDJSON)\n"
    "  --no-record    не записывать консультации ни в какой файл, что бы ни\n"
    "                 говорили файлы настроек\n"
    "  --record-default  если файл записи не назван, вести её в\n"
    "                 ~/.local/share/glandiax/records.txt ($XDG_DATA_HOME)\n"
    "  -h, --help     эта справка\n"
    "  --version      версия программы\n"
    "\n"
    "Файлы записи можно назвать и в файле настроек: /etc/glandiax/glandiax.conf,\n"
    "затем ~/.config/glandiax/glandiax.conf ($XDG_CONFIG_HOME), строками\n"
    "\"record = ФАЙЛ\" и \"fhir = ФАЙЛ\"; параметры командной строки важнее.\n"
    "\n"
    "Клавиши: цифры и Enter - ответ; Backspace или стрелка влево стирают символ,\n"
    "Esc - всю строку; Enter без числа - путь вопроса по умолчанию. После\n"
    "заключения: Enter - в меню, Esc - выход. F1 - справка, F2 - назад на один\n"
    "вопрос, F3 - запись консультации. Ctrl+C завершает программу на следующем\n"
    "выводимом экране, Ctrl+Z приостанавливает её. В окне больше 80 x 25 строка\n"
    "под экраном называет F1-F3 и говорит, если запись не удалось сохранить.\n"
    "\n"
    "Usage: glandiax [--quiet] [--record FILE] [--fhir FILE] [--no-record]\n"
    "                [--record-default]\n"
    "A consultant in endocrinology for doctors, in Russian: it asks about a\n"
    "patient's findings and shows the diagnoses still in question; each path leads\n"
    "to a conclusion or back to the menu. It needs a terminal of at least 80 x 24.\n"
    "\n"
    "  -q, --quiet    no sound: no menu chime, no finish beep, no terminal bell\n"
    "  --record FILE  append every consultation that ends to FILE: date and time,\n"
    "                 section, the questions with their answers, the conclusion\n"
    "  --fhir FILE    append the same as HL7 FHIR R4 QuestionnaireResponse\n"
    "                 resources to FILE, one a line (NDJSON)\n"
    "  --no-record    keep no record in any file (over the configuration files)\n"
    "  --record-default  where no record file is named, keep the record in\n"
    "                 ~/.local/share/glandiax/records.txt ($XDG_DATA_HOME)\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "The record files can also be named in a configuration file,\n"
    "/etc/glandiax/glandiax.conf, then ~/.config/glandiax/glandiax.conf\n"
    "($XDG_CONFIG_HOME), by lines \"record = FILE\" and \"fhir = FILE\"; the\n"
    "command line comes first.\n"
    "\n"
    "Keys: digits and Enter answer; Backspace or Left erase a character, Escape the\n"
    "line; Enter alone takes the question's default way. After a conclusion: Enter\n"
    "for the menu, Escape to leave. F1 help, F2 back one question, F3 the record.\n"
    "Ctrl+C ends the program at the next screen it draws; Ctrl+Z suspends it. In a\n"
    "window larger than 80 x 25 a line under the screen names F1-F3, and says so\n"
    "when a record could not be written.\n"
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
      // the program, and the tables every record it writes names beside it
      out << "glandiax " GLX_VERSION "\n"
          << "таблицы знаний / knowledge tables " << knowledge().provenance().tables << "\n";
      options.exit_status = 0;
      return options;
    }
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
      continue;
    }
    if (arg == "--no-record") {
      options.no_record = true;
      continue;
    }
    if (arg == "--record-default") {
      options.record_default = true;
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
  if (options.no_record && (options.record_file || options.fhir_file)) {
    err << "glandiax: --no-record нельзя вместе с --record и --fhir / --no-record excludes "
           "--record and --fhir\n"
        << "glandiax --help: справка / usage\n";
    options.exit_status = 2;
  }
  return options;
}

Options parse_options(int argc, const char* const* argv) {
  return parse_options(argc, argv, std::cout, std::cerr);
}

}  // namespace glx
