// The command line and the usage text, in Russian and English.
#include "terminal/options.h"

#include <iostream>
#include <string_view>

#ifndef GLX_VERSION
#define GLX_VERSION "unknown"
#endif

namespace glx {
namespace {

constexpr std::string_view kUsage =
    "Использование: glandiax [--quiet] [--record ФАЙЛ]\n"
    "Консультант врача по эндокринологии: вопросы о находках у больного, на каждом шаге -\n"
    "диагнозы, которые ещё под вопросом, в конце - заключение. Нужен терминал не меньше\n"
    "80 x 24.\n"
    "\n"
    "  --quiet    без звука: ни мелодии меню, ни сигнала в конце, ни звонка терминала\n"
    "  --record ФАЙЛ  дописывать в ФАЙЛ каждую законченную консультацию: дата и время,\n"
    "             раздел, вопросы с ответами, заключение (простой текст UTF-8)\n"
    "  --help     эта справка\n"
    "  --version  версия программы\n"
    "\n"
    "Клавиши: цифры и Enter - ответ; Backspace или стрелка влево стирают символ, Esc -\n"
    "всю строку; Enter без числа - путь вопроса по умолчанию. После заключения: Enter -\n"
    "в меню, Esc - выход. Ctrl+C завершает программу на следующем выводимом экране,\n"
    "Ctrl+Z приостанавливает её. F1 - справка, F2 - назад на один вопрос, F3 - запись\n"
    "консультации.\n"
    "\n"
    "Usage: glandiax [--quiet] [--record FILE]\n"
    "A consultant in endocrinology for doctors, in Russian: it asks about a patient's\n"
    "findings, shows the diagnoses still in question, and ends with a conclusion. It needs a\n"
    "terminal of at least 80 x 24.\n"
    "\n"
    "  --quiet    no sound: no menu chime, no finish beep, no terminal bell\n"
    "  --record FILE  append every consultation that ends to FILE: date and time, the\n"
    "             section, the questions with their answers, the conclusion (UTF-8 text)\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "Keys: digits and Enter answer; Backspace or Left erase a character, Escape the line;\n"
    "Enter alone takes the question's default way. After a conclusion: Enter for the menu,\n"
    "Escape to leave. Ctrl+C ends the program at the next screen it draws; Ctrl+Z suspends\n"
    "it. F1 shows help, F2 goes back one question, F3 shows the consultation's record.\n"
    "More in man glandiax.\n";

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
    if (arg == "--record" || arg.starts_with("--record=")) {
      std::string_view file;
      if (arg != "--record") file = arg.substr(arg.find('=') + 1);
      else if (i + 1 < argc) file = argv[++i];
      if (file.empty()) {
        err << "glandiax: --record: нужно имя файла / a file name is needed\n"
            << "glandiax --help: справка / usage\n";
        options.exit_status = 2;
        return options;
      }
      options.record_file = std::string(file);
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
